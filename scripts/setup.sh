#!/usr/bin/env bash
# Installs what the console needs to build, run and test (Debian 12, as root), then configures
# and builds into build/. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config file desktop-file-utils
    qt6-base-dev qt6-serialport-dev qt6-translations-l10n qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev
    fonts-wqy-zenhei
    xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "kcon: missing packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# KCON_WERROR=ON (as CI sets it) makes warnings errors.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${KCON_BUILD_TYPE:-RelWithDebInfo}" \
    -DKCON_WERROR="${KCON_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
