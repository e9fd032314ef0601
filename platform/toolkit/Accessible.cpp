// What assistive technology learns about a control: its role, name and value, read from the
// control's AccessibleRole, AccessibleName and AccessibleValue whenever the platform asks.
//
// The platform builds one accessibility interface per widget, through factories that it asks from
// the last installed to the first; ours is installed after the platform's own, so it is asked
// first. For a host widget of the platform's standard kinds (single-line edit, button) whose
// control keeps the kind's own role, the platform's interface stays: it knows the text, the caret
// and the actions, and it reads the name kept in the widget. The toolkit pushes the control's name
// there (SyncAccessibleName) whenever what the name depends on changes: the control's place among
// its siblings, a neighbouring label, or a change the control reports (AccessibleChanged); the
// label that names it is made the platform label's buddy, which is how the platform links the two.
// A combo box gets an interface of ours (AccessibleComboBox.cpp): the platform's names a combo box
// by its current text on this desktop. A control that shows a table, and its cells, get the
// table's interfaces (AccessibleTable.cpp). Every other host widget (labels, panels, group boxes,
// forms, custom controls, and any control that reports a role of its own) gets a
// TControlAccessible, which asks the control each time and lists the children in reading order.
#include "platform/toolkit/Accessible_p.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/toolkit/StdCtrls.h"

namespace qf {

QAccessible::Role PlatformRole(TAccessibleRole Role) {
  switch (Role) {
    case arFrame: return QAccessible::Window;
    case arLabel: return QAccessible::StaticText;
    case arEditableText: return QAccessible::EditableText;
    case arComboBox: return QAccessible::ComboBox;
    case arPushButton: return QAccessible::PushButton;
    case arGrouping: return QAccessible::Grouping;
    case arRadioButton: return QAccessible::RadioButton;
    case arPanel: return QAccessible::Pane;
    case arTable: return QAccessible::Table;
    case arColumnHeader: return QAccessible::ColumnHeader;
    case arCell: return QAccessible::Cell;
    case arDefault: break;
  }
  return QAccessible::NoRole;
}

namespace {

// The role that the platform's own interface gives a standard widget; arDefault for the others.
TAccessibleRole StandardRole(QObject* Widget) {
  if (qobject_cast<QLineEdit*>(Widget) != nullptr) return arEditableText;
  if (qobject_cast<QComboBox*>(Widget) != nullptr) return arComboBox;
  if (qobject_cast<QAbstractButton*>(Widget) != nullptr) return arPushButton;
  return arDefault;
}

THostLink* HostLinkOf(QObject* Object) {
  return Object != nullptr && Object->isWidgetType() ? dynamic_cast<THostLink*>(Object) : nullptr;
}

// The platform's interface for a standard widget of a control that keeps the standard role.
bool KeepsPlatformInterface(QObject* Object, const TControl* C) {
  const TAccessibleRole Standard = StandardRole(Object);
  if (Standard == arDefault || Standard == arComboBox) return false;
  const TAccessibleRole Own = C->AccessibleRole();
  return Own == arDefault || Own == Standard;
}

// The control of each widget in List that is a live control of Parent.
std::vector<TControl*> ControlsAmong(const QList<QWidget*>& List, const TControl* Parent) {
  std::vector<TControl*> R;
  for (QWidget* W : List)
    if (TControl* C = LiveControlOf(W); C != nullptr && C->Parent() == Parent) R.push_back(C);
  return R;
}

// The label that names C among its siblings, when C is windowed.
const TCustomLabel* NamingLabel(const TControl* C) {
  auto* W = dynamic_cast<const TWinControl*>(C);
  return W != nullptr ? FindLabelFor(W) : nullptr;
}

// Lines from the top, each read left to right: a control belongs to the line above while its
// middle lies above the bottom of that line's first control.
void SortByLayout(std::vector<TControl*>& Cs) {
  std::stable_sort(Cs.begin(), Cs.end(), [](TControl* A, TControl* B) { return A->Top() < B->Top(); });
  size_t Start = 0;
  while (Start < Cs.size()) {
    const int Bottom = Cs[Start]->Top() + Cs[Start]->Height();
    size_t End = Start + 1;
    while (End < Cs.size() && Cs[End]->Top() + Cs[End]->Height() / 2 < Bottom) ++End;
    std::stable_sort(Cs.begin() + static_cast<std::ptrdiff_t>(Start), Cs.begin() + static_cast<std::ptrdiff_t>(End),
                     [](TControl* A, TControl* B) { return A->Left() < B->Left(); });
    Start = End;
  }
}

}  // namespace

TControl* LiveControlOf(QObject* Object) {
  THostLink* L = HostLinkOf(Object);
  return L != nullptr ? TControlBridge::Live(L) : nullptr;
}

QList<QWidget*> ChildrenInReadingOrder(QWidget* W) {
  QList<QWidget*> Kids;
  for (QObject* O : W->children()) {
    auto* K = qobject_cast<QWidget*>(O);
    if (K == nullptr || K->isWindow() || qobject_cast<QFocusFrame*>(K) != nullptr || qobject_cast<QMenu*>(K) != nullptr)
      continue;
    Kids.push_back(K);
  }
  const TControl* Parent = LiveControlOf(W);
  if (Parent == nullptr) return Kids;
  std::vector<TControl*> Order = ControlsAmong(Kids, Parent);
  SortByLayout(Order);
  // The windowed controls take the places of the windowed ones in tab order.
  std::vector<size_t> Places;
  std::vector<TWinControl*> Windowed;
  for (size_t I = 0; I < Order.size(); ++I)
    if (auto* Win = dynamic_cast<TWinControl*>(Order[I])) {
      Places.push_back(I);
      Windowed.push_back(Win);
    }
  std::stable_sort(Windowed.begin(), Windowed.end(),
                   [](TWinControl* A, TWinControl* B) { return A->TabOrder() < B->TabOrder(); });
  for (size_t I = 0; I < Places.size(); ++I) Order[Places[I]] = Windowed[I];
  // A label is read just before the control it names.
  for (TWinControl* Named : Windowed) {
    const TCustomLabel* Label = NamingLabel(Named);
    auto L = std::find(Order.begin(), Order.end(), Label);
    if (Label == nullptr || L == Order.end()) continue;
    TControl* Moved = *L;
    Order.erase(L);
    Order.insert(std::find(Order.begin(), Order.end(), Named), Moved);
  }
  QList<QWidget*> R;
  for (TControl* C : Order) R.push_back(WidgetOf(C));
  for (QWidget* K : Kids)
    if (!R.contains(K)) R.push_back(K);
  return R;
}

// ---- TControlAccessible -------------------------------------------------------------------------

TControlAccessible::TControlAccessible(QWidget* Widget, THostLink* Link, QAccessible::Role Role)
    : QAccessibleWidget(Widget, Widget->isWindow() ? QAccessible::Window : Role), FLink(Link) {}

const TControl* TControlAccessible::Control() const {
  if (!isValid()) return nullptr;
  return TControlBridge::Live(FLink);
}

QAccessible::Role TControlAccessible::role() const {
  if (const TControl* C = Control()) {
    const QAccessible::Role R = PlatformRole(C->AccessibleRole());
    if (R != QAccessible::NoRole) return R;
  }
  return QAccessibleWidget::role();
}

QString TControlAccessible::text(QAccessible::Text T) const {
  if (const TControl* C = Control()) {
    if (T == QAccessible::Name) {
      const std::string Name = C->AccessibleName();
      if (!Name.empty()) return ToQString(Name);
    } else if (T == QAccessible::Value) {
      std::string Value;
      if (C->AccessibleValue(Value)) return ToQString(Value);
    }
  }
  return QAccessibleWidget::text(T);
}

QList<QWidget*> TControlAccessible::Children() const {
  return isValid() ? ChildrenInReadingOrder(widget()) : QList<QWidget*>();
}

int TControlAccessible::childCount() const { return static_cast<int>(Children().size()); }

QAccessibleInterface* TControlAccessible::child(int Index) const {
  const QList<QWidget*> Kids = Children();
  return Index >= 0 && Index < Kids.size() ? QAccessible::queryAccessibleInterface(Kids[Index]) : nullptr;
}

int TControlAccessible::indexOfChild(const QAccessibleInterface* Child) const {
  if (Child == nullptr || Child->object() == nullptr || !Child->object()->isWidgetType()) return -1;
  return static_cast<int>(Children().indexOf(static_cast<QWidget*>(Child->object())));
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> TControlAccessible::relations(
    QAccessible::Relation Match) const {
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> R = QAccessibleWidget::relations(Match);
  const TControl* C = Control();
  if (C == nullptr || C->Parent() == nullptr) return R;
  // A label is the label of each sibling that it names; a control of ours is labelled by its label
  // (the platform finds the labels of its own widgets through the buddy).
  if ((Match & QAccessible::Labelled) != 0 && dynamic_cast<const TCustomLabel*>(C) != nullptr) {
    const TWinControl* P = C->Parent();
    for (int I = 0; I < P->ControlCount(); ++I)
      if (NamingLabel(P->Controls(I)) == C)
        if (QAccessibleInterface* Named = QAccessible::queryAccessibleInterface(WidgetOf(P->Controls(I))))
          R.append({Named, QAccessible::Labelled});
  }
  if ((Match & QAccessible::Label) != 0)
    if (const TCustomLabel* L = NamingLabel(C))
      if (QAccessibleInterface* Label = QAccessible::queryAccessibleInterface(WidgetOf(L)))
        if (std::none_of(R.begin(), R.end(), [&](const auto& P) { return P.first == Label; }))
          R.append({Label, QAccessible::Label});
  return R;
}

namespace {

QAccessibleInterface* ControlAccessibleFactory(const QString&, QObject* Object) {
  THostLink* L = HostLinkOf(Object);
  if (L == nullptr) return nullptr;
  const TControl* C = TControlBridge::Live(L);
  if (C == nullptr) return nullptr;
  auto* Widget = static_cast<QWidget*>(Object);
  if (C->AccessibleTable() != nullptr) return NewTableAccessible(Widget, L);
  // The platform's interface, which reads the name pushed into the widget. Pushing it here would
  // ask for this very interface again.
  if (KeepsPlatformInterface(Object, C)) return nullptr;
  if (qobject_cast<QComboBox*>(Object) != nullptr) return NewComboBoxAccessible(Widget, L);
  if (C->Parent() != nullptr && C->Parent()->AccessibleTable() != nullptr) return NewTableCellAccessible(Widget, L);
  return new TControlAccessible(Widget, L);
}

}  // namespace

void InstallAccessibleFactory() {
  // Each platform application installs the platform's factory anew (and the list goes with the
  // application), so ours is put after it once per application.
  static QPointer<QCoreApplication> InstalledFor;
  QCoreApplication* App = QCoreApplication::instance();
  if (App == nullptr || App == InstalledFor.data()) return;
  InstalledFor = App;
  QAccessible::removeFactory(&ControlAccessibleFactory);
  QAccessible::installFactory(&ControlAccessibleFactory);
  InstallAccessibleEventHandler();
}

namespace {
TAccessibleEventObserver GEventObserver = nullptr;
}  // namespace

void ObserveAccessible(QAccessibleEvent& E) {
  if (GEventObserver != nullptr) GEventObserver(&E);
}

void ReportAccessible(QAccessibleEvent& E) {
  ObserveAccessible(E);
  QAccessible::updateAccessibility(&E);
}

bool AccessibleListening() { return GEventObserver != nullptr || QAccessible::isActive(); }

namespace {

// Puts Name into a standard widget; true when that changed it (the platform then reports the
// change itself).
bool PushAccessibleName(QWidget* W, const std::string& Name) {
  if (StandardRole(W) == arDefault) return false;
  const QString Q = ToQString(Name);
  if (W->accessibleName() == Q) return false;
  W->setAccessibleName(Q);
  return true;
}

// The platform links a label with a widget of its own kind through the label's buddy: the label
// that names the control is made the buddy of W, and no other label of the parent is.
void LinkNamingLabel(const TControl* Control, QWidget* W) {
  QWidget* P = W->parentWidget();
  if (P == nullptr) return;
  const TCustomLabel* Naming = NamingLabel(Control);
  const QWidget* NamingWidget = Naming != nullptr ? WidgetOf(Naming) : nullptr;
  for (QLabel* Label : P->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (Label == NamingWidget && Label->buddy() != W)
      Label->setBuddy(W);
    else if (Label != NamingWidget && Label->buddy() == W)
      Label->setBuddy(nullptr);
  }
}
}  // namespace

TAccessibleEventObserver ExchangeAccessibleEventObserver(TAccessibleEventObserver Observer) {
  return std::exchange(GEventObserver, Observer);
}

void SyncAccessibleName(const TControl* Control) {
  QWidget* W = WidgetOf(Control);
  const TAccessibleRole Standard = StandardRole(W);
  if (Standard == arDefault || Control->IsLoading() || TControlBridge::Live(LinkOf(Control)) == nullptr) return;
  const TAccessibleRole Own = Control->AccessibleRole();
  LinkNamingLabel(Control, W);
  if (Standard != arComboBox && (Own == arDefault || Own == Standard)) {
    PushAccessibleName(W, Control->AccessibleName());
    return;
  }
  // A control that reports a role of its own needs our interface. The platform makes interfaces
  // at its own moments, also while the widget is built and the control's class is not yet
  // complete; one made then is dropped, and the next question goes to our factory.
  QAccessibleInterface* I = QAccessible::queryAccessibleInterface(W);
  if (I != nullptr && dynamic_cast<TControlAccessible*>(I) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(I));
}

void SyncAccessibleNames(const TWinControl* Parent) {
  if (Parent == nullptr || Parent->IsLoading() || (Parent->ComponentState() & csDestroying) != 0) return;
  for (int I = 0; I < Parent->ControlCount(); ++I)
    if (auto* C = dynamic_cast<TWinControl*>(Parent->Controls(I))) SyncAccessibleName(C);
}

void TControl::AccessibleChanged() {
  QWidget* W = WidgetOf(this);
  THostLink* L = LinkOf(this);
  if (W == nullptr || L == nullptr || TControlBridge::Live(L) == nullptr) return;
  const std::string Name = AccessibleName();
  const QString Kept = W->accessibleName();
  SyncAccessibleName(this);
  // A name pushed into a standard widget is reported by the platform itself.
  const bool Pushed = W->accessibleName() != Kept;
  if (L->AccessibleNameSent != Name) {
    L->AccessibleNameSent = Name;
    if (!Pushed) {
      QAccessibleEvent E(W, QAccessible::NameChanged);
      ReportAccessible(E);
    }
  }
  std::string Value;
  if (AccessibleValue(Value) && L->AccessibleValueSent != Value) {
    L->AccessibleValueSent = Value;
    // A table's cell carries its value as text, and its table tells what a reader needs of a
    // change (one event for a scroll, the text of a cell whose row stayed).
    QAccessibleInterface* I = AccessibleListening() ? QAccessible::queryAccessibleInterface(W) : nullptr;
    if (I != nullptr && I->role() == QAccessible::Cell && I->textInterface() != nullptr) return;
    QAccessibleValueChangeEvent E(W, ToQString(Value));
    ReportAccessible(E);
  }
}

}  // namespace qf
