// The platform side of the controls (private to the toolkit).
//
// Each control drives one widget through its TControlHandle. The widget is a THost<W>: the
// platform widget class W with its input, focus and paint handlers forwarded to the control
// through TControlBridge, every call under one exception guard. The link from widget to control
// is cut before either side is destroyed, so no platform event reaches a control that is going;
// and since a control's handler may free its own control, W's own handler of the event runs
// only while the widget is still there (TBaseHandler).
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"

class QLineEdit;
class QValidator;
class QAccessibleEvent;

namespace qf {

// Creates the platform application if there is none yet (headless without a display).
void EnsureQtApplication();
void EnsureQtApplication(int& Argc, char** Argv);
// Deletes the platform application when the toolkit created it and it is still there; a second
// call, or one for a platform application the program made itself, does nothing.
void DeleteOwnedQtApplication();
// Loads the platform's own translations (standard buttons, edit menus) for the default locale,
// in place of those loaded before; EnsureQtApplication does it once when it creates the platform
// application (Translations.cpp).
void LoadTranslations();

QString ToQString(const std::string& S);
std::string FromQString(const QString& S);
QColor ToQColor(TColor Color);
QFont ToQFont(const TFont& Font);
// The platform key code of a key as the toolkit numbers it, and back (0 when there is none).
uint16_t QtKeyToVK(int QtKey, Qt::KeyboardModifiers Modifiers);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
// Code point positions <-> UTF-16 positions in S.
int CharPosToQt(const QString& S, int CharPos);
int QtPosToChar(const QString& S, int QtPos);

// Limits what the user types into Edit to *MaxLength characters (0 = no limit); text set by
// code is not cut, as the toolkit's edits do.
QValidator* NewMaxLengthValidator(QLineEdit* Edit, const int* MaxLength);

// Makes the platform ask the controls for their accessibility role, name and value
// (Accessible.cpp); done once the platform application exists.
void InstallAccessibleFactory();
// The platform's own interface of a standard widget (edit, combo box, button) reads the accessible
// name kept in the widget: these put the control's AccessibleName there, for one control or for
// the windowed children of Parent. Whatever a control's name depends on (its place, its
// neighbours' captions) calls them when it changes.
void SyncAccessibleName(const TControl* Control);
void SyncAccessibleNames(const TWinControl* Parent);
// Sees each accessibility event that AccessibleChanged hands to the platform, before the platform
// does (which passes it on only while assistive technology listens). Tests install one; returns
// the one it replaces.
using TAccessibleEventObserver = void (*)(QAccessibleEvent* Event);
TAccessibleEventObserver ExchangeAccessibleEventObserver(TAccessibleEventObserver Observer);

// One input of the person's at a time (InputGate.cpp). A handler that lets pending events run
// (ProcessMessages) would otherwise see the next key overtake the one it is handling, or a click
// start a second move while the first is half done. GateInput hands a key, click, wheel turn or
// input-method text to Handle when no handler is at work; otherwise it holds the event and hands
// it on, in the order it came, once the handler is done (keys to whatever has the focus then).
// When a dialog opened meanwhile, what waited or comes in behind it is dropped: the person answers
// first, and the answer is followed by exactly one move. After each input handled, the hooks of
// TApplication::AddInputHandledHook run.
bool GateInput(QWidget* Target, QEvent* E, const std::function<bool()>& Handle);
// The same for an action that reaches a control without an event of its own (a scroll bar's
// repeat): runs it when no handler is at work and gives true; otherwise drops it. DialogShown
// tells whether a dialog opened while it ran.
bool GateAction(const std::function<void()>& Action, bool* DialogShown = nullptr);
// Every modal dialog calls these as it opens and closes; while one is open, input to the
// program's other windows is dropped.
void NoteDialogOpening();
void NoteDialogClosed();
void AddInputHandledHook(const void* Owner, std::function<void()> Hook);
void RemoveInputHandledHook(const void* Owner);

// Runs Fn; an exception that escapes is shown by Application->HandleException.
void GuardCall(const std::function<void()>& Fn);

// What a host widget knows of its control.
struct THostLink {
  virtual ~THostLink() = default;
  TControl* Control = nullptr;
  bool ClickOnRelease = true;  // buttons click through their own signal instead
  bool Pressed = false;
  bool CustomPaint = false;    // paints through the control's Paint
  // Drawn on the screen by its parent's paint, with its siblings that are drawn so, in one pass.
  bool PaintedByParent = false;
  // The name and value last reported to assistive technology (AccessibleChanged).
  std::optional<std::string> AccessibleNameSent;
  std::optional<std::string> AccessibleValueSent;
  // A control that shows a table: what was last told about it, and whether a report of its
  // changes waits for the next turn of the event loop (AccessibleTable.cpp).
  std::shared_ptr<struct TTableState> AccessibleTableState;
  bool AccessibleTablePending = false;
};

// The platform application a widget was made under, counted from 1; 0 while none is there. A
// widget made under an earlier one, or any widget once the program is past its end (PlatformGone),
// is no longer touched: the platform it needs is gone, or its statics are going.
unsigned PlatformGeneration();
// Called by Finalize when it deleted the platform application, and by the exit handler of a
// program that ends without Finalize: from then on WidgetOf answers nullptr for every widget made
// so far, and handles let their widgets go without deleting them.
void PlatformGone(bool AtExit);

struct TControlHandle {
  TControlHandle(QWidget* AWidget, THostLink* ALink)
      : Widget(AWidget), Link(ALink), Generation(PlatformGeneration()) {}
  // Cuts the link and deletes the widget, while its platform is there.
  ~TControlHandle();
  // The widget, while the platform it was made under is there.
  QWidget* LiveWidget() const { return Generation == PlatformGeneration() ? Widget.data() : nullptr; }
  QPointer<QWidget> Widget;
  THostLink* Link;
  unsigned Generation;
};

struct TCanvasDevice {
  QPainter* Painter = nullptr;
};

struct TBitmapImage {
  QImage Image;
};

// The platform widget's own handler of one event, handed to the bridge with the event. A
// control's handler may free the control and its widget with it (a grid cell goes when a
// handler cancels an insert and the last row is dropped), so the platform's handler runs only
// while the widget is alive, and Alive tells the bridge whether anything of the widget may still
// be touched. A call on a widget that is gone does nothing and answers R().
template <class Signature>
class TBaseHandler;

template <class R, class... A>
class TBaseHandler<R(A...)> {
 public:
  template <class F>
  TBaseHandler(QWidget* Widget, F&& Fn) : FWidget(Widget), FFn(std::forward<F>(Fn)) {}
  bool Alive() const { return !FWidget.isNull(); }
  R operator()(A... Args) const { return Alive() ? FFn(std::forward<A>(Args)...) : R(); }

 private:
  QPointer<QWidget> FWidget;
  std::function<R(A...)> FFn;
};

template <class E>
using TBaseEvent = TBaseHandler<void(E*)>;

// Forwards platform events to controls; a friend of the control classes. Every entry that a host
// widget calls gets the widget's own handler as a TBaseHandler and calls it through that alone,
// before or after the control's handlers as the event needs; after a control's handler it goes
// on only while Base.Alive().
class TControlBridge {
 public:
  static void KeyPress(THostLink* L, QWidget* W, QKeyEvent* E, const TBaseEvent<QKeyEvent>& Base);
  static void KeyRelease(THostLink* L, QKeyEvent* E, const TBaseEvent<QKeyEvent>& Base);
  static void InputMethod(THostLink* L, QWidget* W, QInputMethodEvent* E,
                          const TBaseEvent<QInputMethodEvent>& Base);
  static void MousePress(THostLink* L, QMouseEvent* E, const TBaseEvent<QMouseEvent>& Base);
  static void MouseRelease(THostLink* L, QWidget* W, QMouseEvent* E, const TBaseEvent<QMouseEvent>& Base);
  static void MouseDoubleClick(THostLink* L, QMouseEvent* E, const TBaseEvent<QMouseEvent>& Base);
  static void MouseMove(THostLink* L, QMouseEvent* E, const TBaseEvent<QMouseEvent>& Base);
  static void ContextMenu(THostLink* L, QContextMenuEvent* E, const TBaseEvent<QContextMenuEvent>& Base);
  static void Wheel(THostLink* L, QWheelEvent* E, const TBaseEvent<QWheelEvent>& Base);
  static void FocusIn(THostLink* L, QFocusEvent* E, const TBaseEvent<QFocusEvent>& Base);
  static void FocusOut(THostLink* L, QFocusEvent* E, const TBaseEvent<QFocusEvent>& Base);
  // Target is where the platform sends what W paints (its window's backing store when W is drawn
  // for the screen, a picture when it is grabbed or rendered), or nullptr.
  static void Paint(THostLink* L, QWidget* W, QPaintEvent* E, const TBaseEvent<QPaintEvent>& Base,
                    QPaintDevice* Target);
  // Draws the children of W that are PaintedByParent and reach into E's region.
  static void PaintChildren(QWidget* W, QPaintEvent* E);
  static void Resized(THostLink* L, QWidget* W, QResizeEvent* E, const TBaseEvent<QResizeEvent>& Base);
  static void Moved(THostLink* L, QWidget* W, QMoveEvent* E, const TBaseEvent<QMoveEvent>& Base);
  static void Close(THostLink* L, QCloseEvent* E, const TBaseEvent<QCloseEvent>& Base);
  static bool TabNavigate(THostLink* L, bool Next, const TBaseHandler<bool(bool)>& Base);
  // Tab or Shift+Tab pressed: true when the focused control moved the focus itself.
  static bool TabKey(THostLink* L, QKeyEvent* E);
  // While a Tab key is handled by the platform: the focus moves of TabNavigate come from the
  // person's Tab, not from a focused widget that was hidden or freed.
  class TTabKeyScope {
   public:
    explicit TTabKeyScope(QKeyEvent* E);
    ~TTabKeyScope() { Active = Outer; }
    TTabKeyScope(const TTabKeyScope&) = delete;
    TTabKeyScope& operator=(const TTabKeyScope&) = delete;
    static bool InTabKey() { return Active; }

   private:
    static inline bool Active = false;
    bool Outer;
  };
  // The control's part of the focus coming in or going, for a widget that ran its own handler
  // first (the buttons of a radio group speak for the group's host).
  static void FocusIn(THostLink* L, QFocusEvent* E);
  static void FocusOut(THostLink* L, QFocusEvent* E);
  // For controls that report a platform change back (combo box choice, scroll bar).
  static TControl* Live(THostLink* L);
  static void SetHandle(TControl* C, std::unique_ptr<TControlHandle> H) { C->SetHandle(std::move(H)); }
};

template <class W>
class THost : public W, public THostLink {
 public:
  template <class... A>
  explicit THost(TControl* C, A&&... Args) : W(std::forward<A>(Args)...) {
    Control = C;
  }

 protected:
  // W's own handler of E, to be run by the bridge only while this widget is alive.
  template <class E, class F>
  TBaseEvent<E> Own(F&& Fn) {
    return TBaseEvent<E>(this, std::forward<F>(Fn));
  }

  void keyPressEvent(QKeyEvent* E) override {
    TControlBridge::KeyPress(this, this, E, Own<QKeyEvent>([this](QKeyEvent* K) { W::keyPressEvent(K); }));
  }
  void keyReleaseEvent(QKeyEvent* E) override {
    TControlBridge::KeyRelease(this, E, Own<QKeyEvent>([this](QKeyEvent* K) { W::keyReleaseEvent(K); }));
  }
  void inputMethodEvent(QInputMethodEvent* E) override {
    TControlBridge::InputMethod(
        this, this, E, Own<QInputMethodEvent>([this](QInputMethodEvent* I) { W::inputMethodEvent(I); }));
  }
  void mousePressEvent(QMouseEvent* E) override {
    TControlBridge::MousePress(this, E, Own<QMouseEvent>([this](QMouseEvent* M) { W::mousePressEvent(M); }));
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    TControlBridge::MouseRelease(this, this, E,
                                 Own<QMouseEvent>([this](QMouseEvent* M) { W::mouseReleaseEvent(M); }));
  }
  void mouseDoubleClickEvent(QMouseEvent* E) override {
    TControlBridge::MouseDoubleClick(
        this, E, Own<QMouseEvent>([this](QMouseEvent* M) { W::mouseDoubleClickEvent(M); }));
  }
  void mouseMoveEvent(QMouseEvent* E) override {
    TControlBridge::MouseMove(this, E, Own<QMouseEvent>([this](QMouseEvent* M) { W::mouseMoveEvent(M); }));
  }
  void wheelEvent(QWheelEvent* E) override {
    TControlBridge::Wheel(this, E, Own<QWheelEvent>([this](QWheelEvent* Wh) { W::wheelEvent(Wh); }));
  }
  void contextMenuEvent(QContextMenuEvent* E) override {
    TControlBridge::ContextMenu(
        this, E, Own<QContextMenuEvent>([this](QContextMenuEvent* C) { W::contextMenuEvent(C); }));
  }
  void focusInEvent(QFocusEvent* E) override {
    TControlBridge::FocusIn(this, E, Own<QFocusEvent>([this](QFocusEvent* F) { W::focusInEvent(F); }));
  }
  void focusOutEvent(QFocusEvent* E) override {
    TControlBridge::FocusOut(this, E, Own<QFocusEvent>([this](QFocusEvent* F) { W::focusOutEvent(F); }));
  }
  void paintEvent(QPaintEvent* E) override {
    TControlBridge::Paint(this, this, E, Own<QPaintEvent>([this](QPaintEvent* P) { W::paintEvent(P); }),
                          W::redirected(nullptr));
  }
  void resizeEvent(QResizeEvent* E) override {
    TControlBridge::Resized(this, this, E, Own<QResizeEvent>([this](QResizeEvent* R) { W::resizeEvent(R); }));
  }
  void moveEvent(QMoveEvent* E) override {
    TControlBridge::Moved(this, this, E, Own<QMoveEvent>([this](QMoveEvent* M) { W::moveEvent(M); }));
  }
  void closeEvent(QCloseEvent* E) override {
    TControlBridge::Close(this, E, Own<QCloseEvent>([this](QCloseEvent* C) { W::closeEvent(C); }));
  }
  bool event(QEvent* E) override {
    return GateInput(this, E, [this, E] {
      if (E->type() != QEvent::KeyPress) return W::event(E);
      auto* Key = static_cast<QKeyEvent*>(E);
      if (TControlBridge::TabKey(this, Key)) return true;
      TControlBridge::TTabKeyScope Scope(Key);
      return W::event(E);
    });
  }
  bool focusNextPrevChild(bool Next) override {
    return TControlBridge::TabNavigate(
        this, Next, TBaseHandler<bool(bool)>(this, [this](bool N) { return W::focusNextPrevChild(N); }));
  }
};

// Creates the platform application when needed and a host widget of class W for C.
template <class W, class... A>
std::unique_ptr<TControlHandle> MakeHandle(TControl* C, A&&... Args) {
  EnsureQtApplication();
  auto* Host = new THost<W>(C, std::forward<A>(Args)...);
  // A control hears the mouse move over it, not only while a button is held.
  Host->setMouseTracking(true);
  return std::make_unique<TControlHandle>(Host, Host);
}

inline QWidget* WidgetOf(const TControl* C) {
  return C != nullptr && C->Handle() != nullptr ? C->Handle()->LiveWidget() : nullptr;
}
template <class W>
W* WidgetAs(const TControl* C) {
  return static_cast<W*>(WidgetOf(C));
}
inline THostLink* LinkOf(const TControl* C) {
  return C != nullptr && C->Handle() != nullptr ? C->Handle()->Link : nullptr;
}

}  // namespace qf
