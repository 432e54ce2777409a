#!/usr/bin/env bash
# Builds the console and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cd build
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
