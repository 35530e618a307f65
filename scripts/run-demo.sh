#!/usr/bin/env bash
# Starts the demo backend in the background, runs the app against it, and stops the backend when the app exits.
set -euo pipefail
build="${1:-build/demo}"
port="${2:-8787}"

"$build/zorvi_demo_server" --port "$port" > "$build/demo_server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
# The banner names the demo accounts to sign in with; requests follow in the log.
sed -n '1,/^$/p' "$build/demo_server.log" | grep -v '^$' || true
echo "Request log: $build/demo_server.log"
"$build/zorvi_school_app" "${@:3}"
