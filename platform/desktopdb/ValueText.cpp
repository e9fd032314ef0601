#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/desktopdb/TableData.h"

namespace qf {

std::string FormatNumber(double Value) {
  char Buf[64];
  std::to_chars_result R;
  if (Value == 0) return "0";  // also folds -0
  // Integral values below 2^53 print as plain digits; the shortest form would switch to an
  // exponent for large round numbers (1e+15), which nobody types into a customer table.
  if (std::nearbyint(Value) == Value && std::fabs(Value) < 9007199254740992.0)
    R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::fixed, 0);
  else
    R = std::to_chars(Buf, Buf + sizeof Buf, Value);
  return std::string(Buf, R.ptr);
}

std::string FormatDate(int Year, int Month, int Day) {
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%04d/%02d/%02d", Year, Month, Day);
  return Buf;
}

}  // namespace qf
