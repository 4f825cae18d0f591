#!/usr/bin/env bash
# Usage: check-mime-type.sh PACKAGE.xml SAMPLE.fdu
# update-mime-database takes the package, and GIO, reading only it and the
# system's own types, names a dump by its .fdu name and, without that name,
# by its magic, but not a file of zeros nor one whose root block is not one.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/share/mime/packages" "$work/home"
cp "$1" "$work/share/mime/packages/"
XDG_DATA_DIRS="$work/share:/usr/share" update-mime-database "$work/share/mime"

cp "$2" "$work/dump.fdu"
cp "$2" "$work/dump"
head -c 4096 /dev/zero >"$work/zeros"
# The same dump with its root block's packing flag at 2, which no dump has.
cp "$2" "$work/bad-flag"
printf '\002' | dd of="$work/bad-flag" bs=1 seek=1036 conv=notrunc status=none

failures=0
expect() {
    local type
    type=$(XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$work/share:/usr/share" \
        gio info --attributes=standard::content-type "$work/$1" | sed -n 's/^ *standard::content-type: //p')
    if [ "$type" = "$2" ]; then
        echo "ok: $1 is $type"
    else
        echo "FAIL: $1 is $type, not $2"
        failures=$((failures + 1))
    fi
}
expect dump.fdu application/x-vantrel-fdu
expect dump application/x-vantrel-fdu
expect zeros application/octet-stream
expect bad-flag application/octet-stream
[ "$failures" -eq 0 ]
