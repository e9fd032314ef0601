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

bool TCustomControl::PaintedByParent() const {
  const THostLink* L = LinkOf(this);
  return L != nullptr && L->PaintedByParent;
}

void TCustomControl::SetPaintedByParent(bool Value) {
  THostLink* L = LinkOf(this);
  QWidget* W = WidgetOf(this);
  if (L == nullptr || W == nullptr) return;
  L->PaintedByParent = Value;
  // A control that fills its background is opaque to the platform, which then repaints it alone
  // and never its parent beneath.
  W->setAutoFillBackground(!Value);
}

}  // namespace qf
