/*
 * Turns one filter line into a TFilterCommand and tests field values against it. ParseFilterLine
 * strips line ends and blanks, requires valid UTF-8 and exactly six comma-terminated parts, and
 * refuses anything else with an EEngineError quoting the line as given. Matches cuts the
 * Start..End characters from a value and turns the three-way result of CompareValues into the
 * chosen comparison.
 */
#include "platform/recordengine/FilterCommand.h"

#include <vector>

#include "engine/FileDataSet.h"
#include "platform/recordengine/FileText.h"
#include "platform/recordengine/Utf8Text.h"
#include "platform/recordengine/ValueOrder.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

constexpr int MaxPosition = 100000;
constexpr const char* Layout = "description,field name,start code,end code,comparison code,field value,";

[[noreturn]] void Refuse(std::string_view Line, const std::string& What) {
  throw EEngineError(Tr("Filter command \"%1\" is refused: %2", {Line, What}));
}

int ParsePosition(std::string_view Line, std::string_view Text, const char* Which) {
  Text = TrimBlanks(Text);
  int Value = 0;
  if (!ParseWholeNumber(Text, MaxPosition, Value) || Value < 1)
    Refuse(Line, Tr("the %1 \"%2\" must be a character position, a whole number from 1 to %3",
                    {Which, Text, std::to_string(MaxPosition)}));
  return Value;
}

}  // namespace

TFilterCommand ParseFilterLine(std::string_view Line) {
  std::string_view Body = Line;
  while (!Body.empty() && (Body.back() == '\n' || Body.back() == '\r')) Body.remove_suffix(1);
  Body = TrimBlanks(Body);
  if (!IsValidUtf8(Body)) Refuse(Line, Tr("it is not valid UTF-8 text"));
  std::vector<std::string_view> Parts;
  size_t From = 0;
  for (size_t Comma; (Comma = Body.find(',', From)) != std::string_view::npos; From = Comma + 1)
    Parts.push_back(Body.substr(From, Comma - From));
  // Text after the last comma is refused: "a,F,1,2,=,x" has five parts and a trailing x.
  if (From != Body.size())
    Refuse(Line, Tr("it must end with a comma after the field value (layout: %1)", {Layout}));
  // A comma inside the description adds a part and is refused here.
  if (Parts.size() != 6)
    Refuse(Line, Tr("it has %1 parts; a filter command has six, each followed by a comma (%2)",
                    {std::to_string(Parts.size()), Layout}));
  TFilterCommand C;
  C.Line = std::string(Line);
  C.Description = std::string(Parts[0]);
  C.FieldName = std::string(TrimBlanks(Parts[1]));
  if (C.FieldName.empty()) Refuse(Line, Tr("the field name (second part) is empty"));
  C.Start = ParsePosition(Line, Parts[2], Tr("start code"));
  C.End = ParsePosition(Line, Parts[3], Tr("end code"));
  // End equal to Start compares a single character.
  if (C.End < C.Start)
    Refuse(Line, Tr("the end code %1 is before the start code %2", {std::to_string(C.End), std::to_string(C.Start)}));
  const std::string_view Op = TrimBlanks(Parts[4]);
  if (Op == "=")
    C.Op = TFilterOp::Equal;
  else if (Op == "<>")
    C.Op = TFilterOp::NotEqual;
  else if (Op == "<")
    C.Op = TFilterOp::Less;
  else if (Op == "<=")
    C.Op = TFilterOp::LessOrEqual;
  else if (Op == ">")
    C.Op = TFilterOp::Greater;
  else if (Op == ">=")
    C.Op = TFilterOp::GreaterOrEqual;
  else
    Refuse(Line, Tr("the comparison code \"%1\" is not one of =, <>, <, <=, >, >=", {Op}));
  C.Value = std::string(TrimBlanks(Parts[5]));
  return C;
}

bool TFilterCommand::Matches(std::string_view FieldValue) const {
  const std::string_view Part = Utf8Slice(FieldValue, static_cast<size_t>(Start), static_cast<size_t>(End));
  // C is the sign of comparing the slice with Value, so Less means the slice sorts before Value.
  const int C = CompareValues(Part, Value);
  switch (Op) {
    case TFilterOp::Equal: return C == 0;
    case TFilterOp::NotEqual: return C != 0;
    case TFilterOp::Less: return C < 0;
    case TFilterOp::LessOrEqual: return C <= 0;
    case TFilterOp::Greater: return C > 0;
    case TFilterOp::GreaterOrEqual: return C >= 0;
  }
  // Reached only for a TFilterOp value outside the six listed.
  return false;
}

}  // namespace qf
