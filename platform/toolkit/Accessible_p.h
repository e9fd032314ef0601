// The toolkit's accessibility interfaces (private to the toolkit): what the platform's
// accessibility interface learns from the controls.
//
// TControlAccessible serves a host widget whose control describes itself (Accessible.cpp); it
// also lists the widget's children in the form's reading order and links a label with the
// control it names. The table of a control that shows one and its cells are in
// AccessibleTable.cpp; the interface of a combo box in AccessibleComboBox.cpp.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <functional>

#include "platform/toolkit/QtBridge_p.h"

namespace qf {

QAccessible::Role PlatformRole(TAccessibleRole Role);
// The live control of a widget, or nullptr (not a host widget, or its control is going).
TControl* LiveControlOf(QObject* Object);
// Hands an event to the test observer and to the platform.
void ReportAccessible(QAccessibleEvent& E);
// Hands an event to the test observer only (what the platform is told is sent on its bus).
void ObserveAccessible(QAccessibleEvent& E);
// True when anybody hears accessibility events: assistive technology or a test's observer.
bool AccessibleListening();

// AccessibleEvents.cpp: the platform's focus events are held and the focus reported once per turn
// of the event loop, after the reports queued in that turn (installed with the factory).
void InstallAccessibleEventHandler();
// Runs Report once the current turn of the event loop is over (not when Context is gone by then).
void QueueAccessibleReport(QWidget* Context, std::function<void()> Report);
// The focus is reported again at the end of the turn (a table's current cell moved under it).
void NoteAccessibleFocusMoved();
// Tells a reader that Child is now the active one of Container's descendants, and that the
// selection within a table changed (the platform's bridge passes neither on: both are sent on the
// accessibility bus).
void ReportActiveDescendant(QAccessibleInterface* Container, QAccessibleInterface* Child);
void ReportSelectionWithin(QAccessibleInterface* Container);

class TControlAccessible : public QAccessibleWidget {
 public:
  TControlAccessible(QWidget* Widget, THostLink* Link, QAccessible::Role Role = QAccessible::Client);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text T) const override;
  int childCount() const override;
  QAccessibleInterface* child(int Index) const override;
  int indexOfChild(const QAccessibleInterface* Child) const override;
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation Match = QAccessible::AllRelations) const override;

 protected:
  // The control, unless it is going (the widget may outlive the link for a moment).
  const TControl* Control() const;
  // The child widgets as a reader meets them (ChildrenInReadingOrder).
  virtual QList<QWidget*> Children() const;

 private:
  // The link lives as long as the host widget, which this interface does not outlive.
  THostLink* FLink;
};

// A text that assistive technology reads but cannot change (a cell's, a combo box's value).
class TReadOnlyText : public QAccessibleTextInterface {
 public:
  virtual QString ReadOnlyText() const = 0;

  void selection(int, int* Start, int* End) const override { *Start = *End = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int Start, int End) const override {
    const QString T = ReadOnlyText();
    if (End < 0 || End > T.size()) End = static_cast<int>(T.size());
    return Start >= 0 && Start < End ? T.mid(Start, End - Start) : QString();
  }
  int characterCount() const override { return static_cast<int>(ReadOnlyText().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* Start, int* End) const override {
    *Start = 0;
    *End = characterCount();
    return QString();
  }
};

// The child widgets of W that assistive technology sees, in reading order: the controls line by
// line from the top, left to right in a line, with the windowed ones taking the places of the
// windowed ones in the form's tab order, and each label just before the control it names; then
// the platform's own widgets (scroll bars) as they come.
QList<QWidget*> ChildrenInReadingOrder(QWidget* W);

// The interfaces of the controls that show a table and of their cells (AccessibleTable.cpp).
QAccessibleInterface* NewTableAccessible(QWidget* Widget, THostLink* Link);
QAccessibleInterface* NewTableCellAccessible(QWidget* Widget, THostLink* Link);
// The interface of a combo box that is named by a label or by what it edits
// (AccessibleComboBox.cpp).
QAccessibleInterface* NewComboBoxAccessible(QWidget* Widget, THostLink* Link);

}  // namespace qf
