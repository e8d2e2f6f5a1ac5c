#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ombrivel-ccache}"
# Paths inside the checkout are hashed relative to it, so a fresh clone elsewhere
# still finds the objects an earlier build compiled.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
if [[ ! -f $top/build/CMakeCache.txt ]]; then
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$top/build" --parallel "$(nproc)"
