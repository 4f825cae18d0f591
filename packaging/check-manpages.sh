#!/usr/bin/env bash
# Usage: check-manpages.sh VANTREL FDUTOOL VANTREL_PAGE FDUTOOL_PAGE
# Each manual page renders without a warning (the check lintian makes), and
# describes every command and option that its program's --help lists: each
# has its own entry under COMMANDS or OPTIONS.
set -euo pipefail

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The lines of section $2 of the rendered page $1.
section() {
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l -P cat "$1" | awk -v name="$2" '
        /^[^ ]/ { inside = ($0 == name); next }
        inside'
}

check() {
    local program=$1 page=$2 help warnings word
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"

    if ! help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help); then
        fail "$program --help exits non-zero"
        return
    fi
    local options commands entries
    options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
    # fdutool lists its commands as "  NAME ARGS", two blanks in.
    commands=$(sed -nE 's/^  ([a-z]+)( .*)?$/\1/p' <<<"$help" | sort -u)
    [ -n "$options" ] || fail "$program --help lists no option"

    entries=$(section "$page" OPTIONS)
    for word in $options; do
        grep -qE -- "^ {7}$word( |$)" <<<"$entries" || fail "$page has no OPTIONS entry for $word"
    done
    entries=$(section "$page" COMMANDS)
    for word in $commands; do
        grep -qE -- "^ {7}$word( |$)" <<<"$entries" || fail "$page has no COMMANDS entry for $word"
    done
    echo "$page: options $(echo $options), commands $(echo ${commands:-none})"
}

check "$1" "$3"
check "$2" "$4"
[ "$failures" -eq 0 ]
