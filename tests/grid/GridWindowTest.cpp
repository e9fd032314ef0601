// The record window on the recording fake engine: which records the rows show under each rule
// for the window's start, the row count, the insert row, read-only grids, filtered views, the
// requests that the movers leave for the next redraw, and two grids kept in step.
#include "tests/grid/GridFixture.h"

#include "controls/QorFileDBNavigator.h"

using namespace qf;

namespace {

// "CustNo#From|...|CustNo#To", the texts of a column showing records From to To.
std::string Records(int From, int To, const char* Field = "CustNo") {
  std::string S;
  // Records joins one text per record from From to To with "|". For example, Records(8, 10) gives
  // "CustNo#8|CustNo#9|CustNo#10", and From > To gives "".
  for (int R = From; R <= To; ++R) S += (R > From ? "|" : "") + std::string(Field) + "#" + std::to_string(R);
  return S;
}

std::string Repeat(const std::string& Part, int Times) {
  std::string S;
  // Parts are joined with ";", so Repeat("StepPrior", 2) gives "StepPrior;StepPrior" and zero
  // times gives "".
  for (int I = 0; I < Times; ++I) S += (I > 0 ? ";" : "") + Part;
  return S;
}

// This fixture adds a two-column binding helper and a way to read the current cell's row.
class GridWindowTest : public GridFixture {
 protected:
  // A grid on the first two fields, bound to an open data set of Count records standing on RecNo;
  // the binding has drawn the window once.
  void Bound(int Count, int RecNo) {
    AddColumns({"CustNo", "Company"});
    Open(Count, RecNo);
    Bind();
  }
  // It returns -1 when there is no current cell, the same value TWindowCase::CurrentRow uses for
  // none.
  int CurrentRow() const { return Grid->CurrentCell() != nullptr ? Grid->CurrentCell()->Row() : -1; }
};

// ---- The window's start -------------------------------------------------------------------------

struct TWindowCase {
  const char* What;
  int Records, Current;
  int Top;  // FTopRecNo before the redraw
  // Request is the mover request set on the grid before the single redraw.
  enum { None, EdgeTop, EdgeBottom, Follow } Request;
  std::string Rows;  // the first column's texts afterwards
  // TopAfter is TopRecNo() after the redraw.
  int TopAfter;
  int CurrentRow;  // the current cell's row afterwards, -1 for none
};

// gtest prints a case by its What text in failure messages.
std::ostream& operator<<(std::ostream& Out, const TWindowCase& C) { return Out << C.What; }

class GridWindowRules : public GridWindowTest, public ::testing::WithParamInterface<TWindowCase> {};

// Each case binds on record 1. It then moves the engine, sets the top and one request directly,
// with no notification, and lets a single RefreshControls redraw.
TEST_P(GridWindowRules, RowsShowTheChosenRecords) {
  const TWindowCase& C = GetParam();
  Bound(C.Records, 1);
  // The engine's position changes without telling the grid, so only the redraw can pick the new
  // record up.
  E.RecNo = C.Current;
  Grid->SetTopRecNo(C.Top);
  switch (C.Request) {
    case TWindowCase::EdgeTop:
      Grid->MarkEdgeMove();
      Grid->SetCurrentAtTop(true);
      break;
    case TWindowCase::EdgeBottom:
      Grid->MarkEdgeMove();
      Grid->SetCurrentAtBottom(true);
      break;
    case TWindowCase::Follow:
      Grid->MarkNavigatorMove(false);
      break;
    case TWindowCase::None:
      break;
  }
  // One redraw must clear every edge mark.
  Source->RefreshControls();
  EXPECT_EQ(ColumnTexts(0), C.Rows);
  EXPECT_EQ(Grid->TopRecNo(), C.TopAfter);
  EXPECT_EQ(CurrentRow(), C.CurrentRow);
  // The window is filled by stepping the engine, so it must be returned to the current record
  // afterwards.
  EXPECT_EQ(E.RecNo, C.Current) << "the engine is back on the current record";
  EXPECT_FALSE(Grid->EdgeMove());
  EXPECT_FALSE(Grid->CurrentAtTop());
  EXPECT_FALSE(Grid->CurrentAtBottom());
  // The request to follow stays while the current record is outside the window.
  EXPECT_EQ(Grid->FollowRecord(), C.Request == TWindowCase::Follow && C.CurrentRow < 0);
  // Every filled cell carries its record's number.
  for (int R = 0; R < Grid->GetRowCount(); ++R)
    EXPECT_EQ("CustNo#" + std::to_string(Cell(1, R)->RecNo()), Cell(0, R)->CellText()) << R;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridWindowRules,
    ::testing::Values(
        TWindowCase{"fresh window in the middle", 25, 17, -1, TWindowCase::None, Records(8, 17), 8, 9},
        TWindowCase{"fresh window near the start", 25, 3, -1, TWindowCase::None, Records(1, 10), 1, 2},
        TWindowCase{"kept top", 25, 12, 8, TWindowCase::None, Records(8, 17), 8, 4},
        TWindowCase{"kept top, the current cell follows", 25, 12, 8, TWindowCase::Follow, Records(8, 17), 8,
                    4},
        TWindowCase{"edge move up", 25, 7, -1, TWindowCase::EdgeTop, Records(7, 16), 7, 0},
        TWindowCase{"edge move down", 25, 18, -1, TWindowCase::EdgeBottom, Records(9, 18), 9, 9},
        TWindowCase{"edge move down near the start", 25, 4, -1, TWindowCase::EdgeBottom, Records(1, 10), 1,
                    3},
        TWindowCase{"navigator move with the top reset", 25, 18, -1, TWindowCase::Follow, Records(9, 18), 9,
                    9},
        // The current record as the first row would leave the last row past the view's end.
        TWindowCase{"navigator move with the top undecided", 25, 17, 0, TWindowCase::Follow, Records(16, 25),
                    0, 1},
        TWindowCase{"kept top past the end", 25, 24, 20, TWindowCase::None, Records(16, 25), 16, 8},
        TWindowCase{"current record outside the kept window", 25, 15, 1, TWindowCase::Follow, Records(1, 10),
                    1, -1},
        TWindowCase{"fewer than ten records", 6, 4, -1, TWindowCase::None, Records(1, 6), 1, 3},
        TWindowCase{"no records", 0, -1, -1, TWindowCase::None, "", -1, -1}),
    [](const ::testing::TestParamInfo<TWindowCase>& Info) { return "Case" + std::to_string(Info.index); });

// The trace shows the whole fresh fill. Nine steps back from 17 reach 8, ten reads go forward,
// GotoRecNo(17) returns, and each row's record number is read.
TEST_F(GridWindowTest, AFreshRedrawStepsBackOverTheWindowFillsAndReturns) {
  AddColumns({"CustNo"});
  Open(25, 17);
  Bind();
  // A top of -1 asks for a fresh window rather than a kept one.
  Grid->SetTopRecNo(-1);
  Source->RefreshControls();
  EXPECT_EQ(T.Take(), "GetState;GetState;GetActive;GetRecNo;GetRecordCount;GetRecordCount;GetState;" +
                          Repeat("StepPrior", 9) + ";GetRecNo;GetState;" +
                          Repeat("GetFiltered;GetRecNo;GetFieldValue(CustNo);StepNext", 10) +
                          ";GetRecordCount;GotoRecNo(17);" + Repeat("GetRecNo", 10));
  EXPECT_EQ(ColumnTexts(0), Records(8, 17));
  EXPECT_EQ(Grid->TopRecNo(), 8);
}

// A grid on 25 records with its current cell in row 8 is redrawn on a view of only 6 records.
TEST_F(GridWindowTest, AShrinkingViewTakesTheCurrentCellToTheFirstRowBeforeItsRowGoes) {
  Bound(25, 17);
  Grid->SetCurrentCell(Cell(1, 8));
  E.RecordCount = 6;
  E.RecNo = 4;
  // The tops are reset so the shrunken view gets a fresh window; records 1..6 with record 4 in row
  // 3.
  Source->ResetGridTops();
  Source->RefreshControls();
  EXPECT_EQ(Grid->GetRowCount(), 6);
  // Its row gone, the current cell went to the first column, and from there to the current
  // record's row.
  EXPECT_EQ(Grid->CurrentCell(), Cell(0, 3));
  EXPECT_EQ(ColumnTexts(1), Records(1, 6, "Company"));
  // A current cell in the current record's row is kept.
  Grid->SetCurrentCell(Cell(1, 3));
  // Record 4 still sits in row 3 of a four-record view, so this current cell stays.
  E.RecordCount = 4;
  Source->RefreshControls();
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));
}

// A column with no field has no record value to refill it.
TEST_F(GridWindowTest, AColumnWithoutFieldKeepsItsTextsWhileTheRowCountStays) {
  AddColumns({"CustNo"});
  Grid->Columns()->Add();
  Open(25, 17);
  Bind();
  for (int R = 0; R < 10; ++R) Cell(1, R)->SetCellText("note");
  E.RecNo = 20;
  // A fresh window around record 20 covers 11..20. The row count stays 10, so the notes typed into
  // the field-less column stay, while the cells' record numbers move.
  Source->ResetGridTops();
  Source->RefreshControls();
  EXPECT_EQ(Cell(1, 9)->CellText(), "note");
  EXPECT_EQ(Cell(1, 9)->RecNo(), 20);
  EXPECT_EQ(ColumnTexts(0), Records(11, 20));
}

// A closed engine drops the rows and the top but keeps the columns.
TEST_F(GridWindowTest, AClosedEngineLeavesOnlyTheTitleRow) {
  Bound(25, 17);
  DS->SetActive(false);
  // After Close, the grid only asks for state and activity and reads no records.
  EXPECT_EQ(T.Take(), "Close;GetState;GetState;GetActive");
  EXPECT_EQ(Grid->GetRowCount(), 0);
  EXPECT_EQ(Grid->Columns()->Count(), 2) << "a grid with its data source keeps its columns";
  EXPECT_EQ(Grid->TopRecNo(), -1);
  // A grid that lost its data source loses its columns when the engine closes.
  Grid->SetRowCount(3);
  // This calls UpdateGridState directly, because the grid no longer hears from the data source.
  Grid->SetDataSource(nullptr);
  Grid->UpdateGridState(*DS->Engine());
  EXPECT_EQ(Grid->Columns()->Count(), 0);
}

// In a filtered view, cells carry no record number (-1), only FilteredRecNo. Row R shows filtered
// record R + 3, since the window 3..12 ends on current record 12.
TEST_F(GridWindowTest, AFilteredViewKeepsFilteredNumbersAndIsDecidedAnewAfterAKeptTop) {
  Bound(25, 12);
  E.Filtered = true;
  Source->ResetGridTops();
  Source->RefreshControls();
  EXPECT_EQ(ColumnTexts(0), Records(3, 12));
  for (int C = 0; C < 2; ++C)
    for (int R = 0; R < 10; ++R) {
      EXPECT_EQ(Cell(C, R)->RecNo(), -1);
      EXPECT_EQ(Cell(C, R)->FilteredRecNo(), R + 3);
    }
  EXPECT_EQ(Grid->FindCurrentRecordRow(), 9);
  // KeepGridTops keeps no top for a filtered view, so the next redraw decides the window again.
  Source->KeepGridTops();
  EXPECT_EQ(Grid->TopRecNo(), -1);
  // Unfiltered, the first row's record is kept.
  E.Filtered = false;
  Source->RefreshControls();
  Source->KeepGridTops();
  EXPECT_EQ(Grid->TopRecNo(), 3);
}

// ---- Insert, cancel and read-only grids ---------------------------------------------------------

TEST_F(GridWindowTest, InsertWithFewRecordsOpensAnEmptyRowAboveThemAndCancelDropsTheExtraRow) {
  // With 4 records an insert adds a fifth row, an empty one on top, while the engine stays on
  // record 2.
  Bound(4, 2);
  ASSERT_EQ(Grid->GetRowCount(), 4);
  E.Insert();
  const std::string Trace = T.Take();
  // Opening the insert row does not move the engine: its first cell carries no record.
  // (Placing the editor in the key cell asks for its size and whether it takes input, then the
  // state change makes it take input.)
  const std::string Opening =
      "Insert;GetState;GetState;GetState;GetActive;GetState;GetActive;FieldExists(CustNo);GetFieldSize(CustNo);"
      "GetActive;GetDataReadOnly;GetActive;IsKeyField(CustNo);GetState;GetState;GetActive;GetDataReadOnly;GetActive;"
      "IsKeyField(CustNo);GetState;GetOrderByDesc;GetFiltered;";
  // Only the opening of the trace is fixed; the fill that follows is checked by its first move.
  EXPECT_EQ(Trace.substr(0, Opening.size()), Opening) << Trace;
  // The first GotoRecNo, if any, must be GotoRecNo(1). If neither text is found, both sides are
  // npos and the check still passes.
  EXPECT_EQ(Trace.find("GotoRecNo"), Trace.find("GotoRecNo(1)")) << "the first move is the fill's";
  EXPECT_EQ(Grid->GetRowCount(), 5);
  // The leading "|" is the empty insert row.
  EXPECT_EQ(ColumnTexts(0), "|" + Records(1, 4));
  EXPECT_EQ(ColumnTexts(1), "|" + Records(1, 4, "Company"));
  EXPECT_EQ(Cell(0, 0)->CellRecNo(), -1);
  EXPECT_EQ(Cell(1, 0)->CellRecNo(), -1);
  EXPECT_EQ(Grid->EditRow(), 0);
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), Cell(0, 0));
  EXPECT_TRUE(Grid->InplaceEdit()->Visible());
  EXPECT_EQ(E.RecNo, 2);

  // Cancel removes the insert row. It also detaches the editor, combo box and ellipsis button, and
  // clears their handlers.
  E.Cancel();
  EXPECT_EQ(Grid->GetRowCount(), 4);
  EXPECT_EQ(ColumnTexts(0), Records(1, 4));
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), nullptr);
  EXPECT_FALSE(Grid->InplaceEdit()->Visible());
  EXPECT_FALSE(Grid->InplaceEdit()->OnKeyPress.Assigned());
  EXPECT_FALSE(Grid->InplaceComboBox()->OnKeyPress.Assigned());
  EXPECT_FALSE(Grid->InplaceComboBox()->OnChange.Assigned());
  EXPECT_FALSE(Grid->EllipsisButton()->OnClick.Assigned());
  EXPECT_EQ(Grid->InplaceComboBox()->Parent(), nullptr);
  EXPECT_EQ(Grid->EllipsisButton()->Parent(), nullptr);
}

// Ten rows hold the insert row plus only nine records, 8..16, so current record 17 falls below the
// window.
TEST_F(GridWindowTest, InsertWithManyRecordsTrimsToTenRowsAndFocusesTheInsertRowAgain) {
  Bound(30, 17);
  E.Insert();
  EXPECT_EQ(Grid->GetRowCount(), 10);
  EXPECT_EQ(ColumnTexts(0), "|" + Records(8, 16));
  EXPECT_EQ(Cell(0, 0)->CellRecNo(), -1);
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), Cell(0, 0));
  EXPECT_TRUE(Grid->InplaceEdit()->Visible());
  EXPECT_EQ(Grid->EditRow(), 0);
  EXPECT_EQ(E.RecNo, 17);
}

// With no records, the insert row is the only row, and Cancel returns to none.
TEST_F(GridWindowTest, InsertWithNoRecordsKeepsOnlyTheInsertRow) {
  Bound(0, -1);
  ASSERT_EQ(Grid->GetRowCount(), 0);
  E.Insert();
  EXPECT_EQ(Grid->GetRowCount(), 1);
  EXPECT_EQ(ColumnTexts(0), "");
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), Cell(0, 0));
  E.Cancel();
  EXPECT_EQ(Grid->GetRowCount(), 0);
}

// Read-only is set before binding. The insert trace then shows only state and order queries, with
// no editor placement.
TEST_F(GridWindowTest, AReadOnlyGridIgnoresTheInsert) {
  Grid->SetIsReadOnly(true);
  Bound(25, 17);
  E.Insert();
  EXPECT_EQ(T.Take(), "Insert;GetState;GetState;GetState;GetState;GetOrderByDesc;GetFiltered;GetState;GetState;GetState");
  EXPECT_EQ(Grid->GetRowCount(), 10);
  EXPECT_EQ(ColumnTexts(0), Records(8, 17));
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), nullptr);
  EXPECT_EQ(Grid->EditRow(), -1);
}

// ---- Requests from the movers -------------------------------------------------------------------

TEST_F(GridWindowTest, PrepareForNextOrPriorResetsTheTopOnlyAtTheWindowsEdge) {
  // For Next, the top resets only from the last row (9) or with no current cell. For Prior, it
  // resets only from row 0 or with none. Edit never resets it. First and Last always do, and Post
  // resets in Browse and Insert but not in Edit. Every case sets follow and clears the edge mark.
  Bound(25, 17);
  struct Case {
    const char* Move;
    int CurrentRow;  // -1: no current cell
    const char* State;
    bool Reset;
  };
  for (const Case& C : {Case{"Next", 9, "Browse", true}, Case{"Next", 5, "Browse", false}, Case{"Next", 0, "Browse", false},
                        Case{"Next", -1, "Browse", true}, Case{"Prior", 0, "Browse", true},
                        Case{"Prior", 9, "Browse", false}, Case{"Prior", -1, "Browse", true},
                        Case{"Next", 9, "Edit", false}, Case{"First", 4, "Browse", true},
                        Case{"Last", 4, "Browse", true}, Case{"Post", 4, "Browse", true},
                        Case{"Post", 4, "Insert", true}, Case{"Post", 4, "Edit", false}}) {
    // Each pass restores top 8 and an edge mark, so every Prepare call is seen clearing the mark.
    Grid->SetTopRecNo(8);
    Grid->MarkEdgeMove();
    Grid->SetCurrentCell(C.CurrentRow >= 0 ? Cell(0, C.CurrentRow) : nullptr);
    E.State = C.State;
    const std::string Move = C.Move;
    if (Move == "Next") Source->PrepareGridsForNext();
    if (Move == "Prior") Source->PrepareGridsForPrior();
    if (Move == "First") Source->PrepareGridsForFirst();
    if (Move == "Last") Source->PrepareGridsForLast();
    if (Move == "Post") Source->PrepareGridsForPost();
    EXPECT_EQ(Grid->TopRecNo(), C.Reset ? -1 : 8) << Move << " from row " << C.CurrentRow << " in " << C.State;
    EXPECT_TRUE(Grid->FollowRecord()) << Move;
    EXPECT_FALSE(Grid->EdgeMove()) << Move;
  }
  E.State = "Browse";
  // Without a data source a grid cannot tell the state and keeps its top.
  Grid->SetDataSource(nullptr);
  Grid->SetTopRecNo(8);
  Grid->MarkNavigatorMove(true);
  EXPECT_EQ(Grid->TopRecNo(), 8);
  EXPECT_TRUE(Grid->FollowRecord());
}

// Three records fit in one window. Next from record 1 redraws it in full, with two steps back and
// GotoRecNo(2), and moves the current cell to row 1.
TEST_F(GridWindowTest, NavigatorNextRedrawsTheWholeWindowAroundTheNewRecord) {
  AddColumns({"CustNo"});
  Open(3, 1);
  auto* Nav = new TQorFileDBNavigator(Form.get());
  Nav->SetParent(Form.get());
  Nav->SetTop(400);
  Nav->SetDataSource(Source);
  Bind();
  ASSERT_EQ(ColumnTexts(0), Records(1, 3));
  Grid->SetCurrentCell(Cell(0, 0));
  Nav->BtnNextClick(Nav->Button(nbNext));
  // The navigator-state queries appear twice, once from the data-changed handler and once from the
  // navigator's own recompute.
  const std::string Navigators = "GetState;GetState;GetDataReadOnly;GetBof;GetEof;GetState;GetState";
  // Marks, the engine's Next, its data-changed handler (tops reset, navigators, redraw), then the
  // navigator's own recompute. The redraw's moves report nothing back.
  EXPECT_EQ(T.Take(), "Next;GetOrderByDesc;GetFiltered;" + Navigators +
                          ";GetState;GetState;GetActive;GetRecNo;GetRecordCount;GetRecordCount;GetState;GetRecordCount;" +
                          Repeat("StepPrior", 2) + ";GetRecNo;GetState;" +
                          Repeat("GetFiltered;GetRecNo;GetFieldValue(CustNo);StepNext", 3) +
                          ";GetRecordCount;GotoRecNo(2);GetRecNo;GetRecNo;" + Navigators);
  EXPECT_EQ(ColumnTexts(0), Records(1, 3));
  EXPECT_EQ(Grid->CurrentCell(), Cell(0, 1));
  // The new record lies inside the window, so the request to follow is dropped.
  EXPECT_FALSE(Grid->FollowRecord());
  EXPECT_EQ(Grid->TopRecNo(), 1);
}

// ---- Two grids on one data source ---------------------------------------------------------------

class TwoGridsTest : public GridWindowTest {
 protected:
  // The other grid, at Left 440, has three columns matching Grid's. Both are bound to the open
  // source, and the trace is cleared so each test sees only its own calls.
  TwoGridsTest() {
    Other = new TQorFileDBGrid(Form.get());
    Other->SetParent(Form.get());
    Other->SetLeft(440);
    for (const char* Field : {"CustNo", "Company", "City"}) {
      TColumnItem* Column = Other->Columns()->Add();
      Column->SetTitle(Field);
      Column->SetDataField(Field);
    }
    AddColumns({"CustNo", "Company", "City"});
    Open(25, 17);
    Grid->SetDataSource(Source);
    Other->SetDataSource(Source);
    T.Clear();
  }
  TGridCell* OtherCell(int Col, int Row) const { return Other->Columns()->GetCell(Col, Row); }
  TQorFileDBGrid* Other;
};

// After PrepareGridsForFirst and First, both grids show record 1 in row 0 with the first cell
// current.
TEST_F(TwoGridsTest, BothGridsFollowTheNavigator) {
  EXPECT_EQ(ColumnTexts(2), Records(8, 17, "City"));
  Source->PrepareGridsForFirst();
  E.First();
  for (TQorFileDBGrid* G : {Grid, Other}) {
    EXPECT_EQ(G->Columns()->GetCell(0, 0)->CellText(), "CustNo#1");
    EXPECT_EQ(G->CurrentCell(), G->Columns()->GetCell(0, 0));
  }
}

// SyncGridCells moves the other grid's current cell to (2, 6) and hides its editor. From rows 4 or
// 1 it keeps top 8 and follows. From row 9 it marks an edge at the bottom; from row 0, or with no
// current cell, it marks an edge at the top and resets the top. The repaint covers each column's
// cell in the old row and in row 6.
TEST_F(TwoGridsTest, TheOtherGridTakesOverTheCellPosition) {
  ShowForm();
  struct Case {
    int OtherRow;  // -1: none
    bool Edge, AtTop, AtBottom;
    const char* Repainted;
  };
  for (const Case& C : {Case{4, false, false, false, "0.4 0.6 1.4 1.6 2.4 2.6"}, Case{1, false, false, false, "0.1 0.6 1.1 1.6 2.1 2.6"},
                        Case{9, true, false, true, "0.6 0.9 1.6 1.9 2.6 2.9"}, Case{0, true, true, false, "0.0 0.6 1.0 1.6 2.0 2.6"},
                        Case{-1, true, true, false, "0.0 0.6 1.0 1.6 2.0 2.6"}}) {
    Other->SetTopRecNo(8);
    Other->SetCurrentAtTop(false);
    Other->SetCurrentAtBottom(false);
    Other->MarkNavigatorMove(false);
    Other->SetCurrentCell(C.OtherRow >= 0 ? OtherCell(0, C.OtherRow) : nullptr);
    // The editor is shown first so the check can show that the sync hides it.
    Other->InplaceEdit()->Show();
    Grid->SetCurrentCell(Cell(2, 6));
    Grid->SetTopRecNo(8);
    TRepaintProbe Probe(Other);
    Source->SyncGridCells(Grid, 2, 6);
    EXPECT_EQ(Other->CurrentCell(), OtherCell(2, 6)) << C.OtherRow;
    EXPECT_EQ(Other->TopRecNo(), C.Edge ? -1 : 8) << C.OtherRow;
    EXPECT_EQ(Other->EdgeMove(), C.Edge) << C.OtherRow;
    EXPECT_EQ(Other->FollowRecord(), !C.Edge) << C.OtherRow;
    EXPECT_EQ(Other->CurrentAtTop(), C.AtTop) << C.OtherRow;
    EXPECT_EQ(Other->CurrentAtBottom(), C.AtBottom) << C.OtherRow;
    EXPECT_FALSE(Other->InplaceEdit()->Visible());
    EXPECT_EQ(Probe.Take(), C.Repainted) << C.OtherRow;
    // The grid whose cell became current is left alone.
    EXPECT_EQ(Grid->CurrentCell(), Cell(2, 6));
    EXPECT_EQ(Grid->TopRecNo(), 8);
  }
}

// A sync from the last row marks an edge. The other grid's next redraw then puts record 20 in its
// last row, so its top becomes 11.
TEST_F(TwoGridsTest, AnEdgeRowReanchorsTheOtherWindowAtItsNextRedraw) {
  Other->SetCurrentCell(OtherCell(0, 9));
  E.RecNo = 20;
  Source->SyncGridCells(Grid, 1, 9);
  Source->RefreshControls();
  EXPECT_EQ(Other->Columns()->GetCell(0, 9)->CellText(), "CustNo#20");
  EXPECT_EQ(Other->TopRecNo(), 11);
  // A position past the other grid's columns leaves it without a current cell.
  Other->SetCurrentCell(OtherCell(0, 4));
  // Column 5 is past the other grid's three columns, so no cell becomes current.
  Source->SyncGridCells(Grid, 5, 4);
  EXPECT_EQ(Other->CurrentCell(), nullptr);
}

// Empty is registered on Source although it is bound to a different data source. ResetGridTops
// still clears its top, but KeepGridTops skips it because it has no rows.
TEST_F(TwoGridsTest, KeepAndResetTopsReachEveryGridWithRows) {
  auto* Empty = new TQorFileDBGrid(Form.get());
  Empty->Columns()->Add();
  Empty->SetDataSource(new TQorFileDataSource(Form.get()));
  Source->RegisterDBGrid(Empty);
  Empty->SetTopRecNo(5);
  Source->ResetGridTops();
  EXPECT_EQ(Grid->TopRecNo(), -1);
  EXPECT_EQ(Other->TopRecNo(), -1);
  EXPECT_EQ(Empty->TopRecNo(), -1);
  Empty->SetTopRecNo(5);
  Source->KeepGridTops();
  // The kept top is the record in each grid's first row, 8.
  EXPECT_EQ(Grid->TopRecNo(), 8);
  EXPECT_EQ(Other->TopRecNo(), 8);
  EXPECT_EQ(Empty->TopRecNo(), 5) << "a grid without rows is passed over";
  Source->UnregisterDBGrid(Empty);
}

}  // namespace
