#!/bin/sh
# Writes app/startup_order.txt: the functions of data/app.so that run from the start until the first page is
# painted, without a stored session (the sign-in page) and then with one (the workspace), by their symbol names.
# Optimised builds link those first (see the build notes in README.md), so that start-up brings fewer pages of the
# library into memory. Run it on an optimised build (`make bench` makes one) after changes that move much of the
# start-up code; a name that no longer exists is passed over by the linker.
#   scripts/startup-order.sh [BUILD]   (default build/demo; needs valgrind)
set -eu
build="$(cd "${1:-build/demo}" && pwd)"
out="$(cd "$(dirname "$0")/.." && pwd)/app/startup_order.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The start-up benchmark's session: private display, D-Bus session, unlocked keyring, its own network.
sh "$build/bench/startup_session.sh" sh -c '
    cd "$1"
    work="$2"
    # profile NAME PAGE: runs the program under callgrind until it has painted PAGE.
    profile() {
        ZORVI_STARTUP_TRACE=1 QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --dump-instr=no --compress-strings=no \
            --compress-pos=no --demangle=no --callgrind-out-file="$work/$1.profile" ./zorvi_school_app \
            2>"$work/$1.trace" &
        app=$!
        for _ in $(seq 600); do
            grep -qs "zorvi-trace page $2" "$work/$1.trace" && break
            sleep 0.2
        done
        sleep 1
        kill -TERM "$app"
        wait "$app" || true
    }
    ./zorvi_demo_server --port 8787 >/dev/null 2>&1 &
    server=$!
    sleep 1
    profile signin LoginScreen
    ./bench/bench_startup --sign-in
    profile workspace StaffShellScaffold
    kill "$server"' sh "$build" "$work"

for run in signin:LoginScreen workspace:StaffShellScaffold; do
    grep -q "zorvi-trace page ${run#*:}" "$work/${run%%:*}.trace" ||
        { echo "startup-order.sh: ${run#*:} was not painted" >&2; exit 1; }
done
# Each function that ran has a block of its own ("fn=", an address where it has no name) under its object ("ob=").
# The sign-in run's first; each run's sorted by name, so that the list changes only where the code did.
awk '/^ob=/ { inApp = ($0 ~ /\/app\.so$/) }
     /^fn=/ && inApp && !/^fn=0x/ && !seen[$0]++ { print (FILENAME ~ /signin/ ? 1 : 2), substr($0, 4) }' \
    "$work/signin.profile" "$work/workspace.profile" | LC_ALL=C sort -k1,1n -k2 | cut -d" " -f2 >"$out"
echo "$(wc -l <"$out") functions written to $out"
