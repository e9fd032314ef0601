// TBitBtn: a push button that shows a picture (its glyph) beside its caption.
//
// The button owns its Glyph; SetGlyph copies the given bitmap, the caller keeps its own. With
// NumGlyphs = n the bitmap holds n images of equal width side by side: the first is shown when
// the button is enabled, the second (when there is one) when it is disabled. Without a glyph the
// button shows its caption only.
#pragma once

#include <memory>

#include "platform/toolkit/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
const TEnumInfo& ButtonLayoutInfo();
const TEnumInfo& BitBtnKindInfo();

class TBitBtn : public TButton {
  T_DECLARE_CLASS()

 public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;

  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // Picks the caption and the modal result of a standard button; bkCustom changes nothing.
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);

 protected:
  void EnabledChanged() override;

 private:
  void UpdateIcon();

  std::unique_ptr<TBitmap> FGlyph;
  int FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  TBitBtnKind FKind = bkCustom;
  int FSpacing = 4;
  int FMargin = -1;
};
