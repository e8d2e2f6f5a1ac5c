#!/usr/bin/env bash
# Installs every Debian package Ombrivel needs to build, run and test.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang-format
  # application
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins qcoro-qt6-dev libgl-dev
  nlohmann-json3-dev libplist-dev libplist++-dev libarchive-dev libssl-dev libicu-dev
  libfontconfig-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxkbcommon-x11-dev
  fonts-dejavu-core fonts-noto-color-emoji desktop-file-utils libglib2.0-bin xdg-utils shared-mime-info
  gsettings-desktop-schemas
  # runtime library (loaded on demand inside copies)
  libcairo2-dev libpango1.0-dev libpam0g-dev libdbus-1-dev libsystemd-dev libsecret-1-dev
  libxcb-shape0-dev libxcb-res0-dev libxcb-composite0-dev libpng-dev
  # its body's functions laid out in the order shim/body-order.txt gives (and valgrind,
  # with which scripts/order-shim-body.sh finds them)
  lld valgrind
  # a copy started from the desktop hands its start to a running Ombrivel with busctl
  systemd
  # tests
  libgtest-dev libgmock-dev dbus xvfb xauth openbox xdotool xclip x11-utils imagemagick trayer gnome-keyring
  # a Wayland desktop, headless, with Xwayland: sway (its bar hosts tray items), its
  # screenshots, Qt's Wayland plugin, GNOME's keyboard-shortcut settings schema
  sway xwayland grim qt6-wayland gnome-settings-daemon-common
  locales xfsprogs
  xdg-utils libglib2.0-bin x11-xserver-utils
  # a desktop's launcher and a keyring client, run by tests as users and apps run them
  libgtk-3-bin libsecret-tools
  # runtime library test bench (probe programs, an X client, an Xt and a GTK window)
  libglib2.0-dev libnotify-dev libxt-dev libgtk-3-0
  zsh libarchive-tools
  # user journeys: the windows driven through their accessibility tree
  python3-pyatspi at-spi2-core
  # a Space of a real browser, end to end
  chromium
)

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
