#!/bin/sh
# Doxygen input filter: the headers keep plain "//" comments, in this code's own style, and this
# filter reads them as Doxygen would read "///" ones.
#  - The opening comment of a header (what the file holds, who owns what, the invariants) becomes
#    that file's documentation block.
#  - A comment block directly above a declaration (no blank line between) documents that
#    declaration; a comment after a declaration on its own line ("int X;  // ...") documents it
#    too. A property is read by X() and written by SetX() on the next line: the comment above
#    the reader documents both. Comments above a blank line, a preprocessor line, a closing brace or an access label
#    stay plain comments.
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
  function endverb() { if (verb) { out = out "\n\\endverbatim"; verb = 0 } }
  # One comment line of a block, as Doxygen text (appended to out).
  function addline(line) {
    sub(/^[ \t]*\/\/ ?/, "", line)
    if (line ~ /^  /) { if (!verb) { out = out "\n\\verbatim"; verb = 1 } out = out "\n" line; return }
    endverb(); out = out "\n" prose(line)
  }
  # The pending comment block: documentation of what follows, or plain comment lines again.
  function flush(attach,   i) {
    if (nblock == 0) return
    if (attach) {
      out = ""; verb = 0
      for (i = 1; i <= nblock; i++) addline(block[i])
      endverb()
      # The block keeps its line count, so that Doxygen reports the lines of the header.
      printf "%s/** %s */\n", indent, substr(out, 2)
      for (i = 2; i <= nblock; i++) print ""
      lastdoc = substr(out, 2); lastindent = indent
    } else {
      for (i = 1; i <= nblock; i++) print block[i]
    }
    nblock = 0
  }
  !done && /^\/\// {
    if (!open) { print "/** \\file"; open = 1 }
    line = $0; sub(/^\/\/ ?/, "", line)
    if (line ~ /^  /) { if (!fverb) { print "\\verbatim"; fverb = 1 } print line; next }
    if (fverb) { print "\\endverbatim"; fverb = 0 }
    print prose(line); next
  }
  !done { if (open) { if (fverb) print "\\endverbatim"; print " */" } done = 1 }
  /^[ \t]*\/\/[^\/]/ || /^[ \t]*\/\/$/ {
    if (nblock == 0) { indent = $0; sub(/[^ \t].*$/, "", indent) }
    block[++nblock] = $0; next
  }
  {
    wasdoc = nblock > 0 && $0 !~ /^[ \t]*$/ && $0 !~ /^[ \t]*(#|}|public:|private:|protected:)/
    flush(wasdoc)
    # The writer of the property whose reader the last comment documented.
    if (reader != "" && !wasdoc && lastdoc !~ /verbatim/ && $0 ~ ("^[ \t]*void Set" reader "\\(")) {
      one = lastdoc; gsub(/\n/, " ", one); printf "/** %s */ ", one
    }
    reader = ""
    if (wasdoc && match($0, /[A-Za-z0-9_]+\([^()]*\) const/)) { reader = substr($0, RSTART, RLENGTH); sub(/\(.*/, "", reader) }
    # A trailing comment on a declaration line without quotes.
    if ($0 !~ /"/ && match($0, /[;,{}][ \t]*\/\/ ?/)) {
      code = substr($0, 1, RSTART); text = substr($0, RSTART + RLENGTH)
      rest = substr($0, RSTART + 1, RLENGTH - 1); sub(/\/\/ ?$/, "", rest)
      print code rest "///< " prose(text); next
    }
    print
  }
  END { if (open && !done) { if (fverb) print "\\endverbatim"; print " */" } flush(0) }
' "$1"
