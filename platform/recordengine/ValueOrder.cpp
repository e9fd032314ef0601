/*
 * Orders field values: SplitDecimal normalizes a number text into sign, integer digits and
 * fraction digits, CompareNumbers compares those by sign and then by digit strings, and
 * CompareValues takes that path only when both sides pass IsNumberText, else plain byte order.
 */
#include "platform/recordengine/ValueOrder.h"

namespace qf {

TDecimal SplitDecimal(std::string_view S) {
  TDecimal D;
  if (!S.empty() && S.front() == '-') {
    D.Negative = true;
    S.remove_prefix(1);
  }
  const size_t Dot = S.find('.');
  std::string_view Int = S.substr(0, Dot);
  std::string_view Frac = Dot == std::string_view::npos ? std::string_view() : S.substr(Dot + 1);
  while (!Int.empty() && Int.front() == '0') Int.remove_prefix(1);
  while (!Frac.empty() && Frac.back() == '0') Frac.remove_suffix(1);
  D.Int = Int;
  D.Frac = Frac;
  // "-0.00" strips to an empty Int and Frac, so it equals "0" in sign as well as in magnitude.
  if (D.IsZero()) D.Negative = false;
  return D;
}

namespace {

int Sign(int V) { return (V > 0) - (V < 0); }

int CompareMagnitude(const TDecimal& A, const TDecimal& B) {
  // With leading zeros gone, more integer digits means a larger value; equal lengths compare digit
  // by digit, and fractions, free of trailing zeros, compare as strings: "5" above "25" gives 0.5
  // > 0.25.
  if (A.Int.size() != B.Int.size()) return A.Int.size() < B.Int.size() ? -1 : 1;
  if (const int C = A.Int.compare(B.Int)) return Sign(C);
  return Sign(A.Frac.compare(B.Frac));
}

}  // namespace

bool IsNumberText(std::string_view S) {
  size_t I = 0;
  if (I < S.size() && S[I] == '-') ++I;
  const size_t IntStart = I;
  while (I < S.size() && S[I] >= '0' && S[I] <= '9') ++I;
  if (I == IntStart) return false;
  if (I == S.size()) return true;
  if (S[I] != '.') return false;
  const size_t FracStart = ++I;
  while (I < S.size() && S[I] >= '0' && S[I] <= '9') ++I;
  return I > FracStart && I == S.size();
}

int CompareNumbers(std::string_view A, std::string_view B) {
  const TDecimal X = SplitDecimal(A);
  const TDecimal Y = SplitDecimal(B);
  if (X.Negative != Y.Negative) return X.Negative ? -1 : 1;
  const int M = CompareMagnitude(X, Y);
  return X.Negative ? -M : M;
}

int CompareValues(std::string_view A, std::string_view B) {
  if (IsNumberText(A) && IsNumberText(B)) return CompareNumbers(A, B);
  return Sign(A.compare(B));
}

}  // namespace qf
