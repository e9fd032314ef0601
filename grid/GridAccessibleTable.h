// TGridAccessibleTable: the grid as assistive technology reads it, a table over the records of its
// data set's view.
//
// Owned by its grid, which it reads each time it is asked. A table row is a record's position in
// the view less one, so a reader is told "record 1,043 of 1,000,000" whichever of the window's
// rows shows it; while a record is inserted, its row comes after the view's records. The slots are
// the grid's rows, each showing the record in its cells, and the columns are the grid's columns,
// titled by their titles. The grid tells the toolkit (AccessibleTableChanged) after every redraw
// of its window and whenever its current cell moves.
#pragma once

#include <string>

#include "platform/toolkit/AccessibleTable.h"

namespace qf {

class TQorFileDBGrid;

// A grid as a table for assistive technology: rows are the records of the data set's view.
class TGridAccessibleTable : public TAccessibleTable {
 public:
  // Reads Grid each time it is asked; the grid owns the table and outlives it.
  explicit TGridAccessibleTable(const TQorFileDBGrid* Grid) : FGrid(Grid) {}

  int TableRowCount() const override;
  int TableColumnCount() const override;
  std::string ColumnTitle(int Col) const override;
  // The order of the view by the column's field (a title click or the data set's OrderField).
  TSortOrder ColumnSortOrder(int Col) const override;
  std::string RowDescription(int Row) const override;
  int ShownRowCount() const override;
  int ShownRow(int Slot) const override;
  std::string ShownCellText(int Slot, int Col) const override;
  TRect ShownCellRect(int Slot, int Col) const override;
  TControl* ShownCellControl(int Slot, int Col) const override;
  // A cell takes typing unless the grid, the data or (outside "Insert") its key field is read-only.
  bool ShownCellEditable(int Slot, int Col) const override;
  bool CurrentCell(int& Slot, int& Col) const override;

 private:
  const TQorFileDBGrid* FGrid;
};

}  // namespace qf
