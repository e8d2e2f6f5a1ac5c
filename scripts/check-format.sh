#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from the committed .clang-format,
# naming each file that does; `clang-format -i <file>` puts it right.
set -euo pipefail
cd "$(dirname "$0")/.."
# The names of the files clang-format's warnings name, each once.
warned_files() {
  # Picks lines out as it rewrites them, which no plain substitution does.
  # shellcheck disable=SC2001
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u
}
report=$(git ls-files -z -- '*.c' '*.cpp' '*.h' '*.hpp' |
  xargs -0 -r -n 40 -P "$(nproc)" clang-format --dry-run 2>&1 | warned_files)
if [[ -n $report ]]; then
  echo "Not formatted with .clang-format (run clang-format -i on them):" >&2
  while IFS= read -r file; do printf '  %s\n' "$file"; done <<<"$report" >&2
  exit 1
fi
