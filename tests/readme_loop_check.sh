#!/bin/sh
# Runs the README's production command word for word against three simulated modules: one
# clean, one that damages echoed bits, one that loses echoed blocks, each in place of one of the
# README's adapters. The clean one must pass and the other two fail, each with its record kept.
# Usage: readme_loop_check.sh README BIN_DIR
set -eu
readme=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'kill $sims 2>/dev/null; rm -rf "$work"' EXIT
sims=

# The indented command from "kcon-cli prove --profile" to its last continued line, as one line.
sed -n '/^    kcon-cli prove --profile/,/[^\\]$/p' "$readme" | sed 's/^ *//; s/\\$//' | tr '\n' ' ' \
    > "$work/command"
grep -q 'kcon-cli prove' "$work/command" || { echo "no prove command found in $readme"; exit 1; }

# Each module on a pseudo-terminal of its own; the first line kcon-sim prints is its path.
n=0
start_sim() {
    n=$((n + 1))
    "$bin/kcon-sim" --pty --echo --seed 3 "$@" > "$work/sim$n.out" 2>/dev/null &
    sims="$sims $!"
}
sim_path() {
    for _ in $(seq 100); do
        [ -s "$work/sim$1.out" ] && break
        sleep 0.1
    done
    head -1 "$work/sim$1.out"
}
start_sim
start_sim --ber 0.01
start_sim --loss 0.1
clean=$(sim_path 1)
damaging=$(sim_path 2)
losing=$(sim_path 3)

cd "$work"
# The order's profile: the clean module's own settings; the store in a data directory of its own.
export XDG_DATA_HOME="$work/data"
PATH="$bin:$PATH" kcon-cli profile save order.json --port "$clean" --quiet > /dev/null
sed -i "s#/dev/ttyUSB0#$clean#; s#/dev/ttyUSB1#$damaging#; s#/dev/ttyUSB2#$losing#" command
cat command
status=0
PATH="$bin:$PATH" sh ./command > prove.out 2> prove.err || status=$?
cat prove.out prove.err
verdicts=$(tail -n +2 prove.out | cut -f 1,3 | tr '\t\n' ' ;')
expected="SN-1001 passed;SN-1002 failed;SN-1003 failed;"
if [ "$status" != 1 ] || [ "$verdicts" != "$expected" ]; then
    echo "expected exit 1 and: $expected"
    echo "got exit $status and: $verdicts"
    exit 1
fi
[ -s "$XDG_DATA_HOME/kcon/records.sqlite" ] || { echo "no record store"; exit 1; }
