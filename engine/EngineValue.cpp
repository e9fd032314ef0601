/*
 * ToString visits each alternative of the variant. ToInteger takes integers and Booleans directly,
 * rejects the empty value, and parses strings after trimming them.
 */
#include "engine/EngineValue.h"

#include <charconv>

#include "platform/toolkit/SysUtils.h"

namespace qf {

std::string TEngineValue::ToString() const {
  struct {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool B) const { return B ? "True" : "False"; }
    std::string operator()(int32_t I) const { return std::to_string(I); }
    std::string operator()(const std::string& S) const { return S; }
  } Visitor;
  return std::visit(Visitor, FValue);
}

int32_t TEngineValue::ToInteger() const {
  if (IsInteger()) return std::get<int32_t>(FValue);
  if (IsBoolean()) return std::get<bool>(FValue) ? 1 : 0;
  if (IsEmpty()) throw EConvertError("An empty value is not a valid integer");
  const std::string Text = Trim(std::get<std::string>(FValue));
  int32_t Result = 0;
  const char* End = Text.data() + Text.size();
  // from_chars accepts a leading minus but not a plus, so one plus sign is skipped. For example, "
  // +12 " gives 12, while "12a", "+" and an out-of-range "99999999999" each throw.
  const auto [Ptr, Ec] = std::from_chars(Text.data() + (Text.starts_with('+') ? 1 : 0), End, Result);
  if (Text.empty() || Ec != std::errc() || Ptr != End)
    throw EConvertError("'" + std::get<std::string>(FValue) + "' is not a valid integer value");
  return Result;
}

}  // namespace qf
