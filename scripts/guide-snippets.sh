#!/usr/bin/env bash
# The programmer's guide shows code taken from the example program, never retyped: a code block
# right after a line "<!-- snippet: NAME -->" in docs/using-the-components.md is the lines
# between "snippet-begin: NAME" and "snippet-end" in the example's sources (or the install test),
# with the begin line's indentation taken off.
#   scripts/guide-snippets.sh --check    fails when a block differs from its snippet, names none,
#                                        or a snippet is shown nowhere (the tests run this)
#   scripts/guide-snippets.sh --update   rewrites the guide's blocks from the sources
#   scripts/guide-snippets.sh --check GUIDE   checks another copy of the guide
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:---check}
guide=${2:-$root/docs/using-the-components.md}
sources=("$root"/examples/addressbook/CMakeLists.txt "$root"/examples/addressbook/*.cpp
         "$root"/examples/addressbook/*.h "$root"/tests/install/consume.sh)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/snippets"

awk -v dir="$tmp/snippets" '
  match($0, /snippet-begin: [a-z0-9-]+/) {
    if (name != "") { print FILENAME ":" FNR ": snippet " name " is not closed" > "/dev/stderr"; exit 1 }
    name = substr($0, RSTART + 15, RLENGTH - 15); indent = $0; sub(/[^ ].*$/, "", indent)
    file = dir "/" name
    if (seen[name]++) { print FILENAME ":" FNR ": snippet " name " is defined twice" > "/dev/stderr"; exit 1 }
    printf "" > file; next
  }
  /snippet-end/ && name != "" { close(file); name = ""; next }
  name != "" { line = $0; if (substr(line, 1, length(indent)) == indent) line = substr(line, length(indent) + 1)
               print line > file }
' "${sources[@]}"

awk -v dir="$tmp/snippets" -v used="$tmp/used" '
  function fail(msg) { print "docs/using-the-components.md:" NR ": " msg > "/dev/stderr"; bad = 1 }
  skipping { if ($0 ~ /^```/) { skipping = 0; print } ; next }
  want != "" {
    if ($0 !~ /^```/) { fail("a code block must follow the snippet line of " want); want = ""; print; next }
    print; f = dir "/" want; n = 0
    while ((getline l < f) > 0) { print l; n++ }
    close(f)
    if (n == 0) fail("no snippet " want " in the example")
    print want > used; want = ""; skipping = 1; next
  }
  match($0, /^<!-- snippet: [a-z0-9-]+ -->/) { want = substr($0, 15, RLENGTH - 18) }
  { print }
  END { exit bad }
' "$guide" > "$tmp/guide.md"

status=0
for f in "$tmp"/snippets/*; do
  [ -e "$f" ] || continue
  grep -qx "$(basename "$f")" "$tmp/used" 2>/dev/null || { echo "snippet $(basename "$f") is shown nowhere in the guide" >&2; status=1; }
done
if [ "$mode" = --update ]; then
  cp "$tmp/guide.md" "$guide"
elif ! diff -u "$guide" "$tmp/guide.md" >&2; then
  echo "The guide's code differs from the example (the lines with + are the example's);" \
       "scripts/guide-snippets.sh --update copies them in." >&2
  status=1
fi
exit $status
