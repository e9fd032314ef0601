/*
 * Puts a picture beside a push button's caption. The glyph bitmap is cut into NumGlyphs images of
 * equal width: the first becomes the button's normal icon and the second its disabled icon, with
 * the bottom-left pixel's colour made transparent. A change to the glyph, to NumGlyphs or to
 * Enabled rebuilds the icon through UpdateIcon. Kind fills in the caption and modal result of a
 * standard button, and Layout mirrors the platform button so the picture can follow the text.
 */
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/QtBridge_p.h"

namespace qf {

const TEnumInfo& ButtonLayoutInfo() {
  static const TEnumInfo Info{"TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
  return Info;
}

const TEnumInfo& BitBtnKindInfo() {
  static const TEnumInfo Info{"TBitBtnKind",
                              {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                               "bkRetry", "bkIgnore", "bkAll"}};
  return Info;
}

const TClassInfo& TBitBtn::StaticClass() {
  using B = TBitBtn;
  // The defaults listed here match the field initialisers, so a new button stores none of these
  // properties; CreateComponent builds a TBitBtn owned by the given component.
  static const TClassInfo Info = [] {
    TClassInfo I{"TBitBtn",
                 &TButton::StaticClass(),
                 {
                     PersistentProperty<B>("Glyph", &B::Glyph),
                     EnumProperty<B, TBitBtnKind>("Kind", BitBtnKindInfo(), &B::Kind, &B::SetKind, bkCustom),
                     EnumProperty<B, TButtonLayout>("Layout", ButtonLayoutInfo(), &B::Layout, &B::SetLayout,
                                                    blGlyphLeft),
                     IntProperty<B>("Margin", &B::Margin, &B::SetMargin, -1),
                     IntProperty<B>("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs, 1),
                     IntProperty<B>("Spacing", &B::Spacing, &B::SetSpacing, 4),
                 },
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TBitBtn(AOwner); };
    return I;
  }();
  return Info;
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // SetGlyph, LoadFromFile and SetData on the glyph all end in its OnChange, so each of them
  // rebuilds the icon.
  FGlyph->OnChange = [this](TObject*) { UpdateIcon(); };
}

TBitBtn::~TBitBtn() {
  Destroying();
  // Cleared after Destroying so that no later glyph change reaches UpdateIcon on a button that is
  // going away.
  FGlyph->OnChange.Clear();
}

void TBitBtn::SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

void TBitBtn::SetNumGlyphs(int Value) {
  // For example 0 becomes 1 and 7 becomes 4; an unchanged count skips the icon rebuild.
  Value = std::clamp(Value, 1, 4);
  if (Value == FNumGlyphs) return;
  FNumGlyphs = Value;
  UpdateIcon();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  auto* W = WidgetAs<QPushButton>(this);
  // The platform button puts its picture before the text; right-hand pictures swap the order.
  W->setLayoutDirection(Value == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::SetSpacing(int Value) { FSpacing = Value; }

void TBitBtn::SetMargin(int Value) { FMargin = Value; }

void TBitBtn::SetKind(TBitBtnKind Value) {
  FKind = Value;
  struct TKind {
    const char* Caption;
    int Result;
  };
  // Indexed by the TBitBtnKind value, so the rows must stay in the enum's order; bkHelp and
  // bkClose give no modal result.
  static const TKind Kinds[] = {{"", mrNone},      {"OK", mrOk},         {"Cancel", mrCancel}, {"&Help", mrNone},
                                {"&Yes", mrYes},   {"&No", mrNo},        {"&Close", mrNone},   {"Abort", mrAbort},
                                {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
  if (Value == bkCustom) return;
  SetCaption(Kinds[Value].Caption);
  SetModalResult(Kinds[Value].Result);
  // These flags are only ever set here, never cleared, so changing Kind away from bkCancel, bkOK
  // or bkYes keeps them as they are.
  if (Value == bkCancel) SetCancel(true);
  if (Value == bkOK || Value == bkYes) SetDefault(true);
}

void TBitBtn::EnabledChanged() { UpdateIcon(); }

void TBitBtn::UpdateIcon() {
  auto* W = WidgetAs<QPushButton>(this);
  if (W == nullptr) return;
  if (FGlyph->Empty()) {
    W->setIcon(QIcon());
    return;
  }
  const QImage& Image = FGlyph->Image().Image;
  // For example a glyph 64 pixels wide with NumGlyphs 4 gives images 16 pixels wide; a glyph
  // narrower than NumGlyphs gives 0 and falls back to the whole width.
  int Each = Image.width() / FNumGlyphs;
  if (Each <= 0) Each = Image.width();
  // The colour of the bottom-left pixel is transparent, as in the toolkit's glyphs.
  auto Transparent = [](QImage Part) {
    Part = Part.convertToFormat(QImage::Format_ARGB32);
    // Each image takes its own bottom-left pixel as the key, and every pixel of exactly that
    // colour becomes fully transparent.
    QRgb Key = Part.pixel(0, Part.height() - 1);
    for (int Y = 0; Y < Part.height(); ++Y)
      for (int X = 0; X < Part.width(); ++X)
        if (Part.pixel(X, Y) == Key) Part.setPixel(X, Y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(Part);
  };
  QIcon Icon;
  Icon.addPixmap(Transparent(Image.copy(0, 0, Each, Image.height())), QIcon::Normal);
  // Only the first two images are used; with a single image the platform icon derives the disabled
  // look itself.
  if (FNumGlyphs > 1) Icon.addPixmap(Transparent(Image.copy(Each, 0, Each, Image.height())), QIcon::Disabled);
  W->setIcon(Icon);
  // The icon is shown at the size of one image, not of the whole glyph.
  W->setIconSize(QSize(Each, Image.height()));
}

}  // namespace qf
