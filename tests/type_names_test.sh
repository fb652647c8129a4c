#!/usr/bin/env bash
# type_names_test.sh CHECK   The check refuses two types of one name outside namespaces, and only those.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

expect() { # refused|allowed, then the two files' texts
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/a" "$tree/b"
    printf '%b' "$2" >"$tree/a/one.h"
    printf '%b' "$3" >"$tree/b/two.cpp"
    local result=refused
    "$check" "$tree" 2>/dev/null && result=allowed
    if [[ $result != "$1" ]]; then
        echo "$2 | $3: $result, expected $1" >&2
        failed=1
    fi
}

expect refused 'struct Condition {\n    QString Field;\n};\n' 'struct Condition {\n    int Code;\n};\n'
expect refused 'enum class Period { Day };\n' 'enum class Period { Year };\n'
expect refused 'class Reader : public Base {\n};\n' 'class Reader final {\n};\n'
expect allowed 'struct Condition {\n};\n' 'namespace {\nstruct Condition {\n};\n}  // namespace\n'
expect allowed 'namespace dialect {\nstruct Statement {\n};\n}  // namespace dialect\n' 'class Statement {\n};\n'
expect allowed 'class Reader {\n};\n' 'struct Reader::Private {\n};\nstruct Reader;\n'
exit $failed
