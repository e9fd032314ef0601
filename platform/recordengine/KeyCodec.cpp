/*
 * Turns a list of text values into one byte string whose byte-by-byte comparison gives the key
 * order, and reads such strings back. Each value becomes one component opening with a tag: a
 * number gets a sign tag, a length-prefixed run of digit bytes ending in 0, and a spelling byte;
 * any other text gets an escaped copy closed by two NULs. Decoding walks the components in order
 * with ReadComponent, which rejects any malformed byte with the damaged-key error.
 * CompareKeyValues orders two single values by encoding both and comparing the results.
 */
#include "platform/recordengine/KeyCodec.h"

#include "engine/FileDataSet.h"
#include "platform/recordengine/ValueOrder.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

// Number tags sort below the text tag, so every number component orders before every text one,
// negatives before zero before positives.
enum : unsigned char { TagNegative = 0x10, TagZero = 0x11, TagPositive = 0x12, TagText = 0x20 };

// A NUL inside the text becomes NUL 0xFF and the end is NUL NUL, so "ab" sorts before "ab\x01" and
// before "ab\0".
void AppendEscaped(std::string& Out, std::string_view Text) {
  for (char C : Text) {
    Out += C;
    if (C == '\0') Out += '\xFF';
  }
  Out += '\0';
  Out += '\0';
}

[[noreturn]] void Corrupt() { throw EEngineError(Tr("A stored key is damaged and cannot be read")); }

// Reads an escaped text starting at Pos into Out (when given); leaves Pos after its terminator.
void ReadEscaped(std::string_view In, size_t& Pos, std::string* Out) {
  while (true) {
    if (Pos >= In.size()) Corrupt();
    const char C = In[Pos++];
    if (C != '\0') {
      if (Out) *Out += C;
      continue;
    }
    if (Pos >= In.size()) Corrupt();
    const char Next = In[Pos++];
    if (Next == '\0') return;
    if (Next != '\xFF') Corrupt();
    if (Out) *Out += '\0';
  }
}

// Decodes one component starting at Pos, appending its text to Out (when given).
void ReadComponent(std::string_view In, size_t& Pos, std::string* Out) {
  if (Pos >= In.size()) Corrupt();
  const auto Tag = static_cast<unsigned char>(In[Pos++]);
  if (Tag == TagText) return ReadEscaped(In, Pos, Out);
  if (Tag != TagNegative && Tag != TagZero && Tag != TagPositive) Corrupt();
  // The canonical spelling goes to Out first; a stored spelling replaces it below.
  const size_t OutStart = Out ? Out->size() : 0;
  if (Tag == TagZero) {
    if (Out) *Out += '0';
  } else {
    const unsigned char Flip = Tag == TagNegative ? 0xFF : 0x00;
    auto Byte = [&]() -> unsigned char {
      if (Pos >= In.size()) Corrupt();
      return static_cast<unsigned char>(In[Pos++]) ^ Flip;
    };
    size_t IntLen = Byte();
    // Integer lengths from 0xF0 up take the escape 0xF0 followed by two bytes, high first.
    if (IntLen == 0xF0) {
      IntLen = size_t{Byte()} << 8;
      IntLen |= Byte();
    } else if (IntLen > 0xF0) {
      Corrupt();
    }
    if (Out) {
      if (Tag == TagNegative) *Out += '-';
      if (IntLen == 0) *Out += '0';
    }
    size_t Count = 0;
    for (unsigned char D = Byte(); D != 0; D = Byte(), ++Count) {
      if (D < '0' || D > '9') Corrupt();
      if (Out) {
        // Digits past IntLen are the fraction: IntLen 1 and digits 1, 2, 5 read back as "1.25";
        // IntLen 0 with digit 5 gives "0.5".
        if (Count == IntLen) *Out += '.';
        *Out += static_cast<char>(D);
      }
    }
    if (Count < IntLen) Corrupt();
  }
  if (Pos >= In.size()) Corrupt();
  const char Spelling = In[Pos++];
  if (Spelling == '\0') return;
  if (Spelling != '\x01') Corrupt();
  // Byte 0x01 means the original spelling follows; the canonical text written above is dropped for
  // it.
  if (Out) Out->resize(OutStart);
  ReadEscaped(In, Pos, Out);
}

}  // namespace

void AppendKeyComponent(std::string& Out, std::string_view Value) {
  if (!IsNumberText(Value)) {
    Out += static_cast<char>(TagText);
    AppendEscaped(Out, Value);
    return;
  }
  const TDecimal D = SplitDecimal(Value);
  const bool Negative = D.Negative;
  const std::string_view Int = D.Int;
  const std::string_view Frac = D.Frac;
  const bool Zero = D.IsZero();
  if (Zero) {
    Out += static_cast<char>(TagZero);
  } else {
    Out += static_cast<char>(Negative ? TagNegative : TagPositive);
    const unsigned char Flip = Negative ? 0xFF : 0x00;
    auto Put = [&Out, Flip](unsigned char B) { Out += static_cast<char>(B ^ Flip); };
    if (Int.size() < 0xF0) {
      // Example: positive "123" is tag 0x12, length 3, digits '1' '2' '3', end 0; for "-123" every
      // byte after the tag is inverted, so the length becomes 0xFC and longer negatives sort
      // first.
      Put(static_cast<unsigned char>(Int.size()));
    } else {
      Put(0xF0);
      Put(static_cast<unsigned char>(Int.size() >> 8));
      Put(static_cast<unsigned char>(Int.size() & 0xFF));
    }
    for (char D : Int) Put(static_cast<unsigned char>(D));
    for (char D : Frac) Put(static_cast<unsigned char>(D));
    Put(0);
  }
  std::string Canonical = Zero ? "0" : (Negative ? "-" : "");
  if (!Zero) {
    Canonical += Int.empty() ? std::string_view("0") : Int;
    if (!Frac.empty()) (Canonical += '.') += Frac;
  }
  // Any spelling other than this canonical form is stored after byte 0x01, so decoding returns the
  // exact text while order still rests on the numeric bytes before it.
  if (Canonical == Value) {
    Out += '\0';
  } else {
    Out += '\x01';
    AppendEscaped(Out, Value);
  }
}

std::string EncodeKey(const std::vector<std::string_view>& Values) {
  std::string Out;
  for (std::string_view V : Values) AppendKeyComponent(Out, V);
  return Out;
}

std::vector<std::string> DecodeKey(std::string_view Encoded) {
  std::vector<std::string> Values;
  size_t Pos = 0;
  while (Pos < Encoded.size()) ReadComponent(Encoded, Pos, &Values.emplace_back());
  return Values;
}

std::string DecodeKeyComponent(std::string_view Encoded, size_t Index) {
  std::string Text;
  DecodeKeyComponentInto(Encoded, Index, Text);
  return Text;
}

void DecodeKeyComponentInto(std::string_view Encoded, size_t Index, std::string& Text) {
  Text.clear();
  size_t Pos = 0;
  // Earlier components are walked without output; an Index past the last component throws the
  // damaged-key error.
  for (size_t I = 0; I < Index; ++I) ReadComponent(Encoded, Pos, nullptr);
  ReadComponent(Encoded, Pos, &Text);
}

int CompareKeyValues(std::string_view A, std::string_view B) {
  std::string X, Y;
  AppendKeyComponent(X, A);
  AppendKeyComponent(Y, B);
  const int C = X.compare(Y);
  // Clamped to -1, 0 or 1.
  return (C > 0) - (C < 0);
}

}  // namespace qf
