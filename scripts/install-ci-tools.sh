#!/usr/bin/env bash
# Installs what CI needs beyond scripts/setup.sh (Debian 12, as root): clang 14, its compiler
# runtime (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) and llvm-symbolizer for
# readable reports.
set -euo pipefail
"$(dirname "$0")/install-packages.sh" clang-14 libclang-rt-14-dev llvm-14
