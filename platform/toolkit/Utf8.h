// Utf8Of: the UTF-8 bytes of one code point, for code that builds text a character at a time (the
// stored-form reader's escapes, a character typed into a grid cell, the letter-case spellings of
// a searched prefix).
#pragma once

#include <string>

namespace qf {

// The UTF-8 bytes of code point C (at most 0x10FFFF; a surrogate is encoded as it stands).
inline std::string Utf8Of(char32_t C) {
  std::string S;
  if (C < 0x80) {
    S += static_cast<char>(C);
  } else if (C < 0x800) {
    S += static_cast<char>(0xC0 | (C >> 6));
    S += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    S += static_cast<char>(0xE0 | (C >> 12));
    S += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    S += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    S += static_cast<char>(0xF0 | (C >> 18));
    S += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    S += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    S += static_cast<char>(0x80 | (C & 0x3F));
  }
  return S;
}

}  // namespace qf
