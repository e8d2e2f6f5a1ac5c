#!/usr/bin/env bash
# Lists the functions of the runtime library's body that a copy with a window runs (an
# Xt and a GTK window, the programs bench_shim measures, and a Qt window, whose toolkit
# talks to the session bus through libdbus), for the linker to place side by side:
# shim/body-order.txt. Run it again when what the body does at start or for a
# window changes; names it lists that are gone are passed over by the linker.
# Usage: scripts/order-shim-body.sh [build folder]   (needs valgrind)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ovl-body-order-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/Frameworks" "$work/Space/Home"
# The debugging information beside the stripped body gives valgrind the function names.
cp "$build"/lib/ombrivel/libOVLShim.so "$build"/lib/ombrivel/libOVLShimBody.so \
  "$build"/lib/ombrivel/libOVLShimBody.so.debug "$work/Frameworks/"
: >"$work/Space/muted-until"
# Every copy has a lock file, written by Ombrivel before it starts; an open copy reads it
# once a second.
printf '%s' '{"afterMinutes":-1,"enabled":false,"hideAlerts":true,"method":"system","onSleep":true}' \
  >"$work/Space/lock.json"

# The Qt window stays until it is closed: it is ended after a while (callgrind still
# writes what it saw).
for app in xt_window_app gtk_window_app minimal_widgets_app; do
  status=0
  "$top/scripts/test-session.sh" --display -- env \
    OVL_SPACE_ID=3F2504E0-4F89-11D3-9A0C-0305E82C3301 OVL_SPACE_NAME=Order OVL_SPACE_COLOR=3B8FD9 \
    OVL_SPACE_ROOT="$work/Space" OVL_MUTE_FILE="$work/Space/muted-until" OVL_TITLEBAR=0 \
    OVL_SPACE_HOME="$work/Space/Home" OVL_GROUPS=1 OVL_KEYCHAIN=1 OVL_EXEC="$build/bench/$app" \
    LD_PRELOAD=libOVLShim.so LD_LIBRARY_PATH="$work/Frameworks" \
    timeout -s TERM 60 valgrind --demangle=no --tool=callgrind --callgrind-out-file="$work/$app.callgrind" \
    "$build/bench/$app" \
    >/dev/null 2>&1 || status=$?
  if ((status != 0)) && ! [[ $app == minimal_widgets_app && $status == 124 ]]; then
    echo "$app under valgrind ended with status $status" >&2
    exit 1
  fi
done

# Every function that ran inside the body, by its symbol name, once.
python3 - "$work"/*.callgrind >"$top/shim/body-order.txt" <<'PY'
import re, sys
names = set()
for path in sys.argv[1:]:
    objects, functions, current = {}, {}, None
    for line in open(path, errors="replace"):
        match = re.match(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if not match:
            continue
        kind, key, name = match.groups()
        table = objects if kind.endswith("ob") else functions
        if name:
            table[key] = name
        if kind == "ob":
            current = objects.get(key, "")
        elif kind == "fn" and current.endswith("/libOVLShimBody.so") and not functions[key].startswith("0x"):
            names.add(functions[key])
print("\n".join(sorted(names)))
PY
echo "$(wc -l <"$top/shim/body-order.txt") functions in shim/body-order.txt"
