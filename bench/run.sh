#!/usr/bin/env bash
# Builds and runs every benchmark, each in a session of its own (a private D-Bus bus
# and an Xvfb display with a window manager, as the tests get), printing its figures.
# Usage: bench/run.sh [working folder]. The folder decides the file system measured
# (default: the system's temporary folder); OVL_BENCH_RUNS=N sets the rounds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
for bench in "$top"/build/bench/bench_*; do
  [[ -f $bench && -x $bench ]] || continue # not the generated folders beside them
  "$top/scripts/test-session.sh" --display -- "$bench" "$@" 2> >(grep -v -e XDG_RUNTIME_DIR -e 'fd limit' >&2)
done
