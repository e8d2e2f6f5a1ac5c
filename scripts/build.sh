#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or the folder
# OVL_BUILD_DIR names).
#   build.sh run   Ombrivel alone: a new build folder leaves the tests and benchmarks out
#   build.sh       everything, the tests and the benchmarks too
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
set_name=${1:-test}
build=${OVL_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh" "$set_name"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ombrivel-ccache}"
# Paths inside the checkout are hashed relative to it, so a fresh clone elsewhere
# still finds the objects an earlier build compiled.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
if [[ ! -f $build/CMakeCache.txt ]]; then
  with_tests=ON
  [[ $set_name == test ]] || with_tests=OFF
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOVL_BUILD_TESTS=$with_tests -DOVL_BUILD_BENCHMARKS=$with_tests
elif [[ $set_name == test ]] && grep -q '^OVL_BUILD_TESTS:BOOL=OFF' "$build/CMakeCache.txt"; then
  # A folder first built to run Ombrivel gets its tests when they are asked for.
  cmake -S "$top" -B "$build" -DOVL_BUILD_TESTS=ON -DOVL_BUILD_BENCHMARKS=ON
fi
cmake --build "$build" --parallel "$(nproc)"
