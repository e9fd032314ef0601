// The record window: which records the grid's rows show and how the window follows the engine.
//
// RefreshGridWindow is the grid's share of the data source's redraw: it fixes the row count,
// decides the record of the first row, fills the rows and puts the engine back on its current
// record, all with the quiet moves (GotoRecNo, StepPrior, StepNext), which report nothing back,
// so the redraw never runs inside itself. The movers (navigator, cells) leave requests for the
// next redraw in the grid's flags: FTopRecNo (a decided start, or -1 for a new one), FEdgeMove
// with FCurrentAtTop / FCurrentAtBottom (a key move crossed the window's edge) and FFollowRecord
// (a navigator move or post: the current cell follows the record afterwards).
//
// Two rules hold after every redraw, whatever the requests were: the window never shows a record
// twice nor a row past the view's end (it re-anchors to end at the last record instead), and the
// current cell is in the row of the engine's current record, or there is none when that record is
// outside the window; while a record is inserted, the insert row stays current.
#include <algorithm>

#include "controls/QorFileDataSource.h"
#include "dataset/EngineState.h"
#include "grid/GridCell.h"
#include "grid/GridEditors.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/SysUtils.h"

namespace qf {

void TQorFileDBGrid::RefreshGridWindow(IFileDataSet& Engine) {
  // While a record is inserted the editor in the insert row stays.
  if (!StateIs(Engine, "Insert")) {
    if (FEllipsisButton->Visible()) FEllipsisButton->Hide();
    if (FInplaceEdit->Visible()) FInplaceEdit->Hide();
    if (FInplaceComboBox->Visible()) FInplaceComboBox->Hide();
  }
  if (FColumns->Count() == 0) return;
  if (FIsReadOnly && StateIs(Engine, "Insert")) return;
  if (!(Engine.GetActive() == true)) {
    SetRowCount(0);
    ShowWindowOnRecordBar(0, false);
    return;
  }
  const int Current = Engine.GetRecNo().ToInteger();

  if (Engine.GetRecordCount().ToInteger() == 0) {
    if (StateIs(Engine, "Browse")) SetRowCount(0);
  } else if (Engine.GetRecordCount().ToInteger() >= MaxWindowRows) {
    SetRowCount(MaxWindowRows);
    // Trimming the rows cleared the insert row; its first cell takes the editor again.
    if (StateIs(Engine, "Insert")) FocusInsertRow();
  } else if (StateIs(Engine, "Browse")) {
    const int Count = Engine.GetRecordCount().ToInteger();
    if (GetRowCount() != Count) {
      if (FCurrentCell != nullptr && FCurrentCell->Row() >= Count)
        FCurrentCell = FColumns->GetColumn(0)->GetDataCell(0);
      SetRowCount(Count);
    }
  }

  const int Top = DecideWindowStart(Engine);
  const bool Inserting = StateIs(Engine, "Insert");
  const int FirstRow = Inserting ? 1 : 0;
  if (Inserting) {
    ScrollToLeftEdge();
    Engine.GotoRecNo(static_cast<int32_t>(Top));
  }
  const int Filled = FillWindow(Engine, FirstRow);
  if (Filled < GetRowCount()) EndWindowAtLastRecord(Engine, FirstRow, Filled);

  const int Count = Engine.GetRecordCount().ToInteger();
  if (Count >= Current) Engine.GotoRecNo(static_cast<int32_t>(Current));
  FollowCurrentRecord(Inserting);
  ShowWindowOnRecordBar(Count, Inserting);
}

// Leaves the engine on the record of the first row to fill and gives its number. Without a rule
// that decides a start, the current record is the first row.
int TQorFileDBGrid::DecideWindowStart(IFileDataSet& Engine) {
  const auto StepBackOverWindow = [&] {
    for (int I = 0; I < GetRowCount() - 1; ++I) Engine.StepPrior();
    FTopRecNo = Engine.GetRecNo().ToInteger();
    return FTopRecNo;
  };
  if (FTopRecNo >= 1) {
    Engine.GotoRecNo(static_cast<int32_t>(FTopRecNo));
    return FTopRecNo;
  }
  if (FEdgeMove) {
    int Top = Engine.GetRecNo().ToInteger();
    if (FCurrentAtBottom) {
      Top = StepBackOverWindow();
      FCurrentAtBottom = false;
    }
    if (FCurrentAtTop) {
      Top = Engine.GetRecNo().ToInteger();
      FTopRecNo = Top;
      FCurrentAtTop = false;
    }
    FEdgeMove = false;
    return Top;
  }
  if (!FFollowRecord || FTopRecNo == -1) return StepBackOverWindow();
  return Engine.GetRecNo().ToInteger();
}

// Fills the rows from StartRow on, from the record the engine stands on, and gives the number of
// rows that show a record of their own: a StepNext on the view's last record stays there, so a
// row whose record number is its predecessor's is past the end.
int TQorFileDBGrid::FillWindow(IFileDataSet& Engine, int StartRow) {
  const int Rows = GetRowCount();
  const int Count = FColumns->Count();
  int Previous = -1;
  for (int R = StartRow; R < Rows; ++R) {
    for (int I = 0; I < Count; ++I) {
      TColumnItem* Column = FColumns->GetColumn(I);
      const std::string Field = Trim(Column->DataField());
      TGridCell* Cell = Column->GetDataCell(R);
      if (Cell == nullptr) continue;
      const bool Filtered = !(Engine.GetFiltered() == false);
      const int RecNo = Engine.GetRecNo().ToInteger();
      if (I == 0) {
        if (R > StartRow && RecNo == Previous) return R;
        Previous = RecNo;
      }
      if (Filtered)
        Cell->SetRecordNumbers(-1, RecNo);
      else
        Cell->SetRecordNumbers(RecNo, -1);
      if (!Field.empty()) Cell->SetCellText(Engine.GetFieldValue(Field).ToString());
    }
    Engine.StepNext();
  }
  return Rows;
}

// The window ran past the view's end (its start was kept while records after it went): it starts
// as many records earlier as rows were left over, so that it ends at the last record, and rows
// that still find no record of their own (a view shorter than the window) are emptied.
void TQorFileDBGrid::EndWindowAtLastRecord(IFileDataSet& Engine, int FirstRow, int Filled) {
  TGridCell* First = FColumns->GetColumn(0)->GetDataCell(FirstRow);
  const int Shown = First != nullptr ? First->CellRecNo() : -1;
  if (Shown < 1) return;
  const int Top = std::max(1, Shown - (GetRowCount() - Filled));
  if (Top != Shown) {
    if (FTopRecNo >= 1) FTopRecNo = Top;
    Engine.GotoRecNo(static_cast<int32_t>(Top));
    Filled = FillWindow(Engine, FirstRow);
  }
  for (int R = Filled; R < GetRowCount(); ++R)
    for (int I = 0; I < FColumns->Count(); ++I)
      if (TGridCell* Cell = FColumns->GetColumn(I)->GetDataCell(R)) Cell->ClearCell();
}

// The insert row's first cell takes the editor and is the current cell: the row being typed is
// the one shown as current, and a save prompt takes the editor's text into that cell.
void TQorFileDBGrid::FocusInsertRow() {
  TGridCell* InsertCell = FColumns->GetCell(0, 0);
  if (InsertCell == nullptr) return;
  ChangeCurrentCell(InsertCell);
  InsertCell->FocusCell(false);
}

// The highlighted row is the current record's row. After a navigator move or a post the current
// cell goes to the first column of that row; otherwise it keeps its column. While that record is
// outside the window there is no current cell, and a navigator's request stays for the next
// redraw. While a record is inserted, the insert row stays the current row.
void TQorFileDBGrid::FollowCurrentRecord(bool Inserting) {
  if (Inserting) {
    if (FCurrentCell == nullptr || FCurrentCell->Row() != 0) ChangeCurrentCell(FColumns->GetCell(0, 0));
    return;
  }
  const int Row = FindCurrentRecordRow();
  if (Row < 0) {
    if (FCurrentCell != nullptr) ChangeCurrentCell(nullptr);
    return;
  }
  const int Col = FFollowRecord || FCurrentCell == nullptr ? 0 : FCurrentCell->Col();
  TGridCell* Cell = FColumns->GetCell(Col, Row);
  ChangeCurrentCell(Cell != nullptr ? Cell : FColumns->GetCell(0, Row));
  FFollowRecord = false;
}

void TQorFileDBGrid::UpdateGridState(IFileDataSet& Engine) {
  if (StateIs(Engine, "InActive") && FDataSource == nullptr) {
    RemoveLastRow();
    DeleteAllColumns();
  }
  if (StateIs(Engine, "Browse")) {
    if (FColumns->Count() == 0) BuildColumns();
    ForgetTyping();
  }
  if (StateIs(Engine, "Insert") && !FIsReadOnly) {
    AddRow();
    ClearFirstRow();
    FEditRow = 0;
    FocusInsertRow();
    FTopRecNo = -1;
  }
  if (StateIs(Engine, "Cancel")) {
    ForgetTyping();
    DetachEditorsAfterCancel();
    // When the insert row was the current row, the next redraw gives that back to the current
    // record (for a cancelled edit in the first cell this is the same cell).
    if (FCurrentCell != nullptr && FCurrentCell == FColumns->GetCell(0, 0)) FFollowRecord = true;
  }
  // A key cell takes typing only while its record is inserted.
  if (auto* Cell = dynamic_cast<TGridCell*>(FInplaceEdit->Parent()))
    FInplaceEdit->SetReadOnly(Cell->EditorLocked());
}

void TQorFileDBGrid::ForgetTyping() {
  for (int C = 0; C < FColumns->Count(); ++C) {
    TColumnItem* Column = FColumns->GetColumn(C);
    for (int R = 0; R < Column->DataCellCount(); ++R)
      if (TGridCell* Cell = FColumns->GetCell(C, R)) Cell->SetIsModify(false);
  }
  if (auto* Cell = dynamic_cast<TGridCell*>(FInplaceEdit->Parent());
      Cell != nullptr && FInplaceEdit->Text() != Cell->CellText())
    FInplaceEdit->SetText(Cell->CellText());
  if (auto* Cell = dynamic_cast<TGridCell*>(FInplaceComboBox->Parent());
      Cell != nullptr && FInplaceComboBox->Text() != Cell->CellText())
    FInplaceComboBox->SetText(Cell->CellText());
}

void TQorFileDBGrid::DetachEditorsAfterCancel() {
  FInplaceEdit->Hide();
  FInplaceEdit->SetParent(nullptr);
  FInplaceEdit->OnKeyPress.Clear();
  FInplaceEdit->OnEdited.Clear();
  FInplaceComboBox->OnChange.Clear();
  FInplaceComboBox->OnKeyPress.Clear();
  FInplaceComboBox->Hide();
  FInplaceComboBox->SetParent(nullptr);
  FEllipsisButton->SetParent(nullptr);
  FEllipsisButton->OnClick.Clear();
  FEllipsisButton->Hide();
  RemoveLastRow();
}

// ---- Requests for the next redraw ---------------------------------------------------------------

void TQorFileDBGrid::MarkNavigatorMove(bool ResetTop) {
  FEdgeMove = false;
  FFollowRecord = true;
  IFileDataSet* Engine = BoundEngine();
  if (ResetTop && Engine != nullptr && !StateIs(*Engine, "Edit")) FTopRecNo = -1;
}

void TQorFileDBGrid::MarkEdgeMove() {
  FEdgeMove = true;
  FFollowRecord = false;
}

int TQorFileDBGrid::CurrentCellRow() const { return FCurrentCell != nullptr ? FCurrentCell->Row() : -1; }

// In a filtered view the first row's FRecNo is -1, so the window is decided anew.
void TQorFileDBGrid::KeepTop() {
  if (GetRowCount() < 1) return;
  FTopRecNo = FColumns->GetColumn(0)->GetDataCell(0)->RecNo();
}

int TQorFileDBGrid::RecordNumberOfRow(int Row) const {
  TGridCell* Cell = FColumns->GetCell(0, Row);
  return Cell != nullptr ? Cell->CellRecNo() : -1;
}

// Another grid of the same data source made its cell (Col, Row) current, on the record at RecNo:
// this grid makes its own cell of that record current (none when its window does not show it).
// When its own current cell stood on an edge row (or it had none) it also re-anchors its window
// at the next redraw, with the current record in that edge row.
void TQorFileDBGrid::SyncToCell(int Col, int Row, int RecNo) {
  FInplaceEdit->Hide();
  FEllipsisButton->Hide();
  FInplaceComboBox->Hide();
  const int RecordRow = RecNo >= 1 ? FindRecordRow(RecNo) : -1;
  TGridCell* Target = RecordRow >= 0 ? FColumns->GetCell(Col, RecordRow) : nullptr;
  const int Own = FCurrentCell != nullptr ? FCurrentCell->Row() : 0;
  if (Own > 0 && Own < 9) {
    FCurrentCell = Target;
    RepaintRow(Own);
    if (FCurrentCell != nullptr) RepaintRow(FCurrentCell->Row());
    return;
  }
  FTopRecNo = -1;
  MarkEdgeMove();
  if (Own == 9) {
    FCurrentAtTop = false;
    FCurrentAtBottom = true;
    RepaintRow(9);
  }
  if (Own == 0) {
    FCurrentAtTop = true;
    FCurrentAtBottom = false;
    RepaintRow(0);
  }
  FCurrentCell = Target;
  if (FCurrentCell != nullptr) RepaintRow(FCurrentCell->Row());
}

void TQorFileDBGrid::ResyncEngine() {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr) return;
  const int Count = Engine->GetResyncCount().ToInteger();
  for (int I = 0; I < Count; ++I) Engine->ResyncStep();
  if (Count == 0 || !StateIs(*Engine, "Browse")) return;
  // The record under the person's cell stays in its row, also in a filtered view, whose window
  // the other grids decide anew.
  const int Col = FCurrentCell != nullptr ? FCurrentCell->Col() : 0;
  const int Row = FCurrentCell != nullptr ? FCurrentCell->Row() : 0;
  FDataSource->KeepGridTops();
  if (TGridCell* Cell = BringRecordIntoView(Engine->GetRecNo().ToInteger(), Col, Row)) {
    ChangeCurrentCell(Cell);
    Cell->FocusCell(true);
  }
}

// ---- Other programs' changes shown as they come --------------------------------------------------

// An editor is open while it is shown in a cell; before it was first placed it has no cell, and
// a hidden one keeps its cell.
bool TQorFileDBGrid::EditorOpen() const {
  const auto Open = [](const TControl* Editor) { return Editor->Visible() && Editor->Parent() != nullptr; };
  return Open(FInplaceEdit) || Open(FInplaceComboBox) || Open(FEllipsisButton);
}

void TQorFileDBGrid::MarkWindowStart(IFileDataSet& Engine, IOthersChanges& Changes) {
  FMarkedTop.clear();
  FMarkedTopRecNo = RecordNumberOfRow(0);
  FMarkedCurrentShown = FindCurrentRecordRow() >= 0;
  if (FMarkedTopRecNo < 1) return;
  Engine.GotoRecNo(static_cast<int32_t>(FMarkedTopRecNo));
  FMarkedTop = Changes.GetBookmark();
}

// The window starts with its first record again, or where that stood when it went. When that
// pushes the current record out of a window that showed it, the window moves just enough to show
// it in its first or last row.
void TQorFileDBGrid::KeepWindowStart(IFileDataSet& Engine, IOthersChanges& Changes) {
  const int Count = Engine.GetRecordCount().ToInteger();
  if (FMarkedTopRecNo < 1 || Count < 1) {
    FTopRecNo = -1;
    return;
  }
  const int Rows = std::min(MaxWindowRows, Count);
  int Top = FMarkedTop.empty() ? 0 : Changes.BookmarkRecNo(FMarkedTop);
  if (Top < 1) Top = FMarkedTopRecNo;
  const int Current = Engine.GetRecNo().ToInteger();
  if (FMarkedCurrentShown && Current >= 1) {
    if (Current < Top) Top = Current;
    if (Current > Top + Rows - 1) Top = Current - Rows + 1;
  }
  FTopRecNo = std::clamp(Top, 1, Count - Rows + 1);
  FEdgeMove = false;
  FFollowRecord = false;
}

// The row's record is told by its number and by its first column's text (the key, in a grid laid
// out as the table is), as the record window filled them.
void TQorFileDBGrid::KeepCurrentRecordShown(IFileDataSet& Engine) {
  if (FCurrentCell == nullptr || FDataSource == nullptr || !StateIs(Engine, "Browse")) return;
  const int Row = FCurrentCell->Row();
  TGridCell* First = FColumns->GetCell(0, Row);
  const std::string Field = First != nullptr ? Trim(First->Column()->DataField()) : std::string();
  const bool Shown = FindCurrentRecordRow() == Row &&
                     (Field.empty() || Engine.GetFieldValue(Field).ToString() == First->CellText());
  if (Shown) return;
  const int Col = FCurrentCell->Col();
  // The editor comes back only where the focus was: a click elsewhere keeps its target.
  const bool Focused = FCurrentCell->HoldsFocus();
  FDataSource->KeepGridTops();
  if (TGridCell* Cell = BringRecordIntoView(Engine.GetRecNo().ToInteger(), Col, Row)) {
    ChangeCurrentCell(Cell);
    if (Focused) Cell->FocusCell(true);
  }
}

// ---- Moving to a record by its position ---------------------------------------------------------

TGridCell* TQorFileDBGrid::BringRecordIntoView(int RecNo, int Col, int PreferredRow) {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || !(Engine->GetActive() == true)) return nullptr;
  const int Count = Engine->GetRecordCount().ToInteger();
  if (Count < 1) return nullptr;
  RecNo = std::clamp(RecNo, 1, Count);
  const int Rows = std::min(MaxWindowRows, Count);
  const int Row = std::clamp(PreferredRow, 0, Rows - 1);
  FTopRecNo = std::clamp(RecNo - Row, 1, Count - Rows + 1);
  FEdgeMove = false;
  FFollowRecord = false;
  Engine->GotoRecNo(static_cast<int32_t>(RecNo));
  FDataSource->RefreshControls();
  const int Shown = FindRecordRow(RecNo);
  if (Shown < 0) return nullptr;
  TGridCell* Cell = FColumns->GetCell(Col, Shown);
  return Cell != nullptr ? Cell : FColumns->GetCell(0, Shown);
}

void TQorFileDBGrid::GoToRecord(int RecNo, int Col, int PreferredRow) {
  if (FDataSource == nullptr) return;
  if (TGridCell* Cell = BringRecordIntoView(RecNo, Col, PreferredRow)) {
    ChangeCurrentCell(Cell);
    Cell->FocusCell(false);
    FDataSource->SyncGridCells(this, Col, Cell->Row());
  }
  FDataSource->KeepGridTops();
  ResyncEngine();
  FDataSource->RefreshNavigators();
}

// ---- The record bar -----------------------------------------------------------------------------

// The thumb stands at the window's first record among the view's records (with a filter on, among
// those that pass it) and is as long as the window is among them.
void TQorFileDBGrid::ShowWindowOnRecordBar(int Count, bool Inserting) {
  const int FirstRow = Inserting ? 1 : 0;
  const int Rows = std::max(0, GetRowCount() - FirstRow);
  TGridCell* First = FColumns->Count() > 0 ? FColumns->GetCell(0, FirstRow) : nullptr;
  const int Top = First != nullptr && First->CellRecNo() >= 1 ? First->CellRecNo() : 1;
  DrivenScrollBar()->SetScrollInfo(std::max(0, Count - Rows), std::max(1, Rows), Top - 1);
  FViewRecordCount = Count;
  FShowsInsertRow = Inserting;
  AccessibleTableChanged();
}

void TQorFileDBGrid::DrivenScroll(TScrollCode Code, int Position) {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || !(Engine->GetActive() == true) || GetRowCount() == 0) return;
  if (StateIs(*Engine, "Insert")) return;
  const bool Browsing = StateIs(*Engine, "Browse");
  TGridCell* From = FCurrentCell != nullptr ? FCurrentCell : FColumns->GetCell(0, 0);
  if (From == nullptr) return;
  const int Count = Engine->GetRecordCount().ToInteger();
  switch (Code) {
    case scLineUp:
      From->MoveToRecord(From->CellRecNo() - 1, From->Row());
      break;
    case scLineDown:
      From->MoveToRecord(From->CellRecNo() + 1, From->Row());
      break;
    case scPageUp:
      From->MoveToRecord(From->CellRecNo() - MaxWindowRows, From->Row());
      break;
    case scPageDown:
      From->MoveToRecord(From->CellRecNo() + MaxWindowRows, From->Row());
      break;
    case scTop:
      From->MoveToRecord(1, 0);
      break;
    case scBottom:
      From->MoveToRecord(Count, GetRowCount() - 1);
      break;
    case scTrack:
      if (FTrackRow < 0) {
        FTrackRow = FCurrentCell != nullptr ? FCurrentCell->Row() : 0;
        FTrackCol = FCurrentCell != nullptr ? FCurrentCell->Col() : 0;
      }
      // An edited record keeps its window until the thumb is let go.
      if (!Browsing) return;
      FTopRecNo = std::clamp(Position + 1, 1, std::max(1, Count - GetRowCount() + 1));
      FEdgeMove = false;
      FFollowRecord = false;
      RefreshGridWindow(*Engine);
      break;
    case scPosition: {
      const int Row = FTrackRow >= 0 ? FTrackRow : From->Row();
      const int Col = FTrackRow >= 0 ? FTrackCol : From->Col();
      FTrackRow = -1;
      const int To = Position + 1 + Row;
      if (Browsing)
        GoToRecord(To, Col, Row);
      else
        From->MoveToRecord(To, Row);
      break;
    }
  }
}

}  // namespace qf
