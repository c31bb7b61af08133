#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# but only those that are missing. Sourced by run.sh and test.sh.

trevanox_need_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

TREVANOX_BUILD_PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-tools-dev qt6-l10n-tools libopencv-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev ccache fonts-dejavu-core qt6-translations-l10n liblensfun-dev liblensfun-data-v1 libexiv2-dev)
TREVANOX_TEST_PACKAGES=(python3 python3-ezdxf locales poppler-utils desktop-file-utils appstream librsvg2-bin)

trevanox_configure_and_build() {
    local root="$1" build="$2"
    shift 2
    # A compiler cache makes rebuilds of unchanged files nearly free, also in a new clone.
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
    trevanox_ccache_paths "$root"
    cmake --build "$build" --parallel "$(nproc)"
}

# Cached objects are found again from another clone: paths count from the
# source root, the working directory does not count.
trevanox_ccache_paths() {
    export CCACHE_BASEDIR="$1"
    export CCACHE_NOHASHDIR=1
}
