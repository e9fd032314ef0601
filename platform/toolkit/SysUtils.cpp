/*
 * Keeps the process-wide exception handler in a function-local static created on first use, and
 * supplies byte-level text helpers: trimming, blank tests, ASCII-only case handling, integer
 * formatting and UTF-8 character counting.
 */
#include "platform/toolkit/SysUtils.h"

#include <cctype>
#include <iostream>
#include <utility>

namespace qf {

namespace {
TApplicationExceptionHandler& CurrentHandler() {
  static TApplicationExceptionHandler Handler;
  return Handler;
}
}  // namespace

TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler Handler) {
  // std::exchange installs the new handler and returns the previous one, so a caller can restore
  // it.
  return std::exchange(CurrentHandler(), std::move(Handler));
}

void ApplicationHandleException(const std::exception& E) {
  // An empty std::function tests false, so without a handler the message goes to std::cerr.
  if (CurrentHandler()) {
    CurrentHandler()(E);
    return;
  }
  std::cerr << E.what() << "\n";
}

std::string Trim(const std::string& S) {
  size_t First = 0;
  size_t Last = S.size();
  while (First < Last && static_cast<unsigned char>(S[First]) <= ' ') ++First;
  while (Last > First && static_cast<unsigned char>(S[Last - 1]) <= ' ') --Last;
  return S.substr(First, Last - First);
}

bool IsBlank(const std::string& S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) > ' ') return false;
  return true;
}

bool SameText(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(B[I])))
      return false;
  return true;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

std::string IntToGroupedStr(int64_t Value) {
  std::string Digits = std::to_string(Value);
  const int First = Value < 0 ? 1 : 0;
  // Commas go in from the right: 1234567 gets one at 4, then at 1, giving "1,234,567"; for -123,
  // First = 1 stops a comma after the '-'.
  for (int I = static_cast<int>(Digits.size()) - 3; I > First; I -= 3) Digits.insert(static_cast<size_t>(I), ",");
  return Digits;
}

std::string UpperCase(const std::string& S) {
  std::string R = S;
  for (char& C : R)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return R;
}

size_t Utf8Length(const std::string& S) {
  size_t N = 0;
  for (unsigned char C : S)
    if ((C & 0xC0) != 0x80) ++N;
  return N;
}

}  // namespace qf
