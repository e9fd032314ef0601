// The record window: which records the grid's rows show and how the window follows the engine.
//
// RefreshGridWindow is the grid's share of the data source's redraw: it fixes the row count,
// decides the record of the first row, fills the rows and puts the engine back on its current
// record, all with the quiet moves (GotoRecNo, StepPrior, StepNext), which report nothing back,
// so the redraw never runs inside itself. The movers (navigator, cells) leave requests for the
// next redraw in the grid's flags: FTopRecNo (a decided start, or -1 for a new one), FEdgeMove
// with FCurrentAtTop / FCurrentAtBottom (a key move crossed the window's edge) and FFollowRecord
// (a navigator move or post: the current cell follows the record afterwards).
#include "controls/QorFileDataSource.h"
#include "dataset/EngineState.h"
#include "grid/GridCell.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/SysUtils.h"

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
      if (FCurrentCell != nullptr && FCurrentCell->Row() >= Count) FCurrentCell = FColumns->GetColumn(0)->GetDataCell(0);
      SetRowCount(Count);
    }
  }

  const int Top = DecideWindowStart(Engine);
  if (StateIs(Engine, "Insert")) {
    ScrollToLeftEdge();
    Engine.GotoRecNo(static_cast<int32_t>(Top));
    FillWindow(Engine, 1);
  } else {
    FillWindow(Engine, 0);
  }

  if (Engine.GetRecordCount().ToInteger() >= Current) Engine.GotoRecNo(static_cast<int32_t>(Current));
  FollowCurrentRecord();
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

// Rows past the view's end show what the engine gives after its last StepNext; the fill does
// not look for the end.
void TQorFileDBGrid::FillWindow(IFileDataSet& Engine, int StartRow) {
  const int Rows = GetRowCount();
  const int Count = FColumns->Count();
  for (int R = StartRow; R < Rows; ++R) {
    for (int I = 0; I < Count; ++I) {
      TColumnItem* Column = FColumns->GetColumn(I);
      const std::string Field = Trim(Column->DataField());
      TGridCell* Cell = Column->GetDataCell(R);
      if (Cell == nullptr) continue;
      if (!(Engine.GetFiltered() == false))
        Cell->SetRecordNumbers(-1, Engine.GetRecNo().ToInteger());
      else
        Cell->SetRecordNumbers(Engine.GetRecNo().ToInteger(), -1);
      if (!Field.empty()) Cell->SetCellText(Engine.GetFieldValue(Field).ToString());
    }
    Engine.StepNext();
  }
}

// The insert row's first cell takes the editor and is the current cell: the row being typed is
// the one shown as current, and a save prompt takes the editor's text into that cell.
void TQorFileDBGrid::FocusInsertRow() {
  TGridCell* InsertCell = FColumns->GetCell(0, 0);
  if (InsertCell == nullptr) return;
  ChangeCurrentCell(InsertCell);
  InsertCell->FocusCell(false);
}

// After a navigator move or a post the current cell moves to the row of the current record;
// while that record is outside the window the request stays for the next redraw.
void TQorFileDBGrid::FollowCurrentRecord() {
  const int Row = FindCurrentRecordRow();
  if (!FFollowRecord || Row < 0) return;
  ChangeCurrentCell(FColumns->GetColumn(0)->GetDataCell(Row));
  FFollowRecord = false;
}

void TQorFileDBGrid::UpdateGridState(IFileDataSet& Engine) {
  if (StateIs(Engine, "InActive") && FDataSource == nullptr) {
    RemoveLastRow();
    DeleteAllColumns();
  }
  if (StateIs(Engine, "Browse") && FColumns->Count() == 0) BuildColumns();
  if (StateIs(Engine, "Insert") && !FIsReadOnly) {
    AddRow();
    ClearFirstRow();
    FEditRow = 0;
    FocusInsertRow();
    FTopRecNo = -1;
  }
  if (StateIs(Engine, "Cancel")) {
    DetachEditorsAfterCancel();
    // When the insert row was the current row, the next redraw gives that back to the current
    // record (for a cancelled edit in the first cell this is the same cell).
    if (FCurrentCell != nullptr && FCurrentCell == FColumns->GetCell(0, 0)) FFollowRecord = true;
  }
}

void TQorFileDBGrid::DetachEditorsAfterCancel() {
  FInplaceEdit->Hide();
  FInplaceEdit->SetParent(nullptr);
  FInplaceEdit->OnKeyPress.Clear();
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

// Another grid of the same data source made its cell (Col, Row) current: this grid takes over
// the position; when its own current cell stood on an edge row (or it had none) it also
// re-anchors its window there at the next redraw.
void TQorFileDBGrid::SyncToCell(int Col, int Row) {
  FInplaceEdit->Hide();
  FEllipsisButton->Hide();
  FInplaceComboBox->Hide();
  const int Own = FCurrentCell != nullptr ? FCurrentCell->Row() : 0;
  if (Own > 0 && Own < 9) {
    FCurrentCell = FColumns->GetCell(Col, Row);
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
  FCurrentCell = FColumns->GetCell(Col, Row);
  if (FCurrentCell != nullptr) RepaintRow(FCurrentCell->Row());
}
