// How the record engine compares field values.
//
// A value is a number when it is written as an optional minus sign, decimal digits and an optional
// fraction ("-12", "0042", "3.50"); blanks, a plus sign or an exponent make it text. Numbers are
// compared exactly by their decimal value, never through floating point, so long digit strings
// keep their order.
//
// Filters compare two values pairwise: as numbers when both are numbers, otherwise as text (byte
// order of UTF-8, which is code-point order). Key order needs a total order, which that pairwise
// rule is not ("9" < "10" as numbers, "10" < "1a" and "1a" < "9" as text), so keys sort every
// number before every text; see KeyCodec.h.
#pragma once

#include <string_view>

namespace qf {

bool IsNumberText(std::string_view S);

// A number text taken apart: sign, integer digits without leading zeros (empty for zero) and
// fraction digits without trailing zeros. Zero is never negative. The views point into the text.
struct TDecimal {
  bool Negative = false;
  std::string_view Int;
  std::string_view Frac;
  bool IsZero() const { return Int.empty() && Frac.empty(); }
};
// S must be a number text (IsNumberText).
TDecimal SplitDecimal(std::string_view S);
// Both must be number texts. Negative, zero or positive as A is below, equal to or above B.
int CompareNumbers(std::string_view A, std::string_view B);
// The pairwise rule of filters.
int CompareValues(std::string_view A, std::string_view B);

}  // namespace qf
