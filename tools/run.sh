#!/usr/bin/env bash
# Builds Trevanox and starts it, optionally with a photograph or project file:
#   tools/run.sh [photo.jpg | project.json]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/setup.sh"
trevanox_need_packages "${TREVANOX_BUILD_PACKAGES[@]}"
trevanox_configure_and_build "$root" "$root/build" -DTREVANOX_BUILD_TESTS=OFF -DTREVANOX_BUILD_BENCH=OFF
exec "$root/build/trevanox" "$@"
