#!/usr/bin/env bash
# Builds and runs every benchmark, printing each one's figures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
for bench in "$top"/build/bench/bench_*; do
  [[ -x $bench ]] || continue
  "$bench" "$@"
done
