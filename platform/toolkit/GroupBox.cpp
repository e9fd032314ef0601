/*
 * Describes the group box classes to the toolkit's class registry and draws them. TGroupBox lists
 * its published properties with their defaults, and gives the registry a factory for building one.
 * TCustomGroupBox sets the default size. AlignRect gives the area for children, inside the frame
 * and below the caption. Paint draws an etched frame with the caption set over its top edge.
 */
#include <QFontMetrics>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

const TClassInfo& TCustomGroupBox::StaticClass() {
  static const TClassInfo Info{"TCustomGroupBox", &TCustomControl::StaticClass(), {}, {}, {}};
  return Info;
}

const TClassInfo& TGroupBox::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TGroupBox",
                 &TCustomGroupBox::StaticClass(),
                 {
                     CommonProp("Align", alNone),
                     CommonProp("Caption"),
                     CommonProp("Color"),
                     CommonProp("Enabled"),
                     CommonProp("Font"),
                     CommonProp("Hint"),
                     CommonProp("ParentColor"),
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
                 },
                 {},
                 {}};
    // Lets the registry build a TGroupBox for a given owner.
    I.CreateComponent = [](TComponent* AOwner) { return new TGroupBox(AOwner); };
    return I;
  }();
  return Info;
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 105); }

TRect TCustomGroupBox::AlignRect() const {
  // Inside the frame and below the caption.
  TRect R = ClientRect();
  // The caption font's full height is reserved before the 2-pixel inset. For example, a 16-pixel
  // font gives a Top of 18.
  R.Top += QFontMetrics(ToQFont(*Font())).height();
  R.Left += 2;
  R.Top += 2;
  R.Right -= 2;
  R.Bottom -= 2;
  return R;
}

void TCustomGroupBox::Paint() {
  TCanvas* C = Canvas();
  int H = C->TextHeight("0");
  // An etched frame: a shadow line with a highlight line inside it.
  TRect R = Rect(0, H / 2 - 1, Width(), Height());
  C->Brush()->SetColor(ColorToRGB(clBtnHighlight));
  // The highlight is drawn first, one pixel right and down. The shadow frame drawn next overlaps
  // it, which leaves a lighter line only on the inner and outer edges.
  C->FrameRect(Rect(R.Left + 1, R.Top + 1, R.Right, R.Bottom));
  C->Brush()->SetColor(ColorToRGB(clBtnShadow));
  C->FrameRect(Rect(R.Left, R.Top, R.Right - 1, R.Bottom - 1));
  std::string Text = Caption();
  if (!Text.empty()) {
    C->Brush()->SetColor(Color());
    C->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
    // A space on each side of the caption keeps a gap between the text and the frame line.
    std::string Padded(1, ' ');
    Padded.append(Text).push_back(' ');
    C->TextOut(8, 0, Padded);
  }
}

}  // namespace qf
