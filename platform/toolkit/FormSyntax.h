// The text of a stored form definition: its tokens, its syntax tree and its string literals.
//
// ParseFormText turns the whole text into a tree before anything is created, so a syntax error
// never leaves a half-built form behind. The tree keeps the line of every object, property, value
// and collection item, because every later error (an unknown property, a writer that refuses a
// value) is reported at the line where the fault stands. The form reader (FormReader.h) gives the
// tree its meaning; the form writer (FormWriter.h) uses QuoteFormString to produce literals that
// this parser reads back byte for byte.
//
// Grammar (keywords object, end, item, True, False, nil are case-insensitive):
//   form       = object <end of text>
//   object     = "object" [name ":"] class {property} {object} "end"
//   property   = ident {"." ident} "=" value
//   value      = integer | string | ident {"." ident} | set | list | collection
//   integer    = ["-"] digits                        (64-bit; the property decides the range)
//   string     = literal {"+" literal}
//   literal    = piece {piece}                       (pieces touch, no blank between them)
//   piece      = "'" {char | "''"} "'" | "#" digits  (#n is the Unicode code point n)
//   set        = "[" [ident {"," ident}] "]"
//   list       = "(" {string} ")"
//   collection = "<" {"item" {property} "end"} ">"
// Text inside quotes must be valid UTF-8 and may not span lines. An identifier given to an integer
// property is one of the property's named values (Color = clBtnFace, see TPropInfo::IdentToInt).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/SysUtils.h"

namespace qf {

// A fault in a form definition, located at its line. The message reads
// "<source>, line <n>: <what is wrong>".
class EFormError : public EReadError {
 public:
  // Source names the text (a file name, a resource), Line is from 1, What says the fault.
  EFormError(const std::string& Source, int Line, const std::string& What);
  // The line of the fault, from 1.
  int Line() const { return FLine; }

 private:
  int FLine;
};

namespace FormSyntax {

struct TPropNode;

// One "item ... end" of a collection value.
struct TItemNode {
  int Line = 0;                  // of the word item, from 1
  std::vector<TPropNode> Props;  // in the order of the text
};

// Which alternative of the grammar's value a TValueNode holds; True, False and nil are Ident.
enum class TValueKind { Integer, Ident, String, Set, List, Collection };

// A property's value as written, before any property gives it a meaning.
struct TValueNode {
  TValueKind Kind = TValueKind::Integer;  // which of the fields below hold the value
  int Line = 0;                           // of the value's first token, from 1
  int64_t Int = 0;                        // Integer
  std::string Text;                   // Ident (dotted parts joined with '.') or String
  std::vector<std::string> Elements;  // Set names or List strings
  std::vector<TItemNode> Items;       // Collection
};

// One "name = value" line of an object or a collection item.
struct TPropNode {
  int Line = 0;                   // of the property's name, from 1
  std::vector<std::string> Path;  // Font.Height gives {Font, Height}
  TValueNode Value;               // what follows the equals sign

  // The path joined with "." ("Font.Height"), as error messages name the property.
  std::string FullName() const;
};

// One "object ... end": a component to create, its properties and the components inside it.
struct TObjectNode {
  int Line = 0;      // of the word object, from 1
  std::string Name;  // empty for an unnamed component
  std::string ClassName;              // as written; the reader looks it up in the class registry
  std::vector<TPropNode> Props;       // in the order of the text
  std::vector<TObjectNode> Children;  // the nested objects, in the order of the text
};

// Objects and collections nest at most this deep; deeper text is refused rather than risking the
// stack on a hostile definition.
constexpr int MaxNesting = 64;

// Parses a whole definition; throws EFormError naming Source and the line of the fault.
TObjectNode ParseFormText(const std::string& Text, const std::string& Source);

// S as a literal of this grammar: printable text in quotes (a quote doubled), control characters
// as #n. Throws EConvertError when S is not valid UTF-8, since no literal could carry it.
std::string QuoteFormString(const std::string& S);

// S is well-formed UTF-8: no stray or missing continuation byte, no overlong form, no surrogate,
// nothing above U+10FFFF. The empty string is valid.
bool IsValidUtf8(const std::string& S);

// A short description of a value for error messages: "the integer 5", "the string 'ab'", ...
std::string DescribeValue(const TValueNode& V);

}  // namespace FormSyntax

}  // namespace qf
