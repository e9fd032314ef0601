#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

// ---- TControlScrollBar --------------------------------------------------------------------------

const TClassInfo& TControlScrollBar::StaticClass() {
  static const TClassInfo Info{"TControlScrollBar", &TPersistent::StaticClass(), {}, {}, {}};
  return Info;
}

TControlScrollBar::TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind)
    : FControl(AControl), FKind(AKind) {}

namespace {

int BarExtent() {
  EnsureQtApplication();
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QScrollBar* BarWidget(const TScrollingWinControl* C, TScrollBarKind Kind) {
  QWidget* W = WidgetOf(C);
  if (W == nullptr) return nullptr;
  return W->findChild<QScrollBar*>(Kind == sbHorizontal ? "qf_hbar" : "qf_vbar", Qt::FindDirectChildrenOnly);
}

}  // namespace

void TControlScrollBar::SetPosition(int Value) {
  int Client = FKind == sbHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
  Value = std::clamp(Value, 0, std::max(0, FRange - Client));
  if (Value == FPosition) return;
  int Delta = FPosition - Value;
  FPosition = Value;
  FControl->TWinControl::ScrollBy(FKind == sbHorizontal ? Delta : 0, FKind == sbVertical ? Delta : 0);
  if (QScrollBar* Bar = BarWidget(FControl, FKind)) {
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

// ---- TScrollingWinControl -----------------------------------------------------------------------

const TClassInfo& TScrollingWinControl::StaticClass() {
  static const TClassInfo Info{"TScrollingWinControl", &TWinControl::StaticClass(), {}, {}, {}};
  return Info;
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical)) {
  QWidget* W = WidgetOf(this);
  for (TScrollBarKind Kind : {sbHorizontal, sbVertical}) {
    auto* Bar = new QScrollBar(Kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical, W);
    Bar->setObjectName(Kind == sbHorizontal ? "qf_hbar" : "qf_vbar");
    Bar->hide();
    TControlScrollBar* Owner = Kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
    QObject::connect(Bar, &QScrollBar::valueChanged, Bar, [this, Owner](int Value) {
      if (FUpdatingBars || (ComponentState() & csDestroying) != 0) return;
      GuardCall([&] { Owner->SetPosition(Value); });
    });
  }
}

TScrollingWinControl::~TScrollingWinControl() { Destroying(); }

int TScrollingWinControl::ClientWidth() const {
  return TWinControl::ClientWidth() - (FVertScrollBar && FVertScrollBar->FShown ? BarExtent() : 0);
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
  // A bar takes client space from the other direction, so the answer settles in two rounds.
  for (int Round = 0; Round < 2; ++Round) {
    FHorzScrollBar->FShown = H;
    FVertScrollBar->FShown = V;
    H = FAutoScroll && FHorzScrollBar->FVisible && Right > ClientWidth();
    V = FAutoScroll && FVertScrollBar->FVisible && Bottom > ClientHeight();
  }
  FHorzScrollBar->FShown = H;
  FVertScrollBar->FShown = V;
  int Extent = BarExtent();
  QWidget* Self = WidgetOf(this);
  int FullWidth = Self != nullptr ? Self->width() : Width();
  int FullHeight = Self != nullptr ? Self->height() : Height();
  for (TControlScrollBar* S : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
    QScrollBar* Bar = BarWidget(this, S->FKind);
    if (Bar == nullptr) continue;
    int Client = S->FKind == sbHorizontal ? ClientWidth() : ClientHeight();
    QSignalBlocker Block(Bar);
    if (S->FShown) {
      if (S->FKind == sbHorizontal)
        Bar->setGeometry(0, FullHeight - Extent, ClientWidth(), Extent);
      else
        Bar->setGeometry(FullWidth - Extent, 0, Extent, ClientHeight());
      Bar->setRange(0, std::max(0, S->FRange - Client));
      Bar->setPageStep(std::max(1, Client));
      Bar->setSingleStep(std::max(1, S->FIncrement));
      Bar->setValue(S->FPosition);
      Bar->show();
      // Raising repaints the bar; it only has to happen when a child came in above it.
      if (Bar->parentWidget() != nullptr && Bar->parentWidget()->children().constLast() != Bar) Bar->raise();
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
