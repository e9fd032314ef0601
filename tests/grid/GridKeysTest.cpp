// A data cell's keys: Up and Down inside the window and at its edges, Home, the Enter walk, and
// typing with the check that the record on screen is still the engine's record.
#include <tuple>

#include "platform/toolkit/SysUtils.h"
#include "tests/grid/GridEditingFixture.h"

using namespace qf;

namespace {
const char* const SaveQuestion = "Confirmation:資料已經被修改!! 是否要儲存 ??";
const char* const ChangedMessage =
    "Information:要修改的這筆資料已經被其他使用者修改過了!!\n\r準備更新目前最新資料!!";

}  // namespace

class GridKeysTest : public GridEditingFixture {
 protected:
  GridKeysTest() {
    Grid->OnRowAdvance = [this](TObject* Sender) { T.Add(Sender == Grid ? "RowAdvance" : "RowAdvance(?)"); };
    Grid->OnRowWrap = [this](TObject* Sender) { T.Add(Sender == Grid ? "RowWrap" : "RowWrap(?)"); };
  }
  uint16_t Press(int Col, int Row, uint16_t Key) {
    Cell(Col, Row)->KeyDown(Key, 0);
    return Key;
  }
  char32_t Type(int Col, int Row, char32_t Key) {
    Cell(Col, Row)->KeyPress(Key);
    return Key;
  }
  // Shows records Top .. Top + 9 with the engine on Current.
  void ShowWindowFrom(int Top, int Current) {
    E.RecNo = Current;
    Grid->SetTopRecNo(Top);
    Source->RefreshControls();
    T.Clear();
  }
  // The calls after an arrow move inside the window has focused the cell of Row (record RecNo).
  static std::string MovedInside(int Row, int RecNo) {
    return "GetActive;GetState;GotoRecNo(" + std::to_string(RecNo) + ");" + Fields + Place("Company") +
           ";other.SyncToCell(1," + std::to_string(Row) + ");other.KeepTop;GetResyncCount;" + NavTrace();
  }
};

TEST_F(GridKeysTest, ArrowsInsideTheWindowMoveTheCurrentCellAndFollowWithTheOtherGrids) {
  E.ResyncCount = 1;
  for (auto [Key, Row, RecNo] : {std::tuple{VK_UP, 2, 3}, std::tuple{VK_DOWN, 4, 5}}) {
    Click(1, 3);
    EXPECT_EQ(Press(1, 3, Key), Key) << "the key is never changed";
    // The change taken in redraws the window once.
    std::string Moved = MovedInside(Row, RecNo);
    Moved = Moved.substr(0, Moved.find("GetResyncCount;")) + "GetResyncCount;ResyncStep;";
    const std::string Trace = T.Take();
    EXPECT_EQ(Trace.substr(0, Moved.size() + 9), "GetState;" + Moved) << Trace;
    EXPECT_EQ(CountEntries(Trace, "other.RefreshGridWindow"), 1) << Trace;
    EXPECT_EQ(Grid->CurrentCell(), Cell(1, Row));
    EXPECT_EQ(Edit()->Parent(), Cell(1, Row));
    EXPECT_EQ(E.RecNo, RecNo);
  }
  EXPECT_EQ(Dialogs->Count(), 0) << "no prompt in \"Browse\"";
}

// While a record is edited, Up and Down ask first, inside the window and at its edges alike, and
// then move to the record before or after the edited one: the answer redraws the window, so the
// move finds the record by its position in the view and brings it to the row the person aimed at.
TEST_F(GridKeysTest, ArrowsWhileEditingAskFirstAndMoveByRecordWhateverTheAnswer) {
  struct Case {
    uint16_t Key;
    int Top, Row;
    bool Modified;
    int Answer;
    std::string Writes;
    int ToRow, RecNo, TopAfter;
  };
  const Case Cases[] = {
      {VK_UP, 1, 3, false, mrNo, ";Cancel;", 2, 3, 1},
      {VK_UP, 1, 3, true, mrYes, ";SetFieldValue(Company,typed);Post;", 2, 3, 1},
      {VK_DOWN, 1, 3, true, mrNo, ";Cancel;", 4, 5, 1},
      // At the window's edges the window moves on by one record.
      {VK_UP, 11, 0, true, mrYes, ";SetFieldValue(Company,typed);Post;", 0, 10, 10},
      {VK_DOWN, 11, 9, true, mrNo, ";Cancel;", 9, 21, 12},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Key) + " from row " + std::to_string(C.Row));
    E.State = "Browse";
    ShowWindowFrom(C.Top, C.Top + C.Row);
    Typed(1, C.Row, "typed");
    Cell(1, C.Row)->SetIsModify(C.Modified);
    Dialogs->Answers.push_back(C.Answer);
    Press(1, C.Row, C.Key);
    const std::string Trace = T.Take();
    EXPECT_NE(Trace.find(C.Writes), std::string::npos) << Trace;
    const std::string Moved = MovedInside(C.ToRow, C.RecNo);
    ASSERT_GE(Trace.size(), Moved.size());
    EXPECT_EQ(Trace.substr(Trace.size() - Moved.size()), Moved);
    EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
    EXPECT_EQ(Grid->CurrentCell(), Cell(1, C.ToRow));
    EXPECT_EQ(Edit()->Parent(), Cell(1, C.ToRow));
    EXPECT_EQ(Cell(0, C.ToRow)->CellText(), "CustNo#" + std::to_string(C.RecNo));
    EXPECT_EQ(Grid->TopRecNo(), C.TopAfter);
    EXPECT_EQ(E.RecNo, C.RecNo);
    EXPECT_EQ(E.State, "Browse");
    Dialogs->Requests.clear();
  }
}

TEST_F(GridKeysTest, ArrowsWhileEditingTheViewsFirstOrLastRecordKeepTheEdit) {
  for (auto [Key, Row, Top, Trace] : {std::tuple{VK_UP, 0, 1, "GetState;GetRecordCount"},
                                      std::tuple{VK_DOWN, 9, 16, "GetState;GetRecordCount"}}) {
    E.State = "Browse";
    ShowWindowFrom(Top, Top + Row);
    Typed(1, Row, "typed");
    Press(1, Row, Key);
    EXPECT_EQ(T.Take(), Trace);
    EXPECT_EQ(Dialogs->Count(), 0);
    EXPECT_EQ(E.State, "Edit");
    EXPECT_EQ(Edit()->Text(), "typed");
    EXPECT_EQ(Grid->CurrentCell(), Cell(1, Row));
  }
}

TEST_F(GridKeysTest, ArrowsAtTheWindowsEdgesStepTheEngineAndKeepTheRow) {
  ShowWindowFrom(11, 15);
  Click(1, 0);
  EXPECT_EQ(Press(1, 0, VK_UP), VK_UP);
  EXPECT_EQ(T.Take(), std::string("GetState;other.SyncToCell(1,0);Prior;GetActive;GetState;GotoRecNo(11);") +
                          Fields + Place("Company") + ";other.KeepTop;GetResyncCount;" + NavTrace());
  EXPECT_TRUE(Grid->EdgeMove());
  EXPECT_TRUE(Grid->CurrentAtTop());
  EXPECT_FALSE(Grid->CurrentAtBottom());
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 0));

  Grid->SetCurrentCell(Cell(1, 9));
  Press(1, 9, VK_DOWN);
  EXPECT_EQ(T.Take(), std::string("GetState;other.SyncToCell(1,9);Next;GetActive;GetState;GotoRecNo(20);") +
                          Fields + Place("Company") + ";other.KeepTop;GetResyncCount;" + NavTrace());
  EXPECT_TRUE(Grid->EdgeMove());
  EXPECT_FALSE(Grid->CurrentAtTop());
  EXPECT_TRUE(Grid->CurrentAtBottom());
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 9));
  EXPECT_EQ(Dialogs->Count(), 0);
}

TEST_F(GridKeysTest, AtTheEdgesTheRedrawScrollsTheWindowByOneRecord) {
  struct Case {
    uint16_t Key;
    int Row;
    std::string Step, Window;
    int RecNo, Top;
  };
  const Case Cases[] = {
      {VK_UP, 0, "Prior",
       "Company#10|Company#11|Company#12|Company#13|Company#14|Company#15|Company#16|Company#17|Company#18|"
       "Company#19",
       10, 10},
      {VK_DOWN, 9, "Next",
       "Company#12|Company#13|Company#14|Company#15|Company#16|Company#17|Company#18|Company#19|Company#20|"
       "Company#21",
       21, 12},
  };
  for (const Case& C : Cases) {
    E.FireHandlers = false;
    ShowWindowFrom(11, 15);
    Click(1, C.Row);
    E.FireHandlers = true;
    Press(1, C.Row, C.Key);
    EXPECT_EQ(CountEntries(T.Take(), C.Step), 1) << C.Step;
    EXPECT_EQ(ColumnTexts(1), C.Window);
    EXPECT_EQ(E.RecNo, C.RecNo);
    EXPECT_EQ(Grid->CurrentCell(), Cell(1, C.Row));
    EXPECT_EQ(Edit()->Text(), "Company#" + std::to_string(C.RecNo));
    EXPECT_EQ(Grid->TopRecNo(), C.Top);
    EXPECT_FALSE(Grid->EdgeMove());
  }
}

TEST_F(GridKeysTest, ArrowsWhileInsertingOnlyRepaint) {
  Click(1, 3);
  E.State = "Insert";
  for (uint16_t Key : {VK_UP, VK_DOWN}) {
    Press(1, 3, Key);
    EXPECT_EQ(T.Take(), "GetState");
    EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));
  }
}

TEST_F(GridKeysTest, HomeMovesOneColumnLeftAndTheOtherArrowsMoveNoCell) {
  struct Case {
    uint16_t Key;
    int From, To;
    std::string Trace;
  };
  const Case Cases[] = {
      {VK_HOME, 2, 1, "GetActive;GetState" + Place("Company")},  // the edited record stays current
      {VK_HOME, 0, 0, ""},
      {VK_LEFT, 1, 1, ""},
      {VK_RIGHT, 1, 1, ""},
  };
  for (const Case& C : Cases) {
    E.State = "Browse";
    Typed(C.From, 3, "typed");  // while editing: Home asks nothing either
    EXPECT_EQ(Press(C.From, 3, C.Key), C.Key);
    EXPECT_EQ(T.Take(), C.Trace) << C.Key << " in column " << C.From;
    EXPECT_EQ(Grid->CurrentCell(), Cell(C.To, 3));
    EXPECT_EQ(Edit()->Parent(), Cell(C.To, 3));
  }
  EXPECT_EQ(Dialogs->Count(), 0);
}

// At the end of a row, a post redraws the window around the saved record; the walk goes on in the
// first column of the record after it (the posted record stands at the engine's current position,
// unmoved on this engine), also from the window's last row, where the window moves on by one.
TEST_F(GridKeysTest, EnterWalksCellToCellCommittingAndPostingAtTheEndOfARow) {
  TraceColumnEvents();
  struct Case {
    const char* State;
    int Col, Row;
    bool Modified;
    std::string Trace;  // for a post: up to the post, then the last move
    int ToCol, ToRow;
    std::string ThenMove;
  };
  const std::string NotBrowse = "GetState;GetState;GetState;";  // "Browse"? "Insert"? "Edit"?
  const Case Cases[] = {
      {"Browse", 1, 3, false,
       std::string("GetState;GetActive;GetState;GotoRecNo(4);") + Fields + Place("City") +
           ";GetState;GetState",
       2, 3, ""},
      {"Browse", 2, 3, false,
       "GetState;RowAdvance;GetActive;GetState;GotoFilteredPosition(5)" + Place("CustNo") +
           ";GetState;GetState",
       0, 4, ""},
      {"Browse", 2, 9, false,
       "GetState;RowWrap;GetActive;GetState;GotoFilteredPosition(1)" + Place("CustNo") + ";GetState;GetState",
       0, 0, ""},
      {"Edit", 1, 3, true, NotBrowse + "GetState;CellGetValue(1,3);GetActive;GetState" + Place("City"), 2, 3,
       ""},
      {"Edit", 1, 3, false, NotBrowse + "GetActive;GetState" + Place("City"), 2, 3, ""},
      {"Edit", 2, 3, true, NotBrowse + "GetState;CellGetValue(2,3);RowAdvance;Post;", 0, 4,
       "GetActive;GetState;GotoFilteredPosition(5)" + Place("CustNo")},
      {"Edit", 2, 9, true, NotBrowse + "GetState;CellGetValue(2,9);RowAdvance;Post;", 0, 9,
       "GetActive;GetState;GotoFilteredPosition(11)" + Place("CustNo")},
      {"Insert", 2, 3, false, "GetState;GetState;RowAdvance;Post;", 0, 4,
       "GetActive;GetState;GotoFilteredPosition(5)" + Place("CustNo")},
      // Enter in a middle column of the row being inserted walks on in that row.
      {"Insert", 1, 3, true,
       "GetState;GetState;GetState;CellGetValue(1,3);GetActive;GetState;GotoFilteredPosition(4)" +
           Place("City"),
       2, 3, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.State) + " in (" + std::to_string(C.Col) + "," + std::to_string(C.Row) + ")");
    E.State = "Browse";
    ShowWindowFrom(1, 5);
    Typed(C.Col, C.Row, "typed", C.State);
    Cell(C.Col, C.Row)->SetIsModify(C.Modified);
    const std::string Before = Cell(C.Col, C.Row)->CellText();
    EXPECT_EQ(Type(C.Col, C.Row, 13), 13u) << "Enter is not consumed";
    const std::string Trace = T.Take();
    if (C.ThenMove.empty()) {
      EXPECT_EQ(Trace, C.Trace);
      EXPECT_EQ(Cell(C.Col, C.Row)->CellText(), C.Modified ? "typed" : Before);
      EXPECT_EQ(Cell(C.Col, C.Row)->IsModify(), C.Modified);
    } else {
      EXPECT_EQ(Trace.substr(0, C.Trace.size()), C.Trace);
      ASSERT_GE(Trace.size(), C.ThenMove.size());
      EXPECT_EQ(Trace.substr(Trace.size() - C.ThenMove.size()), C.ThenMove);
    }
    EXPECT_EQ(Grid->CurrentCell(), Cell(C.ToCol, C.ToRow));
    EXPECT_EQ(Edit()->Parent(), Cell(C.ToCol, C.ToRow));
    Cell(C.Col, C.Row)->SetIsModify(false);
  }
}

// The cell only decides whether a key may start an edit; every key goes on to the editor, which
// puts it at the caret (GridEditingWidgetTest types through the real editor).
TEST_F(GridKeysTest, TypingStartsTheEditOnTheFirstKeyAndOnlyWhereEditingIsAllowed) {
  struct Case {
    const char* State;
    bool ReadOnlyGrid, ReadOnlyData;
    char32_t Key;
    std::string Trace;
    bool Modified;
    const char* StateAfter;
  };
  const std::string First =
      "GetDataReadOnly;GetState;GetActive;IsKeyField(Company);IsRecordChanged;GetActive;GetFieldValue(CustNo)"
      ";"
      "GetFieldValue(Company);GetFieldValue(City);Edit";
  const Case Cases[] = {
      {"Browse", false, false, U'x', First, true, "Edit"},
      {"Browse", false, false, U'中', First, true, "Edit"},
      {"Browse", false, false, U' ', First, true, "Edit"},
      // Keys that put no character into the text start nothing; Backspace changes the text, which
      // the editor reports (GridEditingWidgetTest).
      {"Browse", false, false, 27, "GetDataReadOnly;GetState", false, "Browse"},  // Escape
      {"Browse", false, false, 8, "GetDataReadOnly;GetState", false, "Browse"},   // Backspace
      {"Browse", false, false, 3, "GetDataReadOnly;GetState", false, "Browse"},   // Ctrl+C
      {"Browse", false, false, 9, "GetDataReadOnly;GetState", false, "Browse"},   // Tab
      {"Edit", false, false, U'x', "GetDataReadOnly;GetState;GetActive;IsKeyField(Company)", true, "Edit"},
      {"Insert", false, false, U'x', "GetDataReadOnly;GetState;GetActive;IsKeyField(Company)", true,
       "Insert"},
      {"Browse", true, false, U'x', "", false, "Browse"},
      {"Browse", false, true, U'x', "GetDataReadOnly", false, "Browse"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.State) + " key " + std::to_string(static_cast<int>(C.Key)) +
                 (C.ReadOnlyGrid ? " read-only grid" : "") + (C.ReadOnlyData ? " read-only data" : ""));
    E.State = "Browse";
    Click(1, 3);
    Cell(1, 3)->SetIsModify(false);
    Grid->SetIsReadOnly(C.ReadOnlyGrid);
    E.DataReadOnly = C.ReadOnlyData;
    E.State = C.State;
    EXPECT_EQ(Type(1, 3, C.Key), C.Key) << "the key goes on to the editor";
    EXPECT_EQ(T.Take(), C.Trace);
    EXPECT_EQ(Edit()->Text(), "Company#4") << "the cell itself writes nothing into the editor";
    EXPECT_EQ(Cell(1, 3)->IsModify(), C.Modified);
    EXPECT_EQ(E.State, C.StateAfter);
    Grid->SetIsReadOnly(false);
    E.DataReadOnly = false;
  }
  EXPECT_EQ(Dialogs->Count(), 0);
}

TEST_F(GridKeysTest, ARecordChangedByAnotherUserIsReportedAndItsRowRefreshed) {
  Column(1)->SetEditStyle(CES_Ellipsis);
  Cell(2, 3)->SetCellText("stale");  // the row no longer shows the record's City
  Click(1, 3);
  Edit()->SetText("Company#4");
  EXPECT_EQ(Type(1, 3, U'x'), 0u) << "the character does not reach the refreshed row";
  const std::string Trace = T.Take();
  const std::string Head =
      "GetDataReadOnly;GetState;GetActive;IsKeyField(Company);IsRecordChanged;GetActive;GetFieldValue(CustNo)"
      ";GetFieldValue(Company);"
      "GetFieldValue(City);GetFiltered;GetActive;GetState;GotoFilteredPosition(4)" +
      Place("Company") + ";other.KeepTop;GetState;";
  EXPECT_EQ(Trace.substr(0, Head.size()), Head) << Trace;
  EXPECT_EQ(CountEntries(Trace, "other.RefreshGridWindow"), 1) << "the data source redraws its controls";
  EXPECT_EQ(CountEntries(Trace, "Edit"), 0);
  EXPECT_EQ(Dialogs->Trace(), ChangedMessage);
  EXPECT_EQ(Dialogs->Requests.at(0).Buttons, mbOKOnly);
  EXPECT_FALSE(Cell(1, 3)->IsModify());
  EXPECT_EQ(E.State, "Browse");
  EXPECT_FALSE(Edit()->Visible());
  EXPECT_FALSE(Combo()->Visible());
  EXPECT_TRUE(Ellipsis()->Visible()) << "the button stays, also after the redraw";
  EXPECT_EQ(Ellipsis()->Parent(), Cell(1, 3));
  // The row shows the stored values at once, in the same window.
  EXPECT_EQ(Cell(2, 3)->CellText(), "City#4");
  EXPECT_EQ(ColumnTexts(0),
            "CustNo#1|CustNo#2|CustNo#3|CustNo#4|CustNo#5|CustNo#6|CustNo#7|CustNo#8|CustNo#9|CustNo#10");
  EXPECT_EQ(E.RecNo, 4);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));

  // With the row up to date the next key starts the edit.
  Cell(1, 3)->FocusCell(false);
  T.Clear();
  EXPECT_EQ(Type(1, 3, U'y'), U'y');
  EXPECT_EQ(E.State, "Edit");
  EXPECT_EQ(Dialogs->Count(), 1);
}

TEST_F(GridKeysTest, ARecordChangedByAnotherUserInAFilteredViewReappliesTheFilter) {
  Column(2)->SetEditStyle(CES_Ellipsis);
  Click(2, 3);
  E.Filtered = true;
  E.RecordChanged = true;
  EXPECT_EQ(Type(2, 3, U'x'), 0u);
  EXPECT_EQ(
      T.Take(),
      "GetDataReadOnly;GetState;GetActive;IsKeyField(City);IsRecordChanged;GetFiltered;SetFiltered(False);"
      "SetFiltered(True);GetActive;GetState;GotoFilteredPosition(4)" +
          Place("City"));
  EXPECT_EQ(Dialogs->Trace(), ChangedMessage);
  EXPECT_FALSE(Cell(2, 3)->IsModify());
  EXPECT_FALSE(Edit()->Visible());
  EXPECT_FALSE(Combo()->Visible());
  EXPECT_TRUE(Ellipsis()->Visible()) << "the button stays";
  EXPECT_EQ(Ellipsis()->Parent(), Cell(2, 3));
  EXPECT_EQ(E.State, "Browse");
}

// The page keys move by a window of records and keep the row; Ctrl+Home and Ctrl+End go to the
// view's first and last record in the first and last row; Home without Ctrl still moves a column.
// While editing they ask first; while inserting they do nothing.
TEST_F(GridKeysTest, PageKeysAndCtrlHomeEndMoveByRecordAndAskWhileEditing) {
  struct Case {
    uint16_t Key;
    TShiftState Shift;
    int Row;
    int RecNo, ToRow, Top;
  };
  const Case Cases[] = {
      {VK_NEXT, 0, 3, 14, 3, 11},    {VK_PRIOR, 0, 3, 1, 0, 1},  {VK_END, ssCtrl, 3, 25, 9, 16},
      {VK_HOME, ssCtrl, 3, 1, 0, 1}, {VK_NEXT, 0, 8, 19, 8, 11},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Key) + " from row " + std::to_string(C.Row));
    E.State = "Browse";
    ShowWindowFrom(1, 1 + C.Row);
    Click(1, C.Row);
    uint16_t Key = C.Key;
    Cell(1, C.Row)->KeyDown(Key, C.Shift);
    EXPECT_EQ(E.RecNo, C.RecNo);
    EXPECT_EQ(Grid->CurrentCell(), Cell(1, C.ToRow));
    EXPECT_EQ(Cell(0, C.ToRow)->CellText(), "CustNo#" + std::to_string(C.RecNo));
    EXPECT_EQ(Grid->TopRecNo(), C.Top);
    EXPECT_EQ(Edit()->Parent(), Cell(1, C.ToRow));
  }
  EXPECT_EQ(Dialogs->Count(), 0);

  // While editing: the question first, then the move.
  E.State = "Browse";
  ShowWindowFrom(1, 4);
  Typed(1, 3, "typed");
  Dialogs->Answers.push_back(mrNo);
  Press(1, 3, VK_NEXT);
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  EXPECT_EQ(E.State, "Browse");
  EXPECT_EQ(E.RecNo, 14);

  // While inserting, and without Ctrl, nothing of this.
  Click(1, 3);
  E.State = "Insert";
  for (uint16_t Key : {VK_NEXT, VK_PRIOR, VK_END}) Press(1, 3, Key);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));
  E.State = "Browse";
  Press(2, 3, VK_HOME);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3)) << "Home alone moves one column left";
}
