#!/usr/bin/env bash
# Installs what is missing, builds Ombrivel and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
exec "$top/build/bin/Ombrivel" "$@"
