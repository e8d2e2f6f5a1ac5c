#!/usr/bin/env bash
# Installs the Debian packages one use of the tree needs:
#   setup.sh run      building and running Ombrivel
#   setup.sh package  that, and making and checking its Debian package
#   setup.sh test     that, and building and running the tests and the benchmarks (the default)
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

set_name=${1:-test}

run_packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # application
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins qcoro-qt6-dev libgl-dev
  nlohmann-json3-dev libplist-dev libplist++-dev libarchive-dev libssl-dev libicu-dev
  libfontconfig-dev libglib2.0-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxkbcommon-x11-dev
  fonts-dejavu-core fonts-noto-color-emoji desktop-file-utils libglib2.0-bin xdg-utils shared-mime-info
  gsettings-desktop-schemas
  # runtime library (loaded on demand inside copies); its body's functions laid out
  # in the order shim/body-order.txt gives
  libcairo2-dev libpango1.0-dev libpam0g-dev libdbus-1-dev libsystemd-dev libsecret-1-dev
  libxcb-shape0-dev libxcb-res0-dev libxcb-composite0-dev libpng-dev
  lld
  # a copy started from the desktop hands its start to a running Ombrivel with busctl
  systemd
)

package_packages=(
  # the package's dependencies worked out from its programs, and its checks
  dpkg-dev file lintian appstream
)

test_packages=(
  # formatting, and the shell scripts' check
  clang-format shellcheck
  # scripts/order-shim-body.sh finds the body's order with valgrind
  valgrind
  libgtest-dev libgmock-dev dbus xvfb xauth openbox xdotool xclip x11-utils imagemagick trayer gnome-keyring
  # a Wayland desktop, headless, with Xwayland: sway (its bar hosts tray items), its
  # screenshots, Qt's Wayland plugin, GNOME's keyboard-shortcut settings schema
  sway xwayland grim qt6-wayland gnome-settings-daemon-common
  locales xfsprogs
  x11-xserver-utils
  # a desktop's launcher and a keyring client, run by tests as users and apps run them
  libgtk-3-bin libsecret-tools
  # runtime library test bench (probe programs, an X client, an Xt and a GTK window)
  libnotify-dev libxt-dev libgtk-3-0
  zsh libarchive-tools
  # user journeys: the windows driven through their accessibility tree
  python3-pyatspi at-spi2-core
  # a Space of a real browser, end to end
  chromium
)

case $set_name in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|package|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # A fresh machine may have no package lists yet.
  if ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
    "${sudo_cmd[@]}" apt-get update
  fi
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
