#include "platform/toolkit/QtBridge_p.h"

#include <QBackingStore>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QPalette>
#include <QValidator>
#include <cstdlib>

#include "platform/toolkit/Menus.h"
#include "platform/toolkit/SysUtils.h"

namespace qf {

// ---- Platform application -----------------------------------------------------------------------

namespace {
bool GOwnsApp = false;
unsigned GGeneration = 0;
unsigned GLastGeneration = 0;
bool GAtExit = false;

// A program that returns from main or calls exit without Application->Finalize: its forms and
// components are still freed (their OnDestroy handlers run, data sets close their tables), but
// without the platform. Exit handlers and statics end in the reverse order of their making, and
// the platform makes statics of its own whenever it first needs them (a font cache at the first
// text drawn); some are gone before any handler of ours could run, and a widget deleted or
// reparented now would reach for them. So the widgets and the platform application are left to
// the end of the process, as every other resource of the process is.
void FinalizeAtExit() {
  PlatformGone(true);
  if (Application != nullptr) Application->Finalize();
}
}  // namespace

unsigned PlatformGeneration() { return GAtExit ? 0 : GGeneration; }

void PlatformGone(bool AtExit) {
  GGeneration = 0;
  GAtExit = GAtExit || AtExit;
}

void EnsureQtApplication(int& Argc, char** Argv) {
  if (QCoreApplication::instance() != nullptr) {
    // The platform installs its own accessibility factory with its application; ours goes after it
    // so that it is asked first.
    InstallAccessibleFactory();
    return;
  }
  // Without a display the controls still work, drawn off screen.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  new QApplication(Argc, Argv);
  QApplication::setQuitOnLastWindowClosed(false);
  GOwnsApp = true;
  GGeneration = ++GLastGeneration;
  static const bool Registered = std::atexit(FinalizeAtExit) == 0;
  (void)Registered;
  LoadTranslations();
  InstallAccessibleFactory();
}

void EnsureQtApplication() {
  static int Argc = 1;
  static char Name[] = "qorfile";
  static char* Argv[] = {Name, nullptr};
  EnsureQtApplication(Argc, Argv);
}

void DeleteOwnedQtApplication() {
  if (!GOwnsApp) return;
  GOwnsApp = false;
  PlatformGone(false);
  // Past the program's end the platform application is left to the process's end too.
  if (!GAtExit) delete QCoreApplication::instance();
}

// ---- Conversions --------------------------------------------------------------------------------

QString ToQString(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

std::string FromQString(const QString& S) { return S.toUtf8().toStdString(); }

QColor ToQColor(TColor Color) {
  if ((Color & 0xFF000000u) == clSystemColor) {
    EnsureQtApplication();
    QPalette P = QApplication::palette();
    switch (Color) {
      case clWindow: return P.color(QPalette::Base);
      case clWindowText:
      case clMenuText:
      case clCaptionText: return P.color(QPalette::WindowText);
      case clBtnText: return P.color(QPalette::ButtonText);
      case clHighlight: return P.color(QPalette::Highlight);
      case clHighlightText: return P.color(QPalette::HighlightedText);
      case clBtnShadow: return P.color(QPalette::Dark);
      case clBtnHighlight: return P.color(QPalette::Light);
      case cl3DDkShadow: return P.color(QPalette::Shadow);
      case cl3DLight: return P.color(QPalette::Midlight);
      case clGrayText: return P.color(QPalette::Disabled, QPalette::Text);
      case clInfoBk: return P.color(QPalette::ToolTipBase);
      case clInfoText: return P.color(QPalette::ToolTipText);
      case clBtnFace:
      default: return P.color(QPalette::Button);
    }
  }
  return QColor(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
                static_cast<int>((Color >> 16) & 0xFF));
}

TColor ColorToRGB(TColor Color) {
  if ((Color & 0xFF000000u) != clSystemColor) return Color & 0xFFFFFF;
  QColor C = ToQColor(Color);
  return static_cast<TColor>(C.red()) | (static_cast<TColor>(C.green()) << 8) |
         (static_cast<TColor>(C.blue()) << 16);
}

namespace {
// The sans-serif family used for a family this machine does not have.
const QString& DefaultFamily() {
  static const QString Family = [] {
    for (const char* F : {"DejaVu Sans", "Noto Sans", "Liberation Sans", "Nimbus Sans"})
      if (QFontDatabase::hasFamily(F)) return QString(F);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return Family;
}

// The font database answers through the system's font configuration, which resolves aliases
// anew on every question: far too slow for every text that a grid cell measures and draws while
// painting. The answer per family is kept for the program's life.
bool HasFamily(const QString& Family) {
  static QHash<QString, bool> Known;
  auto It = Known.constFind(Family);
  if (It != Known.cend()) return *It;
  const bool Has = QFontDatabase::hasFamily(Family);
  Known.insert(Family, Has);
  return Has;
}
}  // namespace

QFont ToQFont(const TFont& Font) {
  EnsureQtApplication();
  QString Family = ToQString(Font.Name());
  if (Family.isEmpty() || !HasFamily(Family)) Family = DefaultFamily();
  QFont F;
  // Characters the family lacks (Traditional Chinese) come from a CJK family.
  F.setFamilies({Family, QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Droid Sans Fallback")});
  int Pixels = Font.Height() < 0 ? -Font.Height() : Font.Height();
  // "MS Sans Serif" is a bitmap family whose smallest face is 8 points (11 pixels): asked for
  // less (a grid cell's "..." button stores 4 points), it draws at that size and stays legible.
  if (Pixels > 0 && Pixels < 11 && SameText(Font.Name(), "MS Sans Serif")) Pixels = 11;
  F.setPixelSize(Pixels > 0 ? Pixels : 11);
  TFontStyles S = Font.Style();
  F.setBold((S & FontStyle(fsBold)) != 0);
  F.setItalic((S & FontStyle(fsItalic)) != 0);
  F.setUnderline((S & FontStyle(fsUnderline)) != 0);
  F.setStrikeOut((S & FontStyle(fsStrikeOut)) != 0);
  return F;
}

uint16_t QtKeyToVK(int K, Qt::KeyboardModifiers Modifiers) {
  if ((Modifiers & Qt::KeypadModifier) != 0) {
    if (K >= Qt::Key_0 && K <= Qt::Key_9) return static_cast<uint16_t>(VK_NUMPAD0 + (K - Qt::Key_0));
    switch (K) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if (K >= Qt::Key_A && K <= Qt::Key_Z) return static_cast<uint16_t>(K);
  if (K >= Qt::Key_0 && K <= Qt::Key_9) return static_cast<uint16_t>(K);
  if (K >= Qt::Key_F1 && K <= Qt::Key_F24) return static_cast<uint16_t>(VK_F1 + (K - Qt::Key_F1));
  switch (K) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Punctuation by the key it sits on in the usual layout.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState S = 0;
  if (Modifiers & Qt::ShiftModifier) S |= ssShift;
  if (Modifiers & Qt::AltModifier) S |= ssAlt;
  if (Modifiers & Qt::ControlModifier) S |= ssCtrl;
  if (Buttons & Qt::LeftButton) S |= ssLeft;
  if (Buttons & Qt::RightButton) S |= ssRight;
  if (Buttons & Qt::MiddleButton) S |= ssMiddle;
  return S;
}

int CharPosToQt(const QString& S, int CharPos) {
  int Pos = 0;
  for (int C = 0; C < CharPos && Pos < S.size(); ++C) Pos += (S.at(Pos).isHighSurrogate() && Pos + 1 < S.size()) ? 2 : 1;
  return Pos;
}

int QtPosToChar(const QString& S, int QtPos) {
  int Chars = 0;
  for (int Pos = 0; Pos < QtPos && Pos < S.size(); ++Chars)
    Pos += (S.at(Pos).isHighSurrogate() && Pos + 1 < S.size()) ? 2 : 1;
  return Chars;
}

// ---- Length limit -------------------------------------------------------------------------------

namespace {
class TMaxLengthValidator : public QValidator {
 public:
  TMaxLengthValidator(QLineEdit* Edit, const int* MaxLength) : QValidator(Edit), FMaxLength(MaxLength) {
    FLength = Edit->text().toUcs4().size();
    QObject::connect(Edit, &QLineEdit::textChanged, this, [this](const QString& T) { FLength = T.toUcs4().size(); });
  }
  State validate(QString& Input, int&) const override {
    int Max = *FMaxLength;
    if (Max <= 0) return Acceptable;
    qsizetype New = Input.toUcs4().size();
    // Too long only counts when the text grows: shortening an over-long text set by code works.
    return New > Max && New > FLength ? Invalid : Acceptable;
  }

 private:
  const int* FMaxLength;
  qsizetype FLength = 0;
};
}  // namespace

QValidator* NewMaxLengthValidator(QLineEdit* Edit, const int* MaxLength) {
  return new TMaxLengthValidator(Edit, MaxLength);
}

// ---- Guard --------------------------------------------------------------------------------------

void GuardCall(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const std::exception& E) {
    try {
      Application->HandleException(E);
    } catch (...) {
      // The error dialog itself failed; nothing sensible is left to show it with.
    }
  } catch (...) {
    try {
      Application->HandleException(Exception("Unknown error"));
    } catch (...) {
    }
  }
}

// ---- Handle -------------------------------------------------------------------------------------

TControlHandle::~TControlHandle() {
  if (Link != nullptr) Link->Control = nullptr;
  if (QWidget* W = LiveWidget()) delete W;
}

// ---- Bridge -------------------------------------------------------------------------------------

TControl* TControlBridge::Live(THostLink* L) {
  TControl* C = L->Control;
  // Nothing reaches a control that is going, or one whose parent (a form, say) is going.
  for (const TControl* P = C; P != nullptr; P = P->Parent())
    if ((P->ComponentState() & csDestroying) != 0) return nullptr;
  return C;
}

namespace {

std::u32string ToU32(const QString& S) {
  std::u32string R;
  for (char32_t C : S.toUcs4()) R.push_back(C);
  return R;
}

QString FromU32(const std::u32string& S) {
  return QString::fromUcs4(S.data(), static_cast<qsizetype>(S.size()));
}

// The key a lone character stands for when a changed character is handed on.
int QtKeyForChar(const std::u32string& Text) {
  if (Text.size() != 1) return Qt::Key_unknown;
  switch (Text[0]) {
    case 13: return Qt::Key_Return;
    case 8: return Qt::Key_Backspace;
    case 27: return Qt::Key_Escape;
    case 9: return Qt::Key_Tab;
    default: return Qt::Key_unknown;
  }
}

TMouseButton ButtonOf(Qt::MouseButton B) {
  if (B == Qt::RightButton) return mbRight;
  if (B == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

// Runs KeyPress for each character of Text; Changed tells whether any was changed or swallowed.
// With Control held a letter reaches KeyPress as its control character (Ctrl+C as 3), whatever
// text the platform gave the key: it is a command, not a character to type.
std::u32string PressCharacters(TWinControl* C, QWidget* W, const QString& Text, bool Control, bool& Changed,
                               bool& Alive) {
  QPointer<QWidget> Self(W);
  std::u32string Out;
  for (char32_t Ch : ToU32(Text)) {
    // Delete produces no character of its own in the toolkit.
    if (Ch == 127) {
      Out.push_back(Ch);
      continue;
    }
    const bool Letter = (Ch >= U'a' && Ch <= U'z') || (Ch >= U'A' && Ch <= U'Z');
    const char32_t Given = Control && Letter ? (Ch & 0x1F) : Ch;
    char32_t Key = Given;
    C->KeyPress(Key);
    if (Self.isNull() || C->Handle() == nullptr) {
      Alive = false;
      return Out;
    }
    if (Key != Given) Changed = true;
    if (Key != 0) Out.push_back(Key == Given ? Ch : Key);
  }
  return Out;
}

}  // namespace

void TControlBridge::KeyPress(THostLink* L, QWidget* W, QKeyEvent* E, const TBaseEvent<QKeyEvent>& Base) {
  auto* C = dynamic_cast<TWinControl*>(Live(L));
  if (C == nullptr) {
    Base(E);
    return;
  }
  GuardCall([&] {
    uint16_t Key = QtKeyToVK(E->key(), E->modifiers());
    bool KeyHandled = false;
    if (Key != 0) {
      C->KeyDown(Key, ShiftStateOf(E->modifiers()));
      if (!Base.Alive() || Live(L) == nullptr) return;
      KeyHandled = Key == 0;
    }
    bool Changed = false;
    bool Alive = true;
    const bool Control = (E->modifiers() & Qt::ControlModifier) != 0;
    std::u32string Out = PressCharacters(C, W, E->text(), Control, Changed, Alive);
    if (!Alive || Live(L) == nullptr) return;
    if (!KeyHandled && !Changed) {
      Base(E);
      // The platform hands keys a widget ignores (Enter in an edit) to the parent widget; here a
      // key belongs to the control that has the focus alone.
      E->accept();
      return;
    }
    E->accept();
    if (Out.empty()) return;
    // The widget gets the characters as they are now, without the key's own action when KeyDown
    // handled the key.
    QKeyEvent Synth(QEvent::KeyPress, QtKeyForChar(Out), E->modifiers() & ~Qt::KeypadModifier, FromU32(Out));
    Base(&Synth);
  });
  E->accept();
}

void TControlBridge::KeyRelease(THostLink* L, QKeyEvent* E, const TBaseEvent<QKeyEvent>& Base) {
  Base(E);
  if (!Base.Alive()) return;
  auto* C = dynamic_cast<TWinControl*>(Live(L));
  if (C == nullptr) return;
  GuardCall([&] {
    uint16_t Key = QtKeyToVK(E->key(), E->modifiers());
    if (Key != 0) C->KeyUp(Key, ShiftStateOf(E->modifiers()));
  });
  E->accept();
}

void TControlBridge::InputMethod(THostLink* L, QWidget* W, QInputMethodEvent* E,
                                 const TBaseEvent<QInputMethodEvent>& Base) {
  auto* C = dynamic_cast<TWinControl*>(Live(L));
  if (C == nullptr || E->commitString().isEmpty()) {
    Base(E);
    return;
  }
  GuardCall([&] {
    bool Changed = false;
    bool Alive = true;
    std::u32string Out = PressCharacters(C, W, E->commitString(), false, Changed, Alive);
    if (!Alive || Live(L) == nullptr) return;
    if (!Changed) {
      Base(E);
      return;
    }
    QInputMethodEvent Synth(E->preeditString(), E->attributes());
    Synth.setCommitString(FromU32(Out), E->replacementStart(), E->replacementLength());
    Base(&Synth);
  });
}

void TControlBridge::MousePress(THostLink* L, QMouseEvent* E, const TBaseEvent<QMouseEvent>& Base) {
  TControl* C = Live(L);
  if (C == nullptr) {
    Base(E);
    return;
  }
  GuardCall([&] {
    QPoint P = E->position().toPoint();
    C->MouseDown(ButtonOf(E->button()), ShiftStateOf(E->modifiers(), E->buttons()), P.x(), P.y());
    if (!Base.Alive() || Live(L) == nullptr) return;
    L->Pressed = E->button() == Qt::LeftButton;
    Base(E);
  });
  // A click belongs to the control under the mouse, not to its parents as well.
  E->accept();
}

void TControlBridge::MouseRelease(THostLink* L, QWidget* W, QMouseEvent* E,
                                  const TBaseEvent<QMouseEvent>& Base) {
  TControl* C = Live(L);
  if (C == nullptr) {
    Base(E);
    return;
  }
  GuardCall([&] {
    bool WasPressed = L->Pressed && E->button() == Qt::LeftButton;
    L->Pressed = false;
    QPoint P = E->position().toPoint();
    C->MouseUp(ButtonOf(E->button()), ShiftStateOf(E->modifiers(), E->buttons()), P.x(), P.y());
    if (!Base.Alive() || Live(L) == nullptr) return;
    Base(E);
    if (!Base.Alive() || Live(L) == nullptr) return;
    if (WasPressed && L->ClickOnRelease && W->rect().contains(P)) C->Click();
  });
  E->accept();
}

void TControlBridge::MouseDoubleClick(THostLink* L, QMouseEvent* E, const TBaseEvent<QMouseEvent>& Base) {
  TControl* C = Live(L);
  if (C == nullptr) {
    Base(E);
    return;
  }
  GuardCall([&] {
    QPoint P = E->position().toPoint();
    C->MouseDown(ButtonOf(E->button()), ShiftStateOf(E->modifiers(), E->buttons()) | ssDouble, P.x(), P.y());
    if (!Base.Alive() || Live(L) == nullptr) return;
    L->Pressed = E->button() == Qt::LeftButton;
    C->DblClick();
    if (!Base.Alive() || Live(L) == nullptr) return;
    Base(E);
  });
  E->accept();
}

void TControlBridge::MouseMove(THostLink* L, QMouseEvent* E, const TBaseEvent<QMouseEvent>& Base) {
  TControl* C = Live(L);
  if (C != nullptr) {
    GuardCall([&] {
      const QPoint P = E->position().toPoint();
      C->MouseMove(ShiftStateOf(E->modifiers(), E->buttons()), P.x(), P.y());
    });
  }
  if (Base.Alive() && Live(L) != nullptr) Base(E);
  // Like a click, a move belongs to the control under the mouse alone.
  if (C != nullptr) E->accept();
}

// A control that uses the wheel keeps it; otherwise the widget's own handler runs, and what that
// leaves goes on to the parent widget.
void TControlBridge::Wheel(THostLink* L, QWheelEvent* E, const TBaseEvent<QWheelEvent>& Base) {
  TControl* C = Live(L);
  const int Delta = E->angleDelta().y();
  if (C == nullptr || Delta == 0) {
    Base(E);
    return;
  }
  bool Used = false;
  GuardCall([&] {
    const QPoint P = E->position().toPoint();
    Used = C->DoMouseWheel(ShiftStateOf(E->modifiers(), E->buttons()), Delta, P.x(), P.y());
  });
  if (Used) {
    E->accept();
    return;
  }
  if (Base.Alive() && Live(L) != nullptr) Base(E);
}

void TControlBridge::ContextMenu(THostLink* L, QContextMenuEvent* E,
                                 const TBaseEvent<QContextMenuEvent>& Base) {
  TControl* C = Live(L);
  if (C == nullptr || C->PopupMenu() == nullptr) {
    Base(E);
    return;
  }
  GuardCall([&] {
    TPopupMenu* Menu = C->PopupMenu();
    Menu->SetPopupComponent(C);
    Menu->Popup(E->globalPos().x(), E->globalPos().y());
  });
  E->accept();
}

namespace {
bool IsControlFocusReason(Qt::FocusReason R) {
  return R != Qt::ActiveWindowFocusReason && R != Qt::PopupFocusReason;
}
}  // namespace

void TControlBridge::FocusIn(THostLink* L, QFocusEvent* E, const TBaseEvent<QFocusEvent>& Base) {
  Base(E);
  if (Base.Alive()) FocusIn(L, E);
}

void TControlBridge::FocusOut(THostLink* L, QFocusEvent* E, const TBaseEvent<QFocusEvent>& Base) {
  Base(E);
  if (Base.Alive()) FocusOut(L, E);
}

void TControlBridge::FocusIn(THostLink* L, QFocusEvent* E) {
  auto* C = dynamic_cast<TWinControl*>(Live(L));
  if (C == nullptr) return;
  if (TCustomForm* Form = GetParentForm(C); Form != nullptr && Form != C) Form->FActiveControl = C;
  if (!IsControlFocusReason(E->reason())) return;
  GuardCall([&] { C->DoEnter(); });
}

void TControlBridge::FocusOut(THostLink* L, QFocusEvent* E) {
  auto* C = dynamic_cast<TWinControl*>(Live(L));
  if (C == nullptr || !IsControlFocusReason(E->reason())) return;
  GuardCall([&] { C->DoExit(); });
}

namespace {

// Target is its window's backing store, the picture the screen shows, and not a picture of its
// own (as grab and render draw).
bool PaintsToScreen(QWidget* W, QPaintDevice* Target) {
  QBackingStore* Store = W->window()->backingStore();
  return Target != nullptr && Store != nullptr && Target == Store->paintDevice();
}

// Binds Canvas to Device with the control's font and colour and the default pen, runs Paint and
// unbinds it.
void PaintThrough(TControl* C, TCanvas* Canvas, TCanvasDevice& Device, const std::function<void()>& Paint) {
  Canvas->Font()->Assign(C->Font());
  Canvas->Brush()->SetColor(C->Color());
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->MoveTo(0, 0);
  Canvas->SetDevice(&Device);
  GuardCall(Paint);
  Canvas->SetDevice(nullptr);
}

}  // namespace

void TControlBridge::Paint(THostLink* L, QWidget* W, QPaintEvent* E, const TBaseEvent<QPaintEvent>& Base,
                           QPaintDevice* Target) {
  const bool ToScreen = PaintsToScreen(W, Target);
  // On the screen its parent drew it, before the platform came to it.
  if (L->PaintedByParent && ToScreen) return;
  if (!L->CustomPaint) {
    Base(E);
    if (Base.Alive() && ToScreen) PaintChildren(W, E);
    return;
  }
  TControl* C = Live(L);
  if (C == nullptr) return;
  TCanvas* Canvas = nullptr;
  std::function<void()> PaintIt;
  if (auto* G = dynamic_cast<TGraphicControl*>(C)) {
    Canvas = G->Canvas();
    PaintIt = [G] { G->Paint(); };
  } else if (auto* CC = dynamic_cast<TCustomControl*>(C)) {
    Canvas = CC->Canvas();
    PaintIt = [CC] { CC->Paint(); };
  }
  if (Canvas == nullptr || Canvas->Drawing()) return;
  {
    QPainter Painter(W);
    TCanvasDevice Device{&Painter};
    PaintThrough(C, Canvas, Device, PaintIt);
  }
  if (ToScreen) PaintChildren(W, E);
}

void TControlBridge::PaintChildren(QWidget* W, QPaintEvent* E) {
  const QObjectList& Children = W->children();
  if (Children.isEmpty()) return;
  const QRegion& Region = E->region();
  std::optional<QPainter> Painter;
  TCanvasDevice Device;
  // A copy: a Paint that moves or re-stacks a sibling leaves this pass as it began.
  const QObjectList Order = Children;
  for (QObject* Child : Order) {
    if (!Child->isWidgetType()) continue;
    auto* ChildWidget = static_cast<QWidget*>(Child);
    auto* ChildLink = dynamic_cast<THostLink*>(ChildWidget);
    if (ChildLink == nullptr || !ChildLink->PaintedByParent || ChildWidget->isHidden() ||
        !Region.intersects(ChildWidget->geometry()))
      continue;
    auto* C = dynamic_cast<TCustomControl*>(Live(ChildLink));
    if (C == nullptr || C->Canvas()->Drawing()) continue;
    if (!Painter) {
      Painter.emplace(W);
      Device.Painter = &*Painter;
    }
    Painter->setTransform(QTransform::fromTranslate(ChildWidget->x(), ChildWidget->y()));
    Painter->setClipRect(QRect(QPoint(0, 0), ChildWidget->size()));
    PaintThrough(C, C->Canvas(), Device, [C] { C->Paint(); });
  }
}

void TControlBridge::Resized(THostLink* L, QWidget* W, QResizeEvent* E,
                             const TBaseEvent<QResizeEvent>& Base) {
  Base(E);
  if (!Base.Alive()) return;
  auto* Form = dynamic_cast<TCustomForm*>(Live(L));
  if (Form == nullptr || !W->isWindow()) return;
  // The window was resized from outside (the window manager or the user).
  int NewWidth = W->width() + FormFrameWidth;
  int NewHeight = W->height() + FormFrameHeight;
  if (NewWidth == Form->Width() && NewHeight == Form->Height()) return;
  GuardCall([&] { Form->SetBounds(Form->Left(), Form->Top(), NewWidth, NewHeight); });
}

void TControlBridge::Moved(THostLink* L, QWidget* W, QMoveEvent* E, const TBaseEvent<QMoveEvent>& Base) {
  Base(E);
  if (!Base.Alive()) return;
  auto* Form = dynamic_cast<TCustomForm*>(Live(L));
  if (Form == nullptr || !W->isWindow() || !W->isVisible()) return;
  QPoint P = W->frameGeometry().topLeft();
  Form->FLeft = P.x();
  Form->FTop = P.y();
}

void TControlBridge::Close(THostLink* L, QCloseEvent* E, const TBaseEvent<QCloseEvent>& Base) {
  auto* Form = dynamic_cast<TCustomForm*>(Live(L));
  if (Form == nullptr || Form->FClosing) {
    Base(E);
    return;
  }
  // The form closes itself through Close (OnCloseQuery, OnClose and its close action), never by
  // the platform's own closing.
  GuardCall([&] { Form->Close(); });
  E->ignore();
}

namespace {
bool IsTabNavigationKey(const QKeyEvent* E) {
  return (E->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
         (E->key() == Qt::Key_Tab || E->key() == Qt::Key_Backtab);
}
}  // namespace

TControlBridge::TTabKeyScope::TTabKeyScope(QKeyEvent* E) : Outer(Active) { Active = Active || IsTabNavigationKey(E); }

bool TControlBridge::TabKey(THostLink* L, QKeyEvent* E) {
  const Qt::KeyboardModifiers Mods = E->modifiers();
  if (!IsTabNavigationKey(E)) return false;
  auto* C = dynamic_cast<TWinControl*>(Live(L));
  if (C == nullptr) return false;
  const bool Forward = E->key() == Qt::Key_Tab && (Mods & Qt::ShiftModifier) == 0;
  bool Used = false;
  GuardCall([&] { Used = C->DoTabKey(Forward); });
  if (Used) E->accept();
  return Used;
}

bool TControlBridge::TabNavigate(THostLink* L, bool Next, const TBaseHandler<bool(bool)>& Base) {
  TControl* C = Live(L);
  if (C == nullptr) return Base(Next);
  TWinControl* Current = dynamic_cast<TWinControl*>(C);
  TWinControl* Top = Current != nullptr ? Current : C->Parent();
  while (Top != nullptr && Top->Parent() != nullptr) Top = Top->Parent();
  if (Top == nullptr) return Base(Next);
  bool Moved = false;
  GuardCall([&] {
    TWinControl* Target = Top->FindNextControl(Current, Next, true, false);
    if (Target == nullptr) return;
    Moved = true;
    // A container that the person's Tab brings the focus into from outside may choose where it
    // lands.
    if (TTabKeyScope::InTabKey() && Current != nullptr)
      for (TWinControl* Entered = Target->Parent(); Entered != nullptr; Entered = Entered->Parent())
        if (!Entered->ContainsControl(Current) && Entered->DoTabInto(Target, Next)) return;
    Target->SetFocus();
  });
  // A control that went while the focus moved (its OnExit freed it) took the key with it: the
  // platform must not go on to handle it on the freed widget.
  if (Moved || !Base.Alive()) return true;
  return Base(Next);
}

}  // namespace qf
