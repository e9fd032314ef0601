/*
 * Answers each query from the grid's current state, keeping no copy of its own. Table rows are
 * view positions, plus one insert row. Slots are the grid's window rows, read through column 0's
 * cells.
 */
#include "grid/GridAccessibleTable.h"

#include <algorithm>

#include "grid/GridCell.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/Messages.h"

namespace qf {

int TGridAccessibleTable::TableRowCount() const {
  // For example, 1,000 records while inserting gives 1,001 rows. The loop below raises the count
  // when a shown slot holds a row beyond it.
  int Rows = FGrid->ViewRecordCount() + (FGrid->ShowsInsertRow() ? 1 : 0);
  // A row shown before the count was heard of still counts.
  for (int S = 0; S < ShownRowCount(); ++S) Rows = std::max(Rows, ShownRow(S) + 1);
  return Rows;
}

int TGridAccessibleTable::TableColumnCount() const { return FGrid->Columns()->Count(); }

std::string TGridAccessibleTable::ColumnTitle(int Col) const {
  const TColumnItem* Column =
      Col >= 0 && Col < TableColumnCount() ? FGrid->Columns()->GetColumn(Col) : nullptr;
  return Column != nullptr ? Column->Title() : std::string();
}

TSortOrder TGridAccessibleTable::ColumnSortOrder(int Col) const {
  const TColumnItem* Column =
      Col >= 0 && Col < TableColumnCount() ? FGrid->Columns()->GetColumn(Col) : nullptr;
  // The grid's code 1 means ascending and 2 descending; any other code reads as unsorted.
  switch (FGrid->ColumnOrder(Column)) {
    case 1:
      return soAscending;
    case 2:
      return soDescending;
    default:
      return soNone;
  }
}

std::string TGridAccessibleTable::RowDescription(int Row) const {
  // The insert row sits at index ViewRecordCount. Otherwise row 0 of 1000 reads "record 1 of
  // 1,000", with grouped digits.
  if (FGrid->ShowsInsertRow() && Row == FGrid->ViewRecordCount()) return Tr("new record");
  return Tr("record %1 of %2", {IntToGroupedStr(Row + 1), IntToGroupedStr(FGrid->ViewRecordCount())});
}

// Without columns there are no cells to read rows from, so no slots are reported.
int TGridAccessibleTable::ShownRowCount() const { return TableColumnCount() > 0 ? FGrid->GetRowCount() : 0; }

int TGridAccessibleTable::ShownRow(int Slot) const {
  // While inserting, slot 0 shows the new record.
  if (Slot == 0 && FGrid->ShowsInsertRow()) return FGrid->ViewRecordCount();
  const TGridCell* Cell = FGrid->Columns()->GetCell(0, Slot);
  // Cell record numbers count from 1: CellRecNo 5 is row 4. A cleared cell (-1) or 0 gives -1.
  return Cell != nullptr && Cell->CellRecNo() >= 1 ? Cell->CellRecNo() - 1 : -1;
}

std::string TGridAccessibleTable::ShownCellText(int Slot, int Col) const {
  const TGridCell* Cell = FGrid->Columns()->GetCell(Col, Slot);
  return Cell != nullptr ? Cell->CellText() : std::string();
}

TRect TGridAccessibleTable::ShownCellRect(int Slot, int Col) const {
  const TControl* Cell = ShownCellControl(Slot, Col);
  return Cell != nullptr ? Cell->BoundsRect() : TRect{};
}

TControl* TGridAccessibleTable::ShownCellControl(int Slot, int Col) const {
  if (Col < 0 || Col >= TableColumnCount()) return nullptr;
  TColumnItem* Column = FGrid->Columns()->GetColumn(Col);
  // A negative slot asks for the column's title cell.
  return Slot < 0 ? Column->TitleCell() : Column->GetDataCell(Slot);
}

bool TGridAccessibleTable::CurrentCell(int& Slot, int& Col) const {
  const TGridCell* Cell = FGrid->CurrentCell();
  if (Cell == nullptr || Cell->Column() == nullptr) return false;
  // Slot is the cell's row in the window, from 0.
  Slot = Cell->Row();
  Col = Cell->Column()->Index();
  return true;
}

bool TGridAccessibleTable::ShownCellEditable(int Slot, int Col) const {
  // No control, or one that is not a grid cell, counts as not editable.
  const auto* Cell = dynamic_cast<const TGridCell*>(ShownCellControl(Slot, Col));
  return Cell != nullptr && !Cell->EditorLocked();
}

}  // namespace qf
