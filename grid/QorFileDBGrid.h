// TQorFileDBGrid: the data-aware grid, a scrolling container of small cell panels.
//
// Ownership: the grid owns its column collection (TGridColumns, whose columns own and place the
// cells) and three in-place editors shared by all its cells: a text edit, a pick-list combo box
// and a "..." button, created without an owner. A cell that wants an editor becomes its parent;
// each editor has at most one cell as parent. The grid frees the editors before the columns, so
// no editor is still inside a cell when the cells go. The data source and the popup menu are not
// owned; the grid hears of their destruction through the removal notice (FreeNotification).
//
// Binding: setting DataSource runs BuildColumns, which registers the grid with the data source;
// from then on the data source redraws it through IDataSourceGrid (the record window,
// GridWindow.cpp), and the data set copies its edited row into the engine before a post through
// IPostedGrid. The grid leaves the registry when its data source changes (outside loading) or
// when it is destroyed.
//
// State that the cells, the columns and the record window work on: the current cell (empty or a
// live data cell), the row being edited (FEditRow, -1 for none, 0 while inserting), the record
// number of the first row (FTopRecNo, -1: decide anew) and the request flags of the next redraw
// (FEdgeMove with FCurrentAtTop / FCurrentAtBottom, FFollowRecord). Every column holds the same
// number of data cells, which is the row count; the window shows at most 10 rows.
#pragma once

#include <memory>
#include <string>

#include "controls/DataSourceGrid.h"
#include "dataset/PostedControls.h"
#include "grid/GridColumns.h"
#include "grid/GridEditors.h"
#include "grid/GridTypes.h"
#include "platform/toolkit/AccessibleTable.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

class TGridCell;
class TQorFileDataSource;

// The data grid: shows a window of up to MaxWindowRows records of its data source's data set, one
// column per field, and edits and posts them in place.
class TQorFileDBGrid : public TScrollingWinControl, public IDataSourceGrid, public IPostedGrid {
  T_DECLARE_CLASS()

 public:
  // The most data rows the window shows.
  static constexpr int MaxWindowRows = 10;

  // A 460 by 310 grid owned by AOwner, out of the tab order, with no columns, no rows and no data
  // source, and its three in-place editors.
  explicit TQorFileDBGrid(TComponent* AOwner);
  // Leaves the data source's registry and frees the editors, then the columns and their cells.
  ~TQorFileDBGrid() override;

  // The data source the grid shows, or nullptr; cleared when the data source goes. Writing a
  // different one (outside loading) leaves the previous one's registry, and at design time drops
  // every column; a new data source then gets BuildColumns.
  TQorFileDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TQorFileDataSource* Value);
  // The grid's columns, owned by the grid; never nullptr while it lives.
  TGridColumns* Columns() const { return FColumns.get(); }
  // Copies the columns of Value (each new column Assigns its source column).
  void SetColumns(TGridColumns* Value);
  // The cells take no typing and the data set's before-post passes the grid over; writing it only
  // stores it (an editor already open keeps its state until it is placed again).
  bool IsReadOnly() const { return FIsReadOnly; }
  void SetIsReadOnly(bool Value) { FIsReadOnly = Value; }
  // The background of the current record's row; read at each paint.
  TColor RecordFocusColor() const { return FRecordFocusColor; }
  void SetRecordFocusColor(TColor Value) { FRecordFocusColor = Value; }
  // The column colour that BuildColumns gives the columns of key fields it makes; writing it
  // changes no existing column.
  TColor KeyFieldColor() const { return FKeyFieldColor; }
  void SetKeyFieldColor(TColor Value) { FKeyFieldColor = Value; }
  // The menu a right click on the grid opens, or nullptr; not owned, cleared when it goes.
  // Writing it points the OnClick of each of the menu's top-level items at PopUpMenuItemClick
  // (items added later, and the items of submenus, are not) and gives the menu to the three
  // editors.
  TPopupMenu* PopUpMenu() const { return FPopUpMenu; }
  void SetPopUpMenu(TPopupMenu* Value);

  // A click on a top-level item of PopUpMenu: Sender is the item, MenuCaption its caption.
  TGridPopUpMenuClickEvent OnGridPopUpMenuClick;
  // Fired by a data cell's Enter key: moving on to the next row (and before posting in "Insert"
  // and "Edit"), and wrapping from the window's last row back to row 0 in "Browse".
  TNotifyEvent OnRowAdvance;
  // Fired by Enter on the last cell of the window's last row in "Browse", before the focus goes
  // back to row 0.
  TNotifyEvent OnRowWrap;

  // The fields that cells, columns and the record window share.
  TGridCell* CurrentCell() const { return FCurrentCell; }
  void SetCurrentCell(TGridCell* Value) {
    FCurrentCell = Value;
    AccessibleTableChanged();
  }
  int EditRow() const override { return FEditRow; }
  void SetEditRow(int Row) override { FEditRow = Row; }
  // The x in pixels of the first column's left edge (5).
  int LeftMargin() const { return FLeftMargin; }
  // The record number the next redraw puts in the first row; -1 lets the redraw decide.
  int TopRecNo() const { return FTopRecNo; }
  void SetTopRecNo(int Value) { FTopRecNo = Value; }
  // With EdgeMove: a key move crossed the window's top edge, the next redraw starts the window at
  // the current record. Cleared by that redraw.
  bool CurrentAtTop() const { return FCurrentAtTop; }
  void SetCurrentAtTop(bool Value) { FCurrentAtTop = Value; }
  // With EdgeMove: a key move crossed the window's bottom edge, the next redraw ends the window at
  // the current record. Cleared by that redraw.
  bool CurrentAtBottom() const { return FCurrentAtBottom; }
  void SetCurrentAtBottom(bool Value) { FCurrentAtBottom = Value; }
  // A key move crossed the window's edge (MarkEdgeMove) and the next redraw has not run yet.
  bool EdgeMove() const { return FEdgeMove; }
  // A navigator move or post asked the current cell to follow the record at the next redraw.
  bool FollowRecord() const { return FFollowRecord; }
  // BuildColumns is running (it does not run inside itself).
  bool BuildingColumns() const { return FBuildingColumns; }
  // The shared text editor of CES_None and CES_Ellipsis columns; owned by the grid.
  TGridInplaceEdit* InplaceEdit() const { return FInplaceEdit; }
  // The shared pick-list editor of CES_PickList columns; owned by the grid.
  TComboBox* InplaceComboBox() const { return FInplaceComboBox; }
  // The shared "..." button of CES_Ellipsis columns; owned by the grid.
  TButton* EllipsisButton() const { return FEllipsisButton; }

  // Registers with the data source; creates one column per engine field when there are none.
  // Needs the data set's access user and its file or schema; a closed data set is opened for the
  // build and closed again (one that fails to open is no error: nothing is built), an open one
  // gets MaxWindowRows rows and a redraw. Columns made from fields take the field's name as title
  // and data field, a width of the field's size in letters (or the title's), and key fields
  // KeyFieldColor.
  void BuildColumns();
  // Adds a data cell to every column (one row more).
  void AddRow();
  // Takes the last data cell from every column, forgetting the current cell when it was in that
  // row; nothing without rows.
  void RemoveLastRow();
  // Clears the cells of row 0 (no text, no record).
  void ClearFirstRow();
  // The number of data rows: the data cells of the first column; 0 without columns.
  int GetRowCount() const;
  // Adds or removes rows to make N, then clears every cell; nothing when there are N already.
  void SetRowCount(int N);
  // Repaints the cells of Row (nothing for a row that does not exist) and tells assistive
  // technology that the table changed.
  void RepaintRow(int Row);
  // The first row whose first-column cell shows the engine's current record, or -1.
  int FindCurrentRecordRow();
  // The row whose first-column cell shows the record at RecNo in the view, or -1.
  int FindRecordRow(int RecNo) const;
  // Redraws the window so that the record at RecNo (clamped to the view) stands in PreferredRow,
  // or as near to it as the view's ends allow, with the engine on that record, and gives the cell
  // of column Col in its row (nullptr on an empty view). The moves by record use it (after a save,
  // which has redrawn the window around the saved record, the page keys, the wheel, a resync):
  // the next cell is found by record, never by the screen row it stood in before.
  TGridCell* BringRecordIntoView(int RecNo, int Col, int PreferredRow);
  // Makes the record at RecNo current in the cell of column Col, brought to PreferredRow of the
  // window, with the other grids, the navigators and the other users' changes following: the end
  // of every move by record that needs no question first.
  void GoToRecord(int RecNo, int Col, int PreferredRow);
  // Catches the engine's view up with the other users' changes, after a click or a key has moved
  // the engine. When it took any in while no record is edited, the window is redrawn where it
  // stands (a deleted record's row goes, a moved record moves, the current cell follows the
  // current record, which keeps its row) and the current cell gets its editor back.
  void ResyncEngine();
  // True when a column's cell in Row shows a text other than the current record's field value.
  bool RowDiffersFromRecord(int Row);
  // Scrolls so that the first column stands at FLeftMargin again.
  void ScrollToLeftEdge();
  // A click on Column's title (not on a border): orders the view by the column's field,
  // ascending; a second click on the same title orders it descending, and a third returns to key
  // order in the direction it had before a title ordered it. A record being edited or inserted is
  // settled first (the save question); the current record stays current and in view. Nothing
  // happens for a column without a field, a closed data set or an engine without field orders.
  void TitleClicked(TColumnItem* Column);
  // How the view is ordered by Column's field: 0 not by it, 1 ascending, 2 descending.
  int ColumnOrder(const TColumnItem* Column) const;
  // Searching (GridSearch.cpp). The search looks in the current cell's column (without a current
  // cell, the first column with a field) for the first record, in the view's order and filter,
  // whose field starts with Text, letter case ignored in every script; FindNext starts after the
  // current record and goes round to the top after the last. On a match the record becomes
  // current in that column, in the row the current cell stood in, as far as the view's ends allow
  // (a record being edited or inserted is settled first with the save question); on none nothing
  // moves. An empty Text finds nothing and moves nothing.
  TGridFindResult FindInColumn(const std::string& Text, bool FindNext);
  // Ctrl+F in a cell: starts a search. The focus goes to SearchEdit (its text selected), which
  // from then on searches as it is typed into; Enter and F3 there find the next match, Escape
  // ends the search. Without a SearchEdit the grid shows a search edit of its own over its lower
  // right corner, hidden again when the search ends.
  void StartSearch();
  // Ends the search: the grid's own search edit is hidden, and the focus goes back to the
  // current cell.
  void EndSearch();
  // The edit the form gives the grid for searching, or nullptr for the grid's own; not owned,
  // cleared when it goes. The grid takes its OnChange and OnKeyDown.
  TEdit* SearchEdit() const { return FSearchEdit; }
  void SetSearchEdit(TEdit* Value);
  // The label that tells the outcome of a search, shown only while it has something to say (that
  // nothing matches), or nullptr for none; not owned, cleared when it goes. The grid's own search
  // edit carries the outcome in its name for assistive technology and as its hint.
  TLabel* SearchStatus() const { return FSearchStatus; }
  void SetSearchStatus(TLabel* Value);
  // The grid's own search edit, once a search without SearchEdit made it; owned by the grid.
  TEdit* OwnSearchEdit() const { return FOwnSearchEdit; }
  // True while a search moves the record: the cell's editor is placed without taking the focus,
  // which stays in the search edit.
  bool SearchKeepsFocus() const { return FSearchKeepsFocus; }
  // Asks the next redraw to place the window by CurrentAtTop or CurrentAtBottom, not by the record.
  void MarkEdgeMove();
  // Fires OnGridPopUpMenuClick with Sender and, when Sender is a menu item, its caption; nothing
  // for a null Sender.
  void PopUpMenuItemClick(TObject* Sender);

  // Makes Cell current and repaints the rows of the old and the new current cell.
  void ChangeCurrentCell(TGridCell* Cell);
  // Hides the three editors (in the order edit, ellipsis button, combo box).
  void HideEditors();

  // A right click opens PopUpMenu there, with the grid as its popup component; other buttons do
  // nothing, and OnMouseDown is not raised.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The wheel over the grid moves the window and the current record with it, WheelRecords a notch.
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, int X, int Y) override;
  static constexpr int WheelRecords = 3;  // records moved by one notch of the wheel
  // The record bar beside the rows: its thumb shows where the window stands among the view's
  // records. Its arrows move by a record, its track by a window, as the wheel and the page keys
  // do; a drag moves the window alone, and the record under the thumb becomes current when the
  // thumb is let go. While a record is edited the window waits for the thumb to be let go, and
  // asks first; while one is inserted the bar does nothing.
  void DrivenScroll(TScrollCode Code, int Position) override;
  // The removal of the data source or the popup menu clears it (the menu is also taken from the
  // editors); an editor whose parent is the removed component is hidden and unparented.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The form's tab order brings the focus into the grid at its current cell (the current record's
  // row brought into view), never at a cell that the person does not see as current.
  bool DoTabInto(TWinControl* Target, bool GoForward) override;

  // A table (TGridAccessibleTable) named after what it shows: AccessibleName when one is set,
  // otherwise the data set's table (its schema file's name without folder and extension).
  TAccessibleRole AccessibleRole() const override { return arTable; }
  // The name set with SetAccessibleName, else the data set's schema file name without folder and
  // extension, else empty.
  std::string AccessibleName() const override;
  // Sets the name given to assistive technology; empty goes back to the table's name.
  void SetAccessibleName(const std::string& Value);
  const TAccessibleTable* AccessibleTable() const override { return FAccessibleTable.get(); }
  // The records of the view, as the last redraw of the window counted them, and whether its first
  // row is a record being inserted.
  int ViewRecordCount() const { return FViewRecordCount; }
  bool ShowsInsertRow() const { return FShowsInsertRow; }  // see ViewRecordCount

  // IDataSourceGrid (GridWindow.cpp)
  const TClassInfo& GridClass() const override { return TQorFileDBGrid::StaticClass(); }
  TObject* GridObject() override { return this; }
  void RefreshGridWindow(IFileDataSet& Engine) override;
  void UpdateGridState(IFileDataSet& Engine) override;
  void MarkNavigatorMove(bool ResetTop) override;
  int CurrentCellRow() const override;
  void ResetTop() override { FTopRecNo = -1; }
  void KeepTop() override;
  int RecordNumberOfRow(int Row) const override;
  void SyncToCell(int Col, int Row, int RecNo) override;
  bool EditorOpen() const override;
  void MarkWindowStart(IFileDataSet& Engine, IOthersChanges& Changes) override;
  void KeepWindowStart(IFileDataSet& Engine, IOthersChanges& Changes) override;
  void KeepCurrentRecordShown(IFileDataSet& Engine) override;

  // IPostedGrid
  const TClassInfo& PostedClass() const override { return TQorFileDBGrid::StaticClass(); }
  bool PostedReadOnly() const override { return FIsReadOnly; }
  int PostedColumnCount() const override;
  std::string PostedColumnField(int Col) const override;
  bool PostedCell(int Col, int Row, std::string& CellText, bool& IsModify) const override;

 private:
  // The engine behind DataSource and its data set, or nullptr when a link is missing.
  IFileDataSet* BoundEngine() const;
  // The search's edit (SearchEdit or the grid's own) and its handlers.
  TEdit* ActiveSearchEdit() const { return FSearchEdit != nullptr ? FSearchEdit : FOwnSearchEdit; }
  void BindSearchEdit(TEdit& Edit);
  void SearchTextChanged();
  void ShowSearchOutcome(TGridFindResult Result, const std::string& Text);
  TColumnItem* SearchColumn() const;
  TEdit* FSearchEdit = nullptr;
  TLabel* FSearchStatus = nullptr;
  TEdit* FOwnSearchEdit = nullptr;
  bool FSearchKeepsFocus = false;
  bool FSearching = false;        // a search is running (typing queued behind it waits)
  bool FSearchTextWaits = false;  // the text changed while a search ran: search again after it
  // The key order's direction when a title first ordered the view, for the third click.
  bool FKeyOrderDesc = false;
  void DeleteAllColumns();
  void BuildColumnsFromFields(IFileDataSet& Engine);
  // The record window's steps.
  int DecideWindowStart(IFileDataSet& Engine);
  int FillWindow(IFileDataSet& Engine, int StartRow);
  void EndWindowAtLastRecord(IFileDataSet& Engine, int FirstRow, int Filled);
  void FollowCurrentRecord(bool Inserting);
  // The record bar's thumb at the window's first record among the Count records of the view.
  void ShowWindowOnRecordBar(int Count, bool Inserting);
  void FocusInsertRow();
  // The record's edit ended (posted or cancelled): no cell holds typing any more, and an editor
  // shows its cell's text again, so that nothing typed before can reach a later post.
  void ForgetTyping();
  void DetachEditorsAfterCancel();

  bool FBuildingColumns = false;
  TGridCell* FCurrentCell = nullptr;
  bool FCurrentAtTop = false;
  bool FCurrentAtBottom = false;
  int FEditRow = -1;
  int FLeftMargin = 5;
  TGridInplaceEdit* FInplaceEdit = nullptr;
  TComboBox* FInplaceComboBox = nullptr;
  TButton* FEllipsisButton = nullptr;
  TQorFileDataSource* FDataSource = nullptr;
  TPopupMenu* FPopUpMenu = nullptr;
  std::unique_ptr<TGridColumns> FColumns;
  bool FIsReadOnly = false;
  TColor FKeyFieldColor = 0;
  TColor FRecordFocusColor = 0;
  int FTopRecNo = 0;
  bool FEdgeMove = false;
  bool FFollowRecord = false;
  // Across taking in other programs' changes: the window's first record, its number then, and
  // whether the current record was in the window.
  std::string FMarkedTop;
  int FMarkedTopRecNo = -1;
  bool FMarkedCurrentShown = false;
  // Wheel turns of less than a notch (fine-grained wheels and touch pads), kept for the next turn.
  int FWheelDelta = 0;
  // While the record bar's thumb is dragged: the row and column of the current cell when the drag
  // began, where the record under the thumb becomes current; -1 when no drag is going on.
  int FTrackRow = -1;
  int FTrackCol = 0;
  std::string FAccessibleName;
  std::unique_ptr<TAccessibleTable> FAccessibleTable;
  int FViewRecordCount = 0;
  bool FShowsInsertRow = false;
};

}  // namespace qf
