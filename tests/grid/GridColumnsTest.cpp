// Columns and the cells they own: creation defaults, display names, the geometry of title and
// data cells, what each property writer does to the cells at once, Assign, deletion, and what a
// cell holds (its text, record numbers and title flag).
#include "tests/grid/GridFixture.h"

#include "platform/toolkit/SysUtils.h"

using namespace qf;

namespace {

class GridColumnsTest : public GridFixture {
 public:
  TColumnItem* Col(int Index) const { return Grid->Columns()->GetColumn(Index); }
  TColumnItem* Add(const std::string& Title = "") {
    TColumnItem* Column = Grid->Columns()->Add();
    if (!Title.empty()) Column->SetTitle(Title);
    return Column;
  }
  // "left,width" of the title cell and of every data cell of a column, "|"-separated.
  std::string Places(int Index) const {
    TColumnItem* C = Col(Index);
    // The title cell comes first, then the data cells in row order, so a column with one data row
    // of default cells at the margin gives "5,64|5,64".
    std::string S = std::to_string(C->TitleCell()->Left()) + "," + std::to_string(C->TitleCell()->Width());
    for (int R = 0; R < C->DataCellCount(); ++R)
      S += "|" + std::to_string(C->GetDataCell(R)->Left()) + "," + std::to_string(C->GetDataCell(R)->Width());
    return S;
  }
};

// Checks a second column's defaults and its title cell. The title cell sits in row 0 with Col
// equal to the column's index, has the grid as parent and no owner, and column 1 starts at 5 + 64
// = 69 because columns abut from the grid's left margin of 5.
TEST_F(GridColumnsTest, ANewColumnHasItsTitleCellAndNoDataCells) {
  TColumnItem* First = Add();
  TColumnItem* Second = Add();
  // While the title is empty the column reports this default display name as it stands.
  EXPECT_EQ(Second->GetDisplayName(), "NewGrigColumn");
  EXPECT_EQ(Second->ColumnWidth(), 64);
  EXPECT_EQ(Second->TitleColor(), 16243148);
  EXPECT_EQ(Second->ColumnAlign(), CA_Left);
  EXPECT_EQ(Second->TitleAlign(), TA_Left);
  EXPECT_EQ(Second->ColumnColor(), 0);
  EXPECT_FALSE(Second->UseColumnColor());
  EXPECT_EQ(Second->EditStyle(), CES_None);
  EXPECT_EQ(Second->ImeName(), "");
  EXPECT_EQ(Second->PickList()->Count(), 0);
  EXPECT_EQ(Second->DataCellCount(), 0);
  // With no data rows, GetDataCell(0) returns nullptr instead of throwing, unlike GetColumn past
  // the end.
  EXPECT_EQ(Second->GetDataCell(0), nullptr);

  TGridCell* Title = Second->TitleCell();
  EXPECT_TRUE(Title->IsTitleCell());
  EXPECT_FALSE(Title->TabStop());
  // The title cell's Color starts at the same value as the column's TitleColor.
  EXPECT_EQ(Title->Color(), 16243148);
  EXPECT_EQ(Title->Column(), Second);
  EXPECT_EQ(Title->Col(), 1);
  EXPECT_EQ(Title->Row(), 0);
  EXPECT_EQ(Title->Parent(), Grid);
  EXPECT_EQ(Title->Owner(), nullptr);
  EXPECT_EQ(Places(0), "5,64");
  EXPECT_EQ(Places(1), "69,64");
  EXPECT_EQ(Title->Top(), 1);
  EXPECT_EQ(Title->Height(), 26);
  EXPECT_EQ(First->TitleCell()->Col(), 0);
}

// A data cell added by AddRow takes the title cell's 64 by 26 size. Unlike the title cell it joins
// the tab order, and it starts with empty text and all three record numbers at -1.
TEST_F(GridColumnsTest, ANewDataCellStartsEmptyInTheTabOrder) {
  Add();
  Grid->AddRow();
  TGridCell* Cell = Col(0)->GetDataCell(0);
  EXPECT_EQ(Cell->Width(), 64);
  EXPECT_EQ(Cell->Height(), 26);
  EXPECT_TRUE(Cell->TabStop());
  EXPECT_FALSE(Cell->IsTitleCell());
  EXPECT_FALSE(Cell->IsModify());
  EXPECT_EQ(Cell->RecNo(), -1);
  EXPECT_EQ(Cell->FilteredRecNo(), -1);
  EXPECT_EQ(Cell->CellRecNo(), -1);
  EXPECT_EQ(Cell->CellText(), "");
  EXPECT_EQ(Cell->Column(), Col(0));
  EXPECT_EQ(Cell->Owner(), nullptr);
  EXPECT_EQ(Cell->Parent(), Grid);
}

TEST_F(GridColumnsTest, DisplayNameFollowsTheTitleUntrimmed) {
  struct Case {
    const char* Title;
    const char* Name;
  };
  // Titles that are empty or only spaces keep the default name. Any other title is wrapped as "[ "
  // + title + " ]" without trimming, so " A" gives "[  A ]" with two spaces and "City " gives "[
  // City  ]".
  for (const Case& C : {Case{"", "NewGrigColumn"}, Case{"   ", "NewGrigColumn"}, Case{" A", "[  A ]"},
                        Case{"Company", "[ Company ]"}, Case{"City ", "[ City  ]"}}) {
    TColumnItem* Column = Add();
    Column->SetTitle(C.Title);
    EXPECT_EQ(Column->GetDisplayName(), C.Name) << "'" << C.Title << "'";
  }
  // SetDisplayName only stores; the next title write builds the name anew.
  Col(0)->SetDisplayName("Custom");
  EXPECT_EQ(Col(0)->GetDisplayName(), "Custom");
  Col(0)->SetTitle("X");
  EXPECT_EQ(Col(0)->GetDisplayName(), "[ X ]");
}

// Widths 80 and 220 place the columns at 5, 5 + 80 = 85 and 85 + 220 = 305. Data cells share their
// column's left and width, and row R's top is 27 + 26 * R: the title's top 1, plus its height 26,
// plus 26 for each row above.
TEST_F(GridColumnsTest, ColumnsAbutFromTheLeftMarginByTheirTitleCellWidths) {
  Add()->SetColumnWidth(80);
  Add()->SetColumnWidth(220);
  Add();
  Grid->SetRowCount(3);
  EXPECT_EQ(Places(0), "5,80|5,80|5,80|5,80");
  EXPECT_EQ(Places(1), "85,220|85,220|85,220|85,220");
  EXPECT_EQ(Places(2), "305,64|305,64|305,64|305,64");
  for (int R = 0; R < 3; ++R) {
    EXPECT_EQ(Col(2)->GetDataCell(R)->Top(), 27 + 26 * R) << R;
    EXPECT_EQ(Col(2)->GetCellTop(R), 27 + 26 * R) << R;
    EXPECT_EQ(Col(2)->GetDataCell(R)->Row(), R);
    EXPECT_EQ(Col(2)->GetDataCell(R)->Col(), 2);
  }
  // The x of a column is read from the title cells' current widths, not from ColumnWidth.
  Col(0)->TitleCell()->SetWidth(100);
  // GetColumnLeft sums the title cells' current widths: 5 + 100 = 105 for column 1 and 105 + 220 =
  // 325 for column 2, while the cells already placed stay at 85.
  EXPECT_EQ(Col(1)->GetColumnLeft(), 105);
  EXPECT_EQ(Col(2)->GetColumnLeft(), 325);
  EXPECT_EQ(Col(1)->TitleCell()->Left(), 85) << "nothing is re-laid by asking";
  // Row tops add the heights of the rows above; a new row takes the title cell's size.
  Col(0)->GetDataCell(0)->SetHeight(40);
  Col(0)->TitleCell()->SetHeight(30);
  // Row 0's top is the title cell's top 1 plus its new height 30, so 31. Row 2 then adds row 0's
  // height of 40 and row 1's height of 26.
  EXPECT_EQ(Col(0)->GetCellTop(0), 31);
  EXPECT_EQ(Col(0)->GetCellTop(2), 31 + 40 + 26);
  Grid->AddRow();
  TGridCell* Added = Col(0)->GetDataCell(3);
  // The fourth row's top continues the same sum. It copies the title cell's current height 30 and
  // width 100, not ColumnWidth 80.
  EXPECT_EQ(Added->Top(), 31 + 40 + 26 + 26);
  EXPECT_EQ(Added->Height(), 30);
  EXPECT_EQ(Added->Width(), 100);
  EXPECT_EQ(Added->Left(), 5);
}

// Each case rebuilds three default columns with one data row and runs one action on them. It then
// compares the stored ColumnWidths with the laid-out places, showing which writers move cells and
// which only store a value. For example, SetColumnWidth(100) on the middle column moves the last
// column to 69 + 100 = 169, and ShiftFollowingColumns(7) moves the later columns to 76 and 140.
TEST_F(GridColumnsTest, WidthWritesFitsAndShifts) {
  struct Case {
    const char* What;
    std::function<void(GridColumnsTest&)> Act;
    const char* Widths;   // ColumnWidth of the three columns
    const char* Places0;  // then the cells of each column
    const char* Places1;
    const char* Places2;
  };
  const Case Cases[] = {
      {"ColumnWidth of the middle column", [](GridColumnsTest& T) { T.Col(1)->SetColumnWidth(100); }, "64,100,64",
       "5,64|5,64", "69,100|69,100", "169,64|169,64"},
      {"no bound on ColumnWidth", [](GridColumnsTest& T) { T.Col(0)->SetColumnWidth(7000); }, "7000,64,64",
       "5,7000|5,7000", "7005,64|7005,64", "7069,64|7069,64"},
      {"FitColumnWidth caps at 6000 and moves nothing", [](GridColumnsTest& T) { T.Col(0)->FitColumnWidth(9000); },
       "6000,64,64", "5,64|5,64", "69,64|69,64", "133,64|133,64"},
      {"FitColumnWidth never narrows", [](GridColumnsTest& T) { T.Col(0)->FitColumnWidth(10); }, "64,64,64",
       "5,64|5,64", "69,64|69,64", "133,64|133,64"},
      {"FitColumnWidth widens the value only", [](GridColumnsTest& T) { T.Col(2)->FitColumnWidth(90); },
       "64,64,90", "5,64|5,64", "69,64|69,64", "133,64|133,64"},
      {"FitColumnWidth caps a wider stored value",
       [](GridColumnsTest& T) {
         // SetColumnWidth(7000) re-lays the cells first. FitColumnWidth(10) then lowers only the
         // stored value to the 6000 cap, although 10 is narrower, and leaves the cells at 7000.
         T.Col(0)->SetColumnWidth(7000);
         T.Col(0)->FitColumnWidth(10);
       },
       "6000,64,64", "5,7000|5,7000", "7005,64|7005,64", "7069,64|7069,64"},
      {"ShiftFollowingColumns moves only the later columns",
       [](GridColumnsTest& T) { T.Col(0)->ShiftFollowingColumns(7); }, "64,64,64", "5,64|5,64", "76,64|76,64",
       "140,64|140,64"},
      {"ShiftFollowingColumns of the last column", [](GridColumnsTest& T) { T.Col(2)->ShiftFollowingColumns(7); },
       "64,64,64", "5,64|5,64", "69,64|69,64", "133,64|133,64"},
      {"SetCellsWidth sets the data cells only", [](GridColumnsTest& T) { T.Col(1)->SetCellsWidth(90); },
       "64,64,64", "5,64|5,64", "69,64|69,90", "133,64|133,64"},
  };
  for (const Case& C : Cases) {
    // Clear removes the previous case's columns so every case begins from the same layout. One row
    // gives each column two places: its title cell and one data cell.
    Grid->Columns()->Clear();
    Add();
    Add();
    Add();
    Grid->SetRowCount(1);
    C.Act(*this);
    EXPECT_EQ(std::to_string(Col(0)->ColumnWidth()) + "," + std::to_string(Col(1)->ColumnWidth()) + "," +
                  std::to_string(Col(2)->ColumnWidth()),
              C.Widths)
        << C.What;
    EXPECT_EQ(Places(0), C.Places0) << C.What;
    EXPECT_EQ(Places(1), C.Places1) << C.What;
    EXPECT_EQ(Places(2), C.Places2) << C.What;
  }
}

// Widening title cells directly leaves the later columns where they were, so column 2 stays at
// 133. Reading column 1's display name sets its cells back to its ColumnWidth of 64 and re-lays
// every column from the title widths: column 1 goes to 5 + 100 = 105 and column 2 to 105 + 64 =
// 169.
TEST_F(GridColumnsTest, AskingForADisplayNameReappliesTheWidthAndRelaysEveryColumn) {
  Add("A");
  Add("B");
  Add("C");
  Grid->SetRowCount(1);
  // Painting widens title cells without re-laying the columns.
  Col(0)->TitleCell()->SetWidth(100);
  Col(1)->TitleCell()->SetWidth(90);
  EXPECT_EQ(Places(2), "133,64|133,64");
  EXPECT_EQ(Col(1)->GetDisplayName(), "[ B ]");
  EXPECT_EQ(Places(0), "5,100|5,64") << "another column's cells keep their widths";
  EXPECT_EQ(Places(1), "105,64|105,64") << "its own width is applied again";
  EXPECT_EQ(Places(2), "169,64|169,64");
}

// Past the end, GetDataCell and Columns()->GetCell(column, row) return nullptr, while GetColumn
// throws EListError.
TEST_F(GridColumnsTest, LookUpsPastTheEndGiveNothing) {
  Add();
  Add();
  Grid->SetRowCount(2);
  EXPECT_EQ(Col(1)->GetDataCell(2), nullptr);
  EXPECT_EQ(Grid->Columns()->GetCell(2, 0), nullptr);
  EXPECT_EQ(Grid->Columns()->GetCell(1, 2), nullptr);
  EXPECT_EQ(Grid->Columns()->GetCell(1, 1), Col(1)->GetDataCell(1));
  EXPECT_THROW(Grid->Columns()->GetColumn(2), EListError);
}

// Assign takes only Title and EditStyle from another column. Width, alignments, colours, data
// field, ime name, pick list and the CellGetValue handler all stay the target's.
TEST_F(GridColumnsTest, AssignCopiesTitleAndEditStyleOnly) {
  TColumnItem* Target = Add("Old");
  Target->SetColumnWidth(90);
  Target->SetDataField("CustNo");
  Target->SetColumnColor(255);
  TColumnItem* Source = Add("New");
  Source->SetEditStyle(CES_PickList);
  Source->SetColumnWidth(150);
  Source->SetColumnAlign(CA_Right);
  Source->SetTitleAlign(TA_Center);
  Source->SetTitleColor(1234);
  Source->SetUseColumnColor(true);
  Source->SetDataField("Company");
  Source->SetImeName("ime");
  Source->PickList()->Add("one");
  Source->CellGetValue = [](TColumnItem*, TGridCell*) {};

  Target->Assign(Source);
  EXPECT_EQ(Target->Title(), "New");
  EXPECT_EQ(Target->EditStyle(), CES_PickList);
  EXPECT_EQ(Target->ColumnWidth(), 90);
  EXPECT_EQ(Target->ColumnAlign(), CA_Left);
  EXPECT_EQ(Target->TitleAlign(), TA_Left);
  EXPECT_EQ(Target->TitleColor(), 16243148);
  EXPECT_EQ(Target->ColumnColor(), 255);
  EXPECT_FALSE(Target->UseColumnColor());
  EXPECT_EQ(Target->DataField(), "CustNo");
  EXPECT_EQ(Target->ImeName(), "");
  EXPECT_EQ(Target->PickList()->Count(), 0);
  EXPECT_FALSE(Target->CellGetValue.Assigned());
  // Assign does not pass through the title writer, so the display name stays the one built from
  // "Old".
  EXPECT_EQ(Target->GetDisplayName(), "[ Old ]") << "the name is rebuilt only by writing Title";

  TStringList NotAColumn;
  // Assigning from anything but a column throws EConvertError, and the target keeps the title from
  // the first Assign.
  EXPECT_THROW(Target->Assign(&NotAColumn), EConvertError);
  EXPECT_EQ(Target->Title(), "New");
}

// Deleting the middle column moves the last one to 5 + 80 = 85 and gives it Index 1. Its title and
// data cells still report Col 2 from before the deletion.
TEST_F(GridColumnsTest, DeletingAColumnMovesTheLaterOnesButKeepsTheirCol) {
  Add()->SetColumnWidth(80);
  Add()->SetColumnWidth(120);
  Add();
  Grid->SetRowCount(2);
  Grid->Columns()->Delete(1);
  ASSERT_EQ(Grid->Columns()->Count(), 2);
  EXPECT_EQ(Places(0), "5,80|5,80|5,80");
  EXPECT_EQ(Places(1), "85,64|85,64|85,64");
  EXPECT_EQ(Col(1)->TitleCell()->Col(), 2);
  EXPECT_EQ(Col(1)->GetDataCell(1)->Col(), 2);
  EXPECT_EQ(Col(1)->Index(), 1);
}

// SetPickList copies the strings in, so a later Add to the caller's list does not reach the
// column, whose PickList stays a separate object.
TEST_F(GridColumnsTest, PickListIsCopiedIn) {
  TColumnItem* Column = Add();
  TStringList Mine;
  Mine.Add("Hawaii");
  Mine.Add("Bahamas");
  Column->SetPickList(&Mine);
  Mine.Add("Fiji");
  EXPECT_EQ(Column->PickList()->Text(), "Hawaii\nBahamas\n");
  EXPECT_NE(Column->PickList(), &Mine);
}

// Focusing a cell in the ellipsis column puts the in-place editor and the ellipsis button inside
// that cell. Removing a data cell of the other column still takes all three editors out of their
// parent.
TEST_F(GridColumnsTest, RemovingTheLastDataCellTakesTheEditorsOut) {
  Add();
  Add()->SetEditStyle(CES_Ellipsis);
  Grid->SetRowCount(2);
  Col(1)->GetDataCell(0)->FocusCell(true);
  ASSERT_EQ(Grid->InplaceEdit()->Parent(), Col(1)->GetDataCell(0));
  ASSERT_EQ(Grid->EllipsisButton()->Parent(), Col(1)->GetDataCell(0));
  // The editors leave whichever cell they are in, even one that stays.
  Col(0)->RemoveLastDataCell();
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), nullptr);
  EXPECT_EQ(Grid->EllipsisButton()->Parent(), nullptr);
  EXPECT_EQ(Grid->InplaceComboBox()->Parent(), nullptr);
  EXPECT_EQ(Col(0)->DataCellCount(), 1);
  EXPECT_EQ(Col(1)->DataCellCount(), 2);
  Col(0)->RemoveLastDataCell();
  // On a column that already has no data cells, the call throws nothing and the count stays 0.
  Col(0)->RemoveLastDataCell();
  EXPECT_EQ(Col(0)->DataCellCount(), 0);
}

// ---- What each writer repaints -------------------------------------------------------------------

TEST_F(GridColumnsTest, WritersRepaintExactlyTheCellsTheyConcern) {
  // Two columns with two rows are shown so that repaints can be observed cell by cell.
  Add("CustNo");
  Add("Company");
  Grid->SetRowCount(2);
  ShowForm();
  struct Case {
    const char* What;
    std::function<void(TColumnItem&)> Write;
    const char* Repainted;
  };
  TStringList Picks;
  Picks.Add("x");
  // Each case writes to column 1 and compares the repainted cells, written column.row. "1.0 1.1"
  // is column 1's two data cells, "T1" is column 1's title cell, and an empty string means the
  // writer only stores.
  const Case Cases[] = {
      {"ColumnAlign", [](TColumnItem& C) { C.SetColumnAlign(CA_Right); }, "1.0 1.1"},
      {"ColumnColor", [](TColumnItem& C) { C.SetColumnColor(255); }, "1.0 1.1"},
      {"UseColumnColor", [](TColumnItem& C) { C.SetUseColumnColor(true); }, "1.0 1.1"},
      {"Title", [](TColumnItem& C) { C.SetTitle("Name"); }, "T1"},
      {"TitleAlign", [](TColumnItem& C) { C.SetTitleAlign(TA_Center); }, "T1"},
      {"TitleColor", [](TColumnItem& C) { C.SetTitleColor(255); }, "T1"},
      {"EditStyle", [](TColumnItem& C) { C.SetEditStyle(CES_Ellipsis); }, ""},
      {"DataField", [](TColumnItem& C) { C.SetDataField("Company"); }, ""},
      {"ImeName", [](TColumnItem& C) { C.SetImeName("ime"); }, ""},
      {"PickList", [&Picks](TColumnItem& C) { C.SetPickList(&Picks); }, ""},
      {"CellGetValue", [](TColumnItem& C) { C.CellGetValue = [](TColumnItem*, TGridCell*) {}; }, ""},
  };
  // A fresh probe per case counts that case's repaints alone.
  for (const Case& C : Cases) {
    TRepaintProbe Probe(Grid);
    C.Write(*Col(1));
    EXPECT_EQ(Probe.Take(), C.Repainted) << C.What;
  }
  // The cases run in order on the same column, so this colour and name come from the TitleColor
  // and Title cases.
  EXPECT_EQ(Col(1)->TitleCell()->Color(), 255);
  EXPECT_EQ(Col(1)->GetDisplayName(), "[ Name ]");
}

// ---- The cell as a record holder -----------------------------------------------------------------

TEST_F(GridColumnsTest, CellTextFiresCellGetValueOnEveryWriteAndRepaintsOnChange) {
  Add("Company");
  Grid->SetRowCount(1);
  ShowForm();
  TGridCell* Cell = Col(0)->GetDataCell(0);
  std::string Seen;
  // The handler checks that it receives this column and cell, and records the cell's text as it is
  // during the call. That the text already reads "Kauai" shows it is stored before the event
  // fires.
  Col(0)->CellGetValue = [&](TColumnItem* Column, TGridCell* DataCell) {
    Seen += (Column == Col(0) && DataCell == Cell ? "ok:" : "wrong:") + DataCell->CellText() + ";";
  };
  TRepaintProbe Probe(Grid);
  // The first write changes the text and repaints cell 0.0. Writing the same text again still
  // fires the handler but repaints nothing.
  Cell->SetCellText("Kauai");
  EXPECT_EQ(Probe.Take(), "0.0");
  Cell->SetCellText("Kauai");
  EXPECT_EQ(Probe.Take(), "");
  EXPECT_EQ(Seen, "ok:Kauai;ok:Kauai;");

  // Clearing: no event, a repaint, IsModify as it was.
  Seen.clear();
  // ClearCell resets the text and both record numbers and repaints. It fires no CellGetValue and
  // leaves IsModify set.
  Cell->SetIsModify(true);
  Cell->SetRecordNumbers(4, -1);
  Cell->ClearCell();
  EXPECT_EQ(Probe.Take(), "0.0");
  EXPECT_EQ(Seen, "");
  EXPECT_TRUE(Cell->IsModify());
  EXPECT_EQ(Cell->CellText(), "");
  EXPECT_EQ(Cell->RecNo(), -1);
  EXPECT_EQ(Cell->FilteredRecNo(), -1);
}

// In the cases checked, CellRecNo is RecNo when RecNo is set and falls back to FilteredRecNo when
// RecNo is -1; 0 counts as set in both places. For example, 7/-1 gives 7, -1/5 gives 5, and -1/-1
// gives -1.
TEST_F(GridColumnsTest, RecordNumberOfACell) {
  Add();
  Grid->SetRowCount(1);
  TGridCell* Cell = Col(0)->GetDataCell(0);
  struct Case {
    int RecNo, Filtered, Expected;
  };
  for (const Case& C : {Case{7, -1, 7}, Case{0, -1, 0}, Case{-1, 5, 5}, Case{-1, 0, 0}, Case{-1, -1, -1}}) {
    Cell->SetRecordNumbers(C.RecNo, C.Filtered);
    EXPECT_EQ(Cell->CellRecNo(), C.Expected) << C.RecNo << "/" << C.Filtered;
  }
}

// Marking a data cell as a title cell takes it out of the tab order and clears its OnEnter and
// OnExit handlers. Unmarking it restores neither.
TEST_F(GridColumnsTest, ATitleCellLeavesTheTabOrderForGood) {
  Add();
  Grid->SetRowCount(1);
  TGridCell* Cell = Col(0)->GetDataCell(0);
  bool Entered = false;
  Cell->OnEnter = [&](TObject*) { Entered = true; };
  Cell->OnExit = [&](TObject*) { Entered = true; };
  Cell->SetIsTitleCell(true);
  EXPECT_FALSE(Cell->TabStop());
  EXPECT_FALSE(Cell->OnEnter.Assigned());
  EXPECT_FALSE(Cell->OnExit.Assigned());
  Cell->SetIsTitleCell(false);
  EXPECT_FALSE(Cell->IsTitleCell());
  EXPECT_FALSE(Cell->TabStop());
  // Entered staying false shows that neither handler ran during the switch.
  EXPECT_FALSE(Entered);
}

}  // namespace
