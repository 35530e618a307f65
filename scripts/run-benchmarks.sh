#!/usr/bin/env bash
# Runs every benchmark program of the build and prints its figures.
set -uo pipefail
build="${1:-build/demo}"
found=0
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    found=1
    echo "== $(basename "$b")"
    QT_QPA_PLATFORM=offscreen "$b" || echo "(failed: $?)"
done
[ "$found" = 1 ] || echo "No benchmarks built yet."
