#!/usr/bin/env bash
# Installs what is missing, builds Ombrivel and runs every test. Each test gets a
# private session bus and, where it needs one, an X server of its own (see
# test-session.sh); the whole run sits inside a session bus too, so nothing reaches
# the user's own. Extra arguments go to ctest (for example -L builder).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" test
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS
cd "$top/build"
exec dbus-run-session -- ctest --output-on-failure --parallel "$(nproc)" "$@"
