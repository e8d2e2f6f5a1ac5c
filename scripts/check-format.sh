#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from the committed .clang-format,
# naming each file that does; `clang-format -i <file>` puts it right.
set -euo pipefail
cd "$(dirname "$0")/.."
report=$(git ls-files -z -- '*.c' '*.cpp' '*.h' '*.hpp' |
  xargs -0 -r -n 40 -P "$(nproc)" clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [[ -n $report ]]; then
  echo "Not formatted with .clang-format (run clang-format -i on them):" >&2
  sed 's/^/  /' <<<"$report" >&2
  exit 1
fi
