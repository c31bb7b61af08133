#!/usr/bin/env bash
# Builds Trevanox with its tests and runs them all, once in the default
# locale and once under German (numbers in files must not change).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/setup.sh"
trevanox_need_packages "${TREVANOX_BUILD_PACKAGES[@]}" "${TREVANOX_TEST_PACKAGES[@]}"

# The German locale for the second run.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
fi

trevanox_configure_and_build "$root" "$root/build" -DTREVANOX_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
runtime="$(mktemp -d)"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$runtime/config"

cd "$root/build"
echo "== tests (C.UTF-8) =="
LC_ALL=C.UTF-8 ctest --output-on-failure --parallel "$(nproc)"
echo "== tests (de_DE.UTF-8) =="
LC_ALL=de_DE.UTF-8 ctest --output-on-failure --parallel "$(nproc)"
