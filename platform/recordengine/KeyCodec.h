// The stored form of a record's key: a byte string whose plain byte order (memcmp) is the key
// order, so SQLite keeps it in a unique index, reads it back in order, and the engine's in-memory
// lists compare keys with memcmp.
//
// A key is the sequence of its key fields' values, each encoded as one self-delimiting component:
//   number  0x10 (negative) | 0x11 (zero) | 0x12 (positive), then the magnitude (digit count of
//           the integer part, integer digits, fraction digits, 0x00; every byte complemented for
//           negatives), then 0x00 when the text is the number's canonical spelling, or 0x01 and the
//           original text (escaped as below) when it is not ("007", "-0", "1.50");
//   text    0x20, the bytes with 0x00 written as 0x00 0xFF, then 0x00 0x00.
// So numbers sort before texts, numbers by value, equal values by spelling, texts by byte order.
// Keys are unique by their exact texts: "7" and "007" are two keys, "7" first. Decoding gives back
// the exact texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf {

void AppendKeyComponent(std::string& Out, std::string_view Value);
std::string EncodeKey(const std::vector<std::string_view>& Values);
// The texts of all components. Throws EEngineError for bytes that are not an encoded key.
std::vector<std::string> DecodeKey(std::string_view Encoded);
// The text of component Index (from 0).
std::string DecodeKeyComponent(std::string_view Encoded, size_t Index);
// The same into Text (replacing its contents), which keeps its buffer across calls.
void DecodeKeyComponentInto(std::string_view Encoded, size_t Index, std::string& Text);
// The key order of two single values: the sign of memcmp of their encodings.
int CompareKeyValues(std::string_view A, std::string_view B);

}  // namespace qf
