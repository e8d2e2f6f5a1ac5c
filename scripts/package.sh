#!/usr/bin/env bash
# Makes Ombrivel's Debian package, dist/ombrivel_<version>_<arch>.deb, from the install
# rules, and checks it with lintian. Builds into build/ unless given a build folder,
# which it reuses (its tests, when it has them, are left as they are).
#   scripts/package.sh [BUILD_DIR]
# Install it with: apt install ./dist/ombrivel_<version>_<arch>.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build}")
OVL_BUILD_DIR=$build "$top/scripts/build.sh" package
staging="$top/dist/.cpack"
rm -rf "$staging"
mkdir -p "$staging"
if ! (cd "$build" && cpack -G DEB -B "$staging" >"$staging/cpack.log"); then
  cat "$staging/cpack.log" >&2
  exit 1
fi
made=("$staging"/ombrivel_*.deb)
if [[ ! -f ${made[0]} ]]; then
  echo "package.sh: cpack made no package" >&2
  exit 1
fi
deb="$top/dist/$(basename "${made[0]}")"
mv -f "${made[0]}" "$deb"
rm -rf "$staging"
# Errors fail; warnings are shown. The desktop entry and the metainfo are checked as
# the desktop and the software centres read them.
lintian --fail-on error "$deb"
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/ovl-package-XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net --explain "$unpacked"/usr/share/metainfo/*.metainfo.xml
echo "package.sh: $deb"
