/*
 * Paints and lays out a panel as nested rings drawn from the outside in. An optional single border
 * comes first, then the outer bevel, then a band of BorderWidth in the panel colour, then the
 * inner bevel. The rest is filled, and the caption is aligned within it. AlignRect uses the same
 * widths, so child controls sit exactly inside the drawn frame. Each setter that changes a width
 * or bevel re-lays out the children and repaints. The registered class description publishes these
 * properties with their defaults for stored forms.
 */
#include <QFontMetrics>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/QtBridge_p.h"

namespace qf {

const TEnumInfo& BevelCutInfo() {
  // The order of the names must follow the TBevelCut enumerators, since a stored name maps to its
  // position.
  static const TEnumInfo Info{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
  return Info;
}

const TEnumInfo& BorderStyleInfo() {
  static const TEnumInfo Info{"TBorderStyle", {"bsNone", "bsSingle"}};
  return Info;
}

const TClassInfo& TCustomPanel::StaticClass() {
  static const TClassInfo Info{"TCustomPanel", &TCustomControl::StaticClass(), {}, {}, {}};
  return Info;
}

const TClassInfo& TPanel::StaticClass() {
  using P = TCustomPanel;
  static const TClassInfo Info = [] {
    TClassInfo I{"TPanel",
                 &TCustomPanel::StaticClass(),
                 {
                     CommonProp("Align", alNone),
                     EnumProperty<P, TAlignment>("Alignment", AlignmentInfo(), &P::Alignment, &P::SetAlignment, taCenter),
                     EnumProperty<P, TBevelCut>("BevelInner", BevelCutInfo(), &P::BevelInner, &P::SetBevelInner, bvNone),
                     EnumProperty<P, TBevelCut>("BevelOuter", BevelCutInfo(), &P::BevelOuter, &P::SetBevelOuter, bvRaised),
                     IntProperty<P>("BevelWidth", &P::BevelWidth, &P::SetBevelWidth, 1),
                     IntProperty<P>("BorderWidth", &P::BorderWidth, &P::SetBorderWidth, 0),
                     EnumProperty<P, TBorderStyle>("BorderStyle", BorderStyleInfo(), &P::BorderStyle, &P::SetBorderStyle,
                                                   bsNone),
                     CommonProp("Caption"),
                     CommonProp("Color", ColorToInt(clBtnFace)),
                     CommonProp("Enabled"),
                     CommonProp("Font"),
                     CommonProp("Hint"),
                     CommonProp("ParentColor", false),
                     CommonProp("ParentFont"),
                     CommonProp("PopupMenu"),
                     CommonProp("ShowHint"),
                     CommonProp("TabOrder"),
                     CommonProp("TabStop", false),
                     CommonProp("Visible"),
                     CommonProp("OnClick"),
                     CommonProp("OnDblClick"),
                     CommonProp("OnEnter"),
                     CommonProp("OnExit"),
                     CommonProp("OnMouseDown"),
                     CommonProp("OnMouseUp"),
                     EventProperty<P>("OnResize", &P::OnResize),
                 },
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TPanel(AOwner); };
    return I;
  }();
  return Info;
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  // The default size, 185 by 41, is the client rectangle that the worked numbers below use.
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
  // The width is clamped to at least 1; for example, 0 or -3 become 1.
  FBevelWidth = std::max(Value, 1);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
  FBorderWidth = std::max(Value, 0);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Invalidate();
}

TRect TCustomPanel::AlignRect() const {
  TRect R = ClientRect();
  // The inset adds up the same rings that Paint draws. With the defaults (raised outer bevel of
  // width 1, BorderWidth 0, bsNone) it is 1, so a 185 by 41 client rect gives (1, 1, 184, 40).
  int Inset = FBorderWidth;
  if (FBevelOuter != bvNone) Inset += FBevelWidth;
  if (FBevelInner != bvNone) Inset += FBevelWidth;
  if (FBorderStyle == bsSingle) Inset += 1;
  return Rect(R.Left + Inset, R.Top + Inset, R.Right - Inset, R.Bottom - Inset);
}

namespace {

// Width rings of lines inside R: top and left in TopColor, bottom and right in BottomColor.
// R shrinks by Width on every side.
void Frame3D(TCanvas* C, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  C->Pen()->SetWidth(1);
  // Right and Bottom are exclusive, so the lines are drawn one pixel inside; both are restored
  // after the loop.
  --R.Bottom;
  --R.Right;
  // A Width of 0 draws nothing and leaves R unchanged. For Width 2 on (0, 0, 185, 41), rings are
  // drawn at columns 0/184 and 1/183, and R ends as (2, 2, 183, 39).
  while (Width-- > 0) {
    C->Pen()->SetColor(TopColor);
    C->MoveTo(R.Left, R.Bottom);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right, R.Top);
    C->Pen()->SetColor(BottomColor);
    C->MoveTo(R.Right, R.Top);
    C->LineTo(R.Right, R.Bottom);
    C->LineTo(R.Left - 1, R.Bottom);
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  }
  ++R.Bottom;
  ++R.Right;
}

void BevelColors(TBevelCut Bevel, TColor& Top, TColor& Bottom) {
  // Only bvLowered puts the shadow on top; bvRaised and bvSpace both get highlight on top and
  // shadow below.
  Top = Bevel == bvLowered ? clBtnShadow : clBtnHighlight;
  Bottom = Bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

void TCustomPanel::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  TColor Top, Bottom;
  if (FBorderStyle == bsSingle) Frame3D(C, R, clWindowFrame, clWindowFrame, 1);
  if (FBevelOuter != bvNone) {
    BevelColors(FBevelOuter, Top, Bottom);
    Frame3D(C, R, Top, Bottom, FBevelWidth);
  }
  // The BorderWidth band is drawn in the panel's own colour, so it shows as plain space between
  // the bevels.
  Frame3D(C, R, Color(), Color(), FBorderWidth);
  if (FBevelInner != bvNone) {
    BevelColors(FBevelInner, Top, Bottom);
    Frame3D(C, R, Top, Bottom, FBevelWidth);
  }
  C->Brush()->SetColor(Color());
  // Fills only what the rings left over, which is the same rectangle that AlignRect gives.
  C->FillRect(R);
  std::string Text = Caption();
  if (Text.empty()) return;
  QPainter* P = C->Device()->Painter;
  QFontMetrics M(ToQFont(*Font()));
  // Centres one line of text vertically; for example, with Top 2, Bottom 39 and a font height of
  // 16, Y = (41 - 16) / 2 = 12.
  int Y = (R.Top + R.Bottom - M.height()) / 2;
  int Flags = Qt::TextExpandTabs | Qt::AlignVCenter;
  Flags |= FAlignment == taRightJustify ? Qt::AlignRight : FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  P->setFont(ToQFont(*Font()));
  // A disabled panel draws its caption in clGrayText, whatever the font colour.
  P->setPen(ToQColor(Enabled() ? Font()->Color() : clGrayText));
  // The text is clipped to the area inside the rings, at the width of R.
  P->drawText(QRect(R.Left, Y, R.Width(), M.height()), Flags, ToQString(Text));
}

std::string TCustomPanel::AccessibleName() const {
  // The navigator's caption is one blank; a blank caption names nothing.
  const std::string Text = Caption();
  return IsBlank(Text) ? std::string() : Trim(Text);
}

void TCustomPanel::Resize() {
  // Only raises OnResize; the panel itself does nothing extra on a resize.
  if (OnResize) OnResize(this);
}

}  // namespace qf
