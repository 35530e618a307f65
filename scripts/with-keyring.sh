#!/bin/sh
# Runs PROGRAM inside a private D-Bus session whose Secret Service is a gnome-keyring unlocked with PASSWORD;
# the bus and the keyring stop when PROGRAM ends. The keyring keeps its files under $KEYRING_DATA_HOME and its
# sockets under $KEYRING_RUNTIME_DIR when they are set (otherwise under the caller's XDG folders); PROGRAM keeps
# the caller's environment apart from the bus.
#   with-keyring.sh PASSWORD PROGRAM [ARGS...]
set -eu
[ $# -ge 2 ] || { echo "usage: with-keyring.sh PASSWORD PROGRAM [ARGS...]" >&2; exit 2; }
exec dbus-run-session -- sh -c '
    password="$1"
    shift
    (
        [ -z "${KEYRING_DATA_HOME:-}" ] || export XDG_DATA_HOME="$KEYRING_DATA_HOME"
        [ -z "${KEYRING_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$KEYRING_RUNTIME_DIR"
        printf %s "$password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    )
    exec "$@"' with-keyring "$@"
