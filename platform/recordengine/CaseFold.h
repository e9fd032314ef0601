// Letter case, ignored in every script, for finding a record by the beginning of a field.
//
// Two characters are alike when the C library's Unicode case mappings (towlower/towupper in the
// C.UTF-8 locale) lead from one to the other, directly or through a third: "k", "K" and the Kelvin
// sign are alike, as are "σ", "ς" and "Σ". This is Unicode's simple case folding as the platform's
// tables know it: one character for one, so "ß" is not "ss", and scripts without case (Chinese,
// Japanese) compare unchanged. The tables are built once, on first use, for the whole process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Every character alike to C (C itself first), as UTF-8 texts.
const std::vector<std::string>& CaseVariants(char32_t C);
// True when the first characters of Text are, one by one, alike to the characters of Prefix.
bool StartsWithCaseless(std::string_view Text, std::string_view Prefix);
// The first text, in byte order, after every text that begins with Prefix; empty when there is
// none (Prefix is empty or made of U+10FFFF).
std::string PrefixEnd(std::string_view Prefix);
// The characters of a UTF-8 text (a malformed byte counts as the character of its value).
std::vector<char32_t> Utf8Chars(std::string_view Text);

}  // namespace qf
