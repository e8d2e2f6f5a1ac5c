#!/usr/bin/env bash
# Pictures every window and state of the interface, in light and in dark, into
# build/gallery/ (open build/gallery/index.html). Builds the gallery program first
# when it is missing or out of date. Run it after each change to the interface.
#   GALLERY_JOBS  build jobs (default: the number of processors)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ombrivel-ccache}"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "${GALLERY_JOBS:-$(nproc)}" --target ovl_gallery

out="$build/gallery"
rm -rf "$out"
# Drawn off screen, in a private session bus, with the texts of a plain UTF-8 locale.
unset DBUS_SESSION_BUS_ADDRESS
LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- "$build/bin/ovl_gallery" "$out"
echo "gallery: $out/index.html"
