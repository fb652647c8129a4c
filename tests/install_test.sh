#!/usr/bin/env bash
# install_test.sh CMAKE BUILD-FOLDER SOURCE-FOLDER   Installs into a temporary prefix and checks what a desktop needs there.
set -euo pipefail
cmake=$1
build=$2
source=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
failed=0
fail() {
    echo "$*" >&2
    failed=1
}

[[ -x $prefix/bin/quorapp ]] || fail "no program in bin/"

# The program finds its shared files at ../share/quorvane from its own folder.
while read -r file; do
    cmp -s "$source/data/$file" "$prefix/bin/../share/quorvane/$file" || fail "share/quorvane/$file differs or is missing"
done < <(cd "$source/data" && find . -type f ! -name CMakeLists.txt ! -name Lookup.txt | sed 's|^\./||')
# The help window opens its pages from share/quorvane/help.
contents=$(sed -n 's/.*kHelpContentsPage = "\([^"]*\)".*/\1/p' "$source/src/ui/controls/help_viewer.h")
[[ -n $contents && -f $prefix/share/quorvane/help/$contents ]] || fail "no help contents page in share/quorvane/help"
[[ -f $prefix/share/quorvane/help/help.css ]] || fail "no help stylesheet in share/quorvane/help"
[[ ! -e $prefix/share/quorvane/CMakeLists.txt ]] || fail "the build list was shipped"
[[ -s $prefix/share/quorvane/Countries.ddt ]] || fail "no country list in share/quorvane"
# The lookup table is made of its text source, which stays behind.
[[ -s $prefix/share/quorvane/Lookup.dat ]] || fail "no lookup table in share/quorvane"
[[ ! -e $prefix/share/quorvane/Lookup.txt ]] || fail "the lookup table's source was shipped"

entry=$prefix/share/applications/quorvane.desktop
if [[ -f $entry ]]; then
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -x $prefix/bin/$program ]] || fail "the desktop entry starts '$program', which is not installed"
    [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "the desktop entry's icon '$icon' is not installed"
else
    fail "no desktop entry"
fi
exit $failed
