#!/usr/bin/env bash
# Builds the console and starts it. Without options it starts in demo mode, with a simulated
# module on a pseudo-terminal; pass kcon options (see ./build/kcon --help) to use real ports.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
if [ $# -eq 0 ]; then
    set -- --demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "kcon: no display found; starting under xvfb-run (nothing will be visible)" >&2
    exec xvfb-run -a ./build/kcon "$@"
fi
exec ./build/kcon "$@"
