/*
 * Gives colours and charsets their names in stored forms and implements the font, pen and brush
 * values. Two lookup tables map numbers to names and back by a linear scan. WithColorIdents and
 * WithCharsetIdents attach those lookups to a property's TPropInfo, and TFont's class info uses
 * them for its Color and Charset properties. Each setter of TFont, TPen and TBrush raises OnChange
 * only when the value really changes, so a listener repaints or copies once per change.
 */
#include "platform/toolkit/Graphics.h"

#include <cmath>
#include <utility>

#include "platform/toolkit/TypInfo.h"

namespace qf {

// ---- Colour and charset names -------------------------------------------------------------------

namespace {

// Values are kept as int32_t, the stored-form form of a colour, so system colours appear here as
// negative numbers (clBtnFace as -16777201); both lookups scan front to back and take the first
// match.
const std::pair<int32_t, const char*> ColorNames[] = {
    {static_cast<int32_t>(clBlack), "clBlack"},
    {static_cast<int32_t>(clMaroon), "clMaroon"},
    {static_cast<int32_t>(clGreen), "clGreen"},
    {static_cast<int32_t>(clOlive), "clOlive"},
    {static_cast<int32_t>(clNavy), "clNavy"},
    {static_cast<int32_t>(clPurple), "clPurple"},
    {static_cast<int32_t>(clTeal), "clTeal"},
    {static_cast<int32_t>(clGray), "clGray"},
    {static_cast<int32_t>(clSilver), "clSilver"},
    {static_cast<int32_t>(clRed), "clRed"},
    {static_cast<int32_t>(clLime), "clLime"},
    {static_cast<int32_t>(clYellow), "clYellow"},
    {static_cast<int32_t>(clBlue), "clBlue"},
    {static_cast<int32_t>(clFuchsia), "clFuchsia"},
    {static_cast<int32_t>(clAqua), "clAqua"},
    {static_cast<int32_t>(clWhite), "clWhite"},
    {static_cast<int32_t>(clScrollBar), "clScrollBar"},
    {static_cast<int32_t>(clBackground), "clBackground"},
    {static_cast<int32_t>(clActiveCaption), "clActiveCaption"},
    {static_cast<int32_t>(clInactiveCaption), "clInactiveCaption"},
    {static_cast<int32_t>(clMenu), "clMenu"},
    {static_cast<int32_t>(clWindow), "clWindow"},
    {static_cast<int32_t>(clWindowFrame), "clWindowFrame"},
    {static_cast<int32_t>(clMenuText), "clMenuText"},
    {static_cast<int32_t>(clWindowText), "clWindowText"},
    {static_cast<int32_t>(clCaptionText), "clCaptionText"},
    {static_cast<int32_t>(clActiveBorder), "clActiveBorder"},
    {static_cast<int32_t>(clInactiveBorder), "clInactiveBorder"},
    {static_cast<int32_t>(clAppWorkSpace), "clAppWorkSpace"},
    {static_cast<int32_t>(clHighlight), "clHighlight"},
    {static_cast<int32_t>(clHighlightText), "clHighlightText"},
    {static_cast<int32_t>(clBtnFace), "clBtnFace"},
    {static_cast<int32_t>(clBtnShadow), "clBtnShadow"},
    {static_cast<int32_t>(clGrayText), "clGrayText"},
    {static_cast<int32_t>(clBtnText), "clBtnText"},
    {static_cast<int32_t>(clInactiveCaptionText), "clInactiveCaptionText"},
    {static_cast<int32_t>(clBtnHighlight), "clBtnHighlight"},
    {static_cast<int32_t>(cl3DDkShadow), "cl3DDkShadow"},
    {static_cast<int32_t>(cl3DLight), "cl3DLight"},
    {static_cast<int32_t>(clInfoText), "clInfoText"},
    {static_cast<int32_t>(clInfoBk), "clInfoBk"},
    {static_cast<int32_t>(clNone), "clNone"},
    {static_cast<int32_t>(clDefault), "clDefault"},
};

// Only these five charsets have names; FormWriter writes any other charset number as a plain
// integer, since IntToIdent fails for it.
const std::pair<int, const char*> CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},     {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"}, {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
};

}  // namespace

// Ident is written only on a match, so on false the caller's string keeps its old value.
bool ColorToIdent(int32_t Color, std::string& Ident) {
  for (const auto& [Value, Name] : ColorNames)
    if (Value == Color) {
      Ident = Name;
      return true;
    }
  return false;
}

// SameText makes the match ignore letter case, so "CLBTNFACE" finds clBtnFace; on false Color is
// left as it was.
bool IdentToColor(const std::string& Ident, int32_t& Color) {
  for (const auto& [Value, Name] : ColorNames)
    if (SameText(Name, Ident)) {
      Color = Value;
      return true;
    }
  return false;
}

bool CharsetToIdent(int Charset, std::string& Ident) {
  for (const auto& [Value, Name] : CharsetNames)
    if (Value == Charset) {
      Ident = Name;
      return true;
    }
  return false;
}

bool IdentToCharset(const std::string& Ident, int& Charset) {
  for (const auto& [Value, Name] : CharsetNames)
    if (SameText(Name, Ident)) {
      Charset = Value;
      return true;
    }
  return false;
}

// The reader's conversion goes through int32_t, so a system colour name gives a negative int64;
// the writer narrows the int64 back to int32_t before matching. P is returned so the call can
// close an initializer lambda.
TPropInfo& WithColorIdents(TPropInfo& P) {
  P.IdentToInt = [](const std::string& Ident, int64_t& Value) {
    int32_t C = 0;
    if (!IdentToColor(Ident, C)) return false;
    Value = C;
    return true;
  };
  P.IntToIdent = [](int64_t Value, std::string& Ident) { return ColorToIdent(static_cast<int32_t>(Value), Ident); };
  return P;
}

// Same pattern as the colour hooks, over CharsetNames.
TPropInfo& WithCharsetIdents(TPropInfo& P) {
  P.IdentToInt = [](const std::string& Ident, int64_t& Value) {
    int C = 0;
    if (!IdentToCharset(Ident, C)) return false;
    Value = C;
    return true;
  };
  P.IntToIdent = [](int64_t Value, std::string& Ident) { return CharsetToIdent(static_cast<int>(Value), Ident); };
  return P;
}

// ---- TFont --------------------------------------------------------------------------------------

namespace {
// The names follow the TFontStyle order, so name n stands for bit n of a TFontStyles set (fsItalic
// is bit 1, value 2).
const TEnumInfo& FontStyleInfo() {
  static const TEnumInfo Info{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
  return Info;
}
const TEnumInfo& FontPitchInfo() {
  static const TEnumInfo Info{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
  return Info;
}
}  // namespace

// Properties are listed in the order the writer emits them: Charset, Color, Height, Name, Pitch,
// Style.
const TClassInfo& TFont::StaticClass() {
  static const TClassInfo Info{
      "TFont",
      &TPersistent::StaticClass(),
      {
          [] {
            // With the charset names attached, the default DEFAULT_CHARSET is written as that name
            // rather than as 1.
            TPropInfo P = IntProperty<TFont>("Charset", &TFont::Charset, &TFont::SetCharset);
            return WithCharsetIdents(P);
          }(),
          [] {
            // The getter turns the unsigned TColor into its signed bit pattern (clWindowText
            // becomes -16777208); the setter casts it back, restoring the same 32 bits.
            TPropInfo P = IntProperty<TFont>(
                "Color", [](TFont& F) { return ColorToInt(F.Color()); },
                [](TFont& F, int V) { F.SetColor(static_cast<TColor>(V)); });
            return WithColorIdents(P);
          }(),
          IntProperty<TFont>("Height", &TFont::Height, &TFont::SetHeight),
          StringProperty<TFont>("Name", &TFont::Name, &TFont::SetName),
          EnumProperty<TFont, TFontPitch>("Pitch", FontPitchInfo(), &TFont::Pitch, &TFont::SetPitch, fpDefault),
          SetProperty<TFont>("Style", FontStyleInfo(), &TFont::Style, &TFont::SetStyle),
      },
      {},
      {}};
  return Info;
}

TFont::TFont() = default;

void TFont::Assign(TPersistent* Source) {
  // SameAs returning early means assigning an equal font raises no OnChange.
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    if (SameAs(*F)) return;
    // All six fields are copied before the one Changed call, so a listener never sees a
    // half-copied font.
    FName = F->FName;
    FHeight = F->FHeight;
    FColor = F->FColor;
    FStyle = F->FStyle;
    FCharset = F->FCharset;
    FPitch = F->FPitch;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

bool TFont::SameAs(const TFont& O) const {
  return FName == O.FName && FHeight == O.FHeight && FColor == O.FColor && FStyle == O.FStyle &&
         FCharset == O.FCharset && FPitch == O.FPitch;
}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& Value) {
  // An empty name is ignored, so Name is never empty.
  if (Value == FName || Value.empty()) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

int TFont::Size() const {
  // For the default Height -11: -11 * 72 / 96 = -8.25, rounded to -8, negated to 8 points; a
  // positive (cell) Height gives a negative Size.
  return -static_cast<int>(std::lround(static_cast<double>(FHeight) * 72.0 / PixelsPerInch()));
}

void TFont::SetSize(int Value) {
  // SetSize(8): 8 * 96 / 72 = 10.67, rounded to 11, stored as Height -11; going through SetHeight
  // keeps the no-change check.
  SetHeight(-static_cast<int>(std::lround(static_cast<double>(Value) * PixelsPerInch() / 72.0)));
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetCharset(int Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Changed();
}

// ---- TPen and TBrush ----------------------------------------------------------------------------

const TClassInfo& TPen::StaticClass() {
  static const TClassInfo Info{"TPen", &TPersistent::StaticClass(), {}, {}, {}};
  return Info;
}

void TPen::Assign(TPersistent* Source) {
  // Unlike TFont::Assign there is no equality test, so OnChange is raised even when the values
  // were the same.
  if (auto* P = dynamic_cast<TPen*>(Source)) {
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TPen::Changed() {
  if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

const TClassInfo& TBrush::StaticClass() {
  static const TClassInfo Info{"TBrush", &TPersistent::StaticClass(), {}, {}, {}};
  return Info;
}

void TBrush::Assign(TPersistent* Source) {
  // Like TPen::Assign, copying raises OnChange whether or not anything differed.
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    FColor = B->FColor;
    FStyle = B->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TBrush::Changed() {
  if (OnChange) OnChange(this);
}

void TBrush::SetColor(TColor Value) {
  // Returns early only when the colour is the same and the brush already paints; a bsClear brush
  // given its own colour still turns bsSolid and raises OnChange.
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  // Choosing a colour makes the brush paint again, as the toolkit's brush does.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

}  // namespace qf
