/*
 * Turns the text of a form definition into a tree of object, property and value nodes, and turns
 * strings back into literals. A TLexer hands out one token at a time and counts lines as it skips
 * blanks. A TParser keeps one unconsumed token in FTok and descends recursively through objects,
 * properties and values. It stops at the first fault with an EFormError located at that token's
 * line. QuoteFormString writes literals that the lexer's ReadString reads back, and both
 * directions apply the same IsValidUtf8 rule to quoted text.
 */
#include "platform/toolkit/FormSyntax.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Utf8.h"

#include <limits>

namespace qf {

// Line is also kept apart from the translated message, so callers can read the fault's line
// without parsing text.
EFormError::EFormError(const std::string& Source, int Line, const std::string& What)
    : EReadError(Tr("%1, line %2: %3", {Source, IntToStr(Line), What})), FLine(Line) {}

namespace FormSyntax {

namespace {

// Identifiers are ASCII only. A byte at or above 0x80 outside quotes starts no token and ends in
// the unexpected-character error.
bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }

// Length of the UTF-8 sequence starting at S[I], or 0 when it is not a valid one (overlong forms,
// surrogates and code points above U+10FFFF are invalid).
size_t Utf8SequenceLength(const std::string& S, size_t I) {
  // The cast to unsigned char makes the comparisons with 0x80 and the masks work where char is
  // signed.
  auto Byte = [&](size_t K) { return static_cast<unsigned char>(S[K]); };
  unsigned char B = Byte(I);
  if (B < 0x80) return 1;
  size_t Len;
  uint32_t Cp;
  // The lead byte fixes the length and its payload bits. For example, 0xC3 0xA9 gives Len 2 and Cp
  // 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so the sequence is accepted. A
  // stray continuation byte or a lead byte of 0xF8 or more falls through to 0.
  if ((B & 0xE0) == 0xC0) {
    Len = 2;
    Cp = B & 0x1F;
  } else if ((B & 0xF0) == 0xE0) {
    Len = 3;
    Cp = B & 0x0F;
  } else if ((B & 0xF8) == 0xF0) {
    Len = 4;
    Cp = B & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of S is invalid, and no byte past the end is read.
  if (I + Len > S.size()) return 0;
  for (size_t K = 1; K < Len; ++K) {
    if ((Byte(I + K) & 0xC0) != 0x80) return 0;
    Cp = (Cp << 6) | (Byte(I + K) & 0x3F);
  }
  // The table is indexed by Len and rejects overlong forms. For example, 0xC0 0x80 decodes to 0,
  // which is below 0x80.
  static constexpr uint32_t MinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (Cp < MinForLength[Len] || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return 0;
  return Len;
}

enum class TTokenKind { Ident, Integer, String, Symbol, EndOfText };

// Text serves Ident, String and Symbol tokens, and Int serves Integer. A default token is
// EndOfText.
struct TToken {
  TTokenKind Kind = TTokenKind::EndOfText;
  int Line = 1;
  std::string Text;  // Ident name, String value, Symbol character
  int64_t Int = 0;
};

// A string token is described by its kind only, so its contents never appear in a message.
std::string Describe(const TToken& T) {
  switch (T.Kind) {
    case TTokenKind::Ident:
      return "'" + T.Text + "'";
    case TTokenKind::Integer:
      return "the number " + IntToStr(T.Int);
    case TTokenKind::String:
      return "a string";
    case TTokenKind::Symbol:
      return "'" + T.Text + "'";
    case TTokenKind::EndOfText:
      break;
  }
  return "the end of the text";
}

class TLexer {
 public:
  // The lexer holds references, so Text and Source must outlive it.
  TLexer(const std::string& Text, const std::string& Source) : FText(Text), FSource(Source) {
    if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;  // a byte order mark some editors add
  }

  // The token's line is taken after the blanks are skipped, so it is the line where the token
  // starts. A '-' is accepted only when a digit follows directly. Otherwise it is not among the
  // symbols and the text is refused. The grammar has no comments.
  TToken Next() {
    SkipBlanks();
    TToken T;
    T.Line = FLine;
    // At the end of the text the default EndOfText token comes back, and so does every later call.
    if (FPos >= FText.size()) return T;
    char C = FText[FPos];
    if (IsIdentStart(C)) {
      size_t Start = FPos;
      while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
      T.Kind = TTokenKind::Ident;
      T.Text = FText.substr(Start, FPos - Start);
    } else if (IsDigit(C) || (C == '-' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
      ReadInteger(T);
    } else if (C == '\'' || C == '#') {
      T.Kind = TTokenKind::String;
      T.Text = ReadString();
    } else if (std::string("=:[]()<>,.+").find(C) != std::string::npos) {
      T.Kind = TTokenKind::Symbol;
      T.Text = std::string(1, C);
      ++FPos;
    } else {
      unsigned char U = static_cast<unsigned char>(C);
      // A printable ASCII character is quoted as is. Any other byte is shown by its value, so
      // control or non-UTF-8 bytes never reach the message.
      Fail(U >= 0x21 && U < 0x7F ? "unexpected character '" + std::string(1, C) + "'"
                                 : "unexpected character (byte " + IntToStr(U) + ") outside a string");
    }
    return T;
  }

  [[noreturn]] void Fail(const std::string& What) const { throw EFormError(FSource, FLine, What); }

 private:
  // Only '\n' counts a line. '\r' is skipped as a blank, so a CRLF ending counts once.
  void SkipBlanks() {
    while (FPos < FText.size()) {
      char C = FText[FPos];
      if (C == '\n')
        ++FLine;
      else if (C != ' ' && C != '\t' && C != '\r')
        break;
      ++FPos;
    }
  }

  void ReadInteger(TToken& T) {
    bool Negative = FText[FPos] == '-';
    if (Negative) ++FPos;
    // Accumulated as a negative number so that the most negative 64-bit value fits too.
    int64_t Value = 0;
    constexpr int64_t Min = std::numeric_limits<int64_t>::min();
    while (FPos < FText.size() && IsDigit(FText[FPos])) {
      int Digit = FText[FPos] - '0';
      if (Value < (Min + Digit) / 10) Fail("the number is too large");
      Value = Value * 10 - Digit;
      ++FPos;
    }
    // "12px" or "1.5" is refused here rather than split into a number and a following token.
    if (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.'))
      Fail("malformed number (only whole decimal numbers are allowed)");
    if (!Negative) {
      if (Value == Min) Fail("the number is too large");
      Value = -Value;
    }
    T.Kind = TTokenKind::Integer;
    T.Int = Value;
  }

  // Quoted pieces and #n character codes that touch one another form one literal.
  std::string ReadString() {
    std::string Out;
    while (FPos < FText.size()) {
      if (FText[FPos] == '\'') {
        std::string Piece;
        ++FPos;
        for (;;) {
          // Stopping at CR or LF keeps a string on one line. It also means FLine never needs
          // advancing here.
          if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r')
            Fail("unterminated string (a string ends on the line where it starts)");
          if (FText[FPos] == '\'') {
            if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
              Piece += '\'';
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          Piece += FText[FPos++];
        }
        if (!IsValidUtf8(Piece)) Fail("the string is not valid UTF-8 text");
        Out += Piece;
      } else if (FText[FPos] == '#') {
        ++FPos;
        if (FPos >= FText.size() || !IsDigit(FText[FPos])) Fail("'#' must be followed by a character code");
        uint32_t Cp = 0;
        // Cp is checked after every digit, so it stays far inside uint32_t. Leading zeros are
        // accepted, and #0 gives a zero byte in the text.
        while (FPos < FText.size() && IsDigit(FText[FPos])) {
          Cp = Cp * 10 + static_cast<uint32_t>(FText[FPos++] - '0');
          if (Cp > 0x10FFFF) Fail("character code too large");
        }
        // Surrogates are refused so that Utf8Of yields valid UTF-8, the same rule quoted pieces
        // obey.
        if (Cp >= 0xD800 && Cp <= 0xDFFF) Fail("character code " + IntToStr(Cp) + " is not a character");
        Out += Utf8Of(static_cast<char32_t>(Cp));
      } else {
        break;
      }
    }
    return Out;
  }

  const std::string& FText;
  const std::string& FSource;
  size_t FPos = 0;
  int FLine = 1;
};

class TParser {
 public:
  // The constructor primes FTok. Every parse method expects FTok to be its first unconsumed token
  // and leaves FTok on the token after what it read.
  TParser(const std::string& Text, const std::string& Source) : FLexer(Text, Source), FSource(Source) {
    Advance();
  }

  TObjectNode ParseForm() {
    if (!IsKeyword("object")) Fail("a form definition starts with 'object', found " + Describe(FTok));
    TObjectNode Root = ParseObject(0);
    if (FTok.Kind != TTokenKind::EndOfText) Fail("text after the final 'end': " + Describe(FTok));
    return Root;
  }

 private:
  void Advance() { FTok = FLexer.Next(); }
  // The parser reports the line of the offending token. The lexer's Fail uses the line it has
  // reached.
  [[noreturn]] void Fail(const std::string& What) const { throw EFormError(FSource, FTok.Line, What); }
  // Text[0] exists because a Symbol token is always exactly one character.
  bool IsSymbol(char C) const { return FTok.Kind == TTokenKind::Symbol && FTok.Text[0] == C; }
  // Keywords are recognised by position, not reserved. Where a property name is expected, an
  // identifier spelled "end" or "object" in any case is taken as the keyword.
  bool IsKeyword(const char* K) const { return FTok.Kind == TTokenKind::Ident && SameText(FTok.Text, K); }

  void ExpectSymbol(char C, const std::string& Context) {
    if (!IsSymbol(C)) Fail("'" + std::string(1, C) + "' expected " + Context + ", found " + Describe(FTok));
    Advance();
  }
  std::string ExpectIdent(const std::string& What) {
    if (FTok.Kind != TTokenKind::Ident) Fail(What + " expected, found " + Describe(FTok));
    std::string S = FTok.Text;
    Advance();
    return S;
  }

  // FTok is the 'object' keyword.
  TObjectNode ParseObject(int Depth) {
    // Checking the depth first bounds the recursion of ParseObject and of collections to
    // MaxNesting.
    if (Depth >= MaxNesting) Fail("objects nested too deeply");
    TObjectNode Node;
    Node.Line = FTok.Line;
    Advance();
    std::string First = ExpectIdent("a component name or class name");
    // A ':' after the first identifier makes that identifier the name. Otherwise it is the class,
    // and the object stays unnamed.
    if (IsSymbol(':')) {
      Advance();
      Node.Name = First;
      Node.ClassName = ExpectIdent("a class name after ':'");
    } else {
      Node.ClassName = First;
    }
    for (;;) {
      if (IsKeyword("end")) {
        Advance();
        return Node;
      }
      if (IsKeyword("object")) {
        Node.Children.push_back(ParseObject(Depth + 1));
        continue;
      }
      // The message names the object's starting line, which helps when the text simply stops.
      if (FTok.Kind == TTokenKind::EndOfText)
        Fail("'end' expected for object " + (Node.Name.empty() ? Node.ClassName : Node.Name) +
             " started at line " + IntToStr(Node.Line));
      if (FTok.Kind != TTokenKind::Ident) Fail("a property name expected, found " + Describe(FTok));
      // Once one child is parsed, any further property is refused.
      if (!Node.Children.empty())
        Fail("property " + FTok.Text + " after child objects; properties come first");
      Node.Props.push_back(ParseProperty(Depth));
    }
  }

  TPropNode ParseProperty(int Depth) {
    TPropNode P;
    P.Line = FTok.Line;
    P.Path.push_back(ExpectIdent("a property name"));
    while (IsSymbol('.')) {
      Advance();
      P.Path.push_back(ExpectIdent("a property name after '.'"));
    }
    ExpectSymbol('=', "after property " + P.FullName());
    P.Value = ParseValue(Depth);
    return P;
  }

  // FTok is a String token on entry. A '+' must be followed by another string, not a number or a
  // name.
  std::string ParseStringExpr() {
    std::string S = FTok.Text;
    Advance();
    while (IsSymbol('+')) {
      Advance();
      if (FTok.Kind != TTokenKind::String) Fail("a string expected after '+', found " + Describe(FTok));
      S += FTok.Text;
      Advance();
    }
    return S;
  }

  TValueNode ParseValue(int Depth) {
    TValueNode V;
    V.Line = FTok.Line;
    switch (FTok.Kind) {
      case TTokenKind::Integer:
        V.Kind = TValueKind::Integer;
        V.Int = FTok.Int;
        Advance();
        return V;
      case TTokenKind::String:
        V.Kind = TValueKind::String;
        V.Text = ParseStringExpr();
        return V;
      // True, False, nil and dotted names such as a reference to another form's component all
      // arrive as Ident. Only the reader gives them meaning.
      case TTokenKind::Ident:
        V.Kind = TValueKind::Ident;
        V.Text = FTok.Text;
        Advance();
        while (IsSymbol('.')) {
          Advance();
          V.Text += "." + ExpectIdent("a name after '.'");
        }
        return V;
      case TTokenKind::Symbol:
        break;
      case TTokenKind::EndOfText:
        // Fail does not return, so EndOfText never falls into the symbol checks below.
        Fail("a value expected, found the end of the text");
    }
    if (IsSymbol('[')) {
      V.Kind = TValueKind::Set;
      Advance();
      if (!IsSymbol(']')) {
        V.Elements.push_back(ExpectIdent("a set element"));
        while (IsSymbol(',')) {
          Advance();
          V.Elements.push_back(ExpectIdent("a set element after ','"));
        }
      }
      ExpectSymbol(']', "to close the set");
      return V;
    }
    if (IsSymbol('(')) {
      V.Kind = TValueKind::List;
      Advance();
      while (FTok.Kind == TTokenKind::String) V.Elements.push_back(ParseStringExpr());
      ExpectSymbol(')', "to close the string list");
      return V;
    }
    if (IsSymbol('<')) {
      // A collection counts as one more level, and its items' properties parse at Depth + 1. A
      // collection inside an item therefore checks against the deeper level.
      if (Depth + 1 >= MaxNesting) Fail("collections nested too deeply");
      V.Kind = TValueKind::Collection;
      Advance();
      while (IsKeyword("item")) {
        TItemNode Item;
        Item.Line = FTok.Line;
        Advance();
        while (!IsKeyword("end")) {
          // An item lacking 'end' runs on until a non-identifier appears. EndOfText is not an
          // Ident, so a cut-off text is reported here.
          if (FTok.Kind != TTokenKind::Ident)
            Fail("a property name or 'end' expected in a collection item, found " + Describe(FTok));
          Item.Props.push_back(ParseProperty(Depth + 1));
        }
        Advance();
        V.Items.push_back(std::move(Item));
      }
      ExpectSymbol('>', "to close the collection (or 'item')");
      return V;
    }
    Fail("a value expected, found " + Describe(FTok));
  }

  // FLexer is declared, and so built, before the constructor body's first Advance reads from it.
  TLexer FLexer;
  const std::string& FSource;
  TToken FTok;
};

}  // namespace

std::string TPropNode::FullName() const {
  std::string S;
  for (const std::string& Part : Path) S += (S.empty() ? "" : ".") + Part;
  return S;
}

TObjectNode ParseFormText(const std::string& Text, const std::string& Source) {
  // The TParser temporary lives for the whole call, so its lexer's references to Text and Source
  // stay valid.
  return TParser(Text, Source).ParseForm();
}

bool IsValidUtf8(const std::string& S) {
  for (size_t I = 0; I < S.size();) {
    size_t Len = Utf8SequenceLength(S, I);
    // One bad sequence anywhere makes the whole string invalid. An empty S never enters the loop
    // and is valid.
    if (Len == 0) return false;
    I += Len;
  }
  return true;
}

// The output switches between quoted runs and #n codes, for example "a", tab, "b" becomes
// 'a'#9'b'. Only bytes below 0x20 and 0x7F leave the quotes. Those are one-byte code points, so #n
// equals the byte. Multibyte characters stay raw inside quotes. No such byte is below 0x80, so no
// sequence is ever split between pieces, and each piece passes the lexer's UTF-8 check.
std::string QuoteFormString(const std::string& S) {
  if (!IsValidUtf8(S)) throw EConvertError("The text is not valid UTF-8 and cannot be stored");
  // Without this case the loop would emit nothing for an empty string.
  if (S.empty()) return "''";
  std::string Out;
  bool InQuotes = false;
  for (char C : S) {
    unsigned char U = static_cast<unsigned char>(C);
    if (U < 0x20 || U == 0x7F) {
      if (InQuotes) Out += '\'';
      InQuotes = false;
      Out += "#" + IntToStr(U);
      continue;
    }
    if (!InQuotes) Out += '\'';
    InQuotes = true;
    Out += C;
    if (C == '\'') Out += '\'';
  }
  if (InQuotes) Out += '\'';
  return Out;
}

// A string value is described by its kind only, never by its contents.
std::string DescribeValue(const TValueNode& V) {
  switch (V.Kind) {
    case TValueKind::Integer:
      return "the number " + IntToStr(V.Int);
    case TValueKind::Ident:
      return "'" + V.Text + "'";
    case TValueKind::String:
      return "a string";
    case TValueKind::Set:
      return "a set";
    case TValueKind::List:
      return "a string list";
    case TValueKind::Collection:
      break;
  }
  return "a collection";
}

}  // namespace FormSyntax

}  // namespace qf
