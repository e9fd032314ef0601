// When and where assistive technology hears of changes: the controls' reports gathered per turn
// of the event loop, the keyboard focus told once where it came to rest, and a container's active
// descendant.
//
// The platform reports a focus event for every widget that takes the keyboard focus, and one move
// in a table passes the focus along several widgets (the editor leaving its cell, the next widget
// in the chain, the new cell, its editor) before it rests; a screen reader would announce each of
// them, the first ones with texts of a row that is no longer what it was. So the platform's focus
// events are held back (an update handler of our own stands between the widgets and the
// platform), the reports that controls queue during a turn (QueueAccessibleReport) run together
// once the turn is over, and only then is the focus reported, once, on what has it: the cell of a
// table whose editor has it, since the cell is what a reader navigates and describes.
//
// The desktop bridge of this platform passes neither an active-descendant nor a selection-within
// event on, though that is how a screen reader follows a table's current cell while the keyboard
// is elsewhere; both are sent on the accessibility bus here, in the form the bridge sends its own.
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

#include "platform/toolkit/Accessible_p.h"

namespace qf {
namespace {

// An object on the accessibility bus: the connection's name and the object's path.
struct TBusReference {
  QString Service;
  QDBusObjectPath Path;
};

}  // namespace
}  // namespace qf

Q_DECLARE_METATYPE(qf::TBusReference)

namespace qf {

namespace {

QDBusArgument& operator<<(QDBusArgument& A, const TBusReference& R) {
  A.beginStructure();
  A << R.Service << R.Path;
  A.endStructure();
  return A;
}

const QDBusArgument& operator>>(const QDBusArgument& A, TBusReference& R) {
  A.beginStructure();
  A >> R.Service >> R.Path;
  A.endStructure();
  return A;
}

struct TQueuedReport {
  QPointer<QWidget> Context;
  std::function<void()> Report;
};

std::vector<TQueuedReport> GQueued;
bool GSettleQueued = false;
bool GFocusPending = false;
bool GReportingFocus = false;

// The platform's own way, with our handler out of it for the moment.
void PassToPlatform(QAccessibleEvent* E) {
  const QAccessible::UpdateHandler Ours = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(E);
  QAccessible::installUpdateHandler(Ours);
}

void ScheduleSettle();

void HoldFocusEvents(QAccessibleEvent* E) {
  if (E->type() == QAccessible::Focus && !GReportingFocus) {
    GFocusPending = true;
    ScheduleSettle();
    return;
  }
  PassToPlatform(E);
}

// What a reader is told has the focus when F has it: the cell around an editor, a table's current
// cell for the table itself, else F.
QAccessibleInterface* FocusedInterface(QWidget* F) {
  for (QWidget* W = F->parentWidget(); W != nullptr && !W->isWindow(); W = W->parentWidget()) {
    QAccessibleInterface* I = QAccessible::queryAccessibleInterface(W);
    if (I == nullptr) continue;
    if (I->role() == QAccessible::Cell && I->tableCellInterface() != nullptr) return I;
    if (I->tableInterface() != nullptr) break;
  }
  QAccessibleInterface* I = QAccessible::queryAccessibleInterface(F);
  if (I != nullptr && I->tableInterface() != nullptr)
    if (QAccessibleInterface* Current = I->focusChild()) return Current;
  return I;
}

void Settle() {
  GSettleQueued = false;
  std::vector<TQueuedReport> Reports;
  Reports.swap(GQueued);
  for (TQueuedReport& R : Reports)
    if (!R.Context.isNull()) R.Report();
  if (!std::exchange(GFocusPending, false)) return;
  QWidget* F = QApplication::focusWidget();
  QAccessibleInterface* I = F != nullptr ? FocusedInterface(F) : nullptr;
  // A table's cell that is not its current one holds the focus only on the way to the current
  // one (the editor left it); the table moves it on.
  if (I == nullptr || (I->tableCellInterface() != nullptr && !I->state().focused)) return;
  GReportingFocus = true;
  QAccessibleEvent E(I, QAccessible::Focus);
  ReportAccessible(E);
  GReportingFocus = false;
}

void ScheduleSettle() {
  // A settle queued on an application that has gone since will never run.
  static QPointer<QCoreApplication> QueuedOn;
  QCoreApplication* App = QCoreApplication::instance();
  if (App == nullptr || (GSettleQueued && QueuedOn == App)) return;
  GSettleQueued = true;
  QueuedOn = App;
  QMetaObject::invokeMethod(App, &Settle, Qt::QueuedConnection);
}

QString BusPath(QAccessibleInterface* I) {
  if (I->role() == QAccessible::Application) return QStringLiteral("/org/a11y/atspi/accessible/root");
  return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(I));
}

}  // namespace

void InstallAccessibleEventHandler() {
  static const bool Registered = (qDBusRegisterMetaType<TBusReference>(), true);
  (void)Registered;
  QAccessible::installUpdateHandler(&HoldFocusEvents);
}

void QueueAccessibleReport(QWidget* Context, std::function<void()> Report) {
  GQueued.push_back({Context, std::move(Report)});
  ScheduleSettle();
}

void NoteAccessibleFocusMoved() {
  GFocusPending = true;
  ScheduleSettle();
}

namespace {

// Sends an event of the accessibility bus's Object kind from Source, as the platform's bridge sends
// its own: a kind, two numbers, a detail, and the application's root.
void SendObjectEvent(QAccessibleInterface* Source, const QString& Member, const QVariant& Detail) {
  if (!QAccessible::isActive()) return;
  QDBusConnection Bus(QStringLiteral("a11y"));  // the platform bridge's own connection
  if (!Bus.isConnected()) return;
  QDBusMessage Signal =
      QDBusMessage::createSignal(BusPath(Source), QStringLiteral("org.a11y.atspi.Event.Object"), Member);
  const TBusReference Root{Bus.baseService(), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
  Signal << QString() << 0 << 0 << QVariant::fromValue(QDBusVariant(Detail)) << QVariant::fromValue(Root);
  Bus.send(Signal);
}

QVariant ReferenceTo(QAccessibleInterface* I) {
  const QDBusConnection Bus(QStringLiteral("a11y"));
  return QVariant::fromValue(TBusReference{Bus.baseService(), QDBusObjectPath(BusPath(I))});
}

}  // namespace

void ReportActiveDescendant(QAccessibleInterface* Container, QAccessibleInterface* Child) {
  if (Container == nullptr || Child == nullptr || Container->object() == nullptr) return;
  QAccessibleEvent E(Container->object(), QAccessible::ActiveDescendantChanged);
  E.setChild(Container->indexOfChild(Child));
  ObserveAccessible(E);
  SendObjectEvent(Container, QStringLiteral("ActiveDescendantChanged"), ReferenceTo(Child));
}

void ReportSelectionWithin(QAccessibleInterface* Container) {
  if (Container == nullptr || Container->object() == nullptr) return;
  QAccessibleEvent E(Container->object(), QAccessible::SelectionWithin);
  ObserveAccessible(E);
  SendObjectEvent(Container, QStringLiteral("SelectionChanged"), ReferenceTo(Container));
}

}  // namespace qf
