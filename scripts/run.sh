#!/usr/bin/env bash
# Installs what running needs, builds Ombrivel and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" run
# The desktop learns Ombrivel: its entry, ombrivel:// addresses and .ombrix backups.
"$top/build/bin/Ombrivel" --install-desktop-integration || echo "run.sh: desktop integration skipped" >&2
exec "$top/build/bin/Ombrivel" "$@"
