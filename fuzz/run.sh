#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for SECONDS (default 20) from its seed corpus in fuzz/corpus/<target>/. New
# inputs go to the build folder's corpus, so the repository's seeds stay as they are. A crash,
# a hang or a broken invariant stops the run with the failing input saved in the build folder.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# KCON_FUZZ_BUILD names the build folder (default build-fuzz); CI points it at its sanitizer
# build, which already holds the instrumented libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
build="${KCON_FUZZ_BUILD:-build-fuzz}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_reply_parser fuzz_data_files fuzz_preset_channels fuzz_serial_settings
             fuzz_hex_text fuzz_receive_statistics fuzz_link_monitor)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKCON_SANITIZE=ON -DKCON_FUZZ=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-}:abort_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$PWD/tests/lsan.supp"
for target in "${targets[@]}"; do
    work="$build/fuzz/work/$target"
    mkdir -p "$work/corpus"
    echo "== $target: ${seconds} s"
    # -timeout: one input running a second is a hang. The log's last lines give the counts.
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$work/" \
        "$work/corpus" "fuzz/corpus/$target" 2>"$work/log" || {
        tail -n 60 "$work/log" >&2
        echo "fuzz: $target failed; the input is in $work/" >&2
        exit 1
    }
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE" "$work/log" || true
done
