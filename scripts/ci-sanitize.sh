#!/usr/bin/env bash
# The second half of CI, after the GCC build and suite (./test.sh): a clang build of everything
# (fuzz targets included) with AddressSanitizer and UndefinedBehaviorSanitizer and the whole
# suite again there, then a short run of every fuzz target. Warnings are errors; any sanitizer
# finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

echo "== clang build with ASan+UBSan, and tests"
./scripts/install-ci-tools.sh
# Line tables are enough for the reports' stack traces and keep the build quicker.
CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DKCON_WERROR=ON \
    -DKCON_SANITIZE=ON -DKCON_FUZZ=ON >/dev/null
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1"
cmake --build build-asan --parallel "$jobs"
(cd build-asan && ctest --output-on-failure --timeout 600 -j "$jobs")

echo "== fuzzing, 20 s per target"
KCON_FUZZ_BUILD=build-asan fuzz/run.sh 20
