// TEngineValue: the tagged value in which the record engine takes and returns all its data.
//
// It is empty, a Boolean, a 32-bit integer or a string. Callers compare Booleans explicitly with
// true or with false: a value that is not true (an empty one, say) need not be false.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

class TEngineValue {
 public:
  TEngineValue() = default;
  TEngineValue(bool V) : FValue(V) {}                          // NOLINT: implicit by design
  TEngineValue(int32_t V) : FValue(V) {}                       // NOLINT
  TEngineValue(std::string V) : FValue(std::move(V)) {}        // NOLINT
  TEngineValue(const char* V) : FValue(std::string(V)) {}      // NOLINT

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }
  bool IsBoolean() const { return std::holds_alternative<bool>(FValue); }
  bool IsInteger() const { return std::holds_alternative<int32_t>(FValue); }
  bool IsString() const { return std::holds_alternative<std::string>(FValue); }
  // The string held, without a copy; nullptr when the value is not a string.
  const std::string* StringPtr() const { return std::get_if<std::string>(&FValue); }

  // Equal to true only for the Boolean true; equal to false only for the Boolean false.
  bool IsTrue() const { return IsBoolean() && std::get<bool>(FValue); }
  bool IsFalse() const { return IsBoolean() && !std::get<bool>(FValue); }
  friend bool operator==(const TEngineValue& A, bool B) { return B ? A.IsTrue() : A.IsFalse(); }

  // "" for empty, "True"/"False", decimal digits, or the string itself.
  std::string ToString() const;
  // The integer; a Boolean gives 0 or 1, a string its decimal value; empty or a non-number
  // raises an Exception.
  int32_t ToInteger() const;

  friend bool operator==(const TEngineValue& A, const TEngineValue& B) { return A.FValue == B.FValue; }

 private:
  std::variant<std::monostate, bool, int32_t, std::string> FValue;
};
