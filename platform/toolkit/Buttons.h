// TBitBtn: a push button that shows a picture (its glyph) beside its caption.
//
// The button owns its Glyph; SetGlyph copies the given bitmap, the caller keeps its own. With
// NumGlyphs = n the bitmap holds n images of equal width side by side: the first is shown when
// the button is enabled, the second (when there is one) when it is disabled. Without a glyph the
// button shows its caption only.
#pragma once

#include <memory>

#include "platform/toolkit/StdCtrls.h"

namespace qf {

// Where the glyph stands beside the caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// A standard button's kind (caption and modal result); bkCustom for the program's own.
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
// The name table of TButtonLayout, as stored forms write it.
const TEnumInfo& ButtonLayoutInfo();
// The name table of TBitBtnKind, as stored forms write it.
const TEnumInfo& BitBtnKindInfo();

// The picture button of the file notes.
class TBitBtn : public TButton {
  T_DECLARE_CLASS()

 public:
  // A button without a glyph, owned by AOwner.
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;

  // The glyph (owned by the button, empty by default); the setter copies Value.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  // The number of images side by side in the glyph, 1 to 4 (other values are clamped).
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  // The glyph's place: blGlyphRight puts it after the caption, the others before it.
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // Picks the caption and the modal result of a standard button; bkCustom changes nothing.
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  // Pixels between glyph and caption (default 4); kept and stored, the platform's button places
  // the two itself.
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  // Pixels from the edge to the glyph (-1: centred, the default); kept and stored like Spacing.
  int Margin() const { return FMargin; }
  void SetMargin(int Value);

 protected:
  // Shows the disabled image of the glyph, when it has one, while the button is disabled.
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

}  // namespace qf
