#!/usr/bin/env bash
# Builds the tests a second time, with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/, and runs them: any report
# fails the run (ASan stops at the first error, UBSan is made to stop too).
# Leaks are checked in the core tests and the corpus replays; the widget
# tests leave them out (Qt keeps allocations until the process ends).
# Usage: tools/test_sanitizers.sh [ctest arguments, e.g. -R Project]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/setup.sh"
trevanox_need_packages "${TREVANOX_BUILD_PACKAGES[@]}" "${TREVANOX_TEST_PACKAGES[@]}"

build="$root/build-sanitize"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVANOX_BUILD_TESTS=ON \
    -DTREVANOX_BUILD_BENCH=OFF "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
trevanox_ccache_paths "$root"
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$runtime/config"
export XDG_DATA_HOME="$runtime/data"
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"

cd "$build"
echo "== tests with ASan + UBSan =="
LC_ALL=C.UTF-8 ctest --output-on-failure --parallel "$(nproc)" -E '^install_tree$' "$@"
