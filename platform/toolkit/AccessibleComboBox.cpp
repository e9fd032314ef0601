// The accessibility interface of a combo box: named by its control (the label beside it, or what
// it edits: a grid's pick list is named after its column), with its current text as value and as
// read-only text. The platform's own interface names a combo box by its current text on this
// desktop, so a pick list showing "Napa" would be read as "Napa" and never as its column.
//
// Like the platform's, it has the drop-down list as its first child (and the edit line of an
// editable combo box as its second) and opens or closes the list as its action.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "platform/toolkit/Accessible_p.h"

namespace qf {

namespace {

class TComboBoxAccessible : public TControlAccessible, public TReadOnlyText {
 public:
  TComboBoxAccessible(QWidget* Widget, THostLink* Link)
      : TControlAccessible(Widget, Link, QAccessible::ComboBox) {}

  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

  QAccessible::Role role() const override { return QAccessible::ComboBox; }
  QString text(QAccessible::Text T) const override {
    if (T == QAccessible::Value) return ReadOnlyText();
    if (T == QAccessible::Name) {
      const QString Name = TControlAccessible::text(T);
      return Name.isEmpty() ? Combo()->accessibleName() : Name;
    }
    return TControlAccessible::text(T);
  }
  QAccessible::State state() const override {
    QAccessible::State S = TControlAccessible::state();
    S.expandable = true;
    S.expanded = Combo()->view() != nullptr && Combo()->view()->isVisible();
    S.collapsed = !S.expanded;
    S.editable = Combo()->isEditable();
    return S;
  }
  int childCount() const override { return Combo()->isEditable() && Combo()->lineEdit() != nullptr ? 2 : 1; }
  QAccessibleInterface* child(int Index) const override {
    if (Index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
    if (Index == 1 && childCount() == 2) return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    for (int I = 0; I < childCount(); ++I)
      if (child(I) == Child) return I;
    return -1;
  }
  void* interface_cast(QAccessible::InterfaceType T) override {
    if (T == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(static_cast<TReadOnlyText*>(this));
    return TControlAccessible::interface_cast(T);
  }

  // TReadOnlyText
  QString ReadOnlyText() const override {
    if (!isValid()) return QString();
    return Combo()->isEditable() && Combo()->lineEdit() != nullptr ? Combo()->lineEdit()->text()
                                                                   : Combo()->currentText();
  }

  // The actions (QAccessibleWidget is the action interface)
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  QString localizedActionDescription(const QString& Name) const override {
    return Name == showMenuAction() || Name == pressAction()
               ? QComboBox::tr("Open the combo box selection popup")
               : QString();
  }
  void doAction(const QString& Name) override {
    if (!isValid() || (Name != showMenuAction() && Name != pressAction())) return;
    if (Combo()->view() != nullptr && Combo()->view()->isVisible())
      Combo()->hidePopup();
    else
      Combo()->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

}  // namespace

QAccessibleInterface* NewComboBoxAccessible(QWidget* Widget, THostLink* Link) {
  return new TComboBoxAccessible(Widget, Link);
}

}  // namespace qf
