#!/usr/bin/env bash
# The full CI run, to become .ci/run once it has run green on a clean machine: the GCC build and
# the whole suite (./test.sh), then the clang build, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every fuzz target.
# Warnings are errors here; any sanitizer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

echo "== GCC build and tests"
KCON_WERROR=ON ./test.sh

echo "== clang build"
./scripts/install-ci-tools.sh
# Unoptimised: this build is for clang's diagnostics; the sanitizer build below runs the tests.
CC=clang-14 CXX=clang++-14 cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DKCON_WERROR=ON >/dev/null
cmake --build build-clang --parallel "$jobs"

echo "== ASan+UBSan build and tests"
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
