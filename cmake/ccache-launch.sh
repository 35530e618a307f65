#!/bin/sh
# Compiler launcher: runs the command (ccache and the compiler) after removing a precompiled header that is
# about to be rebuilt. GCC finds the old one through -include while the new one is compiled, so ccache hashed it
# into the new one's key: the rebuilt header then missed in every other checkout, and so did every file using it.
prev=
for arg in "$@"; do
    if [ "$prev" = "-o" ]; then
        case "$arg" in
        *.gch) rm -f -- "$arg" ;;
        esac
    fi
    prev=$arg
done
exec "$@"
