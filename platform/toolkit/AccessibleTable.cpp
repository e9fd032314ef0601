// The accessibility interfaces of a control that shows a table (TAccessibleTable) and of its cells.
//
// The table's interface lists the column headers, then the cells of the shown rows slot by slot,
// then the platform's own children (scroll bars). Every answer is read from the control's
// TAccessibleTable when it is asked: which table row a slot shows, the cell's text, where it
// stands, which cell is current. A cell that a control draws is that control's widget's
// interface (made by the factory for a child of a table control), so that an editor inside it is
// its child; a cell that the table draws itself gets an interface of its own, kept per slot.
//
// The platform's bridge asks a table for any cell in its rows and does not expect to be told
// "none", so a row outside the window gets a stand-in cell (invisible, without text); the stand-
// ins are dropped whenever the window moves.
//
// Changes are reported by comparing with what was told last (TTableState, kept in the host link),
// with as few events as a reader needs: a new row or column count resets the model, other rows in
// the slots (a scroll) change the visible data, a cell of a row that stays in its slot reports
// its new text itself; a new current record changes the table's selection, and a new current cell
// becomes the table's active descendant and, while the keyboard is in the table, takes the focus
// report of the turn (AccessibleEvents.cpp), with an editor inside it speaking through it.
#include "platform/toolkit/AccessibleTable.h"

#include <QApplication>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/toolkit/Accessible_p.h"
#include "platform/toolkit/Messages.h"

namespace qf {

// What a table's interface last told assistive technology.
struct TTableState {
  int Rows = -1;
  int Columns = -1;
  std::vector<int> Shown;                       // the table row of each slot
  std::vector<std::vector<std::string>> Texts;  // the cells' texts, slot by slot
  int CurrentSlot = -1;
  int CurrentColumn = -1;
  int CurrentRow = -1;
  std::vector<TSortOrder> Sorts;  // each column's sort order, as its header tells it
};

namespace {

class TTableCellAccessible;

// The slot of the column headers, and of a stand-in for a row outside the window.
constexpr int HeaderSlot = -1;

// What a column's header says of the rows' order by it.
QString SortDescription(TSortOrder Order) {
  switch (Order) {
    case soAscending:
      return ToQString(Tr("sorted ascending"));
    case soDescending:
      return ToQString(Tr("sorted descending"));
    default:
      return QString();
  }
}
constexpr int StandInSlot = -2;

const TAccessibleTable* TableOf(QWidget* TableWidget) {
  const TControl* C = LiveControlOf(TableWidget);
  return C != nullptr ? C->AccessibleTable() : nullptr;
}

// The keyboard focus is on W or inside it.
bool FocusWithin(QWidget* W) {
  QWidget* F = QApplication::focusWidget();
  return F != nullptr && (F == W || W->isAncestorOf(F));
}

// What the table shows now.
TTableState StateOf(const TAccessibleTable& T) {
  TTableState S;
  S.Rows = T.TableRowCount();
  S.Columns = T.TableColumnCount();
  for (int Slot = 0; Slot < T.ShownRowCount(); ++Slot) {
    S.Shown.push_back(T.ShownRow(Slot));
    std::vector<std::string>& Row = S.Texts.emplace_back();
    for (int Col = 0; Col < S.Columns; ++Col) Row.push_back(T.ShownCellText(Slot, Col));
  }
  for (int Col = 0; Col < S.Columns; ++Col) S.Sorts.push_back(T.ColumnSortOrder(Col));
  if (T.CurrentCell(S.CurrentSlot, S.CurrentColumn)) {
    S.CurrentRow = T.ShownRow(S.CurrentSlot);
  } else {
    S.CurrentSlot = S.CurrentColumn = -1;
  }
  return S;
}

class TTableAccessible : public TControlAccessible, public QAccessibleTableInterface {
 public:
  // Assistive technology learns the table from here on: changes are told from what it is now.
  TTableAccessible(QWidget* Widget, THostLink* Link) : TControlAccessible(Widget, Link) {
    if (const TAccessibleTable* T = Table())
      Link->AccessibleTableState = std::make_shared<TTableState>(StateOf(*T));
  }

  void* interface_cast(QAccessible::InterfaceType T) override {
    if (T == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return TControlAccessible::interface_cast(T);
  }

  const TAccessibleTable* Table() const { return isValid() ? TableOf(widget()) : nullptr; }

  // The cell of column Col in Slot (-1: the header), nullptr when there is none.
  QAccessibleInterface* CellAtSlot(int Slot, int Col) const;
  // The slot that shows table row Row, or -1.
  int SlotOfRow(int Row) const {
    const TAccessibleTable* T = Table();
    if (T == nullptr || Row < 0) return -1;
    for (int S = 0; S < T->ShownRowCount(); ++S)
      if (T->ShownRow(S) == Row) return S;
    return -1;
  }
  // The current cell while the keyboard is in the table.
  QAccessibleInterface* focusChild() const override {
    const TAccessibleTable* T = Table();
    int Slot, Col;
    if (T != nullptr && FocusWithin(widget()) && T->CurrentCell(Slot, Col))
      if (QAccessibleInterface* Cell = CellAtSlot(Slot, Col)) return Cell;
    return TControlAccessible::focusChild();
  }
  int CurrentRow() const {
    const TAccessibleTable* T = Table();
    int Slot, Col;
    return T != nullptr && T->CurrentCell(Slot, Col) ? T->ShownRow(Slot) : -1;
  }
  void DropStandIns() {
    for (QAccessible::Id Id : std::as_const(FStandIns)) QAccessible::deleteAccessibleInterface(Id);
    FStandIns.clear();
  }

  // The children: headers, the cells of the shown rows, the platform's own widgets.
  QList<QAccessibleInterface*> Kids() const {
    QList<QAccessibleInterface*> R;
    const TAccessibleTable* T = Table();
    if (T == nullptr) return R;
    for (int S = -1; S < T->ShownRowCount(); ++S) {
      if (S >= 0 && T->ShownRow(S) < 0) continue;
      for (int C = 0; C < T->TableColumnCount(); ++C)
        if (QAccessibleInterface* I = CellAtSlot(S, C)) R.push_back(I);
    }
    for (QObject* O : widget()->children())
      if (auto* K = qobject_cast<QWidget*>(O); K != nullptr && !K->isWindow() && LiveControlOf(K) == nullptr)
        if (QAccessibleInterface* I = QAccessible::queryAccessibleInterface(K)) R.push_back(I);
    return R;
  }
  int childCount() const override { return static_cast<int>(Kids().size()); }
  QAccessibleInterface* child(int Index) const override {
    const QList<QAccessibleInterface*> K = Kids();
    return Index >= 0 && Index < K.size() ? K[Index] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    return static_cast<int>(Kids().indexOf(const_cast<QAccessibleInterface*>(Child)));
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int Row, int Col) const override;
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> R;
    const TAccessibleTable* T = Table();
    const int Slot = SlotOfRow(CurrentRow());
    if (T == nullptr || Slot < 0) return R;
    for (int C = 0; C < T->TableColumnCount(); ++C)
      if (QAccessibleInterface* I = CellAtSlot(Slot, C)) R.push_back(I);
    return R;
  }
  QString columnDescription(int Col) const override {
    const TAccessibleTable* T = Table();
    return T != nullptr && Col >= 0 && Col < T->TableColumnCount() ? ToQString(T->ColumnTitle(Col))
                                                                   : QString();
  }
  QString rowDescription(int Row) const override {
    const TAccessibleTable* T = Table();
    return T != nullptr && Row >= 0 && Row < T->TableRowCount() ? ToQString(T->RowDescription(Row))
                                                                : QString();
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return CurrentRow() >= 0 ? 1 : 0; }
  int columnCount() const override {
    const TAccessibleTable* T = Table();
    return T != nullptr ? T->TableColumnCount() : 0;
  }
  int rowCount() const override {
    const TAccessibleTable* T = Table();
    return T != nullptr ? T->TableRowCount() : 0;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    const int Row = CurrentRow();
    return Row >= 0 ? QList<int>{Row} : QList<int>();
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int Row) const override { return Row >= 0 && Row == CurrentRow(); }
  // The current record is chosen by moving to it, not through a selection.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override { DropStandIns(); }

 private:
  static quint64 Key(int A, int B) {
    return (static_cast<quint64>(static_cast<quint32>(A)) << 32) | static_cast<quint32>(B);
  }

  // The cells the table draws itself, by slot and column; the stand-ins by row and column.
  mutable QHash<quint64, QAccessible::Id> FSlotCells;
  mutable QHash<quint64, QAccessible::Id> FStandIns;
};

// One cell of a table: a header (slot -1), a shown cell, or a stand-in for a row outside the
// window. A shown cell that a control draws finds its slot anew when asked, by its control.
class TTableCellAccessible : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public TReadOnlyText {
 public:
  // The interface of the widget of a cell control.
  TTableCellAccessible(QWidget* Cell, QWidget* TableWidget) : FCell(Cell), FTable(TableWidget) {}
  // A cell the table draws (Slot), or a stand-in for Row.
  TTableCellAccessible(QWidget* TableWidget, int Slot, int Col, int StandInRow)
      : FTable(TableWidget), FSlot(Slot), FCol(Col), FStandInRow(StandInRow), FFixed(true) {}

  bool isValid() const override {
    return !FTable.isNull() && (FFixed || !FCell.isNull()) && Table() != nullptr;
  }
  QObject* object() const override { return FCell.data(); }
  QWindow* window() const override { return FTable.isNull() ? nullptr : FTable->window()->windowHandle(); }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override {
    for (QAccessibleInterface* I : Kids())
      if (I->state().focused) return I;
    return nullptr;
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    for (QAccessibleInterface* I : Kids())
      if (I->rect().contains(X, Y)) return I;
    return nullptr;
  }
  QAccessibleInterface* parent() const override {
    return FTable.isNull() ? nullptr : QAccessible::queryAccessibleInterface(FTable.data());
  }
  QAccessibleInterface* child(int Index) const override {
    const QList<QAccessibleInterface*> K = Kids();
    return Index >= 0 && Index < K.size() ? K[Index] : nullptr;
  }
  int childCount() const override { return static_cast<int>(Kids().size()); }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    return static_cast<int>(Kids().indexOf(const_cast<QAccessibleInterface*>(Child)));
  }

  QString text(QAccessible::Text T) const override {
    const TAccessibleTable* Tab = Table();
    int Slot, Col;
    if (Tab == nullptr || !Place(Slot, Col) || Col >= Tab->TableColumnCount()) return QString();
    switch (T) {
      case QAccessible::Name:
        return ToQString(Tab->ColumnTitle(Col));
      case QAccessible::Value:
        if (Slot == HeaderSlot) return ToQString(Tab->ColumnTitle(Col));
        return CellText();
      case QAccessible::Description: {
        if (Slot == HeaderSlot) return SortDescription(Tab->ColumnSortOrder(Col));
        const int Row = rowIndex();
        return Row >= 0 ? ToQString(Tab->RowDescription(Row)) : QString();
      }
      default:
        return QString();
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const TAccessibleTable* Tab = Table();
    int Slot, Col;
    if (Tab == nullptr || FStandInRow >= 0 || !Place(Slot, Col)) return QRect();
    const TRect R = Tab->ShownCellRect(Slot, Col);
    return QRect(FTable->mapToGlobal(QPoint(R.Left, R.Top)), QSize(R.Right - R.Left, R.Bottom - R.Top));
  }
  QAccessible::Role role() const override {
    int Slot, Col;
    return Place(Slot, Col) && Slot == HeaderSlot ? QAccessible::ColumnHeader : QAccessible::Cell;
  }
  QAccessible::State state() const override {
    QAccessible::State S;
    const TAccessibleTable* Tab = Table();
    int Slot, Col;
    if (Tab == nullptr || !Place(Slot, Col) || FStandInRow >= 0 || (Slot >= 0 && Tab->ShownRow(Slot) < 0) ||
        !FTable->isVisible()) {
      S.invisible = true;
      S.offscreen = true;
      return S;
    }
    // Only what lies inside the table's client area is on screen; the rest is scrolled away.
    const TControl* C = LiveControlOf(FTable.data());
    const TRect R = Tab->ShownCellRect(Slot, Col);
    const QRect Cell(QPoint(R.Left, R.Top), QSize(R.Right - R.Left, R.Bottom - R.Top));
    if (C == nullptr || !Cell.intersects(QRect(0, 0, C->ClientWidth(), C->ClientHeight())))
      S.offscreen = true;
    if (Slot == HeaderSlot) return S;
    S.selectable = true;
    S.focusable = true;
    S.selected = isSelected();
    S.editable = Tab->ShownCellEditable(Slot, Col);
    S.readOnly = !S.editable;
    int CurSlot, CurCol;
    S.focused =
        Tab->CurrentCell(CurSlot, CurCol) && CurSlot == Slot && CurCol == Col && FocusWithin(FTable.data());
    return S;
  }
  void* interface_cast(QAccessible::InterfaceType T) override {
    int Slot, Col;
    const bool Data = Place(Slot, Col) && Slot != HeaderSlot;
    if (Data && T == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    if (Data && T == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(static_cast<TReadOnlyText*>(this));
    return nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override {
    const int Row = rowIndex();
    return Row >= 0 && Row == CurrentRow();
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    auto* T = TableAccessible();
    QAccessibleInterface* H = T != nullptr ? T->CellAtSlot(-1, columnIndex()) : nullptr;
    return H != nullptr ? QList<QAccessibleInterface*>{H} : QList<QAccessibleInterface*>();
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override {
    int Slot, Col;
    return Place(Slot, Col) ? Col : -1;
  }
  int rowIndex() const override {
    if (FStandInRow >= 0) return FStandInRow;
    const TAccessibleTable* Tab = Table();
    int Slot, Col;
    return Tab != nullptr && Place(Slot, Col) && Slot >= 0 ? Tab->ShownRow(Slot) : -1;
  }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  // TReadOnlyText
  QString ReadOnlyText() const override { return CellText(); }

 private:
  const TAccessibleTable* Table() const { return FTable.isNull() ? nullptr : TableOf(FTable.data()); }
  TTableAccessible* TableAccessible() const { return dynamic_cast<TTableAccessible*>(parent()); }
  int CurrentRow() const {
    auto* T = TableAccessible();
    return T != nullptr ? T->CurrentRow() : -1;
  }
  QString CellText() const {
    const TAccessibleTable* Tab = Table();
    int Slot, Col;
    if (Tab == nullptr || FStandInRow >= 0 || !Place(Slot, Col) || Slot == HeaderSlot) return QString();
    return ToQString(Tab->ShownCellText(Slot, Col));
  }
  // Where the cell stands; a cell control's place is looked up by its control (the last place
  // found is tried first).
  bool Place(int& Slot, int& Col) const {
    if (FFixed) {
      Slot = FSlot;
      Col = FCol;
      return true;
    }
    const TAccessibleTable* Tab = Table();
    const TControl* Own = FCell.isNull() ? nullptr : LiveControlOf(FCell.data());
    if (Tab == nullptr || Own == nullptr) return false;
    if (FCol >= 0 && FCol < Tab->TableColumnCount() && FSlot < Tab->ShownRowCount() &&
        Tab->ShownCellControl(FSlot, FCol) == Own) {
      Slot = FSlot;
      Col = FCol;
      return true;
    }
    for (int S = -1; S < Tab->ShownRowCount(); ++S)
      for (int C = 0; C < Tab->TableColumnCount(); ++C)
        if (Tab->ShownCellControl(S, C) == Own) {
          FSlot = Slot = S;
          FCol = Col = C;
          return true;
        }
    return false;
  }
  // An editor (and its button) shown inside the cell's widget.
  QList<QAccessibleInterface*> Kids() const {
    QList<QAccessibleInterface*> R;
    if (FCell.isNull()) return R;
    for (QWidget* K : ChildrenInReadingOrder(FCell.data()))
      if (!K->isHidden())
        if (QAccessibleInterface* I = QAccessible::queryAccessibleInterface(K)) R.push_back(I);
    return R;
  }

  QPointer<QWidget> FCell;
  QPointer<QWidget> FTable;
  mutable int FSlot = -1;
  mutable int FCol = -1;
  int FStandInRow = -1;
  bool FFixed = false;
};

QAccessibleInterface* TTableAccessible::CellAtSlot(int Slot, int Col) const {
  const TAccessibleTable* T = Table();
  if (T == nullptr || Col < 0 || Col >= T->TableColumnCount() || Slot >= T->ShownRowCount()) return nullptr;
  if (TControl* C = T->ShownCellControl(Slot, Col))
    if (QWidget* W = WidgetOf(C)) return QAccessible::queryAccessibleInterface(W);
  const quint64 K = Key(Slot, Col);
  if (QAccessibleInterface* I = QAccessible::accessibleInterface(FSlotCells.value(K))) return I;
  auto* I = new TTableCellAccessible(widget(), Slot, Col, -1);
  FSlotCells.insert(K, QAccessible::registerAccessibleInterface(I));
  return I;
}

QAccessibleInterface* TTableAccessible::cellAt(int Row, int Col) const {
  const TAccessibleTable* T = Table();
  if (T == nullptr || Row < 0 || Row >= T->TableRowCount() || Col < 0 || Col >= T->TableColumnCount())
    return nullptr;
  const int Slot = SlotOfRow(Row);
  if (Slot >= 0) return CellAtSlot(Slot, Col);
  const quint64 K = Key(Row, Col);
  if (QAccessibleInterface* I = QAccessible::accessibleInterface(FStandIns.value(K))) return I;
  // A reader that walks a million rows must not pile up a million stand-ins.
  if (FStandIns.size() >= 1024) const_cast<TTableAccessible*>(this)->DropStandIns();
  auto* I = new TTableCellAccessible(widget(), StandInSlot, Col, Row);
  FStandIns.insert(K, QAccessible::registerAccessibleInterface(I));
  return I;
}

// The platform makes interfaces at its own moments, also while a control is being built and
// before it is a table or a table's cell; one made then is dropped, so that the next question goes
// to the factory again.
template <class Wanted>
QAccessibleInterface* RightInterface(QWidget* W) {
  QAccessibleInterface* I = QAccessible::queryAccessibleInterface(W);
  if (I == nullptr || dynamic_cast<Wanted*>(I) != nullptr) return I;
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(I));
  return QAccessible::queryAccessibleInterface(W);
}

void ReportTableChanges(QWidget* W, THostLink* L) {
  const TControl* Control = TControlBridge::Live(L);
  const TAccessibleTable* T = Control != nullptr ? Control->AccessibleTable() : nullptr;
  if (T == nullptr || !AccessibleListening()) return;
  auto* Table = dynamic_cast<TTableAccessible*>(RightInterface<TTableAccessible>(W));
  if (Table == nullptr) return;
  for (int S = -1; S < T->ShownRowCount(); ++S)
    for (int C = 0; C < T->TableColumnCount(); ++C)
      if (QWidget* CellWidget = WidgetOf(T->ShownCellControl(S, C)))
        RightInterface<TTableCellAccessible>(CellWidget);

  TTableState New = StateOf(*T);
  if (!L->AccessibleTableState) L->AccessibleTableState = std::make_shared<TTableState>();
  TTableState& Old = *L->AccessibleTableState;

  const auto OldRowOf = [&](int S) { return S < static_cast<int>(Old.Shown.size()) ? Old.Shown[S] : -1; };
  if (New.Rows != Old.Rows || New.Columns != Old.Columns) {
    Table->DropStandIns();
    QAccessibleTableModelChangeEvent Reset(W, QAccessibleTableModelChangeEvent::ModelReset);
    ReportAccessible(Reset);
  } else if (New.Shown != Old.Shown) {
    Table->DropStandIns();
    QAccessibleTableModelChangeEvent Scrolled(W, QAccessibleTableModelChangeEvent::DataChanged);
    ReportAccessible(Scrolled);
  }
  const auto Listed = [](const std::vector<int>& Shown) {
    return std::count_if(Shown.begin(), Shown.end(), [](int R) { return R >= 0; });
  };
  if (New.Columns != Old.Columns || Listed(New.Shown) != Listed(Old.Shown)) {
    QAccessibleEvent E(W, QAccessible::ObjectReorder);
    ReportAccessible(E);
  }
  // A row that stays where it was and reads differently (another program's change, a post).
  if (New.Columns == Old.Columns)
    for (int S = 0; S < static_cast<int>(New.Shown.size()); ++S) {
      if (New.Shown[S] < 0 || New.Shown[S] != OldRowOf(S) || S >= static_cast<int>(Old.Texts.size())) continue;
      for (int C = 0; C < New.Columns; ++C) {
        const std::string& Was = Old.Texts[S][C];
        const std::string& Is = New.Texts[S][C];
        if (Was == Is) continue;
        if (QAccessibleInterface* I = Table->CellAtSlot(S, C)) {
          QAccessibleTextUpdateEvent E(I, 0, ToQString(Was), ToQString(Is));
          ReportAccessible(E);
        }
      }
    }
  // A header whose column now orders the rows otherwise (a title clicked, an order set by code).
  if (New.Columns == Old.Columns && New.Sorts != Old.Sorts)
    for (int C = 0; C < New.Columns; ++C)
      if (C >= static_cast<int>(Old.Sorts.size()) || New.Sorts[C] != Old.Sorts[C])
        if (QAccessibleInterface* Header = Table->CellAtSlot(HeaderSlot, C)) {
          QAccessibleEvent E(Header, QAccessible::DescriptionChanged);
          ReportAccessible(E);
        }
  if (New.CurrentRow != Old.CurrentRow) ReportSelectionWithin(Table);
  const bool CurrentMoved = New.CurrentSlot != Old.CurrentSlot || New.CurrentColumn != Old.CurrentColumn ||
                            New.CurrentRow != Old.CurrentRow;
  if (CurrentMoved && New.CurrentSlot >= 0) {
    QAccessibleInterface* Current = Table->CellAtSlot(New.CurrentSlot, New.CurrentColumn);
    // A reader keeps what a cell told it; the current cell's record is what it reads next.
    if (Current != nullptr && (New.Shown != Old.Shown || New.CurrentSlot != Old.CurrentSlot ||
                               New.CurrentRow != Old.CurrentRow)) {
      QAccessibleEvent E(Current, QAccessible::DescriptionChanged);
      ReportAccessible(E);
    }
    ReportActiveDescendant(Table, Current);
    if (FocusWithin(W)) NoteAccessibleFocusMoved();
  }
  Old = std::move(New);
}

}  // namespace

QAccessibleInterface* NewTableAccessible(QWidget* Widget, THostLink* Link) {
  return new TTableAccessible(Widget, Link);
}

QAccessibleInterface* NewTableCellAccessible(QWidget* Widget, THostLink*) {
  return new TTableCellAccessible(Widget, Widget->parentWidget());
}

void TControl::AccessibleTableChanged() {
  QWidget* W = WidgetOf(this);
  THostLink* L = LinkOf(this);
  if (W == nullptr || L == nullptr || L->AccessibleTablePending || !AccessibleListening()) return;
  L->AccessibleTablePending = true;
  // The widget is the context: when it goes first, nothing is called.
  QueueAccessibleReport(W, [W, L] {
    L->AccessibleTablePending = false;
    ReportTableChanges(W, L);
  });
}

}  // namespace qf
