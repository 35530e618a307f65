#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix, on a private X server; with --prepare, makes the
# prefix once (later calls find it ready).
set -euo pipefail
wine=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko: nothing here needs them, and installing them would ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ "${1:-}" = --prepare ]; then
    [ -f "$prefix/system.reg" ] && exit 0
    mkdir -p "$prefix"
    xvfb-run -a "$wine" wineboot --init >/dev/null 2>&1
    # wineboot returns before the registry is written out; waiting for the server to end settles it.
    wineserver -w
    exit 0
fi
exec xvfb-run -a -s "-screen 0 2560x1600x24" "$wine" "$@"
