#!/bin/sh
# Runs a test inside a private D-Bus session with a fresh, unlocked gnome-keyring in a throw-away
# home folder, so that the user's own keyring is never touched.
set -eu
test_program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/run"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export ZORVI_KEYRING_HOME="$HOME"
sh "$here/../../../scripts/with-keyring.sh" test "$test_program"
