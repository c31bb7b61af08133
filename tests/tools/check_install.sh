#!/usr/bin/env bash
# Installs the build folder given as $1 into a temporary prefix and checks the
# installed tree: the layout, the desktop entry, the AppStream metadata, and
# the command-line program with its manual page.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
need() {
    if [ ! -e "$prefix/$1" ]; then
        echo "missing in the installed tree: $1"
        failed=1
    fi
}
need bin/trevanox
need bin/trevanox-cli
need share/man/man1/trevanox-cli.1
need share/trevanox/icons/icon.png
need share/trevanox/resources/LICENSE_DE.txt
need share/trevanox/resources/THIRD_PARTY_LICENSES_DE.txt
need share/icons/hicolor/256x256/apps/trevanox.png
need share/applications/de.velmuntor.Trevanox.desktop
need share/metainfo/de.velmuntor.Trevanox.metainfo.xml
need share/mime/packages/trevanox-project.xml
[ -x "$prefix/bin/trevanox" ] || { echo "bin/trevanox is not executable"; failed=1; }
[ -x "$prefix/bin/trevanox-cli" ] || { echo "bin/trevanox-cli is not executable"; failed=1; }
# Only the two programs go to bin/: no tests, no benchmarks.
extra="$(ls "$prefix/bin" | grep -v -e '^trevanox$' -e '^trevanox-cli$' || true)"
[ -z "$extra" ] || { echo "unexpected files in bin/: $extra"; failed=1; }
size="$(identify -format '%wx%h' "$prefix/share/icons/hicolor/256x256/apps/trevanox.png" 2>/dev/null || echo unknown)"
[ "$size" = 256x256 ] || [ "$size" = unknown ] || { echo "icon is $size, not 256x256"; failed=1; }

desktop="$prefix/share/applications/de.velmuntor.Trevanox.desktop"
desktop-file-validate "$desktop" || failed=1
grep -qx 'Exec=trevanox %f' "$desktop" || { echo "the menu entry does not pass the file as %f"; failed=1; }
grep -qx 'Icon=trevanox' "$desktop" || { echo "the menu entry names another icon"; failed=1; }
grep -q '^MimeType=.*image/jpeg;.*image/png;.*image/tiff;' "$desktop" || { echo "MimeType lacks a photo type"; failed=1; }
appstreamcli validate --no-net "$prefix/share/metainfo/de.velmuntor.Trevanox.metainfo.xml" || failed=1
if command -v xmllint >/dev/null; then
    xmllint --noout "$prefix/share/mime/packages/trevanox-project.xml" || failed=1
fi
# The installed command-line program runs without a display, and its manual
# page renders without warnings.
version="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/trevanox-cli" --version 2>&1)" ||
    { echo "trevanox-cli --version failed: $version"; failed=1; }
[[ "$version" == "trevanox-cli "* ]] || { echo "trevanox-cli --version says: $version"; failed=1; }
page="$prefix/share/man/man1/trevanox-cli.1"
if command -v man >/dev/null; then
    warnings="$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || { echo "the manual page has warnings: $warnings"; failed=1; }
    text="$(MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | col -b)"
    for option in --corners --known-size --lens-profile --calibrate --calibrate-h --calibrate-v --scale --dxf --cut \
        --force --svg --pdf --paper --landscape --overlap --json; do
        grep -q -- "$option" <<<"$text" || { echo "the manual page lacks $option"; failed=1; }
    done
fi
exit $failed
