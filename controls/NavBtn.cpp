/*
 * Gives the button a class record that extends the bitmap button's with Enabled (default true) and
 * a factory, and a constructor that sets its size, top and two glyphs.
 */
#include "controls/NavBtn.h"

#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TNavBtn::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TNavBtn", &TBitBtn::StaticClass(), {}, {}, {}};
    I.Props.push_back(BoolProperty<TNavBtn>("Enabled", &TNavBtn::Enabled, &TNavBtn::SetEnabled, true));
    I.CreateComponent = [](TComponent* AOwner) { return new TNavBtn(AOwner); };
    return I;
  }();
  return Info;
}

TNavBtn::TNavBtn(TComponent* AOwner) : TBitBtn(AOwner) {
  SetWidth(60);
  SetHeight(28);
  SetTop(2);
  SetNumGlyphs(2);
}

}  // namespace qf
