#!/usr/bin/env bash
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

allows() { # layer, included name
    rm -rf "${tree:?}"/*
    mkdir "$tree/$1"
    echo "#include $2" >"$tree/$1/file.cpp"
    "$check" "$tree" platform store net ui 2>/dev/null
}

allows net '"store/table.h"'
allows ui '<QtWidgets/QWidget>'
for forbidden in '"ui/window.h"' '"../ui/window.h"' '<QtWidgets/QWidget>' '<sqlite3.h>'; do
    if allows net "$forbidden"; then
        echo "net/ was allowed to include $forbidden" >&2
        exit 1
    fi
done
