#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

namespace {

// How one line of a label's text is set. The platform lays a line out with the tallest ascent
// and descent of every font that supplies a glyph, so a Latin text beside Traditional Chinese
// characters (whose fallback font has a much taller line) sinks by a few pixels and loses its
// descenders at the bottom of a label sized for the stored font. A label line is therefore set
// on a baseline of its own: as low as the stored font's ascent or the highest ink needs, and no
// lower than the box allows. A label that keeps its size and is too narrow for its text has the
// font narrowed until it fits, down to three quarters of its width; an auto-sized label grows.
struct TLabelLine {
  QFont Font;
  QString Text;
  int Width = 0;     // advance of the whole text
  int Height = 0;    // what the line needs: the font's height or the ink's, whichever is taller
  int Baseline = 0;  // from the top of the line
};

TLabelLine FitLine(const QFont& Base, const QString& Text, int BoxWidth) {
  TLabelLine L;
  L.Font = Base;
  L.Text = Text;
  QFontMetrics M(L.Font);
  L.Width = M.horizontalAdvance(Text);
  if (BoxWidth > 0 && L.Width > BoxWidth) {
    const int Stretch = L.Font.stretch() > 0 ? L.Font.stretch() : 100;
    for (int S = Stretch * BoxWidth / L.Width; S >= Stretch * 3 / 4; --S) {
      L.Font.setStretch(S);
      M = QFontMetrics(L.Font);
      L.Width = M.horizontalAdvance(Text);
      if (L.Width <= BoxWidth) break;
    }
  }
  const QRect Ink = M.tightBoundingRect(Text);
  L.Baseline = std::max(M.ascent(), Text.isEmpty() ? 0 : -Ink.top());
  L.Height = std::max(M.height(), L.Baseline + (Text.isEmpty() ? 0 : Ink.bottom() + 1));
  L.Height = std::max(L.Height, L.Baseline + M.descent());
  return L;
}

}  // namespace

const TEnumInfo& TextLayoutInfo() {
  static const TEnumInfo Info{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
  return Info;
}

const TClassInfo& TCustomLabel::StaticClass() {
  static const TClassInfo Info{"TCustomLabel", &TGraphicControl::StaticClass(), {}, {}, {}};
  return Info;
}

const TClassInfo& TLabel::StaticClass() {
  using L = TCustomLabel;
  static const TClassInfo Info = [] {
    TClassInfo I{"TLabel",
                 &TCustomLabel::StaticClass(),
                 {
                     CommonProp("Align", alNone),
                     EnumProperty<L, TAlignment>("Alignment", AlignmentInfo(), &L::Alignment, &L::SetAlignment,
                                                 taLeftJustify),
                     BoolProperty<L>("AutoSize", &L::AutoSize, &L::SetAutoSize, true),
                     CommonProp("Caption"),
                     CommonProp("Color"),
                     CommonProp("Enabled"),
                     ComponentProperty<L, TWinControl>("FocusControl", &L::FocusControl, &L::SetFocusControl),
                     CommonProp("Font"),
                     CommonProp("Hint"),
                     EnumProperty<L, TTextLayout>("Layout", TextLayoutInfo(), &L::Layout, &L::SetLayout, tlTop),
                     CommonProp("ParentColor"),
                     CommonProp("ParentFont"),
                     CommonProp("PopupMenu"),
                     BoolProperty<L>("ShowAccelChar", &L::ShowAccelChar, &L::SetShowAccelChar, true),
                     CommonProp("ShowHint"),
                     BoolProperty<L>("Transparent", &L::Transparent, &L::SetTransparent, false),
                     CommonProp("Visible"),
                     BoolProperty<L>("WordWrap", &L::WordWrap, &L::SetWordWrap, false),
                     CommonProp("OnClick"),
                     CommonProp("OnDblClick"),
                     CommonProp("OnMouseDown"),
                     CommonProp("OnMouseUp"),
                 },
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TLabel(AOwner); };
    return I;
  }();
  return Info;
}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // A platform label, drawn by Paint: the platform links a label with the widget it names through
  // its buddy (SyncAccessibleName sets it).
  SetHandle(MakeHandle<QLabel>(this));
  LinkOf(this)->CustomPaint = true;
  WidgetOf(this)->setAutoFillBackground(false);
  SetBounds(0, 0, 65, 17);
}

std::string TCustomLabel::DisplayText() const {
  std::string T = Caption();
  if (!FShowAccelChar) return T;
  // "&x" marks an accelerator: the '&' is not drawn; "&&" draws one '&'.
  std::string R;
  for (size_t I = 0; I < T.size(); ++I) {
    if (T[I] == '&') {
      if (I + 1 < T.size() && T[I + 1] == '&') {
        R += '&';
        ++I;
      }
      continue;
    }
    R += T[I];
  }
  return R;
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || IsLoading() || (ComponentState() & csDestroying) != 0) return;
  std::string T = DisplayText();
  if (T.empty()) T.push_back(' ');
  QFontMetrics M(ToQFont(*Font()));
  int W, H;
  if (FWordWrap) {
    W = Width();
    H = M.boundingRect(QRect(0, 0, std::max(W, 1), 100000), Qt::TextWordWrap | Qt::TextExpandTabs, ToQString(T)).height();
  } else {
    const TLabelLine L = FitLine(ToQFont(*Font()), ToQString(T), 0);
    W = L.Width;
    H = L.Height;
  }
  int X = FAlignment == taRightJustify ? Left() + Width() - W : Left();
  SetBounds(X, Top(), W, H);
}

void TCustomLabel::Paint() {
  QPainter* P = Canvas()->Device()->Painter;
  QRect R(0, 0, Width(), Height());
  if (!FTransparent) P->fillRect(R, ToQColor(Color()));
  P->setPen(Enabled() ? ToQColor(Font()->Color()) : ToQColor(clGrayText));
  if (FWordWrap) {
    int Flags = Qt::TextExpandTabs | Qt::TextWordWrap;
    Flags |= FAlignment == taRightJustify ? Qt::AlignRight
             : FAlignment == taCenter     ? Qt::AlignHCenter
                                          : Qt::AlignLeft;
    Flags |= FLayout == tlCenter ? Qt::AlignVCenter : FLayout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    P->setFont(ToQFont(*Font()));
    P->drawText(R, Flags, ToQString(DisplayText()));
    return;
  }
  const TLabelLine L = FitLine(ToQFont(*Font()), ToQString(DisplayText()), FAutoSize ? 0 : R.width());
  int X = 0;
  if (FAlignment == taRightJustify) X = R.width() - L.Width;
  if (FAlignment == taCenter) X = (R.width() - L.Width) / 2;
  int Y = 0;
  if (FLayout == tlCenter) Y = (R.height() - L.Height) / 2;
  if (FLayout == tlBottom) Y = R.height() - L.Height;
  P->setFont(L.Font);
  P->drawText(QPointF(X, Y + L.Baseline), L.Text);
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (Value == FFocusControl) return;
  TWinControl* Old = FFocusControl;
  if (Old != nullptr) Old->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value != nullptr) Value->FreeNotification(this);
  // The label names the control it focuses.
  if (Old != nullptr) SyncAccessibleName(Old);
  if (Value != nullptr) SyncAccessibleName(Value);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
  SyncAccessibleNames(Parent());
}

void TCustomLabel::TextChanged() {
  AdjustBounds();
  Invalidate();
  AccessibleChanged();
  // The control beside the label is named by it.
  SyncAccessibleNames(Parent());
}

TCustomLabel* FindLabelFor(const TWinControl* Control) {
  const TWinControl* P = Control != nullptr ? Control->Parent() : nullptr;
  if (P == nullptr) return nullptr;
  // Labels are non-windowed: they stand first among the parent's children.
  std::vector<TCustomLabel*> Labels;
  for (int I = 0; I < P->ControlCount(); ++I)
    if (auto* L = dynamic_cast<TCustomLabel*>(P->Controls(I))) Labels.push_back(L);
  for (TCustomLabel* L : Labels)
    if (L->FocusControl() == Control) return L;
  // A label ends where the control begins; stored forms often let the two overlap by a pixel.
  constexpr int Overlap = 4;
  constexpr int MaxGap = 32;
  const TRect R = Control->BoundsRect();
  TCustomLabel* Best = nullptr;
  int BestGap = 0;
  for (TCustomLabel* L : Labels) {
    if (!L->Visible() || IsBlank(L->Caption())) continue;
    const TRect B = L->BoundsRect();
    const int Middle = (B.Top + B.Bottom) / 2;
    if (Middle < R.Top || Middle > R.Bottom || B.Left >= R.Left) continue;
    const int Gap = R.Left - B.Right;
    if (Gap < -Overlap || Gap > MaxGap) continue;
    if (Best == nullptr || std::abs(Gap) < BestGap) {
      Best = L;
      BestGap = std::abs(Gap);
    }
  }
  return Best;
}

void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

}  // namespace qf
