/*
 * Implements the top-level form: its stored-property table, client size derived from the window
 * frame, placement on the screen, showing, closing and modal runs. Making the form visible goes
 * through SetVisible to VisibleChanged, which, for a loaded form with no parent, places it, shows
 * and raises the window, focuses ActiveControl and raises OnShow. Close asks, in turn, the form's
 * IFormCloseQuery components, OnCloseQuery and OnClose; for a visible modal form it only sets
 * FModalResult, and ShowModal's event loop then ends and hides it. InitFromDefinition reads a
 * stored definition into the form and then raises OnCreate. FActiveControl is dropped whenever
 * that control, or a container holding it, is removed.
 */
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/FormReader.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {
// Used both when the form becomes visible and by Show, so a form that is already on screen is
// brought forward again.
void RaiseWindow(QWidget* W) {
  // The headless platform has no stacking of windows to change.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) W->raise();
  W->activateWindow();
}
}  // namespace

// The reader stores the index that a name has in this list, so the names must stay in TPosition's
// order.
const TEnumInfo& PositionInfo() {
  static const TEnumInfo Info{"TPosition",
                              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                               "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
  return Info;
}

namespace {
// Kept local: only TForm's BorderStyle property refers to this table.
const TEnumInfo& FormBorderStyleInfo() {
  static const TEnumInfo Info{"TFormBorderStyle",
                              {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
  return Info;
}
}  // namespace

const TClassInfo& TCustomForm::StaticClass() {
  // Only links the class chain; the published properties are declared on TForm.
  static const TClassInfo Info{"TCustomForm", &TScrollingWinControl::StaticClass(), {}, {}, {}};
  return Info;
}

const TClassInfo& TForm::StaticClass() {
  using F = TCustomForm;
  // Built once inside a lambda so that the two client-size entries can be adjusted before they go
  // into the table.
  static const TClassInfo Info = [] {
    TPropInfo ClientW = IntProperty<F>("ClientWidth", &F::ClientWidth, &F::SetClientWidth);
    TPropInfo ClientH = IntProperty<F>("ClientHeight", &F::ClientHeight, &F::SetClientHeight);
    // Width and Height are stored; the client size follows from them.
    ClientW.IsStored = ClientH.IsStored = [](TPersistent&) { return false; };
    TPropInfo TextH = IntProperty<F>("TextHeight", &F::TextHeight, &F::SetTextHeight);
    TClassInfo I{"TForm",
                 &TCustomForm::StaticClass(),
                 {
                     CommonProp("Align", alNone),
                     EnumProperty<F, TFormBorderStyle>("BorderStyle", FormBorderStyleInfo(), &F::BorderStyle,
                                                       &F::SetBorderStyle, bsSizeable),
                     CommonProp("Caption"),
                     ClientH,
                     ClientW,
                     CommonProp("Color", ColorToInt(clBtnFace)),
                     CommonProp("Enabled"),
                     CommonProp("Font"),
                     CommonProp("ParentFont", false),
                     CommonProp("PopupMenu"),
                     EnumProperty<F, TPosition>("Position", PositionInfo(), &F::Position, &F::SetPosition, poDesigned),
                     IntProperty<F>("PixelsPerInch", &F::PixelsPerInch, &F::SetPixelsPerInch, 96),
                     CommonProp("ShowHint"),
                     CommonProp("Visible", false),
                     EventProperty<F>("OnClose", &F::OnClose),
                     EventProperty<F>("OnCloseQuery", &F::OnCloseQuery),
                     EventProperty<F>("OnCreate", &F::OnCreate),
                     EventProperty<F>("OnDestroy", &F::OnDestroy),
                     EventProperty<F>("OnHide", &F::OnHide),
                     CommonProp("OnKeyDown"),
                     CommonProp("OnKeyPress"),
                     EventProperty<F>("OnResize", &F::OnResize),
                     EventProperty<F>("OnShow", &F::OnShow),
                     TextH,
                 },
                 {},
                 {}};
    // Lets the reader create a TForm from its class name.
    I.CreateComponent = [](TComponent* AOwner) { return new TForm(AOwner); };
    return I;
  }();
  return Info;
}

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // A new form starts hidden; loading a stored Visible or calling Show decides when the window
  // appears.
  SetVisible(false);
  SetParentFont(false);
  SetColor(clBtnFace);
  // Placed at the origin; PlaceOnScreen may move it when the form is first shown.
  SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  // OnDestroy is raised before Destroying, and FActiveControl is cleared after it.
  if (OnDestroy) GuardCall([this] { OnDestroy(this); });
  Destroying();
  FActiveControl = nullptr;
}

// Climbs to the topmost parent and returns it only when it is a form, so a button on a panel on a
// form yields the form, and a control on a parentless panel yields nullptr.
TCustomForm* GetParentForm(const TControl* Control) {
  if (Control == nullptr) return nullptr;
  while (Control->Parent() != nullptr) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

// ---- Size and place -----------------------------------------------------------------------------

int TCustomForm::ClientWidth() const {
  // The scroll bar's thickness is taken as the difference between the plain and the scrolling
  // client width, and only while the bar is visible.
  int Bar = VertScrollBar() != nullptr && VertScrollBar()->IsScrollBarVisible()
                ? TControl::ClientWidth() - TScrollingWinControl::ClientWidth()
                : 0;
  return Width() - FormFrameWidth - Bar;
}

int TCustomForm::ClientHeight() const {
  int Bar = HorzScrollBar() != nullptr && HorzScrollBar()->IsScrollBarVisible()
                ? TControl::ClientHeight() - TScrollingWinControl::ClientHeight()
                : 0;
  return Height() - FormFrameHeight - Bar;
}

// Adds the frame only, so while a vertical bar is visible, ClientWidth reads back less than Value.
void TCustomForm::SetClientWidth(int Value) { SetWidth(Value + FormFrameWidth); }

void TCustomForm::SetClientHeight(int Value) { SetHeight(Value + FormFrameHeight); }

void TCustomForm::PlaceOnScreen() {
  // Runs once per form; later showings keep whatever bounds the form has by then.
  if (FPlaced) return;
  FPlaced = true;
  // Only the four centring positions move the form; every other position keeps the designed
  // bounds.
  if (FPosition != poScreenCenter && FPosition != poDesktopCenter && FPosition != poMainFormCenter &&
      FPosition != poOwnerFormCenter)
    return;
  QScreen* Screen = QGuiApplication::primaryScreen();
  if (Screen == nullptr) return;
  QRect Area = Screen->availableGeometry();
  // All four centre on the primary screen's available area: with an area at x 0 and 1920 wide and
  // a form 400 wide, the left edge becomes 760.
  SetBounds(Area.x() + (Area.width() - Width()) / 2, Area.y() + (Area.height() - Height()) / 2, Width(), Height());
}

void TCustomForm::Resize() {
  TScrollingWinControl::Resize();
  // Raised after the base class has re-laid out the children, so the handler sees their new
  // bounds.
  if (OnResize) OnResize(this);
}

// ---- Showing and closing ------------------------------------------------------------------------

void TCustomForm::TextChanged() {
  if (QWidget* W = WidgetOf(this)) W->setWindowTitle(ToQString(Caption()));
  AccessibleChanged();
}

void TCustomForm::VisibleChanged() {
  QWidget* W = WidgetOf(this);
  // A form with a parent behaves as a child control. During loading the call is skipped, and
  // Loaded replays it once loading is over.
  if (W == nullptr || IsLoading() || Parent() != nullptr) return;
  if (Visible()) {
    PlaceOnScreen();
    W->setWindowTitle(ToQString(Caption()));
    W->show();
    RaiseWindow(W);
    // ActiveControl is focused only after the window has been shown and raised.
    if (FActiveControl != nullptr && FActiveControl->CanFocus()) FActiveControl->SetFocus();
    if (OnShow) OnShow(this);
  } else {
    W->hide();
    if (OnHide) OnHide(this);
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  // Raises again, so Show on a form already visible still brings it forward.
  if (QWidget* W = WidgetOf(this)) RaiseWindow(W);
}

void TCustomForm::Close() {
  // FClosing stops a nested Close, for example one made from OnHide while the form is being
  // hidden.
  if (FClosing) return;
  // Work that the form's components hold is asked about whether the form is modal or not.
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* Query = dynamic_cast<IFormCloseQuery*>(Components(I)); Query != nullptr && !Query->FormCloseQuery())
      return;
  // Any refusal, whether from a component, OnCloseQuery or an OnClose that sets caNone, returns
  // with the form unchanged.
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  if (!CanClose) return;
  TCloseAction Action = caHide;
  if (OnClose) OnClose(this, Action);
  if (Action == caNone) return;
  QWidget* W = WidgetOf(this);
  // A visible modal form only records mrCancel; ShowModal sees it, leaves its loop and hides the
  // form, and OnClose's Action is not applied.
  if (W != nullptr && W->windowModality() != Qt::NonModal && Visible()) {
    FModalResult = mrCancel;
    return;
  }
  FClosing = true;
  try {
    // Closing the main form hides it and ends the application, whatever Action OnClose chose.
    if (Application != nullptr && Application->MainForm() == this) {
      Hide();
      Application->Terminate();
    } else if (Action == caFree) {
      Hide();
      // Freed once the event that asked for it is over, like the toolkit's Release.
      QPointer<QWidget> Alive(W);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [this, Alive] {
            // When the widget has been destroyed before the queued call runs, nothing is deleted
            // here.
            if (!Alive.isNull()) delete this;
          },
          Qt::QueuedConnection);
    } else {
      Hide();
    }
  } catch (...) {
    // Reset before rethrowing, so later Close calls are not ignored.
    FClosing = false;
    throw;
  }
  FClosing = false;
}

int TCustomForm::ShowModal() {
  QWidget* W = WidgetOf(this);
  if (W == nullptr) return mrNone;
  FModalResult = mrNone;
  // Modality is set before Show so the window opens as modal.
  W->setWindowModality(Qt::ApplicationModal);
  Show();
  QPointer<QWidget> Alive(W);
  // Waits for events until a modal result is set, the form is hidden, the application is
  // terminating or the widget is destroyed.
  while (!Alive.isNull() && FModalResult == mrNone && Visible() && !Application->Terminated())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The widget is gone, so W is not touched again.
  if (Alive.isNull()) return mrCancel;
  // Modality is reset before Hide, so the hidden form afterwards closes like a modeless one.
  W->setWindowModality(Qt::NonModal);
  int Result = FModalResult;
  Hide();
  return Result;
}

TWinControl* TCustomForm::ActiveControl() const { return FActiveControl; }

void TCustomForm::SetActiveControl(TWinControl* Value) {
  // Only a control contained in this form is accepted; nullptr clears the choice.
  if (Value != nullptr && !ContainsControl(Value)) throw EInvalidOperation("The control is not on this form");
  FActiveControl = Value;
  // While the form is not showing, the control is only remembered, and VisibleChanged focuses it
  // later.
  if (Value != nullptr && Showing() && Value->CanFocus()) Value->SetFocus();
}

void TCustomForm::ControlRemoved(TControl* AControl) {
  if (FActiveControl == nullptr) return;
  if (FActiveControl == AControl) {
    FActiveControl = nullptr;
    return;
  }
  // A removed container that holds the active control also clears it.
  if (auto* W = dynamic_cast<TWinControl*>(AControl); W != nullptr && W->ContainsControl(FActiveControl))
    FActiveControl = nullptr;
}

// ---- Definition and screenshots -----------------------------------------------------------------

void TCustomForm::InitFromDefinition(const std::string& Text, const std::string& SourceName) {
  // OnCreate comes last, so it sees every stored component and property; a read error throws
  // before it is raised.
  ReadRootComponent(this, Text, SourceName);
  DefinitionLoaded();
  DoCreate();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

bool TCustomForm::SaveScreenshot(const std::string& PngPath) {
  QWidget* W = WidgetOf(this);
  if (W == nullptr) return false;
  // Pending events are processed first, so queued layout and paint work is done before the grab.
  QCoreApplication::processEvents();
  W->ensurePolished();
  // Returns false when the form has no widget or the PNG cannot be written.
  return W->grab().save(ToQString(PngPath), "PNG");
}

// ---- Component ----------------------------------------------------------------------------------

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
  TWinControl::GetChildren(Proc, Root);
  // Components without a parent are added only when this form is the root being written.
  if (Root != this) return;
  // Then the components without a parent (data sets, menus, ...), in creation order.
  for (int I = 0; I < ComponentCount(); ++I) {
    TComponent* C = Components(I);
    // Components that have a parent are written under it, and controls come from the base call.
    if (!C->HasParent() && dynamic_cast<TControl*>(C) == nullptr) Proc(C);
  }
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // VisibleChanged was skipped while loading; a form stored as Visible is shown now.
  if (Visible()) VisibleChanged();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  // Dropped here as well, so FActiveControl never points at a freed component.
  if (Operation == opRemove && AComponent != nullptr && AComponent == FActiveControl) FActiveControl = nullptr;
}

}  // namespace qf
