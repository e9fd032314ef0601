// A data cell taking the focus: the engine move to its record, the in-place editor of each edit
// style, committing a pick-list choice, the mouse click with its save prompt, and ResyncEngine.
#include "platform/toolkit/ComponentWatch.h"
#include "tests/grid/GridEditingFixture.h"

using namespace qf;

namespace {
// The exact prompt text that Dialogs->Trace() is compared with wherever a click must ask before
// saving, so a changed message breaks each of those checks.
const char* const SaveQuestion = "Confirmation:資料已經被修改!! 是否要儲存 ??";
}

// Each test compares the recorded call sequence with strings built from the fixture's Fields,
// Place and NavTrace pieces.
class GridCellFocusTest : public GridEditingFixture {
 protected:
  // What a click on a cell showing record RecNo does once the engine is in "Browse".
  std::string BrowseClick(int Col, int Row, int RecNo) const {
    // Each GotoRecNo is followed by the Fields block, so the expected text repeats the whole block
    // for both moves.
    const std::string Move = "GotoRecNo(" + std::to_string(RecNo) + ");" + Fields;
    // Indexed by Col, so only columns 0 to 2 can be passed.
    const char* const Field[] = {"CustNo", "Company", "City"};
    // Order expected: sync the other grids, check active and state, move and place the editor,
    // check state and filtering, move again, read the resync count, keep the other grids' top,
    // then the navigator part. For (2,6,7) it holds GotoRecNo(7) twice and Place("City").
    return "other.SyncToCell(" + std::to_string(Col) + "," + std::to_string(Row) + ");GetActive;GetState;" +
           Move + Place(Field[Col]) + ";GetState;GetFiltered;" + Move + ";GetResyncCount;other.KeepTop;" +
           NavTrace();
  }
};

// The window stands at record 1, so row 3 shows record 4, which is where both moves must go.
TEST_F(GridCellFocusTest, AClickInBrowseMovesTheEngineTwiceResyncsAndShowsTheEditor) {
  Grid->SetCurrentCell(Cell(0, 6));
  // A resync count of 2 is expected to show up as two ResyncStep entries right after
  // GetResyncCount.
  E.ResyncCount = 2;
  // Before the other grids are synced, the trace starts with two GetState reads.
  Cell(1, 3)->MouseDown(mbLeft, 0, 5, 5);
  // Other users' changes taken in redraw the window where it stands, once, and the current cell
  // gets its editor back.
  const std::string Trace = T.Take();
  // The first GotoRecNo(4) places the Company editor, and the second follows GetFiltered. The two
  // resync steps then come before the redraw.
  const std::string Head =
      std::string("GetState;GetState;other.SyncToCell(1,3);GetActive;GetState;GotoRecNo(4);") + Fields +
      Place("Company") + ";GetState;GetFiltered;GotoRecNo(4);" + Fields +
      ";GetResyncCount;ResyncStep;ResyncStep;GetState;";
  // The editor is placed again through a filtered-position move to 4, not through GotoRecNo.
  const std::string Tail =
      ";GetActive;GetState;GotoFilteredPosition(4)" + Place("Company") + ";other.KeepTop;" + NavTrace();
  // Only the two ends of the trace are fixed, because the redraw in between is counted separately.
  EXPECT_EQ(Trace.substr(0, Head.size()), Head) << Trace;
  // Without this check, a trace shorter than Tail would make the size difference underflow and
  // substr would throw.
  ASSERT_GE(Trace.size(), Tail.size());
  EXPECT_EQ(Trace.substr(Trace.size() - Tail.size()), Tail) << Trace;
  // The redraw must appear exactly once, even after two resync steps.
  EXPECT_EQ(CountEntries(Trace, "other.RefreshGridWindow"), 1);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));
  EXPECT_EQ(Grid->EditRow(), 3);
  EXPECT_EQ(E.RecNo, 4);
  EXPECT_EQ(Label->Caption(), "City#4") << "the bound label follows the click";
  EXPECT_EQ(Grid->TopRecNo(), 1) << "the window is kept where it is";
  EXPECT_EQ(Edit()->Parent(), Cell(1, 3));
  EXPECT_TRUE(Edit()->Visible());
  EXPECT_EQ(Edit()->Text(), "Company#4");
  EXPECT_EQ(Dialogs->Count(), 0);
}

// A filtered view moves by FilteredRecNo and makes the second move only for a nonzero position, so
// 0 stops after GetFiltered and 4 moves twice. An unfiltered view moves by RecNo, and there 0
// still moves twice.
TEST_F(GridCellFocusTest, TheSecondMoveCountsPositionZeroOnlyInAnUnfilteredView) {
  struct Case {
    bool Filtered;
    int RecNo, FilteredRecNo;
    std::string Trace;
  };
  // Every case ends with the resync count, KeepTop and the navigator part, even when no move
  // happened.
  const std::string Tail = std::string(";GetResyncCount;other.KeepTop;") + NavTrace();
  const std::string Twice0 =
      std::string("GotoRecNo(0);") + Fields + Place("City") + ";GetState;GetFiltered;GotoRecNo(0);" + Fields;
  const std::string Twice4 =
      std::string("GotoRecNo(4);") + Fields + Place("City") + ";GetState;GetFiltered;GotoRecNo(4);" + Fields;
  // A record number of -1 marks a cell without a record. With both numbers at -1 nothing moves,
  // and the editor placement opens the trace.
  const Case Cases[] = {
      {true, -1, 0, std::string("GotoRecNo(0);") + Fields + Place("City") + ";GetState;GetFiltered"},
      {true, -1, 4, Twice4},
      {false, 0, -1, Twice0},
      {false, -1, -1,
       Place("City").substr(1) + ";GetState;GetFiltered"},  // a cell without a record moves nothing
  };
  // The clicked cell is already current, so between cases only the filter flag and the cell's
  // record numbers change.
  Grid->SetCurrentCell(Cell(2, 3));
  for (const Case& C : Cases) {
    E.Filtered = C.Filtered;
    Cell(2, 3)->SetRecordNumbers(C.RecNo, C.FilteredRecNo);
    Cell(2, 3)->MouseDown(mbLeft, 0, 1, 1);
    EXPECT_EQ(T.Take(), "other.SyncToCell(2,3);GetActive;GetState;" + C.Trace + Tail)
        << C.Filtered << C.FilteredRecNo;
    EXPECT_EQ(Edit()->Parent(), Cell(2, 3)) << "the editor is placed in any case";
  }
}

// FocusCell(true) moves by filtered position without the Fields block, so bound controls keep
// their text. FocusCell(false) uses GotoRecNo and the Fields block, so row 6 sets the label to
// City#7.
TEST_F(GridCellFocusTest, FocusCellMovesQuietlyOrWithARedrawOfTheBoundControls) {
  // With no current cell to begin with, the test can show that FocusCell never sets one.
  Grid->SetCurrentCell(nullptr);
  const std::string Before = Label->Caption();
  Cell(1, 3)->FocusCell(true);
  EXPECT_EQ(T.Take(), "GetActive;GetState;GotoFilteredPosition(4)" + Place("Company"));
  EXPECT_EQ(Label->Caption(), Before) << "a quiet move leaves the bound controls alone";
  Cell(1, 6)->FocusCell(false);
  EXPECT_EQ(T.Take(), std::string("GetActive;GetState;GotoRecNo(7);") + Fields + Place("Company"));
  EXPECT_EQ(Label->Caption(), "City#7");
  EXPECT_EQ(Grid->EditRow(), 6);
  EXPECT_EQ(Grid->CurrentCell(), nullptr) << "FocusCell alone makes no cell current";

  // Closed engine: only four GetActive reads, yet the editor and the edit row still move to row 2.
  E.Active = false;
  Cell(2, 2)->FocusCell(false);
  EXPECT_EQ(T.Take(), "GetActive;GetActive;GetActive;GetActive") << "a closed engine is asked nothing else";
  EXPECT_EQ(Edit()->Parent(), Cell(2, 2));
  EXPECT_EQ(Grid->EditRow(), 2);

  E.Active = true;
  // In design mode the engine still moves to record 2, but the editor stays in the cell of the
  // previous step.
  Grid->SetDesigning(true);
  Cell(0, 1)->FocusCell(false);
  EXPECT_EQ(T.Take(), std::string("GetActive;GetState;GotoRecNo(2);") + Fields)
      << "in design mode the engine still moves";
  EXPECT_EQ(Edit()->Parent(), Cell(2, 2)) << "but no editor is placed";
  Grid->SetDesigning(false);

  // Title cells ignore both FocusCell and MouseDown. The edit row stays at 1 from the design-mode
  // step, and no cell becomes current.
  Column(0)->TitleCell()->FocusCell(false);
  Column(0)->TitleCell()->MouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(T.Take(), "") << "a title cell takes no part";
  EXPECT_EQ(Grid->EditRow(), 1);
  EXPECT_EQ(Grid->CurrentCell(), nullptr);
}

// Without a data source a click makes no engine calls. It still makes the cell current and puts
// the editor in it with the cell's own text.
TEST_F(GridCellFocusTest, AGridWithoutDataSourceStillPlacesTheEditorAndMovesTheCurrentCell) {
  auto* Loose = new TQorFileDBGrid(Form.get());
  Loose->SetParent(Form.get());
  Loose->Columns()->Add()->SetDataField("Company");
  // Two rows are added so that row 1 exists to be clicked.
  Loose->AddRow();
  Loose->AddRow();
  TGridCell* Target = Loose->Columns()->GetCell(0, 1);
  Target->SetCellText("typed before");
  Target->MouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(T.Take(), "");
  EXPECT_EQ(Loose->CurrentCell(), Target);
  EXPECT_EQ(Loose->InplaceEdit()->Parent(), Target);
  EXPECT_EQ(Loose->InplaceEdit()->Text(), "typed before");
  EXPECT_EQ(Loose->EditRow(), 1);

  // A data source without a data set: the other grids are neither synchronised nor re-anchored.
  Source->SetDataSet(nullptr);
  // This top record is set before the click so the test can show the window is not re-anchored
  // when the data source has no data set.
  Grid->SetTopRecNo(7);
  Cell(1, 3)->MouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(T.Take(), "");
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));
  EXPECT_EQ(Edit()->Parent(), Cell(1, 3));
  EXPECT_EQ(Grid->TopRecNo(), 7);
}

// Each column gets its own ImeName, which shows whose settings the shared editors took.
TEST_F(GridCellFocusTest, EachEditStyleGetsItsEditorInsideTheCell) {
  Column(0)->SetImeName("ime-none");
  Column(1)->SetEditStyle(CES_PickList);
  Column(1)->SetImeName("ime-pick");
  Column(1)->PickList()->Add("Taipei");
  Column(1)->PickList()->Add("Tainan");
  Column(1)->PickList()->Add("Kaohsiung");
  Column(2)->SetEditStyle(CES_Ellipsis);
  Column(2)->SetImeName("ime-dots");
  // This lets an ellipsis click show up as BtnPressed(col,row).
  TraceColumnEvents();

  Cell(0, 2)->FocusCell(false);
  EXPECT_EQ(Edit()->Parent(), Cell(0, 2));
  EXPECT_TRUE(Edit()->Visible());
  EXPECT_EQ(Edit()->Align(), alClient);
  EXPECT_EQ(Edit()->Text(), "CustNo#3");
  EXPECT_EQ(Edit()->ImeName(), "ime-none");
  EXPECT_FALSE(Combo()->Visible());
  EXPECT_FALSE(Ellipsis()->Visible());

  Cell(1, 2)->FocusCell(false);
  EXPECT_EQ(Combo()->Parent(), Cell(1, 2));
  EXPECT_TRUE(Combo()->Visible());
  EXPECT_EQ(Combo()->Align(), alClient);
  EXPECT_EQ(Combo()->Text(), "Company#3");
  EXPECT_EQ(Combo()->ImeName(), "ime-pick");
  EXPECT_EQ(Combo()->Items()->Text(), "Taipei\nTainan\nKaohsiung\n") << "the column's list in its order";
  EXPECT_FALSE(Edit()->Visible());
  EXPECT_FALSE(Ellipsis()->Visible());

  // An item is chosen before leaving, so the test can see the combo box reset to empty text and
  // index -1.
  Combo()->SetItemIndex(1);
  Cell(2, 2)->FocusCell(false);
  EXPECT_EQ(Combo()->Text(), "") << "the combo box left behind is emptied";
  EXPECT_EQ(Combo()->ItemIndex(), -1);
  EXPECT_FALSE(Combo()->Visible());
  EXPECT_EQ(Ellipsis()->Parent(), Cell(2, 2));
  EXPECT_TRUE(Ellipsis()->Visible());
  // The 20-pixel button is right-aligned. Its left edge plus 20 equals the cell's client width
  // less the edit's left offset.
  EXPECT_EQ(Ellipsis()->Width(), 20);
  EXPECT_EQ(Ellipsis()->Align(), alRight);
  EXPECT_EQ(Ellipsis()->Left() + 20, Cell(2, 2)->ClientWidth() - Edit()->Left())
      << "at the cell's right edge";
  EXPECT_EQ(Edit()->Parent(), Cell(2, 2));
  EXPECT_TRUE(Edit()->Visible());
  EXPECT_EQ(Edit()->Text(), "City#3");
  EXPECT_EQ(Edit()->Left() + Edit()->Width(), Ellipsis()->Left()) << "the edit fills the rest";
  EXPECT_EQ(Edit()->ImeName(), "ime-dots");
  T.Clear();
  Ellipsis()->Click();
  EXPECT_EQ(T.Take(), "BtnPressed(2,2)");

  // The editors stay bound to the cell they sit in: the button of another cell's row fires for it.
  Cell(2, 5)->FocusCell(true);
  // Clearing drops the moves made by FocusCell, so only the button event remains.
  T.Clear();
  Ellipsis()->Click();
  EXPECT_EQ(T.Take(), "BtnPressed(2,5)");
}

// With a CellPickListInit handler, the column's own list does not reach the combo box. The handler
// fills it, and it runs on every focus of the column's cells.
TEST_F(GridCellFocusTest, APickListInitHandlerReplacesTheColumnsList) {
  Column(1)->SetEditStyle(CES_PickList);
  Column(1)->PickList()->Add("from the column");
  std::string Seen;
  Column(1)->CellPickListInit = [&](TColumnItem* C) {
    Seen += C == Column(1) ? "init;" : "other;";
    // Only the first call adds an item. The second focus then shows the list is emptied before the
    // handler runs.
    if (Seen == "init;") Combo()->Items()->Add("from the handler");
  };
  Cell(1, 2)->FocusCell(false);
  EXPECT_EQ(Combo()->Items()->Text(), "from the handler\n");
  Cell(1, 4)->FocusCell(false);
  EXPECT_EQ(Combo()->Items()->Count(), 0) << "a handler that adds nothing leaves the list empty";
  EXPECT_EQ(Seen, "init;init;");
}

// A choice in an unedited record first checks the record for changes and reads its three fields,
// then calls Edit. Once editing, the next choice skips all of that.
TEST_F(GridCellFocusTest, AChosenPickListItemStartsTheEditAndIsStoredInTheCell) {
  Column(1)->SetEditStyle(CES_PickList);
  Column(1)->PickList()->Add("Taipei");
  Column(1)->PickList()->Add("Tainan");
  TraceColumnEvents();
  Cell(1, 2)->FocusCell(false);
  T.Clear();
  // OnChange is invoked by hand right after the index is set.
  Combo()->SetItemIndex(1);
  Combo()->OnChange(Combo());
  // The record on screen is checked against the stored one before the edit starts.
  EXPECT_EQ(T.Take(),
            "GetState;IsRecordChanged;GetActive;GetFieldValue(CustNo);GetFieldValue(Company);GetFieldValue("
            "City);Edit;"
            "GetState;CellGetValue(1,2);Selected(1,2)");
  EXPECT_TRUE(Cell(1, 2)->IsModify());
  EXPECT_EQ(Cell(1, 2)->CellText(), "Tainan");
  EXPECT_EQ(E.State, "Edit");

  Combo()->SetItemIndex(0);
  Combo()->OnChange(Combo());
  EXPECT_EQ(T.Take(), "GetState;GetState;CellGetValue(1,2);Selected(1,2)")
      << "already editing: no second Edit";
  EXPECT_EQ(Cell(1, 2)->CellText(), "Taipei");
}

// Typed puts the record in Edit with the text in cell (1,3). A click in another column of the same
// row neither moves nor prompts, and the typed text and the Modify flag stay.
TEST_F(GridCellFocusTest, AClickInTheSameRowWhileEditingTakesTheTextWithoutAsking) {
  Typed(1, 3, "typed");
  Cell(2, 3)->MouseDown(mbLeft, 0, 1, 1);
  // The engine stays on the edited record: no move within its row.
  EXPECT_EQ(T.Take(), "GetState;other.SyncToCell(2,3);GetActive;GetState" + Place("City") +
                          ";GetState;other.KeepTop;" + NavTrace("Edit"));
  EXPECT_EQ(Dialogs->Count(), 0);
  EXPECT_EQ(Cell(1, 3)->CellText(), "typed");
  EXPECT_TRUE(Cell(1, 3)->IsModify());
  EXPECT_EQ(E.State, "Edit");
  EXPECT_EQ(Grid->CurrentCell(), Cell(2, 3));
  EXPECT_EQ(Edit()->Text(), "City#4");

  // An unmodified current cell keeps its text.
  Edit()->SetText("not taken");
  // The editor text is changed while (2,3) is unmodified, so this click must not copy it into the
  // cell.
  Cell(0, 3)->MouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(Cell(2, 3)->CellText(), "City#4");
}

// The answer redraws the window (the fake engine's handlers are silent here, so the move to the
// clicked record does it), then the click goes on in the clicked record's cell. The engine stands
// on the saved record after the post: a new one sorted after the clicked record (20) leaves it in
// its place.
TEST_F(GridCellFocusTest, AClickInAnotherRowWhileEditingAsksAndThenProceeds) {
  // Writes is a piece that must appear somewhere in the trace, not the whole trace.
  struct Case {
    const char* State;
    bool Modified;
    int Answer;
    std::string Writes;
  };
  // Yes posts and reads the record number, writing the field first only when the cell is modified.
  // No cancels whatever the state.
  const Case Cases[] = {
      {"Edit", true, mrYes, "SetFieldValue(Company,typed);Post;GetRecNo;"},
      {"Edit", false, mrYes, ";Post;GetRecNo;"},
      {"Edit", true, mrNo, ";Cancel;"},
      {"Edit", false, mrNo, ";Cancel;"},
      {"Insert", true, mrYes, "SetFieldValue(Company,typed);Post;GetRecNo;"},
      {"Insert", false, mrNo, ";Cancel;"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.State) + (C.Modified ? " modified " : " unmodified ") +
                 std::to_string(C.Answer));
    // The flag is cleared first so each iteration's Typed starts from an unmodified cell, then set
    // to the case's value.
    Cell(1, 3)->SetIsModify(false);
    Typed(1, 3, "typed", C.State);
    Cell(1, 3)->SetIsModify(C.Modified);
    // For an insert the saved record sits at 20, after the clicked record 7, so the click still
    // lands on 7.
    if (C.State == std::string("Insert")) E.RecNo = 20;
    // One queued answer is used per click.
    Dialogs->Answers.push_back(C.Answer);
    Cell(2, 6)->MouseDown(mbLeft, 0, 1, 1);
    const std::string Trace = T.Take();
    EXPECT_NE(Trace.find(C.Writes), std::string::npos) << Trace;
    // Exactly one field write is expected when modified and answered Yes, none otherwise.
    EXPECT_EQ(CountEntries(Trace, "SetFieldValue(Company,typed)"), C.Modified && C.Answer == mrYes ? 1 : 0);
    // After the prompt the trace ends with an ordinary browse click on row 6, record 7.
    const std::string Click = BrowseClick(2, 6, 7);
    ASSERT_GE(Trace.size(), Click.size());
    EXPECT_EQ(Trace.substr(Trace.size() - Click.size()), Click);
    EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
    EXPECT_EQ(Cell(1, 3)->IsModify(), C.Modified) << "the prompt leaves the flag alone";
    EXPECT_EQ(Grid->CurrentCell(), Cell(2, 6));
    EXPECT_EQ(Edit()->Parent(), Cell(2, 6));
    EXPECT_EQ(E.RecNo, 7);
    // Clearing the requests keeps Dialogs->Trace() to this iteration's single prompt.
    Dialogs->Requests.clear();
  }
}

// With handlers firing, answering No rebuilds the last row. The clicked cell (2,9) is destroyed,
// and the click goes on in its replacement, on record 10.
TEST_F(GridCellFocusTest, AnAnswerThatRebuildsTheClickedRowGoesOnInTheCellInItsPlace) {
  // Cancelling drops the window's last row and the redraw adds it again: the clicked cell goes.
  Typed(1, 3, "typed");
  E.FireHandlers = true;
  // Watches whether the original cell object still exists after the click.
  TComponentWatch Clicked(Cell(2, 9));
  Dialogs->Answers.push_back(mrNo);
  Cell(2, 9)->MouseDown(mbLeft, 0, 1, 1);
  ASSERT_FALSE(Clicked.Alive()) << "the answer rebuilt the last row";
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  EXPECT_EQ(Grid->CurrentCell(), Cell(2, 9));
  EXPECT_EQ(Edit()->Parent(), Cell(2, 9));
  EXPECT_EQ(Edit()->Text(), "City#10");
  EXPECT_EQ(E.RecNo, 10);
  EXPECT_EQ(E.State, "Browse");
}

// When Post throws, EEngineError leaves MouseDown, the trace stops at Post, and the current cell
// stays (1,3).
TEST_F(GridCellFocusTest, AFailingPostInThePromptLeavesTheCurrentCellWhereItWas) {
  Typed(1, 3, "typed");
  E.FailOn = "Post";
  Dialogs->Answers.push_back(mrYes);
  EXPECT_THROW(Cell(2, 6)->MouseDown(mbLeft, 0, 1, 1), EEngineError);
  // IsKeyField(Company) is asked before the typed text is written.
  EXPECT_EQ(T.Take(),
            "GetState;GetState;GetRecNo;GetActive;IsKeyField(Company);SetFieldValue(Company,typed);Post");
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));
}
