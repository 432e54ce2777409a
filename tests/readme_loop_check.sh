#!/bin/sh
# Runs the README's production loop word for word against three simulated modules: one clean,
# one that damages echoed bits, one that loses echoed blocks. The clean one must pass and the
# other two fail.
# Usage: readme_loop_check.sh README BIN_DIR
set -eu
readme=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'kill $sims 2>/dev/null; rm -rf "$work"' EXIT
sims=

# The indented block from "#!/bin/sh" to the first "done" after it, without its indent.
sed -n '/^    #!\/bin\/sh$/,/^    done$/p' "$readme" | sed 's/^    //' > "$work/line.sh"
grep -q 'kcon-cli linktest' "$work/line.sh" || { echo "no loop found in $readme"; exit 1; }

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
PATH="$bin:$PATH" sh ./line.sh "$clean" "$damaging" "$losing" > loop.out 2> loop.err || true
cat loop.out loop.err
for port in "$clean" "$damaging" "$losing"; do
    echo "--- link-${port##*/}.txt"
    cat "link-${port##*/}.txt" 2>/dev/null || true
done
expected=$(printf '%s passed\n%s FAILED (exit 1)\n%s FAILED (exit 1)' "$clean" "$damaging" "$losing")
if [ "$(cat loop.out)" != "$expected" ]; then
    echo "expected:"
    echo "$expected"
    exit 1
fi
