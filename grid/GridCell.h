// TGridCell: one cell of the data grid, a small panel of its own.
//
// Ownership: a cell is created without an owner component by its column (TColumnItem), which
// makes it a child control of the grid, places it and frees it; the column is set right after
// creation and cleared just before the column frees the cell. A column has one title cell
// (IsTitleCell, row 0) and one data cell per row of the grid's window.
//
// Record identity: the record window stores in each data cell the engine's record number of the
// record it shows: in FRecNo when the view was unfiltered at fill time, in FFilteredRecNo when it
// was filtered; the other field is -1, and a cleared cell has -1 in both. A cell's record number
// (CellRecNo) is FRecNo when it is 0 or more, else FFilteredRecNo when it is 0 or more, else none.
//
// Editing: focusing a data cell moves the engine to its record and places one of the grid's
// three shared in-place editors inside it (GridCellFocus.cpp); keys arrive through the cell's own
// handlers or through the editor's events, both ending in KeyDown and KeyPress
// (GridCellKeys.cpp); painting is GridCellPaint.cpp. Writing CellText fires the column's
// CellGetValue every time, also with an unchanged text, and repaints only when the text changed.
// Title cells take no part in editing, clicks or keys.
#pragma once

#include <string>

#include "platform/toolkit/ExtCtrls.h"

namespace qf {

class TColumnItem;
class TQorFileDBGrid;
class TQorFileDataSource;
struct IFileDataSet;

// A title or data cell of one column of the data grid: holds the text and the record numbers the
// grid's record window put in it, and hosts the grid's in-place editor while it is current.
class TGridCell : public TCustomPanel {
  T_DECLARE_CLASS()

 public:
  // A data cell 64 by 26 pixels in the tab order, with no column and no record (both numbers -1).
  explicit TGridCell(TComponent* AOwner);
  // Tells the grid it is parented to, which takes back an in-place editor that sits in the cell.
  ~TGridCell() override;

  // The column the cell belongs to, or nullptr; set and cleared by the column only.
  TColumnItem* Column() const { return FColumn; }
  void SetColumn(TColumnItem* Value) { FColumn = Value; }
  // The grid of the cell's column, or nullptr.
  TQorFileDBGrid* Grid() const;

  // The cell is its column's title (row 0 of the column, no record).
  bool IsTitleCell() const { return FIsTitleCell; }
  // True also takes the cell out of the tab order and clears its enter and exit handlers.
  void SetIsTitleCell(bool Value);
  // The text of the cell was changed by typing or a choice: the data set's before-post writes
  // such a cell's text while editing. Set by typing, cleared by Escape back to the stored value or
  // by a refused edit; a post leaves it.
  bool IsModify() const { return FIsModify; }
  void SetIsModify(bool Value) { FIsModify = Value; }
  // The index of the cell's column in the grid, from 0.
  int Col() const { return FCol; }
  void SetCol(int Value) { FCol = Value; }
  // The cell's row in the record window, from 0 (the title cell's own row is not counted).
  int Row() const { return FRow; }
  void SetRow(int Value) { FRow = Value; }

  // The text the cell shows. Writing it fires the column's CellGetValue each time; a changed
  // text also repaints the cell and tells assistive technology.
  const std::string& CellText() const { return FCellText; }
  void SetCellText(const std::string& Value);
  // Sets the text without the column's event and without a repaint (committing an edit).
  void StoreCellText(const std::string& Value) { FCellText = Value; }

  // The engine's record number of the record shown when the view was unfiltered at fill time, or -1.
  int RecNo() const { return FRecNo; }
  // The record number when the view was filtered at fill time, or -1.
  int FilteredRecNo() const { return FFilteredRecNo; }
  // The record window's fill: the number in the field that the view's filtering selects.
  void SetRecordNumbers(int RecNo, int FilteredRecNo);
  // FRecNo when 0 or more, else FFilteredRecNo when 0 or more, else -1.
  int CellRecNo() const;
  // Both record numbers -1, the text empty (no event), a repaint; IsModify stays.
  void ClearCell();

  // Focus and editing (GridCellFocus.cpp).
  // Moves the engine to the cell's record (quietly, or with a redraw of the bound edits and
  // labels) and places the column's in-place editor inside the cell.
  void FocusCell(bool QuietMove);
  // A modified cell takes the editor's text (starting the engine's edit in "Browse") and fires
  // the column's CellGetValue.
  void CommitEdit();
  // The in-place editor's key-down handler: runs KeyDown, then keeps from the editor (Key set to
  // 0) the keys that move through records: Up, Down, Page Up, Page Down, Ctrl+Home, Ctrl+End.
  void EditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  // The in-place editor's key-press handler: runs KeyPress.
  void EditorKeyPress(TObject* Sender, char32_t& Key);
  // The "..." button's click: fires the column's CellBtnPressed with this cell.
  void EllipsisClick(TObject* Sender);
  // The pick list's change: a text other than the cell's (or a cell already modified) starts the
  // engine's edit in "Browse" (nothing more when the record was changed by another user), marks
  // the cell modified, commits the text and fires the column's CellComboBoxSelected.
  void PickListChange(TObject* Sender);
  // Catches the engine's view up with the other users' changes (the grid's ResyncEngine).
  void ResyncEngine();
  // The text of the editor that the column's edit style shows.
  std::string EditorText() const;
  // A cell of a key field outside "Insert": a record's key is not changed by editing it, so the
  // cell takes no typing, pasting or deleting, as the bound edit of a key field does.
  bool KeyLocked() const;
  // The cell's editor takes no change at all: KeyLocked, or the grid or the data read-only.
  bool EditorLocked() const;
  // The person changed the editor's text by any means: the record's edit starts (after checking
  // that nobody changed the record under the row) and the cell is marked changed, so that the
  // change is stored or asked about when the row is left.
  void EditorEdited();
  // "資料已經被修改!! 是否要儲存 ??" for this cell as the grid's current cell: Yes stores a
  // modified cell's text and posts, No cancels; true when it posted. TakeTextOnly runs only the
  // first step (the editor's text taken into a modified cell).
  bool SaveRecordPrompt(bool TakeTextOnly);
  // The save question on this cell, for a move to the record at position Target of the view:
  // gives that record's position after the answer (a post can move the saved record).
  int AskSaveFollowing(int Target);

  // Keys (GridCellKeys.cpp).
  // Up and Down move a row (the engine a record, the window scrolling at its edges), Page Up and
  // Page Down a window, Ctrl+Home and Ctrl+End to the view's first and last record, Home one
  // column left; Ctrl+Tab leaves the grid (Shift: backwards). While a record is inserted the
  // record moves do nothing; while one is edited they ask to save first (MoveToRecord). Title
  // cells take no keys.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // Enter moves to the next cell of the row, after the last column to the first cell of the next
  // row; in "Insert" and "Edit" it commits the cell first, and after the last column posts and
  // goes to the record after the saved one. Escape in an edited record puts back the cell's text,
  // or cancels the edit. Another character starts the engine's edit in "Browse" once the record
  // is known to be the stored one; it is dropped (Key set to 0) on a key field or a record changed
  // by another user, and starts nothing on a read-only grid or data (the editor is locked then). A
  // character typed into a cell that is not current makes it current first. Title cells take no
  // keys. May throw what the engine's Edit and Post throw.
  void KeyPress(char32_t& Key) override;
  // Moves from this cell's record to the record at position To of the view (clamped to it), in
  // this cell's column, bringing it to PreferredRow of the window: Up and Down while the record is
  // edited, the page keys, Ctrl+Home and Ctrl+End, the wheel. While the record is edited it asks
  // first; on the record itself nothing happens.
  void MoveToRecord(int To, int PreferredRow);
  // The save question before Up or Down leaves an edited record: gives the position, after the
  // answer, of the record at position Target of the view.
  int AskSaveRecord(int Target);

  // On a data cell: GoToCell. On a title cell: a press on a column border starts resizing that
  // column, a double click there fits it.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Makes this data cell current and opens its editor, as a click on it does: a text typed into
  // the current cell of the same row is kept in that cell, and leaving an edited row asks first.
  void GoToCell();
  // Tab and Shift+Tab walk through the cells of the row, and at its ends leave the grid to the
  // form's next or previous control.
  bool DoTabKey(bool GoForward) override;
  // Over a title cell the mouse takes hold of a column's border (GridColumnSizing.cpp).
  void MouseMove(TShiftState Shift, int X, int Y) override;
  // Releasing the left button ends a column resize.
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  // A data cell keeps a ring of FocusFrameWidth pixels around its editor, where it shows the
  // keyboard focus.
  TRect AlignRect() const override;
  static constexpr int FocusFrameWidth = 2;  // the width of that ring, in pixels
  // The keyboard focus is in the cell or in the editor inside it.
  bool HoldsFocus() const;
  // Repaints the cell with its focus ring.
  void DoEnter() override;
  // Repaints the cell without its focus ring.
  void DoExit() override;
  // The narrowest width that shows the cell's text uncut: a title with its margin, a data text
  // with its own.
  int TextFitWidth();
  // A title cell narrower than its title widens to fit it; gives the growth in pixels.
  int FitTitleWidth();

  // A title cell is a column header named by its title; a data cell a cell named by its column's
  // title, with its text as its value (where it stands among the records is the grid's table's to
  // tell: TGridAccessibleTable).
  TAccessibleRole AccessibleRole() const override;
  // The column's title; empty without a column.
  std::string AccessibleName() const override;
  // The title for a title cell, the cell's text for a data cell; always true.
  bool AccessibleValue(std::string& Value) const override;

 private:
  // The engine behind the grid's data source and its data set, or nullptr when a link is missing.
  IFileDataSet* BoundEngine() const;
  TQorFileDataSource* BoundSource() const;
  // Makes this cell the grid's current cell and repaints the old and the new current row.
  void MakeCurrent();
  void PlaceEditors();
  // The column whose right border is within the mouse's reach at X of this title cell, or nullptr.
  TColumnItem* SizedColumnAt(int X) const;
  // A press on a border: starts resizing its column, or fits it on a double click; false when
  // the press was not on a border.
  bool TitleMouseDown(TMouseButton Button, TShiftState Shift, int X);
  void PaintTitle();
  void PaintData();
  void TypeKey(char32_t& Key);
  // Starts the engine's edit of the record in "Browse" once the record on screen is known to be
  // the stored one; otherwise says that another user changed it, shows the stored values and
  // gives false.
  bool StartEdit();
  // The size in characters of the column's field, 0 when it has none.
  int FieldSize() const;
  void EnterKey();
  // Escape in an open editor of an edited or inserted record: puts back the cell's text from
  // when the editor opened; with nothing to put back, cancels the record's edit or insert.
  void EscapeKey();
  // Sets the text of the editor that the column shows, with the caret after its last character.
  void SetEditorText(const std::string& Text);

  TColumnItem* FColumn = nullptr;
  bool FIsTitleCell = false;
  bool FIsModify = false;
  int FCol = 0;
  int FRow = 0;
  std::string FCellText;
  int FRecNo = -1;
  int FFilteredRecNo = -1;
  // While a title border is dragged: the index of the column being resized (-1: none), and the
  // distance from the mouse to that column's right border.
  int FSizedColumn = -1;
  int FSizeGrip = 0;
};

}  // namespace qf
