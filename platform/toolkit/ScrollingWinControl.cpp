#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

// ---- TControlScrollBar --------------------------------------------------------------------------

const TClassInfo& TControlScrollBar::StaticClass() {
  static const TClassInfo Info{"TControlScrollBar", &TPersistent::StaticClass(), {}, {}, {}};
  return Info;
}

TControlScrollBar::TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind)
    : FControl(AControl), FKind(AKind) {}

TControlScrollBar::TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind, bool ADriven)
    : FControl(AControl), FKind(AKind), FDriven(ADriven), FVisible(!ADriven) {}

namespace {

int BarExtent() {
  EnsureQtApplication();
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

const char* BarName(const TControlScrollBar& S) {
  if (S.Driven()) return "qf_dbar";
  return S.Kind() == sbHorizontal ? "qf_hbar" : "qf_vbar";
}

QScrollBar* BarWidget(const TScrollingWinControl* C, const TControlScrollBar& S) {
  QWidget* W = WidgetOf(C);
  if (W == nullptr) return nullptr;
  return W->findChild<QScrollBar*>(BarName(S), Qt::FindDirectChildrenOnly);
}

// The wheel over a driven bar moves what the control shows, as over the control itself.
class TWheelToControl : public QObject {
 public:
  TWheelToControl(TScrollingWinControl* Control, QObject* Parent) : QObject(Parent), FControl(Control) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (E->type() != QEvent::Wheel) return QObject::eventFilter(Watched, E);
    auto* Wheel = static_cast<QWheelEvent*>(E);
    const int Delta = Wheel->angleDelta().y();
    GateInput(static_cast<QWidget*>(Watched), E, [&] {
      if (Delta != 0)
        GuardCall([&] { FControl->DoMouseWheel(ShiftStateOf(Wheel->modifiers(), Wheel->buttons()), Delta, 0, 0); });
      return true;
    });
    return true;
  }

 private:
  TScrollingWinControl* FControl;
};

// The driven bar of a long list moves its thumb by a record at a time, which on a million records
// moves no pixel: it repaints only when its thumb or the rest of what it draws would look
// different, and then only where: where the thumb was and where it is now, and an arrow that
// became pressable or not (the groove looks the same along its length). Everything else (its
// value as assistive technology reads it included) follows each change as in any scroll bar.
class TDrivenScrollBar : public QScrollBar {
 public:
  explicit TDrivenScrollBar(QWidget* Parent) : QScrollBar(Qt::Vertical, Parent) {}

 protected:
  void sliderChange(SliderChange Change) override {
    if (Change != SliderValueChange || !FPainted.has_value()) {
      QScrollBar::sliderChange(Change);
      return;
    }
    const auto Now = Look();
    if (*FPainted == Now) return;
    QRect Changed = std::get<0>(*FPainted) | std::get<0>(Now);
    if (std::get<1>(*FPainted) != std::get<1>(Now)) Changed |= PartRect(QStyle::SC_ScrollBarSubLine);
    if (std::get<2>(*FPainted) != std::get<2>(Now)) Changed |= PartRect(QStyle::SC_ScrollBarAddLine);
    update(Changed);
  }
  void paintEvent(QPaintEvent* E) override {
    FPainted = Look();
    QScrollBar::paintEvent(E);
  }

 public:
  // A dialog took the mouse while an arrow or the track was held: the release went to the dialog,
  // so the bar lets go by itself, or its repeat would go on after the answer.
  void LetGo() {
    if (!isSliderDown() && repeatAction() == SliderNoAction) return;
    setRepeatAction(SliderNoAction);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QScrollBar::mouseReleaseEvent(&Release);
  }

 private:
  QRect PartRect(QStyle::SubControl Part) const {
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &Option, Part, this);
  }
  // What a repaint would show that a value change can alter: where the thumb stands, and whether
  // the arrows at the ends can be pressed.
  std::tuple<QRect, bool, bool> Look() const {
    return {PartRect(QStyle::SC_ScrollBarSlider), value() > minimum(), value() < maximum()};
  }
  std::optional<std::tuple<QRect, bool, bool>> FPainted;
};

// Raising repaints the bar; it only has to happen when a child other than a bar came in above it.
void RaiseOverChildren(QScrollBar* Bar) {
  QWidget* Parent = Bar->parentWidget();
  if (Parent == nullptr) return;
  const QObjectList& Children = Parent->children();
  for (auto It = Children.crbegin(); It != Children.crend() && *It != Bar; ++It)
    if (qobject_cast<QScrollBar*>(*It) == nullptr) {
      Bar->raise();
      return;
    }
}

TScrollCode ScrollCodeOf(int Action) {
  switch (Action) {
    case QAbstractSlider::SliderSingleStepSub: return scLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return scLineDown;
    case QAbstractSlider::SliderPageStepSub: return scPageUp;
    case QAbstractSlider::SliderPageStepAdd: return scPageDown;
    case QAbstractSlider::SliderToMinimum: return scTop;
    case QAbstractSlider::SliderToMaximum: return scBottom;
    default: return scTrack;
  }
}

}  // namespace

void TControlScrollBar::SetScrollInfo(int Max, int Page, int Position) {
  FMax = std::max(0, Max);
  FPage = std::max(1, Page);
  FPosition = std::clamp(Position, 0, FMax);
  ShowInfo();
}

void TControlScrollBar::ShowInfo() {
  QScrollBar* Bar = BarWidget(FControl, *this);
  if (Bar == nullptr) return;
  QSignalBlocker Block(Bar);
  Bar->setRange(0, FMax);
  Bar->setPageStep(FPage);
  Bar->setSingleStep(1);
  // While the thumb is held, the drag decides where it stands.
  if (!Bar->isSliderDown()) Bar->setValue(FPosition);
}

void TControlScrollBar::SetPosition(int Value) {
  if (FDriven) {
    SetScrollInfo(FMax, FPage, Value);
    return;
  }
  int Client = FKind == sbHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
  Value = std::clamp(Value, 0, std::max(0, FRange - Client));
  if (Value == FPosition) return;
  int Delta = FPosition - Value;
  FPosition = Value;
  FControl->TWinControl::ScrollBy(FKind == sbHorizontal ? Delta : 0, FKind == sbVertical ? Delta : 0);
  if (QScrollBar* Bar = BarWidget(FControl, *this)) {
    QSignalBlocker Block(Bar);
    Bar->setValue(Value);
  }
}

void TControlScrollBar::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  FControl->UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const { return FShown; }

void TControlScrollBar::SetAccessibleName(const std::string& Value) {
  FAccessibleName = Value;
  if (QScrollBar* Bar = BarWidget(FControl, *this)) Bar->setAccessibleName(ToQString(Value));
}

// ---- TScrollingWinControl -----------------------------------------------------------------------

const TClassInfo& TScrollingWinControl::StaticClass() {
  static const TClassInfo Info{"TScrollingWinControl", &TWinControl::StaticClass(), {}, {}, {}};
  return Info;
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical)),
      FDrivenScrollBar(std::unique_ptr<TControlScrollBar>(new TControlScrollBar(this, sbVertical, true))) {
  QWidget* W = WidgetOf(this);
  for (TControlScrollBar* Owner : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
    auto* Bar = new QScrollBar(Owner->FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical, W);
    Bar->setObjectName(BarName(*Owner));
    Bar->hide();
    QObject::connect(Bar, &QScrollBar::valueChanged, Bar, [this, Owner](int Value) {
      if (FUpdatingBars || (ComponentState() & csDestroying) != 0) return;
      GuardCall([&] { Owner->SetPosition(Value); });
    });
  }
  // The driven bar tells its control each action; the control answers with SetScrollInfo, and
  // the thumb stands where the answer put it (or back where it was).
  auto* Bar = new TDrivenScrollBar(W);
  Bar->setObjectName(BarName(*FDrivenScrollBar));
  Bar->setFocusPolicy(Qt::NoFocus);
  Bar->hide();
  Bar->installEventFilter(new TWheelToControl(this, Bar));
  // Each action is one input of the person's: while a handler is at work (a save question is
  // open) the arrow's or the track's repeat is dropped, and a question lets go of the bar.
  const auto Tell = [this, Bar](TScrollCode Code, int Position) {
    if (FUpdatingBars || (ComponentState() & csDestroying) != 0) return;
    QPointer<QScrollBar> Alive(Bar);
    bool DialogShown = false;
    GateAction([&] { GuardCall([&] { DrivenScroll(Code, Position); }); }, &DialogShown);
    if (DialogShown && !Alive.isNull()) static_cast<TDrivenScrollBar*>(Bar)->LetGo();
  };
  QObject::connect(Bar, &QAbstractSlider::actionTriggered, Bar, [this, Bar, Tell](int Action) {
    if (Action == QAbstractSlider::SliderNoAction) return;
    Tell(ScrollCodeOf(Action), Bar->sliderPosition());
    if ((ComponentState() & csDestroying) == 0) Bar->setSliderPosition(Bar->isSliderDown() ? Bar->sliderPosition() : FDrivenScrollBar->FPosition);
  });
  QObject::connect(Bar, &QAbstractSlider::sliderReleased, Bar, [this, Bar, Tell] {
    Tell(scPosition, Bar->sliderPosition());
    if ((ComponentState() & csDestroying) == 0) FDrivenScrollBar->ShowInfo();
  });
}

TScrollingWinControl::~TScrollingWinControl() { Destroying(); }

int TScrollingWinControl::ClientWidth() const {
  const int Bars = (FVertScrollBar && FVertScrollBar->FShown ? 1 : 0) + (FDrivenScrollBar && FDrivenScrollBar->FShown ? 1 : 0);
  return TWinControl::ClientWidth() - Bars * BarExtent();
}

int TScrollingWinControl::ClientHeight() const {
  return TWinControl::ClientHeight() - (FHorzScrollBar && FHorzScrollBar->FShown ? BarExtent() : 0);
}

void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (Value == FAutoScroll) return;
  FAutoScroll = Value;
  UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars() {
  if (FUpdatingBars || (ComponentState() & csDestroying) != 0) return;
  FUpdatingBars = true;
  // The children's extent from the unscrolled origin.
  int Right = 0, Bottom = 0;
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    if (!C->Visible()) continue;
    TAlign A = C->Align();
    if (A != alTop && A != alBottom && A != alClient)
      Right = std::max(Right, C->Left() + C->Width() + FHorzScrollBar->FPosition);
    if (A != alLeft && A != alRight && A != alClient)
      Bottom = std::max(Bottom, C->Top() + C->Height() + FVertScrollBar->FPosition);
  }
  FHorzScrollBar->FRange = Right;
  FVertScrollBar->FRange = Bottom;
  bool H = false, V = false;
  FDrivenScrollBar->FShown = FDrivenScrollBar->FVisible;
  // A bar takes client space from the other direction, so the answer settles in two rounds.
  for (int Round = 0; Round < 2; ++Round) {
    FHorzScrollBar->FShown = H;
    FVertScrollBar->FShown = V;
    H = FAutoScroll && FHorzScrollBar->FVisible && Right > ClientWidth();
    V = FAutoScroll && FVertScrollBar->FVisible && Bottom > ClientHeight();
  }
  FHorzScrollBar->FShown = H;
  FVertScrollBar->FShown = V;
  FDrivenScrollBar->FShown = FDrivenScrollBar->FVisible;
  int Extent = BarExtent();
  QWidget* Self = WidgetOf(this);
  int FullWidth = Self != nullptr ? Self->width() : Width();
  int FullHeight = Self != nullptr ? Self->height() : Height();
  for (TControlScrollBar* S : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
    QScrollBar* Bar = BarWidget(this, *S);
    if (Bar == nullptr) continue;
    int Client = S->FKind == sbHorizontal ? ClientWidth() : ClientHeight();
    QSignalBlocker Block(Bar);
    if (S->FShown) {
      if (S->FKind == sbHorizontal)
        Bar->setGeometry(0, FullHeight - Extent, ClientWidth(), Extent);
      else
        Bar->setGeometry(FullWidth - Extent * (FDrivenScrollBar->FShown ? 2 : 1), 0, Extent, ClientHeight());
      Bar->setRange(0, std::max(0, S->FRange - Client));
      Bar->setPageStep(std::max(1, Client));
      Bar->setSingleStep(std::max(1, S->FIncrement));
      Bar->setValue(S->FPosition);
      Bar->show();
      RaiseOverChildren(Bar);
    } else {
      Bar->hide();
    }
  }
  if (QScrollBar* Bar = BarWidget(this, *FDrivenScrollBar)) {
    if (FDrivenScrollBar->FShown) {
      Bar->setGeometry(FullWidth - Extent, 0, Extent, ClientHeight());
      FDrivenScrollBar->ShowInfo();
      Bar->show();
      RaiseOverChildren(Bar);
    } else {
      Bar->hide();
    }
  }
  FUpdatingBars = false;
  // Scrolled further than the children now reach: move back.
  for (TControlScrollBar* S : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
    int Client = S->FKind == sbHorizontal ? ClientWidth() : ClientHeight();
    if (S->FPosition > std::max(0, S->FRange - Client)) S->SetPosition(S->FRange - Client);
  }
}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (AControl == nullptr || !ContainsControl(AControl) || AControl == this) return;
  // AControl's rectangle in this control's client coordinates.
  int X = 0, Y = 0;
  for (const TControl* C = AControl; C != this; C = C->Parent()) {
    X += C->Left();
    Y += C->Top();
  }
  TRect R = Rect(X - FHorzScrollBar->FMargin, Y - FVertScrollBar->FMargin,
                 X + AControl->Width() + FHorzScrollBar->FMargin, Y + AControl->Height() + FVertScrollBar->FMargin);
  if (R.Left < 0) {
    FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + R.Left);
  } else if (R.Right > ClientWidth()) {
    if (R.Width() > ClientWidth()) R.Right = R.Left + ClientWidth();
    FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + R.Right - ClientWidth());
  }
  if (R.Top < 0) {
    FVertScrollBar->SetPosition(FVertScrollBar->FPosition + R.Top);
  } else if (R.Bottom > ClientHeight()) {
    if (R.Height() > ClientHeight()) R.Bottom = R.Top + ClientHeight();
    FVertScrollBar->SetPosition(FVertScrollBar->FPosition + R.Bottom - ClientHeight());
  }
}

void TScrollingWinControl::ScrollBy(int DeltaX, int DeltaY) {
  TWinControl::ScrollBy(DeltaX, DeltaY);
  UpdateScrollBars();
}

void TScrollingWinControl::ChildChanged(TControl* Child) {
  TWinControl::ChildChanged(Child);
  UpdateScrollBars();
}

void TScrollingWinControl::Resize() { UpdateScrollBars(); }

}  // namespace qf
