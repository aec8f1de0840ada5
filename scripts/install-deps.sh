#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tessarin needs.
# As root the missing ones are installed; otherwise the exact command is printed and we stop.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ clang-format
  libboost-regex-dev
  zlib1g-dev libminizip-dev
  libvlc-dev vlc-plugin-base
  libcurl4-openssl-dev libpsl-dev
  nettle-dev
  qt6-base-dev qt6-webengine-dev qt6-translations-l10n
  fonts-wqy-microhei
  sox lame
  libespeak-ng-dev espeak-ng-data
  portaudio19-dev
  libgumbo-dev
  libicu-dev
  libxcb1-dev libxcb-keysyms1-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  xvfb xdotool openbox
  at-spi2-core python3-pyatspi
  xdg-utils
  curl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
