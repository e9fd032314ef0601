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

class TGridCell;
class TGridColumns;
class TQorFileDBGrid;

class TColumnItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  explicit TColumnItem(TCollection* Collection);
  ~TColumnItem() override;

  // From another column: the title (stored directly, no rename, no repaint) and the edit style.
  void Assign(TPersistent* Source) override;
  // Gives FDisplayName, then writes ColumnWidth with its own value (which re-lays all columns).
  std::string GetDisplayName() const override;
  void SetDisplayName(const std::string& Value) override { FDisplayName = Value; }
  // "NewGrigColumn" for a blank title, otherwise "[ " + Title + " ]".
  std::string BuildDisplayName() const;

  const std::string& ImeName() const { return FImeName; }
  void SetImeName(const std::string& Value) { FImeName = Value; }
  int ColumnWidth() const { return FColumnWidth; }
  void SetColumnWidth(int Value);
  TColumnAlignType ColumnAlign() const { return FColumnAlign; }
  void SetColumnAlign(TColumnAlignType Value);
  TColor ColumnColor() const { return FColumnColor; }
  void SetColumnColor(TColor Value);
  bool UseColumnColor() const { return FUseColumnColor; }
  void SetUseColumnColor(bool Value);
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  TTitleAlignType TitleAlign() const { return FTitleAlign; }
  void SetTitleAlign(TTitleAlignType Value);
  TColor TitleColor() const { return FTitleColor; }
  void SetTitleColor(TColor Value);
  TColumnEditStyle EditStyle() const { return FEditStyle; }
  void SetEditStyle(TColumnEditStyle Value) { FEditStyle = Value; }
  // The column's own list; writing copies Value into it.
  TStrings* PickList() const { return FPickList.get(); }
  void SetPickList(TStrings* Value);
  const std::string& DataField() const { return FDataField; }
  void SetDataField(const std::string& Value) { FDataField = Value; }

  TCellBtnPressedEvent CellBtnPressed;
  TCellBtnPressedEvent CellComboBoxSelected;
  TCellBtnPressedEvent CellGetValue;
  TCellPickListInitEvent CellPickListInit;

  // The grid of the column's collection, or nullptr.
  TQorFileDBGrid* Grid() const;
  TGridCell* TitleCell() const { return FTitleCell; }
  int DataCellCount() const { return FDataCells->Count(); }

  int GetColumnLeft() const;
  int GetCellTop(int Row) const;
  // The data cell of Row, or nullptr past the last one.
  TGridCell* GetDataCell(int Row) const;
  void AddDataCell();
  void RemoveLastDataCell();
  void SetCellsWidth(int Width);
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

class TGridColumns : public TOwnedCollection {
  T_DECLARE_CLASS()

 public:
  explicit TGridColumns(TQorFileDBGrid* AGrid);
  ~TGridColumns() override;

  TQorFileDBGrid* Grid() const { return FGrid; }
  void SetGrid(TQorFileDBGrid* Value) { FGrid = Value; }

  TColumnItem* Add();
  // The toolkit's list-index error outside the collection.
  TColumnItem* GetColumn(int Index) const;
  // The data cell at (Col, Row), or nullptr when the column or its row does not exist.
  TGridCell* GetCell(int Col, int Row) const;

 private:
  TQorFileDBGrid* FGrid = nullptr;
};
