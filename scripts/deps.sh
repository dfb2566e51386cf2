#!/usr/bin/env bash
# Installs, when missing, the Debian packages that building, running and testing Vareko need.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config git
      qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
      libmariadb-dev mariadb-server mariadb-client libssl-dev
      libxlsxwriter-dev fonts-liberation poppler-utils unzip libspreadsheet-parseexcel-perl
      openssl dpkg-dev file xvfb xdotool imagemagick x11-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "instalando: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
