/*
 * A radio group control keeps a list of item strings, one radio button per item and the index of
 * the checked item. ItemsChanged rebuilds the buttons whenever the list changes. ItemsChanged,
 * SetItemIndex and ButtonClicked then call UpdateChecks, which checks only the button at
 * FItemIndex and points the host's focus proxy at it. ArrangeButtons lays the buttons out in
 * columns after item, column, size, font and enabled changes. The group and its buttons share one
 * TRadioButtons record, so focus moving between buttons raises no group enter or exit. While
 * loading, the setters only store values, and Loaded builds the buttons.
 */
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QRadioButton>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/QtBridge_p.h"

namespace qf {

// Shared by the group and each of its buttons; an entry's QPointer goes null if its button is
// destroyed, which UpdateChecks and ArrangeButtons skip.
struct TRadioButtons {
  std::vector<QPointer<QRadioButton>> Buttons;
  // One of the buttons has the focus: the group as a whole has it.
  bool GroupFocused = false;
};

namespace {

// A button of a radio group. The group is one control: the focus coming into the group from
// outside is the group's OnEnter, leaving it its OnExit; moving between its buttons is neither.
class TGroupButton : public QRadioButton {
 public:
  TGroupButton(QWidget* Host, TRadioButtons* Buttons) : QRadioButton(Host), FHost(Host), FButtons(Buttons) {}

 protected:
  void focusInEvent(QFocusEvent* E) override {
    QRadioButton::focusInEvent(E);
    // Only the first button to get the focus from outside reports it; a move between buttons finds
    // GroupFocused already set.
    if (FButtons->GroupFocused) return;
    FButtons->GroupFocused = true;
    if (auto* L = dynamic_cast<THostLink*>(FHost.data())) TControlBridge::FocusIn(L, E);
  }
  void focusOutEvent(QFocusEvent* E) override {
    QRadioButton::focusOutEvent(E);
    // The platform names the widget that gets the focus before it tells this one.
    QWidget* Next = QApplication::focusWidget();
    // Focus that moves to another widget inside the host, such as another button, keeps
    // GroupFocused set and raises no OnExit.
    if (Next != nullptr && FHost != nullptr && FHost->isAncestorOf(Next)) return;
    FButtons->GroupFocused = false;
    if (auto* L = dynamic_cast<THostLink*>(FHost.data())) TControlBridge::FocusOut(L, E);
  }

 private:
  QPointer<QWidget> FHost;
  TRadioButtons* FButtons;  // the group's, which outlives its buttons
};

}  // namespace

const TClassInfo& TCustomRadioGroup::StaticClass() {
  static const TClassInfo Info{"TCustomRadioGroup", &TCustomGroupBox::StaticClass(), {}, {}, {}};
  return Info;
}

const TClassInfo& TRadioGroup::StaticClass() {
  using G = TCustomRadioGroup;
  static const TClassInfo Info = [] {
    TClassInfo I{"TRadioGroup",
                 &TCustomRadioGroup::StaticClass(),
                 {
                     CommonProp("Align", alNone),
                     CommonProp("Caption"),
                     CommonProp("Color"),
                     IntProperty<G>("Columns", &G::Columns, &G::SetColumns, 1),
                     CommonProp("Enabled"),
                     CommonProp("Font"),
                     CommonProp("Hint"),
                     IntProperty<G>("ItemIndex", &G::ItemIndex, &G::SetItemIndex, -1),
                     StringsProperty<G>("Items", &G::Items, &G::SetItems),
                     CommonProp("ParentColor"),
                     CommonProp("ParentFont"),
                     CommonProp("PopupMenu"),
                     CommonProp("ShowHint"),
                     CommonProp("TabOrder"),
                     CommonProp("TabStop", true),
                     CommonProp("Visible"),
                     CommonProp("OnClick"),
                     CommonProp("OnEnter"),
                     CommonProp("OnExit"),
                 },
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TRadioGroup(AOwner); };
    return I;
  }();
  return Info;
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()), FButtons(std::make_unique<TRadioButtons>()) {
  // Any change to the list, by SetItems or by editing it, rebuilds the buttons through
  // ItemsChanged.
  static_cast<TStringList*>(FItems.get())->OnChange = [this](TObject*) { ItemsChanged(); };
  // Tab reaches the group (its checked button); the arrow keys move between the buttons.
  SetTabStop(true);
}

TCustomRadioGroup::~TCustomRadioGroup() {
  Destroying();
  // The list is destroyed after this body runs, so its handler is cleared first and no longer
  // calls back into this group.
  static_cast<TStringList*>(FItems.get())->OnChange.Clear();
}

void TCustomRadioGroup::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TCustomRadioGroup::SetItemIndex(int Value) {
  // While loading, the value is stored as read, since Items may not be read yet; it is clamped by
  // Loaded and ItemsChanged.
  if (IsLoading()) {
    FItemIndex = Value;
    return;
  }
  // With 3 items, 7 becomes 2 and -5 becomes -1; with no items, any value becomes -1.
  Value = std::clamp(Value, -1, FItems->Count() - 1);
  if (Value == FItemIndex) return;
  FItemIndex = Value;
  UpdateChecks();
  // Click fires only when an item becomes checked, not when the selection is cleared to -1.
  if (Value >= 0) Click();
}

void TCustomRadioGroup::SetColumns(int Value) {
  // Columns stay within 1..16, so ArrangeButtons never divides by zero columns.
  Value = std::clamp(Value, 1, 16);
  if (Value == FColumns) return;
  FColumns = Value;
  ArrangeButtons();
}

void TCustomRadioGroup::ButtonClicked(int Index) {
  // A click on the button that is already checked does nothing, so OnClick fires once per change.
  if (Index == FItemIndex) return;
  FItemIndex = Index;
  UpdateChecks();
  Click();
}

void TCustomRadioGroup::ItemsChanged() {
  if (IsLoading() || (ComponentState() & csDestroying) != 0) return;
  // An index past the new end moves to the last item, or to -1 when the list is empty.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  QWidget* Host = WidgetOf(this);
  auto& Buttons = FButtons->Buttons;
  // Surplus buttons are deleted from the end, so the remaining buttons keep the index their click
  // handlers captured.
  while (static_cast<int>(Buttons.size()) > FItems->Count()) {
    delete Buttons.back().data();
    Buttons.pop_back();
  }
  while (static_cast<int>(Buttons.size()) < FItems->Count()) {
    auto* B = new TGroupButton(Host, FButtons.get());
    int Index = static_cast<int>(Buttons.size());
    QObject::connect(B, &QRadioButton::clicked, B, [this, Index] {
      // The click is dropped once TControlBridge::Live no longer finds the group's link.
      if (TControlBridge::Live(LinkOf(this)) == nullptr) return;
      GuardCall([this, Index] { ButtonClicked(Index); });
    });
    B->setFocusPolicy(Qt::StrongFocus);
    B->show();
    Buttons.emplace_back(B);
  }
  // Every button's text is set again, since items may have changed in place without changing the
  // count.
  for (int I = 0; I < FItems->Count(); ++I) Buttons[static_cast<size_t>(I)]->setText(ToQString(FItems->Get(I)));
  UpdateChecks();
  ArrangeButtons();
}

void TCustomRadioGroup::UpdateChecks() {
  auto& Buttons = FButtons->Buttons;
  for (size_t I = 0; I < Buttons.size(); ++I) {
    QRadioButton* B = Buttons[I];
    if (B == nullptr) continue;
    // Unchecking one of an exclusive set needs the exclusivity off for a moment.
    B->setAutoExclusive(false);
    B->setChecked(static_cast<int>(I) == FItemIndex);
    B->setAutoExclusive(true);
  }
  // Focusing the group focuses its checked button, or the first when none is checked.
  QWidget* Proxy = nullptr;
  // With FItemIndex at -1 or out of range, the first button becomes the proxy; with no buttons,
  // the proxy is cleared.
  if (!Buttons.empty()) Proxy = Buttons[FItemIndex >= 0 && FItemIndex < static_cast<int>(Buttons.size()) ? FItemIndex : 0];
  if (QWidget* Host = WidgetOf(this)) Host->setFocusProxy(Proxy);
}

void TCustomRadioGroup::ArrangeButtons() {
  auto& Buttons = FButtons->Buttons;
  // Skipped while loading; Loaded calls ItemsChanged, which arranges the buttons once the items
  // are known.
  if (Buttons.empty() || IsLoading()) return;
  int TextHeight = QFontMetrics(ToQFont(*Font())).height();
  int Count = static_cast<int>(Buttons.size());
  // Buttons fill the columns top to bottom: 7 buttons in 3 columns give PerColumn 3, so button 4
  // stands in column 1, row 1.
  int PerColumn = (Count + FColumns - 1) / FColumns;
  int ButtonWidth = (Width() - 10) / FColumns;
  int Free = Height() - TextHeight - 5;
  int ButtonHeight = Free / PerColumn;
  // Rows start below the caption's text height, and the height lost to integer division is split
  // above and below: Free 101 over 3 rows gives ButtonHeight 33 and moves the rows down by 1.
  int TopMargin = TextHeight + 1 + (Free % PerColumn) / 2;
  QFont F = ToQFont(*Font());
  for (int I = 0; I < Count; ++I) {
    QRadioButton* B = Buttons[static_cast<size_t>(I)];
    if (B == nullptr) continue;
    B->setFont(F);
    B->setEnabled(Enabled());
    B->setGeometry((I / PerColumn) * ButtonWidth + 8, (I % PerColumn) * ButtonHeight + TopMargin, ButtonWidth,
                   ButtonHeight);
  }
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  ItemsChanged();
}

void TCustomRadioGroup::Resize() { ArrangeButtons(); }

void TCustomRadioGroup::FontChanged() {
  TCustomGroupBox::FontChanged();
  ArrangeButtons();
}

// ArrangeButtons copies the group's enabled state to each button.
void TCustomRadioGroup::EnabledChanged() { ArrangeButtons(); }

}  // namespace qf
