#!/usr/bin/env bash
# Installs what the console needs to build, run and test (Debian 12, as root), then configures
# and builds into build/. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config file desktop-file-utils
    qt6-base-dev qt6-serialport-dev qt6-translations-l10n qt6-qpa-plugins libgl-dev
    qt6-l10n-tools qt6-tools-dev libqt6sql6-sqlite libqt6sql6-psql
    postgresql-15
    libgtest-dev libgmock-dev
    fonts-wqy-zenhei
    xvfb xauth
    tshark
)
./scripts/install-packages.sh "${packages[@]}"

# KCON_WERROR=ON (as CI sets it) makes warnings errors.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${KCON_BUILD_TYPE:-RelWithDebInfo}" \
    -DKCON_WERROR="${KCON_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
