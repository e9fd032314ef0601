// TColumnItem and TGridColumns: the grid's column definitions, which own and place its cells.
//
// Ownership: TGridColumns is the grid's owned collection (its owner and FGrid are the grid); it
// frees its columns. Each column owns its title cell, created with the column, and one data cell
// per row of the grid's window in FDataCells (entry r holds the cell of row r), plus its pick
// list. All cells are child controls of the grid, created without an owner component.
//
// Geometry: title cells stand at Top 1; a column's x (GetColumnLeft) is the grid's FLeftMargin
// plus the widths of the title cells of the columns before it, so columns abut. The data cell of
// row r takes its title cell's x, width and height, at the title's Top + Height + the heights of
// rows 0 .. r-1 (27 + 26 r with the default sizes). A cell's Col is its column's index when it
// was created and is not renumbered.
//
// Invariants: every column of a grid holds the same number of data cells (the grid adds and
// removes rows across all columns). A data cell is never freed while an in-place editor sits in
// it: RemoveLastDataCell takes the editors off first; the destructor leaves that to the grid.
// Neither touches the grid's current cell.
//
// Property writers act at once: ColumnWidth resizes the column's cells and re-lays every column;
// the alignments and colours repaint the cells concerned; Title renames the column and repaints
// its title cell; TitleColor recolours the title cell. The other writers only store.
#pragma once

#include <memory>
#include <string>

#include "grid/GridTypes.h"
#include "platform/toolkit/Collection.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Strings.h"

namespace qf {

class TGridCell;
class TGridColumns;
class TQorFileDBGrid;

// One column of the data grid: the field it shows, its title and look, its editor, and the
// title and data cells it owns.
class TColumnItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  // Adds the column at the end of Collection (a TGridColumns, or nullptr) with width 64 and the
  // default title colour, and creates its title cell on the collection's grid; no data cells.
  explicit TColumnItem(TCollection* Collection);
  // Frees the column's cells, leaves the collection and re-lays the columns that were after it.
  ~TColumnItem() override;

  // From another column: the title (stored directly, no rename, no repaint) and the edit style.
  void Assign(TPersistent* Source) override;
  // Gives FDisplayName, then writes ColumnWidth with its own value (which re-lays all columns).
  std::string GetDisplayName() const override;
  // Stores the name only; writing Title replaces it with BuildDisplayName.
  void SetDisplayName(const std::string& Value) override { FDisplayName = Value; }
  // "NewGrigColumn" for a blank title, otherwise "[ " + Title + " ]".
  std::string BuildDisplayName() const;

  // The input method the in-place editor asks for when it opens in a cell of the column; empty
  // for the default one.
  const std::string& ImeName() const { return FImeName; }
  void SetImeName(const std::string& Value) { FImeName = Value; }
  // The width in pixels (default 64). Writing it sets the title cell to it, widens the title cell
  // to its title if needed, gives every data cell the title cell's width and re-lays all columns.
  int ColumnWidth() const { return FColumnWidth; }
  void SetColumnWidth(int Value);
  // Where the text stands in the data cells; writing repaints them.
  TColumnAlignType ColumnAlign() const { return FColumnAlign; }
  void SetColumnAlign(TColumnAlignType Value);
  // The background of the data cells of odd rows (1st, 3rd, ...) when UseColumnColor is set;
  // writing repaints the data cells.
  TColor ColumnColor() const { return FColumnColor; }
  void SetColumnColor(TColor Value);
  // ColumnColor is used; otherwise those cells are white. Writing repaints the data cells.
  bool UseColumnColor() const { return FUseColumnColor; }
  void SetUseColumnColor(bool Value);
  // The text of the title cell, also the cells' name for assistive technology. Writing it sets
  // the display name, repaints the title cell, and widens the column (moving the columns after
  // it) when the title does not fit.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  // Where the title stands in its cell; writing repaints the title cell.
  TTitleAlignType TitleAlign() const { return FTitleAlign; }
  void SetTitleAlign(TTitleAlignType Value);
  // The title cell's background; writing recolours it.
  TColor TitleColor() const { return FTitleColor; }
  void SetTitleColor(TColor Value);
  // The in-place editor a focused data cell shows; writing takes effect at the next focus.
  TColumnEditStyle EditStyle() const { return FEditStyle; }
  void SetEditStyle(TColumnEditStyle Value) { FEditStyle = Value; }
  // The column's own list; writing copies Value into it.
  TStrings* PickList() const { return FPickList.get(); }
  void SetPickList(TStrings* Value);
  // The name of the field the column shows and posts; empty for none. Writing it only stores
  // it: the cells show the field at the grid's next fill.
  const std::string& DataField() const { return FDataField; }
  void SetDataField(const std::string& Value) { FDataField = Value; }

  // A click on the "..." button of a cell of the column (edit style CES_Ellipsis).
  TCellBtnPressedEvent CellBtnPressed;
  // A choice in the pick list that changed a cell's text, after the text was committed.
  TCellBtnPressedEvent CellComboBoxSelected;
  // Every write of a data cell's text (SetCellText, a committed edit), also of an unchanged one.
  TCellBtnPressedEvent CellGetValue;
  // A pick-list cell got its editor: the handler fills the combo box's items; without a handler
  // they are the column's PickList.
  TCellPickListInitEvent CellPickListInit;

  // The grid of the column's collection, or nullptr.
  TQorFileDBGrid* Grid() const;
  // The column's title cell; never nullptr while the column lives.
  TGridCell* TitleCell() const { return FTitleCell; }
  // The number of data cells, one per row of the grid's window.
  int DataCellCount() const { return FDataCells->Count(); }

  // The x of the column in the grid: the grid's left margin plus the widths of the title cells
  // of the columns before it.
  int GetColumnLeft() const;
  // The y of the data cell of Row: below the title cell and the data cells of the rows before it
  // (rows past the last cell add nothing).
  int GetCellTop(int Row) const;
  // The data cell of Row, or nullptr past the last one.
  TGridCell* GetDataCell(int Row) const;
  // Adds a data cell below the last one, with the title cell's x, width and height, on the grid.
  // Needs the title cell (always there).
  void AddDataCell();
  // Frees the last data cell after taking the grid's three in-place editors off whatever cell
  // holds them; nothing without data cells.
  void RemoveLastDataCell();
  // Gives every data cell Width; the title cell, ColumnWidth and the other columns stay.
  void SetCellsWidth(int Width);
  // Moves the title and data cells of every column after this one by Delta pixels.
  void ShiftFollowingColumns(int Delta);
  // The narrowest width that shows the title and every shown text of the column uncut.
  int ShownTextWidth() const;
  // ColumnWidth := max(ColumnWidth, Width), at most 6000; no cell changes.
  void FitColumnWidth(int Width);

 private:
  TGridColumns* Columns() const;
  // Re-places every column of the collection at its GetColumnLeft.
  void RelayColumns() const;
  void InvalidateDataCells() const;

  TGridCell* FTitleCell = nullptr;
  std::string FDataField;
  TColumnEditStyle FEditStyle = CES_None;
  std::unique_ptr<TStringList> FDataCells;
  std::unique_ptr<TStringList> FPickList;
  std::string FDisplayName;
  std::string FTitle;
  TColor FTitleColor = 0;
  TTitleAlignType FTitleAlign = TA_Left;
  TColor FColumnColor = 0;
  bool FUseColumnColor = false;
  TColumnAlignType FColumnAlign = CA_Left;
  int FColumnWidth = 0;
  std::string FImeName;
};

// The grid's columns, in their order from left to right.
class TGridColumns : public TOwnedCollection {
  T_DECLARE_CLASS()

 public:
  // An empty collection owned by AGrid; its Grid starts as nullptr until SetGrid.
  explicit TGridColumns(TQorFileDBGrid* AGrid);
  // Frees every column (and so every cell) while the collection is still whole.
  ~TGridColumns() override;

  // The grid the columns' cells are placed on, or nullptr. Writing only stores it: cells already
  // made stay where they are.
  TQorFileDBGrid* Grid() const { return FGrid; }
  void SetGrid(TQorFileDBGrid* Value) { FGrid = Value; }

  // Adds a column at the right end (with its title cell, no data cells) and gives it.
  TColumnItem* Add();
  // The toolkit's list-index error outside the collection.
  TColumnItem* GetColumn(int Index) const;
  // The data cell at (Col, Row), or nullptr when the column or its row does not exist.
  TGridCell* GetCell(int Col, int Row) const;

 private:
  TQorFileDBGrid* FGrid = nullptr;
};

}  // namespace qf
