#!/usr/bin/env bash
# Installs what CI needs beyond scripts/setup.sh (Debian 12, as root): clang 14, its compiler
# runtime (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) and llvm-symbolizer for
# readable reports. Installs only what is missing.
set -euo pipefail

packages=(clang-14 libclang-rt-14-dev llvm-14)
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
