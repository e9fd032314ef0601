#include "platform/toolkit/Controls.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TGraphicControl::StaticClass() {
  static const TClassInfo Info{"TGraphicControl", &TControl::StaticClass(), {}, {}, {}};
  return Info;
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
  SetHandle(MakeHandle<QWidget>(this));
  LinkOf(this)->CustomPaint = true;
}

TGraphicControl::~TGraphicControl() {
  Destroying();
  // The widget must not paint through a canvas that is gone.
  if (THostLink* L = LinkOf(this)) L->CustomPaint = false;
}

const TClassInfo& TCustomControl::StaticClass() {
  static const TClassInfo Info{"TCustomControl", &TWinControl::StaticClass(), {}, {}, {}};
  return Info;
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
  LinkOf(this)->CustomPaint = true;
}

TCustomControl::~TCustomControl() {
  Destroying();
  if (THostLink* L = LinkOf(this)) L->CustomPaint = false;
}

}  // namespace qf
