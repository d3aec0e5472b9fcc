#!/usr/bin/env bash
# Installs every Debian package the station needs to build, test and run its demo.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql
    nettle-dev libsqlite3-dev sqlite3
    qt6-translations-l10n
    xvfb xauth fonts-wqy-zenhei poppler-utils espeak-ng python3-sqlglot
    g++-mingw-w64-x86-64-posix
    libsystemd-dev systemd dpkg-dev file cage xwayland qt6-wayland xdotool
    cups-daemon cups-client cups-filters libcups2-dev printer-driver-cups-pdf
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
