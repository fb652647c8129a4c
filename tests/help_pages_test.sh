#!/usr/bin/env bash
# help_pages_test.sh SOURCE-FOLDER   Every help topic that the program names has its page and anchor, every link of
# the pages leads somewhere, and the contents page reaches every page.
set -euo pipefail
source=$1
help=$source/data/help
failed=0
fail() {
    echo "$*" >&2
    failed=1
}

# Topics named by logic whose window is not part of the program yet. Take a topic off this list, and write its
# page, when its window lands.
pending=(index7.htm)

# Whether the page holds the anchor, as <a name="..."> or an id.
has_anchor() {
    grep -qE "(name|id)=\"$2\"" "$1"
}

contents=$(sed -n 's/.*kHelpContentsPage = "\([^"]*\)".*/\1/p' "$source/src/ui/controls/help_viewer.h")
[[ -n $contents ]] || fail "no contents page named in help_viewer.h"
[[ -f $help/$contents ]] || fail "the contents page $contents is missing"

# The topics are the string literals of the code; the examples in its comments are left out.
while read -r topic; do
    page=${topic%%#*}
    anchor=
    [[ $topic == *#* ]] && anchor=${topic#*#}
    if [[ ! -f $help/$page ]]; then
        [[ " ${pending[*]} " == *" $page "* ]] || fail "src names the help topic $topic, which has no page in data/help"
        continue
    fi
    [[ -z $anchor ]] || has_anchor "$help/$page" "$anchor" || fail "$page has no anchor $anchor, which src names"
done < <(find "$source/src" -type f \( -name '*.cpp' -o -name '*.h' \) -exec sed -E 's:(^|[[:space:]])//.*$::' {} + |
    grep -oE '"index[0-9]+\.htm(#[A-Za-z0-9_]+)?"' | tr -d '"' | sort -u)

for page in "${pending[@]}"; do
    [[ ! -f $help/$page ]] || fail "$page has its page now: take it off the pending list"
done

# The links between the pages; links to other places open in the desktop's browser and are not checked.
for file in "$help"/*.htm; do
    name=$(basename "$file")
    grep -q '<title>[^<]' "$file" || fail "$name has no title"
    grep -q 'href="help.css"' "$file" || fail "$name does not use the shared stylesheet"
    while read -r link; do
        page=${link%%#*}
        [[ -n $page ]] || page=$name
        anchor=
        [[ $link == *#* ]] && anchor=${link#*#}
        if [[ ! -f $help/$page ]]; then
            fail "$name links to $link, which has no page"
        elif [[ -n $anchor ]] && ! has_anchor "$help/$page" "$anchor"; then
            fail "$name links to $link, whose anchor is missing"
        fi
    done < <(grep -oE 'href="[^"]*"' "$file" | sed 's/^href="//; s/"$//' | grep -vE '^[a-z]+:|\.css$' || true)
    if [[ -n $contents && $name != "$contents" ]]; then
        grep -q "href=\"$name[\"#]" "$help/$contents" || fail "the contents page does not link $name"
    fi
done
exit $failed
