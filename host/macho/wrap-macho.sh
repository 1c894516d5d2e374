#!/bin/sh
# Wraps the bundle's Linux shared object in a thin arm64 Mach-O header, the
# form a Mac build's bundle executable has: what reads the executable's header
# (the add-on's Apple silicon test, its checksums) sees a Mach-O file, and
# vantor-host's loader takes the shared object from behind the header.
# Usage: wrap-macho.sh SHARED_OBJECT OUTPUT
set -e
[ "$#" -eq 2 ] || { echo "usage: $0 SHARED_OBJECT OUTPUT" >&2; exit 64; }
tmp="$2.tmp"
{
    # mach_header_64: magic, cputype arm64, cpusubtype, filetype MH_BUNDLE,
    # ncmds, sizeofcmds, flags, reserved (all little-endian).
    printf '\317\372\355\376\014\000\000\001\000\000\000\000\010\000\000\000'
    printf '\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
    cat "$1"
} > "$tmp"
chmod 755 "$tmp"
mv -f "$tmp" "$2"
