#!/usr/bin/env bash
# Times a clean build of one revision without ccache, so changes to the include
# graph can be compared: the wall time depends on the machine's load, the CPU time
# (user + system, summed over every compiler) much less.
#   bench/clean-build.sh [-j N] [revision]    (default: -j 6, HEAD)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=6
if [[ ${1:-} == -j ]]; then
  jobs=$2
  shift 2
fi
rev=${1:-HEAD}

work=$(mktemp -d "${TMPDIR:-/tmp}/ovl-clean-build-XXXXXX")
trap 'rm -rf "$work"' EXIT
git -C "$top" archive "$rev" | tar -x -C "$work"
mkdir "$work/build"

export CCACHE_DISABLE=1
load=$(cut -d' ' -f1 /proc/loadavg)
cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
/usr/bin/time -f '%e %U %S' -o "$work/time" cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" || {
  tail -50 "$work/build.log" >&2
  exit 1
}
read -r wall user sys <"$work/time"
objects=$(find "$work/build" -name '*.o' | wc -l)
awk -v rev="$(git -C "$top" rev-parse --short "$rev")" -v objects="$objects" -v jobs="$jobs" \
  -v wall="$wall" -v user="$user" -v sys="$sys" -v load="$load" 'BEGIN {
    printf "clean build of %s: %d objects, -j %d, wall %.0f s, cpu %.0f s (user %.0f + sys %.0f), load at start %s\n",
      rev, objects, jobs, wall, user + sys, user, sys, load
  }'
