/*
 * Implements TControl over a Qt widget. Each setter keeps its value in a field and pushes it to
 * the widget only when WidgetOf finds one, so the fields stay the reference and UpdateWidget can
 * replay all of them onto a newly installed widget. Parent links change through TWinControl's
 * InsertChild and RemoveChild, and changes of bounds, visibility and alignment are reported back
 * through Realign and ChildChanged. An inherited font or colour arrives through SetFontFromParent
 * or SetColorFromParent, which leave ParentFont and ParentColor set. An explicit change clears
 * them.
 */
#include <QPalette>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

// Names listed in the order of the TAlign values.
const TEnumInfo& AlignInfo() {
  static const TEnumInfo Info{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
  return Info;
}

const TEnumInfo& AlignmentInfo() {
  static const TEnumInfo Info{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
  return Info;
}

// Built once, on first call; publishes the four bounds properties through CommonProp, below
// TComponent's class info.
const TClassInfo& TControl::StaticClass() {
  static const TClassInfo Info{"TControl",
                               &TComponent::StaticClass(),
                               {CommonProp("Left"), CommonProp("Top"), CommonProp("Width"), CommonProp("Height")},
                               {},
                               {}};
  return Info;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // Any font change lands here. A change made from outside clears ParentFont. One made by
  // SetFontFromParent runs with FFontFromParent raised, so the control keeps following its parent.
  // Either way FontChanged pushes the font to the widget.
  FFont->OnChange = [this](TObject*) {
    if (!FFontFromParent) FParentFont = false;
    FontChanged();
  };
}

TControl::~TControl() {
  Destroying();
  // Leaves the parent's child lists before the widget handle is released.
  if (FParent != nullptr) FParent->RemoveChild(this);
  FHandle.reset();
}

// ---- Parent -------------------------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  // Same parent: nothing happens, so the control keeps its place in the parent's lists.
  if (AParent == FParent) return;
  // Walks up from AParent; meeting this control means the move would make a cycle. The throw comes
  // before any list is touched.
  for (TWinControl* P = AParent; P != nullptr; P = P->Parent())
    if (P == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent != nullptr) FParent->RemoveChild(this);
  if (AParent != nullptr) AParent->InsertChild(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  // A component that is not a TWinControl is ignored and the parent stays as it was.
  if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

// ---- Bounds -------------------------------------------------------------------------------------

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // Taken before the fields are overwritten. Moving (10, 10, 100, 50) to (20, 10, 100, 50) is no
  // resize, so there is no Realign and no Resize, but the parent still hears ChildChanged.
  bool Sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  ApplyBounds();
  if (Sized) {
    if (auto* W = dynamic_cast<TWinControl*>(this)) W->Realign();
    // Resize is held back while streaming in.
    if (!IsLoading()) Resize();
  }
  if (FParent != nullptr) FParent->ChildChanged(this);
}

void TControl::ApplyBounds() {
  QWidget* W = WidgetOf(this);
  if (W == nullptr) return;
  // A top-level form's bounds include its frame. The frame is moved to Left, Top and the client
  // area is sized to Width minus FormFrameWidth. A width below FormFrameWidth gives 0.
  if (W->isWindow() && dynamic_cast<TCustomForm*>(this) != nullptr) {
    W->move(FLeft, FTop);
    W->resize(std::max(FWidth - FormFrameWidth, 0), std::max(FHeight - FormFrameHeight, 0));
    return;
  }
  // Negative sizes are clamped for Qt only; the fields keep what was set.
  W->setGeometry(FLeft, FTop, std::max(FWidth, 0), std::max(FHeight, 0));
}

TPoint TControl::ClientToScreen(const TPoint& P) const {
  if (QWidget* W = WidgetOf(this)) {
    QPoint G = W->mapToGlobal(QPoint(P.X, P.Y));
    return Point(G.x(), G.y());
  }
  // Without a widget, adds this control's position and repeats in each parent. P (5, 5) in a
  // control at (10, 20) whose parent has neither widget nor parent gives (15, 25).
  TPoint R{P.X + FLeft, P.Y + FTop};
  return FParent != nullptr ? FParent->ClientToScreen(R) : R;
}

TPoint TControl::ScreenToClient(const TPoint& P) const {
  if (QWidget* W = WidgetOf(this)) {
    QPoint L = W->mapFromGlobal(QPoint(P.X, P.Y));
    return Point(L.x(), L.y());
  }
  // Inverts ClientToScreen by subtracting the screen position of the client origin.
  TPoint Origin = ClientToScreen(Point(0, 0));
  return Point(P.X - Origin.X, P.Y - Origin.Y);
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  if (FParent != nullptr) {
    // Newly aligned controls keep their place as far as the alignment allows.
    FParent->Realign();
    FParent->ChildChanged(this);
  }
}

// ---- Visibility and state -----------------------------------------------------------------------

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  ApplyVisible();
  VisibleChanged();
  if (FParent != nullptr) {
    // Only an aligned control changes the parent's layout, so alNone skips Realign.
    if (FAlign != alNone) FParent->Realign();
    FParent->ChildChanged(this);
  }
}

void TControl::ApplyVisible() {
  QWidget* W = WidgetOf(this);
  if (W == nullptr) return;
  // Without a parent, a non-form widget is hidden whatever FVisible says, and a form's widget is
  // left as it is.
  if (FParent == nullptr) {
    // A control without a parent is shown only when it is a window of its own.
    if (dynamic_cast<TCustomForm*>(this) == nullptr) W->hide();
    return;
  }
  W->setVisible(FVisible);
}

bool TControl::Showing() const {
  QWidget* W = WidgetOf(this);
  // QWidget::isVisible is true only when the widget and all its ancestors are shown.
  return W != nullptr && W->isVisible();
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (QWidget* W = WidgetOf(this)) W->setEnabled(Value);
  EnabledChanged();
}

void TControl::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // An explicit colour ends inheritance; SetColorFromParent below keeps it.
  FParentColor = false;
  ColorChanged();
}

void TControl::SetColorFromParent(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  ColorChanged();
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  // Turning inheritance off keeps the current colour. Turning it on takes the parent's at once.
  if (Value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (FParentColor && FParent != nullptr) SetColorFromParent(FParent->Color());
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (FParentFont && FParent != nullptr) SetFontFromParent(*FParent->Font());
}

void TControl::SetFontFromParent(const TFont& Value) {
  // Raised around Assign so the font's OnChange handler leaves FParentFont set. It is also lowered
  // on an exception, so later explicit changes still clear ParentFont. The const_cast is there
  // because Assign takes a non-const pointer.
  FFontFromParent = true;
  try {
    FFont->Assign(const_cast<TFont*>(&Value));
  } catch (...) {
    FFontFromParent = false;
    throw;
  }
  FFontFromParent = false;
}

void TControl::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  TextChanged();
}

void TControl::SetHint(const std::string& Value) {
  // No equality check: SetShowHint calls this to apply the tooltip again. While ShowHint is false
  // the tooltip is empty, but the Hint is kept.
  FHint = Value;
  if (QWidget* W = WidgetOf(this)) W->setToolTip(FShowHint ? ToQString(Value) : QString());
}

void TControl::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  if (QWidget* W = WidgetOf(this)) {
    // Only crHSplit has a Qt shape. crDefault unsets the cursor, so the widget shows whatever its
    // parent widget has.
    if (Value == crHSplit)
      W->setCursor(Qt::SplitHCursor);
    else
      W->unsetCursor();
  }
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  SetHint(FHint);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == FPopupMenu) return;
  // The free notice is moved from the old menu to the new one, so Notification clears FPopupMenu
  // when the menu in use is destroyed.
  if (FPopupMenu != nullptr) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

// ---- Hooks --------------------------------------------------------------------------------------

namespace {

// Sets the background and text roles in all three colour groups. Grey is read before the loop
// overwrites the Disabled ButtonText entry.
void ApplyPalette(QWidget* W, TColor Back, TColor Fore) {
  QPalette P = W->palette();
  const QColor B = ToQColor(Back);
  const QColor F = ToQColor(Fore);
  // The text of a disabled control stays greyed: the font colour is for the enabled look only.
  const QColor Grey = P.color(QPalette::Disabled, QPalette::ButtonText);
  for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor Text = Group == QPalette::Disabled ? Grey : F;
    P.setColor(Group, QPalette::Window, B);
    P.setColor(Group, QPalette::Base, B);
    P.setColor(Group, QPalette::WindowText, Text);
    P.setColor(Group, QPalette::Text, Text);
    P.setColor(Group, QPalette::ButtonText, Text);
  }
  W->setPalette(P);
}

}  // namespace

void TControl::TextChanged() {
  Invalidate();
  AccessibleChanged();
}

void TControl::FontChanged() {
  if (QWidget* W = WidgetOf(this)) {
    W->setFont(ToQFont(*FFont));
    // The palette is set again because the font carries the text colour.
    ApplyPalette(W, FColor, FFont->Color());
  }
  Invalidate();
}

void TControl::ColorChanged() {
  if (QWidget* W = WidgetOf(this)) ApplyPalette(W, FColor, FFont->Color());
  Invalidate();
}

void TControl::VisibleChanged() {}

void TControl::EnabledChanged() {}

void TControl::SetHandle(std::unique_ptr<TControlHandle> Handle) {
  // The old handle is freed here and every stored property is applied to the new widget.
  FHandle = std::move(Handle);
  UpdateWidget();
}

void TControl::UpdateWidget() {
  QWidget* W = WidgetOf(this);
  if (W == nullptr) return;
  // The widget is placed under the parent's widget only when the parent has one. Bounds and
  // visibility come last, once the widget sits under its parent.
  if (FParent != nullptr && WidgetOf(FParent) != nullptr) W->setParent(WidgetOf(FParent));
  W->setFont(ToQFont(*FFont));
  ApplyPalette(W, FColor, FFont->Color());
  W->setEnabled(FEnabled);
  ApplyBounds();
  ApplyVisible();
}

// ---- Painting -----------------------------------------------------------------------------------

void TControl::Invalidate() {
  QWidget* W = WidgetOf(this);
  if (W == nullptr) return;
  // Inside a scrolling control only the part within its client area shows; the part under its
  // scroll bars is left out, so that a repaint of the control does not repaint the bars over it.
  if (const auto* Scrolling = dynamic_cast<const TScrollingWinControl*>(Parent());
      Scrolling != nullptr && W->parentWidget() == WidgetOf(Scrolling)) {
    // Geometry is in the parent's coordinates. It is cut to the client rectangle, then shifted
    // into the widget's own coordinates. A widget at (0, 90), 50 by 20, with client height 100
    // gives (0, 90, 50, 10) and updates (0, 0, 50, 10).
    const QRect Shown = W->geometry() & QRect(0, 0, Scrolling->ClientWidth(), Scrolling->ClientHeight());
    // Lying wholly under the scroll bars means nothing to repaint.
    if (!Shown.isEmpty()) W->update(Shown.translated(-W->pos()));
    return;
  }
  W->update();
}

void TControl::Update() {
  QWidget* W = WidgetOf(this);
  if (W == nullptr || !W->isVisible()) return;
  // Flushes the pending update requests of the whole top-level window, not only this widget's.
  QCoreApplication::sendPostedEvents(W->window(), QEvent::UpdateRequest);
}

void TControl::Repaint() {
  QWidget* W = WidgetOf(this);
  if (W == nullptr) return;
  // repaint does nothing for a hidden widget, so the paint is scheduled instead.
  if (W->isVisible())
    W->repaint();
  else
    W->update();
}

void TControl::BringToFront() {
  if (QWidget* W = WidgetOf(this)) W->raise();
}

void TControl::SendToBack() {
  if (QWidget* W = WidgetOf(this)) W->lower();
}

// ---- Input --------------------------------------------------------------------------------------

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

// The base never takes the wheel, so the event goes on as the header describes.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, int X, int Y) { return false; }

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {}

// ---- Component ----------------------------------------------------------------------------------

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Forgets the menu when it is removed; other removals only reach TComponent.
  if (Operation == opRemove && AComponent != nullptr && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Takes the parent's font and colour once loading ends, for controls that still ask for them.
  if (FParent != nullptr) {
    if (FParentFont) ParentFontChanged();
    if (FParentColor) ParentColorChanged();
  }
}

}  // namespace qf
