// TAccessibleTable: what a control that shows a table tells assistive technology about it.
//
// A control that shows rows and columns (a grid over the records of a view) returns one from
// TControl::AccessibleTable; the platform's accessibility interface then presents the control as
// a table with column headers and cells, reading everything from here each time it is asked.
//
// Rows are the table's own: row R is the record at position R + 1 of all the rows the control
// stands for (TableRowCount may be a million), not the place where it stands on screen. The
// control shows a window of them, ShownRowCount "slots" from the top; a slot shows one table row
// or none. Slot -1 stands for the column headers. Cells are named by their column's title and
// carry their text; only cells inside the control's client area are showing.
//
// The control calls AccessibleTableChanged (on TControl) whenever what it shows or its current
// cell may have changed; the toolkit compares with what it last told and reports the difference
// (selected rows, the focused cell, which rows the cells stand for) once the control is done.
#pragma once

#include <string>

#include "platform/toolkit/Graphics.h"

namespace qf {

class TControl;

// How a table's rows are ordered by one of its columns, told on that column's header.
enum TSortOrder { soNone, soAscending, soDescending };

// The table a control presents to assistive technology (see the file notes).
class TAccessibleTable {
 public:
  virtual ~TAccessibleTable() = default;

  // The number of rows the control stands for (all records of its view).
  virtual int TableRowCount() const = 0;
  // The number of columns.
  virtual int TableColumnCount() const = 0;
  // The title of column Col (from 0).
  virtual std::string ColumnTitle(int Col) const = 0;
  // A row as a person is told where it stands, e.g. "record 1,043 of 1,000,000".
  virtual std::string RowDescription(int Row) const = 0;

  // The number of slots the control shows.
  virtual int ShownRowCount() const = 0;
  // The table row that Slot shows, or -1 when it shows none.
  virtual int ShownRow(int Slot) const = 0;
  // How the rows are ordered by column Col: its header describes itself as sorted ascending or
  // descending (soNone: nothing is said).
  virtual TSortOrder ColumnSortOrder([[maybe_unused]] int Col) const { return soNone; }
  // The text the cell shows.
  virtual std::string ShownCellText(int Slot, int Col) const = 0;
  // The cell's place in the control's client coordinates (Slot -1: the column's header).
  virtual TRect ShownCellRect(int Slot, int Col) const = 0;
  // The control that draws the cell (Slot -1: the header), or nullptr when the table draws it.
  virtual TControl* ShownCellControl(int Slot, int Col) const = 0;
  // The current cell; false when there is none.
  virtual bool CurrentCell(int& Slot, int& Col) const = 0;
  // Whether the person can change the cell's text (reported as editable, otherwise read-only).
  virtual bool ShownCellEditable([[maybe_unused]] int Slot, [[maybe_unused]] int Col) const { return false; }
};

}  // namespace qf
