// What assistive technology learns about a control: its role, name and value, read from the
// control's AccessibleRole, AccessibleName and AccessibleValue whenever the platform asks.
//
// The platform builds one accessibility interface per widget, through factories that it asks from
// the last installed to the first; ours is installed after the platform's own, so it is asked
// first. For a host widget of the platform's standard kinds (single-line edit, combo box, button)
// whose control keeps the kind's own role, the platform's interface stays: it knows the text,
// the caret and the actions, and it reads the name kept in the widget. The toolkit pushes the
// control's name there (SyncAccessibleName) whenever what the name depends on changes: the
// control's place among its siblings, a neighbouring label, or a change the control reports
// (AccessibleChanged). Every other host widget (labels, panels, group boxes, forms, custom
// controls, and any control that reports a role of its own) gets a TControlAccessible, which asks
// the control each time.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <utility>

#include "platform/toolkit/QtBridge_p.h"

namespace {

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

class TControlAccessible : public QAccessibleWidget {
 public:
  TControlAccessible(QWidget* Widget, THostLink* Link)
      : QAccessibleWidget(Widget, Widget->isWindow() ? QAccessible::Window : QAccessible::Client), FLink(Link) {}

  QAccessible::Role role() const override {
    if (const TControl* C = Control()) {
      const QAccessible::Role R = PlatformRole(C->AccessibleRole());
      if (R != QAccessible::NoRole) return R;
    }
    return QAccessibleWidget::role();
  }

  QString text(QAccessible::Text T) const override {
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

 private:
  // The control, unless it is going (the widget may outlive the link for a moment).
  const TControl* Control() const {
    if (!isValid()) return nullptr;
    return TControlBridge::Live(FLink);
  }

  // The link lives as long as the host widget, which this interface does not outlive.
  THostLink* FLink;
};

QAccessibleInterface* ControlAccessibleFactory(const QString&, QObject* Object) {
  THostLink* L = HostLinkOf(Object);
  if (L == nullptr) return nullptr;
  const TControl* C = TControlBridge::Live(L);
  if (C == nullptr) return nullptr;
  auto* Widget = static_cast<QWidget*>(Object);
  const TAccessibleRole Standard = StandardRole(Object);
  if (Standard != arDefault) {
    const TAccessibleRole Own = C->AccessibleRole();
    // The platform's own interface, which reads the name pushed into the widget. Pushing it
    // here would ask for this very interface again.
    if (Own == arDefault || Own == Standard) return nullptr;
  }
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
}

namespace {
TAccessibleEventObserver GEventObserver = nullptr;

void Report(QAccessibleEvent& E) {
  if (GEventObserver != nullptr) GEventObserver(&E);
  QAccessible::updateAccessibility(&E);
}

// Puts Name into a standard widget; true when that changed it (the platform then reports the
// change itself).
bool PushAccessibleName(QWidget* W, const std::string& Name) {
  if (StandardRole(W) == arDefault) return false;
  const QString Q = ToQString(Name);
  if (W->accessibleName() == Q) return false;
  W->setAccessibleName(Q);
  return true;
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
  if (Own == arDefault || Own == Standard) {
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
      Report(E);
    }
  }
  std::string Value;
  if (AccessibleValue(Value) && L->AccessibleValueSent != Value) {
    L->AccessibleValueSent = Value;
    QAccessibleValueChangeEvent E(W, ToQString(Value));
    Report(E);
  }
}
