// TEngineValue: the tagged value in which the record engine takes and returns all its data.
//
// It is empty, a Boolean, a 32-bit integer or a string. Callers compare Booleans explicitly with
// true or with false: a value that is not true (an empty one, say) need not be false.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace qf {

// A value the engine hands over or takes: empty, Boolean, 32-bit integer or UTF-8 string.
class TEngineValue {
 public:
  // The empty value.
  TEngineValue() = default;
  // A Boolean, an integer or a string value; the conversions are implicit, so engine calls take
  // plain C++ values.
  TEngineValue(bool V) : FValue(V) {}                          // NOLINT: implicit by design
  TEngineValue(int32_t V) : FValue(V) {}                       // NOLINT
  TEngineValue(std::string V) : FValue(std::move(V)) {}        // NOLINT
  TEngineValue(const char* V) : FValue(std::string(V)) {}      // NOLINT

  // True for the empty value.
  bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }
  // True for a Boolean value.
  bool IsBoolean() const { return std::holds_alternative<bool>(FValue); }
  // True for an integer value.
  bool IsInteger() const { return std::holds_alternative<int32_t>(FValue); }
  // True for a string value.
  bool IsString() const { return std::holds_alternative<std::string>(FValue); }
  // The string held, without a copy; nullptr when the value is not a string.
  const std::string* StringPtr() const { return std::get_if<std::string>(&FValue); }

  // True only for the Boolean true (not for 1 or "True").
  bool IsTrue() const { return IsBoolean() && std::get<bool>(FValue); }
  // True only for the Boolean false (not for the empty value, 0 or "False").
  bool IsFalse() const { return IsBoolean() && !std::get<bool>(FValue); }
  // Value == true is IsTrue, Value == false is IsFalse: an empty value equals neither, which
  // is why results are compared explicitly with true or false.
  friend bool operator==(const TEngineValue& A, bool B) { return B ? A.IsTrue() : A.IsFalse(); }

  // "" for empty, "True"/"False", decimal digits, or the string itself.
  std::string ToString() const;
  // The integer; a Boolean gives 0 or 1, a string its decimal value; empty or a non-number
  // raises an Exception.
  int32_t ToInteger() const;

  // Same kind and same value (the integer 1 is not the string "1").
  friend bool operator==(const TEngineValue& A, const TEngineValue& B) { return A.FValue == B.FValue; }

 private:
  std::variant<std::monostate, bool, int32_t, std::string> FValue;
};

}  // namespace qf
