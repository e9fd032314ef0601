/*
 * Builds, once per process, a partition of the code points below 0x20000 into classes of
 * characters joined by the C library's lower and upper case mappings, and answers caseless
 * questions from it. The TCaseClasses constructor unites each character with its towlower_l and
 * towupper_l images in a union-find, then keeps only groups of two or more, numbering them and
 * storing their UTF-8 forms. FoldOf maps a character to its class number, or to a value no class
 * has, so StartsWithCaseless compares two characters with one lookup each. CaseVariants lists a
 * class with the asked character first. PrefixEnd gives the byte-order bound just past every text
 * with a given prefix.
 */
#include "platform/recordengine/CaseFold.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "platform/toolkit/Utf8.h"

namespace qf {

namespace {

// Case mappings exist only below this code point.
constexpr char32_t CasedLimit = 0x20000;

// The next character of Text at I (moved past it).
char32_t NextChar(std::string_view Text, size_t& I) {
  const auto B = static_cast<unsigned char>(Text[I]);
  // The length comes from the lead byte: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
  // continuation byte or 0xF8..0xFF counts as a single byte.
  const int Len = B < 0x80 ? 1 : (B >> 5) == 6 ? 2 : (B >> 4) == 14 ? 3 : (B >> 3) == 30 ? 4 : 1;
  // A sequence that would run past the end yields its lead byte's value and moves only one byte;
  // continuation bytes are masked, not checked, so malformed input never throws.
  if (Len == 1 || I + static_cast<size_t>(Len) > Text.size()) {
    ++I;
    return B;
  }
  // 0x7F >> Len keeps the lead byte's payload bits: for Len 2 the mask is 0x1F, so 0xC3 0xA9 gives
  // (0x03 << 6) | 0x29 = 0xE9.
  char32_t C = B & (0x7F >> Len);
  for (int K = 1; K < Len; ++K)
    C = (C << 6) | (static_cast<unsigned char>(Text[I + static_cast<size_t>(K)]) & 0x3F);
  I += static_cast<size_t>(Len);
  return C;
}

// The classes of alike characters: each cased character's class number, and each class's members.
struct TCaseClasses {
  std::unordered_map<char32_t, uint32_t> ClassOf;
  std::vector<std::vector<std::string>> Members;

  TCaseClasses() {
    locale_t Loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // One entry per code point below the limit; Join always hangs the larger root under the
    // smaller, so each class's root is its lowest member.
    std::vector<char32_t> Parent(CasedLimit);
    std::iota(Parent.begin(), Parent.end(), char32_t{0});
    auto Root = [&](char32_t C) {
      while (Parent[C] != C) C = Parent[C] = Parent[Parent[C]];
      return C;
    };
    auto Join = [&](char32_t A, char32_t B) {
      // A mapping at or above the limit is dropped; A is always below it, so Parent is never
      // indexed out of range.
      if (B >= CasedLimit) return;
      A = Root(A);
      B = Root(B);
      if (A != B) Parent[std::max(A, B)] = std::min(A, B);
    };
    if (Loc != static_cast<locale_t>(nullptr)) {
      for (char32_t C = 0; C < CasedLimit; ++C) {
        if (C >= 0xD800 && C < 0xE000) continue;
        Join(C, static_cast<char32_t>(towlower_l(static_cast<wint_t>(C), Loc)));
        Join(C, static_cast<char32_t>(towupper_l(static_cast<wint_t>(C), Loc)));
      }
      freelocale(Loc);
    } else {
      // Without a C.UTF-8 locale only the ASCII letters pair up, so caseless matching covers ASCII
      // alone.
      for (char32_t C = 'a'; C <= 'z'; ++C) Join(C, C - 'a' + 'A');
    }
    // Sizes are counted first, so a character without any partner never gets a Groups entry and
    // never enters ClassOf.
    std::vector<uint32_t> Size(CasedLimit, 0);
    for (char32_t C = 0; C < CasedLimit; ++C) ++Size[Root(C)];
    std::unordered_map<char32_t, std::vector<char32_t>> Groups;
    for (char32_t C = 0; C < CasedLimit; ++C)
      if (Size[Root(C)] > 1) Groups[Root(C)].push_back(C);
    for (auto& [R, Chars] : Groups) {
      if (Chars.size() < 2) continue;
      const auto N = static_cast<uint32_t>(Members.size());
      Members.emplace_back();
      for (char32_t C : Chars) {
        ClassOf[C] = N;
        Members.back().push_back(Utf8Of(C));
      }
    }
  }
};

const TCaseClasses& Classes() {
  static const TCaseClasses C;
  return C;
}

// The class number of C, or a number no class has plus C for a character without case.
uint64_t FoldOf(char32_t C) {
  const auto& Cl = Classes();
  const auto It = Cl.ClassOf.find(C);
  // Class numbers stay below 2^32, so 2^32 + C never equals one, and two uncased characters fold
  // equal only when they are identical.
  return It != Cl.ClassOf.end() ? It->second : (uint64_t{1} << 32) + C;
}

}  // namespace

std::vector<char32_t> Utf8Chars(std::string_view Text) {
  std::vector<char32_t> Chars;
  for (size_t I = 0; I < Text.size();) Chars.push_back(NextChar(Text, I));
  return Chars;
}

const std::vector<std::string>& CaseVariants(char32_t C) {
  // Results live in thread_local buffers, so the returned reference holds only until the same
  // thread calls CaseVariants again.
  static thread_local std::vector<std::string> Single;
  const auto& Cl = Classes();
  const auto It = Cl.ClassOf.find(C);
  if (It == Cl.ClassOf.end()) {
    Single.assign(1, Utf8Of(C));
    return Single;
  }
  // C itself first, the others after it.
  static thread_local std::vector<std::string> Ordered;
  Ordered = Cl.Members[It->second];
  const std::string Own = Utf8Of(C);
  // Members were added in rising code point order; the stable partition moves C's own spelling to
  // the front and keeps the rest in that order.
  std::stable_partition(Ordered.begin(), Ordered.end(), [&](const std::string& S) { return S == Own; });
  return Ordered;
}

std::string PrefixEnd(std::string_view Prefix) {
  std::vector<char32_t> Chars = Utf8Chars(Prefix);
  while (!Chars.empty() && Chars.back() >= 0x10FFFF) Chars.pop_back();
  if (Chars.empty()) return {};
  // Stepping U+D7FF jumps over the surrogates to U+E000, so the result stays valid UTF-8; "abc"
  // becomes "abd".
  Chars.back() = Chars.back() == 0xD7FF ? 0xE000 : Chars.back() + 1;
  std::string End;
  for (char32_t C : Chars) End += Utf8Of(C);
  return End;
}

bool StartsWithCaseless(std::string_view Text, std::string_view Prefix) {
  size_t T = 0;
  for (size_t P = 0; P < Prefix.size();) {
    // Text ending before Prefix means no match; an empty Prefix always matches.
    if (T >= Text.size()) return false;
    const char32_t A = NextChar(Prefix, P);
    const char32_t B = NextChar(Text, T);
    if (A != B && FoldOf(A) != FoldOf(B)) return false;
  }
  return true;
}

}  // namespace qf
