#!/bin/sh
# Doxygen input filter: the opening "//" comment of a header (what the file holds, who owns what,
# the invariants) becomes that file's documentation block; the rest passes unchanged.
# Comment lines indented past "// " (grammars, command lines, tables) stay as written; in the
# prose, characters that Doxygen would read as commands or markup are escaped outside `code`.
exec awk '
  function prose(s,   n, parts, i, out) {
    n = split(s, parts, "`"); out = ""
    for (i = 1; i <= n; i++) {
      if (i % 2 == 1) gsub(/[\\@<>#%&$]/, "\\\\&", parts[i])
      out = out (i > 1 ? "`" : "") parts[i]
    }
    return out
  }
  function endverb() { if (verb) { print "\\endverbatim"; verb = 0 } }
  !done && /^\/\// {
    if (!open) { print "/** \\file"; open = 1 }
    line = $0; sub(/^\/\/ ?/, "", line)
    if (line ~ /^  /) { if (!verb) { print "\\verbatim"; verb = 1 } print line; next }
    endverb(); print prose(line); next
  }
  { if (open && !done) { endverb(); print " */" } done = 1; print }
  END { if (open && !done) { endverb(); print " */" } }
' "$1"
