#!/bin/sh
# Runs the layer check on small trees: two layers, the lower one holding
# modules A and B in that order, the upper one C. Each case writes one
# include (and the known list) and expects the check's exit status and,
# when it fails, the include named in its message.
#
#   check_layers_order.sh PATH_TO_CHECK_LAYERS
set -u
CHECK=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME SOURCE HEADER KNOWN EXPECTED_STATUS: SOURCE includes HEADER
# (nothing when SOURCE is "-"), KNOWN is the known list's one line ("" for
# none).
case_() {
    name=$1 source=$2 header=$3 known=$4 expected=$5
    tree="$work/$name"
    mkdir -p "$tree/tools" "$tree/Platform" "$tree/Files/A" "$tree/Files/B" "$tree/Files/C" "$tree/Linux" \
        "$tree/Host" "$tree/game" "$tree/tests"
    cp "$CHECK" "$tree/tools/check-layers"
    printf '%s\n' '# Architecture' '```layers' '# layer: folders' 'low: Platform Files/A Files/B' 'high: Files/C' \
        '```' >"$tree/ARCHITECTURE.md"
    printf '%s\n' '# known' "$known" >"$tree/tools/layers-known.txt"
    for module in A B C; do
        printf '#pragma once\n' >"$tree/Files/$module/$module.h"
        printf '#include "Files/%s/%s.h"\n' "$module" "$module" >"$tree/Files/$module/$module.cpp"
    done
    if [ "$source" != "-" ]; then
        printf '#include "%s"\n' "$header" >>"$tree/$source"
    fi
    sh "$tree/tools/check-layers" >"$tree/out" 2>"$tree/err"
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL $name: exit $status, expected $expected"
        cat "$tree/err"
        failures=$((failures + 1))
    elif [ "$expected" -ne 0 ] && [ "$source" != "-" ] && ! grep -qF "$source -> $header" "$tree/err"; then
        echo "FAIL $name: the message does not name $source -> $header"
        cat "$tree/err"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

case_ no-include - - "" 0
case_ later-includes-earlier Files/B/B.cpp Files/A/A.h "" 0
case_ earlier-includes-later Files/A/A.cpp Files/B/B.h "" 1
case_ earlier-header-includes-later Files/A/A.h Files/B/B.h "" 1
case_ upper-includes-lower Files/C/C.cpp Files/B/B.h "" 0
case_ lower-includes-upper Files/B/B.cpp Files/C/C.h "" 1
case_ known-include Files/A/A.cpp Files/B/B.h "Files/A/A.cpp -> Files/B/B.h" 0
case_ known-include-gone - - "Files/A/A.cpp -> Files/B/B.h" 1

[ "$failures" -eq 0 ]
