#!/bin/sh
# Runs a program on a private X display (Xvfb) inside a private D-Bus session with a fresh, unlocked
# gnome-keyring and a throw-away home, and stops all of them when it ends. Where it is allowed, the whole
# runs in a network namespace of its own, so the demo backend's port collides with no one's.
#   session.sh PROGRAM [ARGS...]
set -eu

if [ -z "${ZORVI_BENCH_NETNS:-}" ] && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
    export ZORVI_BENCH_NETNS=1
    exec unshare --net -- sh -c 'ip link set lo up && exec sh "$0" "$@"' "$0" "$@"
fi

scratch="$(mktemp -d)"
xvfb=""
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/run"
# No desktop: the credential store is the Secret Service, as on a plain desktop session.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
done
[ -s "$scratch/display" ] || { echo "session.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$scratch/display")"
export DISPLAY ZORVI_BENCH_SESSION=1

sh "$(dirname "$0")/with-keyring.sh" bench "$@"
