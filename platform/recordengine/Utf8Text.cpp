/*
 * Checks that a byte string is well-formed UTF-8, and counts or slices it by character. A
 * character starts at each byte that is not a continuation byte (10xxxxxx). Only IsValidUtf8
 * decodes code points.
 */
#include "platform/recordengine/Utf8Text.h"

#include <cstdint>

namespace qf {

bool IsValidUtf8(std::string_view S) {
  size_t I = 0;
  while (I < S.size()) {
    const auto C = static_cast<uint8_t>(S[I]);
    size_t Len;
    uint32_t Cp;
    // An ASCII byte stands alone. Any other lead byte sets the sequence length and its payload
    // bits.
    if (C < 0x80) {
      ++I;
      continue;
    } else if ((C & 0xE0) == 0xC0) {
      Len = 2;
      Cp = C & 0x1F;
    } else if ((C & 0xF0) == 0xE0) {
      Len = 3;
      Cp = C & 0x0F;
    } else if ((C & 0xF8) == 0xF0) {
      Len = 4;
      Cp = C & 0x07;
    } else {
      return false;
    }
    if (I + Len > S.size()) return false;
    for (size_t K = 1; K < Len; ++K) {
      const auto Next = static_cast<uint8_t>(S[I + K]);
      if ((Next & 0xC0) != 0x80) return false;
      Cp = Cp << 6 | (Next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and
    // surrogates.
    static constexpr uint32_t MinForLen[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Cp < MinForLen[Len] || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return false;
    I += Len;
  }
  return true;
}

size_t Utf8CharCount(std::string_view S) {
  size_t N = 0;
  for (char C : S)
    if ((static_cast<uint8_t>(C) & 0xC0) != 0x80) ++N;
  return N;
}

std::string_view Utf8Slice(std::string_view S, size_t First, size_t Last) {
  // Positions are 1-based and inclusive. A First of 0 counts as 1.
  if (First < 1) First = 1;
  if (Last < First) return {};
  // Byte offset of the start of character N (1-based), or S.size() past the end.
  auto OffsetOf = [&S](size_t N, size_t From, size_t FromChar) {
    size_t I = From;
    size_t Char = FromChar;
    while (I < S.size()) {
      if ((static_cast<uint8_t>(S[I]) & 0xC0) != 0x80) {
        if (++Char == N) return I;
      }
      ++I;
    }
    return S.size();
  };
  const size_t Begin = OffsetOf(First, 0, 0);
  if (Begin == S.size()) return {};
  // Starts after Begin with the count at First. For "héllo" with positions 2..3, Begin is 1 and
  // End is 4, giving "él".
  const size_t End = OffsetOf(Last + 1, Begin + 1, First);
  return S.substr(Begin, End - Begin);
}

}  // namespace qf
