// TFilterCommand: one filter command line, and the parser of such lines.
//
// A line has six parts, each followed by a comma:
//   description,field name,start code,end code,comparison code,field value,
// e.g. "過濾客戶開始條件,CustNo,1,2,>=,13,". The characters from the start code to the end code
// (1-based, inclusive, counted in characters) of the field's value are compared with the field
// value by the comparison code (=, <>, <, <=, >, >=): as numbers when both are numbers, otherwise
// as text. Blanks around the field name, the codes and the value are ignored; the description is
// free text without commas.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// The comparison codes =, <>, <, <=, >, >= in that order.
enum class TFilterOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

// One parsed filter line.
struct TFilterCommand {
  std::string Line;  // as given
  // The first part: free text, shown nowhere by the engine.
  std::string Description;
  // The second part, blanks taken off; the engine checks it names a field of the table.
  std::string FieldName;
  // The first character compared (from 1).
  int Start = 1;
  // The last character compared (from Start on, inclusive).
  int End = 1;
  // The comparison.
  TFilterOp Op = TFilterOp::Equal;
  // The value compared with, blanks taken off.
  std::string Value;

  // True when the characters Start..End of FieldValue satisfy the comparison.
  bool Matches(std::string_view FieldValue) const;
};

// Checks the layout of Line; the field name is checked by the engine, which knows the schema.
// Throws EEngineError quoting the line and saying what is wrong.
TFilterCommand ParseFilterLine(std::string_view Line);

}  // namespace qf
