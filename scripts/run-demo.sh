#!/usr/bin/env bash
# Starts the demo backend in the background, runs the app against it, and stops the backend when the app exits.
# The app keeps its session in the desktop's Secret Service; where the desktop has none running, it gets a
# private one for the run (a D-Bus session with a gnome-keyring unlocked for the demo, kept in the build folder).
set -euo pipefail
build="${1:-build/demo}"
port="${2:-8787}"
here="$(cd "$(dirname "$0")" && pwd)"

"$build/zorvi_demo_server" --port "$port" --data "$build/demo_data" > "$build/demo_server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    kill -0 "$server" 2>/dev/null || break
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
if ! kill -0 "$server" 2>/dev/null; then
    cat "$build/demo_server.log" >&2
    exit 1
fi
# The banner names the demo accounts to sign in with; requests follow in the log.
sed -n '1,/^$/p' "$build/demo_server.log" | grep -v '^$' || true
echo "Request log: $build/demo_server.log"

secret_service_running() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

if secret_service_running; then
    "$build/zorvi_school_app" "${@:3}"
else
    echo "No Secret Service is running on this desktop: the demo uses a private keyring ($build/demo_keyring)."
    keyring="$(cd "$build" && pwd)/demo_keyring"
    mkdir -p "$keyring/data" "$keyring/run"
    chmod 700 "$keyring" "$keyring/run"
    KEYRING_DATA_HOME="$keyring/data" KEYRING_RUNTIME_DIR="$keyring/run" \
        sh "$here/with-keyring.sh" demo "$build/zorvi_school_app" "${@:3}"
fi
