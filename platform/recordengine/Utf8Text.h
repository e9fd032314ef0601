// UTF-8 helpers: field sizes and filter positions count characters (code points), not bytes,
// because the data holds Traditional Chinese as well as ASCII.
#pragma once

#include <cstddef>
#include <string_view>

namespace qf {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, at most U+10FFFF.
bool IsValidUtf8(std::string_view S);
size_t Utf8CharCount(std::string_view S);
// Characters First to Last (1-based, inclusive) of S; shorter or empty when S ends before them.
std::string_view Utf8Slice(std::string_view S, size_t First, size_t Last);

}  // namespace qf
