// The grid control: its creation defaults, the column build from the engine's fields (with the
// whole engine conversation), writing DataSource, the row operations, the popup menu, removal
// notices and the order in which a grid frees its editors and cells.
#include "tests/grid/GridFixture.h"

#include "platform/toolkit/Menus.h"

using namespace qf;

namespace {

class GridControlTest : public GridFixture {
 protected:
  // A data set that names its user and schema but is not open.
  void Configure() {
    // The user and schema are enough for the build to open the data set for its field list.
    // Clearing the trace T makes the next Take start with the grid's own calls.
    DS->SetAccessUser("Designer");
    DS->SetSchemaFileName("customer.SFD");
    T.Clear();
  }
  TColumnItem* Col(int Index) const { return Grid->Columns()->GetColumn(Index); }
  // Lists each column as "title/data field", comma-separated, so a whole build can be compared at
  // once.
  std::string Titles() const {
    std::string S;
    for (int I = 0; I < Grid->Columns()->Count(); ++I)
      S += (I > 0 ? "," : "") + Col(I)->Title() + "/" + Col(I)->DataField();
    return S;
  }
  // Measures the text with a canvas set to the cell's font, which is the measure the expected
  // title widths are built from.
  static int MeasuredWidth(TGridCell* Cell, const std::string& Text) {
    TCanvas Canvas;
    Canvas.SetFont(Cell->Font());
    return Canvas.TextWidth(Text);
  }
};

TEST_F(GridControlTest, ANewGridHasItsDefaults) {
  // A grid made directly on the form, apart from the fixture's Grid, shows the creation defaults.
  // It has no columns, rows or data source, edit row -1, left margin 5, and three editors that
  // exist but have neither owner nor parent.
  auto* G = new TQorFileDBGrid(Form.get());
  EXPECT_EQ(G->Color(), 12632256);
  EXPECT_EQ(G->Width(), 460);
  EXPECT_EQ(G->Height(), 310);
  EXPECT_FALSE(G->TabStop());
  EXPECT_EQ(G->RecordFocusColor(), 9632493);
  EXPECT_EQ(G->KeyFieldColor(), 7923673);
  EXPECT_EQ(G->Columns()->Count(), 0);
  EXPECT_EQ(G->Columns()->Grid(), G);
  EXPECT_EQ(G->Columns()->GetOwner(), G);
  EXPECT_EQ(G->GetRowCount(), 0);
  EXPECT_EQ(G->EditRow(), -1);
  EXPECT_EQ(G->TopRecNo(), 0);
  EXPECT_EQ(G->LeftMargin(), 5);
  EXPECT_EQ(G->CurrentCell(), nullptr);
  EXPECT_FALSE(G->IsReadOnly());
  EXPECT_FALSE(G->BuildingColumns());
  EXPECT_FALSE(G->CurrentAtTop());
  EXPECT_FALSE(G->CurrentAtBottom());
  EXPECT_FALSE(G->EdgeMove());
  EXPECT_FALSE(G->FollowRecord());
  EXPECT_EQ(G->DataSource(), nullptr);
  EXPECT_EQ(G->PopUpMenu(), nullptr);
  for (TControl* Editor : {static_cast<TControl*>(G->InplaceEdit()), static_cast<TControl*>(G->InplaceComboBox()),
                           static_cast<TControl*>(G->EllipsisButton())}) {
    EXPECT_EQ(Editor->Owner(), nullptr);
    EXPECT_EQ(Editor->Parent(), nullptr);
  }
  EXPECT_EQ(G->InplaceEdit()->ImeName(), "");
  EXPECT_EQ(G->InplaceComboBox()->ImeName(), "");
  EXPECT_EQ(G->EllipsisButton()->Caption(), "...");
  EXPECT_EQ(G->EllipsisButton()->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(G->EllipsisButton()->Font()->Size(), 4);
  EXPECT_EQ(G->EllipsisButton()->Font()->Style(), 0u);
  // The plain writers only store.
  G->SetIsReadOnly(true);
  G->SetRecordFocusColor(1);
  G->SetKeyFieldColor(2);
  EXPECT_TRUE(G->IsReadOnly());
  EXPECT_EQ(G->RecordFocusColor(), 1);
  EXPECT_EQ(G->KeyFieldColor(), 2);
}

// ---- The column build ---------------------------------------------------------------------------

TEST_F(GridControlTest, AClosedDataSetIsOpenedForTheFieldListAndClosedAgain) {
  Configure();
  E.RecordCount = 25;
  E.RecNo = 1;
  // Binding a closed data set opens it, reads each field's name, key flag and size to build one
  // column per field, then closes it again, leaving no data rows. The expected trace is that whole
  // engine conversation in order.
  Grid->SetDataSource(Source);
  // The data set's own activation runs its redraw and grid states; the grid, already building,
  // does not build again inside them.
  const std::string Activation =
      "Open;SetDbMethods;GetActive;GetAccessUser;GetRecordCount;GetState;GetState;"
      "GetState;GetState;GetState;GetState;GetFieldCount;GetFieldName(0);GetFieldName(1);GetFieldName(2)";
  const std::string Deactivation = "Close;GetState;GetState;GetActive";
  EXPECT_EQ(T.Take(), "GetActive;" + Activation +
                          ";GetActive;GetFieldCount;"
                          "GetFieldName(0);IsKeyField(CustNo);GetFieldSize(CustNo);"
                          "GetFieldName(1);IsKeyField(Company);GetFieldSize(Company);"
                          "GetFieldName(2);IsKeyField(City);GetFieldSize(City);" +
                          Deactivation);
  EXPECT_EQ(Titles(), "CustNo/CustNo,Company/Company,City/City");
  EXPECT_EQ(Grid->GetRowCount(), 0);
  EXPECT_FALSE(DS->Active());
  EXPECT_FALSE(Grid->BuildingColumns());
  // The grid registers with the data source once.
  EXPECT_EQ(Source->BoundControlCount(), 1);
  // Key fields take the grid's key-field colour.
  EXPECT_TRUE(Col(0)->UseColumnColor());
  EXPECT_EQ(Col(0)->ColumnColor(), 7923673);
  EXPECT_FALSE(Col(1)->UseColumnColor());
  EXPECT_EQ(Col(1)->ColumnColor(), 0);
}

// With the data set already open at record 17 of 25, the build makes no Open or Close call.
// Afterwards the grid fills ten rows, here holding records 8 to 17.
TEST_F(GridControlTest, AnOpenDataSetGetsTenRowsAndARedraw) {
  E.FieldNames = {"CustNo", "Company"};
  Grid->SetKeyFieldColor(11002362);
  Open(25, 17);
  Grid->SetDataSource(Source);
  const std::string Trace = T.Take();
  const std::string Build =
      "GetActive;GetActive;GetFieldCount;GetFieldName(0);IsKeyField(CustNo);GetFieldSize(CustNo);"
      "GetFieldName(1);IsKeyField(Company);GetFieldSize(Company);";
  EXPECT_EQ(Trace.substr(0, Build.size()), Build);
  // The redraw that follows is the record window's (its steps are tested with the window).
  EXPECT_EQ(Trace.substr(Build.size(), 36), "GetState;GetState;GetActive;GetRecNo");
  EXPECT_EQ(Grid->GetRowCount(), 10);
  EXPECT_EQ(ColumnTexts(1), "Company#8|Company#9|Company#10|Company#11|Company#12|Company#13|Company#14|"
                            "Company#15|Company#16|Company#17");
  // Key columns take the key-field colour set before the build.
  EXPECT_EQ(Col(0)->ColumnColor(), 11002362);
  EXPECT_TRUE(Col(0)->UseColumnColor());
  EXPECT_TRUE(DS->Active());
}

// The build runs only with a user and at least one of an access file or a schema. Without them the
// grid makes no engine call at all, yet it still registers with the source.
TEST_F(GridControlTest, NoUserOrNoFilesBuildNothing) {
  struct Case {
    const char* User;
    const char* AccessFile;
    const char* Schema;
    bool Builds;
  };
  for (const Case& C : {Case{"", "", "customer.SFD", false}, Case{"", "users.acc", "customer.SFD", false},
                        Case{"Designer", "", "", false}, Case{"Designer", "users.acc", "", true},
                        Case{"Designer", "", "customer.SFD", true}}) {
    // Unbinding first makes each SetDataSource a real change of source, so every case binds
    // afresh.
    Grid->SetDataSource(nullptr);
    Grid->Columns()->Clear();
    DS->SetAccessUser(C.User);
    DS->SetAccessFile(C.AccessFile);
    DS->SetSchemaFileName(C.Schema);
    T.Clear();
    Grid->SetDataSource(Source);
    const std::string Where = std::string(C.User) + "/" + C.AccessFile + "/" + C.Schema;
    EXPECT_EQ(Grid->Columns()->Count(), C.Builds ? 3 : 0) << Where;
    if (!C.Builds) {
      EXPECT_EQ(T.Take(), "") << Where;
    }
    EXPECT_EQ(Source->BoundControlCount(), 1) << "registered either way: " << Where;
    EXPECT_FALSE(Grid->BuildingColumns());
  }
  // A grid that built nothing builds once the data set can open: setting the same source again.
  Grid->SetDataSource(nullptr);
  Grid->Columns()->Clear();
  DS->SetAccessUser("");
  Grid->SetDataSource(Source);
  ASSERT_EQ(Grid->Columns()->Count(), 0);
  DS->SetAccessUser("Designer");
  // Binding the same source again runs the build, since the grid has no columns.
  Grid->SetDataSource(Source);
  EXPECT_EQ(Titles(), "CustNo/CustNo,Company/Company,City/City");
}

// A title cell's width is the field size times the width of "A". When that is narrower than the
// title, the width becomes the title's measured width plus 8. ColumnWidth is that width, but at
// least 64 and at most 6000, while the title cell keeps its uncapped width.
TEST_F(GridControlTest, TitleCellWidthIsTheFieldSizeInLettersAOrTheTitlePlusEight) {
  E.FieldNames = {"A", "Company", "CustNo", "Notes"};
  E.FieldSizes = {{"A", 1}, {"Company", 2}, {"CustNo", 30}, {"Notes", 1000}};
  Configure();
  Grid->SetDataSource(Source);
  ASSERT_EQ(Grid->Columns()->Count(), 4);
  const int A = MeasuredWidth(Col(0)->TitleCell(), "A");
  const int Company = MeasuredWidth(Col(1)->TitleCell(), "Company");
  ASSERT_GT(A, 0);
  // Twice A being narrower than "Company" ensures the title rule, not the field size, sets the
  // Company column's width.
  ASSERT_LT(2 * A, Company);
  struct Case {
    int Title, ColumnWidth;
  };
  const Case Expected[] = {
      {A, 64},  // a title exactly as wide as the field: no margin
      {Company + 8, std::max(64, Company + 8)},
      {30 * A, std::max(64, 30 * A)},
      {1000 * A, 6000},
  };
  // Lefts accumulate the title cells' widths from the margin of 5, not the capped ColumnWidth.
  int Left = 5;
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Col(I)->TitleCell()->Width(), Expected[I].Title) << Col(I)->Title();
    EXPECT_EQ(Col(I)->ColumnWidth(), Expected[I].ColumnWidth) << Col(I)->Title();
    EXPECT_EQ(Col(I)->TitleCell()->Left(), Left) << Col(I)->Title();
    Left += Expected[I].Title;
  }
}

TEST_F(GridControlTest, StoredColumnsAreKeptThroughTheBuildAndAChangeOfDataSource) {
  // A column stored before binding keeps its title, width and field. Because columns exist, the
  // build reads no field list (no GetFieldCount in the trace) and only fills ten rows, records 1
  // to 10 at record 3.
  AddColumns({"Company"});
  Col(0)->SetTitle("Name");
  Col(0)->SetColumnWidth(150);
  Open(25, 3);
  Grid->SetDataSource(Source);
  const std::string Trace = T.Take();
  EXPECT_EQ(Trace.substr(0, 28), "GetActive;GetActive;GetState") << Trace;
  EXPECT_EQ(Trace.find("GetFieldCount"), std::string::npos);
  EXPECT_EQ(Titles(), "Name/Company");
  EXPECT_EQ(Col(0)->ColumnWidth(), 150);
  EXPECT_EQ(ColumnTexts(0), "Company#1|Company#2|Company#3|Company#4|Company#5|Company#6|Company#7|Company#8|"
                            "Company#9|Company#10");

  // At run time another data source keeps the columns; the old one forgets the grid.
  auto* Other = new TQorFileDataSource(Form.get());
  // A change of source at run time unregisters from the old source and registers with the new one.
  // Setting nullptr afterwards unregisters and clears DataSource.
  Grid->SetDataSource(Other);
  EXPECT_EQ(Source->BoundControlCount(), 0);
  EXPECT_EQ(Other->BoundControlCount(), 1);
  EXPECT_EQ(Titles(), "Name/Company");
  Grid->SetDataSource(nullptr);
  EXPECT_EQ(Other->BoundControlCount(), 0);
  EXPECT_EQ(Grid->DataSource(), nullptr);

  // While designing, a change of data source deletes them.
  Grid->SetDataSource(Other);
  // While designing, a change of source deletes the stored columns, and the build then makes three
  // new ones from the engine's fields.
  Grid->SetDesigning(true);
  Grid->SetDataSource(Source);
  EXPECT_EQ(Grid->Columns()->Count(), 3) << "deleted, then built anew from the fields";
  EXPECT_EQ(Titles(), "CustNo/CustNo,Company/Company,City/City");
}

TEST_F(GridControlTest, BuildingIsOverOnEveryWayOut) {
  Configure();
  // The activation's error is swallowed: nothing is built, nothing is shown.
  E.FailOn = "Open";
  EXPECT_NO_THROW(Grid->SetDataSource(Source));
  EXPECT_EQ(Grid->Columns()->Count(), 0);
  EXPECT_FALSE(Grid->BuildingColumns());
  EXPECT_EQ(Grid->DataSource(), Source);
  // Any other engine error goes to the caller.
  E.FailOn = "";
  // Opening the data set after binding runs the build, giving the three columns.
  Open(25, 3);
  ASSERT_EQ(Grid->Columns()->Count(), 3) << "built when the data set opened";
  // A failure on GetRecNo during the later redraw reaches the caller as EEngineError, yet
  // BuildingColumns is still reset.
  E.FailOn = "GetRecNo";
  EXPECT_THROW(Grid->SetDataSource(Source), EEngineError);
  EXPECT_FALSE(Grid->BuildingColumns());
  E.FailOn = "";
}

// ---- Rows ---------------------------------------------------------------------------------------

TEST_F(GridControlTest, SetRowCountClearsEveryCellUnlessTheCountStays) {
  AddColumns({"CustNo", "Company"});
  // Writes "x" and record number R + 1 into every cell, so a cleared cell shows as empty text with
  // RecNo -1.
  const auto Fill = [this] {
    for (int C = 0; C < 2; ++C)
      for (int R = 0; R < Grid->GetRowCount(); ++R) {
        Cell(C, R)->SetCellText("x");
        Cell(C, R)->SetRecordNumbers(R + 1, -1);
      }
  };
  struct Case {
    int From, To;
    bool Cleared;
  };
  // Each case goes from 0 to From, fills the cells, then sets To. Only an unchanged count keeps
  // the contents. Growing, shrinking or emptying clears every cell that remains, and the data cell
  // count follows To.
  for (const Case& C : {Case{3, 3, false}, Case{3, 5, true}, Case{5, 2, true}, Case{3, 0, true}, Case{0, 0, false}}) {
    Grid->SetRowCount(0);
    Grid->SetRowCount(C.From);
    Fill();
    Grid->SetRowCount(C.To);
    ASSERT_EQ(Grid->GetRowCount(), C.To);
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->DataCellCount(), C.To);
    for (int Col = 0; Col < 2; ++Col)
      for (int R = 0; R < C.To; ++R) {
        EXPECT_EQ(Cell(Col, R)->CellText(), C.Cleared ? "" : "x") << C.From << "->" << C.To;
        EXPECT_EQ(Cell(Col, R)->RecNo(), C.Cleared ? -1 : R + 1) << C.From << "->" << C.To;
      }
  }
  // Without data rows, removing one does nothing; the title row stays.
  Grid->RemoveLastRow();
  EXPECT_EQ(Grid->GetRowCount(), 0);
  EXPECT_EQ(Grid->Columns()->GetColumn(0)->TitleCell()->Parent(), Grid);
}

// The current cell is forgotten both when RemoveLastRow takes its row and when SetRowCount(0)
// removes every row.
TEST_F(GridControlTest, ACurrentCellInARemovedRowIsForgotten) {
  AddColumns({"CustNo", "Company"});
  Grid->SetRowCount(4);
  Grid->SetCurrentCell(Cell(1, 3));
  Grid->RemoveLastRow();
  EXPECT_EQ(Grid->CurrentCell(), nullptr);
  Grid->SetCurrentCell(Cell(1, 2));
  Grid->SetRowCount(0);
  EXPECT_EQ(Grid->CurrentCell(), nullptr);
}

TEST_F(GridControlTest, FindCurrentRecordRowLooksAtTheFirstColumnOnly) {
  AddColumns({"CustNo", "Company"});
  Open(25, 6);
  Grid->SetDataSource(Source);  // without the engine: rows are set by hand below
  Grid->SetRowCount(0);
  T.Clear();
  // With no rows, nothing is compared and the engine is never asked.
  EXPECT_EQ(Grid->FindCurrentRecordRow(), -1);
  EXPECT_EQ(T.Take(), "");
  Grid->SetRowCount(4);
  const int Numbers[4][2] = {{5, -1}, {-1, 6}, {6, -1}, {7, -1}};
  // Column 0 sets each row's numbers, giving CellRecNos 5, 6, 6 and 7. Column 1 holds 6
  // everywhere, so any match found there would show in the result.
  for (int R = 0; R < 4; ++R) {
    Cell(0, R)->SetRecordNumbers(Numbers[R][0], Numbers[R][1]);
    Cell(1, R)->SetRecordNumbers(6, -1);
  }
  // Row 1's filtered number counts; the upper of two rows with the same number wins.
  EXPECT_EQ(Grid->FindCurrentRecordRow(), 1);
  EXPECT_EQ(T.Take(), "GetRecNo;GetRecNo");
  E.RecNo = 9;
  EXPECT_EQ(Grid->FindCurrentRecordRow(), -1);
  EXPECT_EQ(T.Take(), "GetRecNo;GetRecNo;GetRecNo;GetRecNo");
}

// RowDiffersFromRecord asks GetActive, then compares each column with a data field against
// GetFieldValue in order, stopping at the first difference. The field-less third column is never
// compared.
TEST_F(GridControlTest, RowDiffersFromRecordComparesEveryBoundColumn) {
  AddColumns({"CustNo", "Company"});
  Grid->Columns()->Add();  // no field: never compared
  Open(25, 4);
  Grid->SetDataSource(Source);
  ASSERT_EQ(Cell(0, 3)->CellText(), "CustNo#4");
  T.Clear();
  EXPECT_FALSE(Grid->RowDiffersFromRecord(3));
  EXPECT_EQ(T.Take(), "GetActive;GetFieldValue(CustNo);GetFieldValue(Company)");
  Cell(0, 3)->SetCellText("typed");
  EXPECT_TRUE(Grid->RowDiffersFromRecord(3));
  EXPECT_EQ(T.Take(), "GetActive;GetFieldValue(CustNo)");
  Cell(0, 3)->SetCellText("CustNo#4");
  Cell(1, 3)->SetCellText("typed");
  EXPECT_TRUE(Grid->RowDiffersFromRecord(3));
  // Rows outside 0 .. 9 are never compared.
  for (int Row : {-1, 10}) {
    Cell(0, 0)->SetCellText("typed");
    EXPECT_FALSE(Grid->RowDiffersFromRecord(Row)) << Row;
  }
  T.Clear();
  // An inactive data set stops the check after GetActive. With no data source, not even that is
  // asked.
  E.Active = false;
  EXPECT_FALSE(Grid->RowDiffersFromRecord(3));
  EXPECT_EQ(T.Take(), "GetActive");
  E.Active = true;
  Grid->SetDataSource(nullptr);
  EXPECT_FALSE(Grid->RowDiffersFromRecord(3));
  EXPECT_EQ(T.Take(), "");
}

TEST_F(GridControlTest, ScrollToLeftEdgeBringsTheFirstColumnBackToTheMargin) {
  // Five 200-wide columns scrolled 300 left put cell 0 at 5 - 300 = -295. ScrollToLeftEdge moves
  // the title and data cells back, so column 0 is at 5 and column 2 at 5 + 400 = 405.
  for (int I = 0; I < 5; ++I) Grid->Columns()->Add()->SetColumnWidth(200);
  Grid->SetRowCount(1);
  ShowForm();
  Grid->ScrollBy(-300, 0);
  ASSERT_EQ(Cell(0, 0)->Left(), -295);
  Grid->ScrollToLeftEdge();
  EXPECT_EQ(Cell(0, 0)->Left(), 5);
  EXPECT_EQ(Grid->Columns()->GetColumn(0)->TitleCell()->Left(), 5);
  EXPECT_EQ(Cell(2, 0)->Left(), 405);
}

// RepaintRow(1) repaints row 1 in both columns, written column.row. Rows 3 and -1 are outside the
// three rows and repaint nothing.
TEST_F(GridControlTest, RepaintRowRepaintsTheRowInEveryColumn) {
  AddColumns({"CustNo", "Company"});
  Grid->SetRowCount(3);
  ShowForm();
  TRepaintProbe Probe(Grid);
  Grid->RepaintRow(1);
  EXPECT_EQ(Probe.Take(), "0.1 1.1");
  Grid->RepaintRow(3);
  Grid->RepaintRow(-1);
  EXPECT_EQ(Probe.Take(), "");
}

// ---- Popup menu ---------------------------------------------------------------------------------

class GridPopupTest : public GridControlTest {
 protected:
  // Builds a menu with the top-level items Copy and More, and Sub under More. The hook replaces
  // the real popup, records where the popup was asked to appear and returns Choice as the picked
  // item.
  GridPopupTest() {
    Menu = new TPopupMenu(Form.get());
    Copy = AddItem(Menu->Items(), "&Copy");
    More = AddItem(Menu->Items(), "More");
    Sub = AddItem(More, "Sub");
    Copy->OnClick = [this](TObject*) { Seen += "own;"; };
    Sub->OnClick = [this](TObject*) { Seen += "sub;"; };
    // Reports which top-level item was clicked and the caption passed with it.
    Grid->OnGridPopUpMenuClick = [this](TObject* Sender, std::string Caption) {
      Seen += std::string(Sender == Copy ? "Copy" : Sender == More ? "More" : "?") + ":" + Caption + ";";
    };
    SetPopupMenuHook([this](TPopupMenu* M, int X, int Y) {
      Seen += "popup(" + std::to_string(X) + "," + std::to_string(Y) + ");";
      EXPECT_EQ(M, Menu);
      return Choice;
    });
  }
  // Removing the hook keeps it from reaching later tests.
  ~GridPopupTest() override { SetPopupMenuHook(nullptr); }
  TMenuItem* AddItem(TMenuItem* Parent, const char* Caption) {
    auto* Item = new TMenuItem(Form.get());
    Item->SetCaption(Caption);
    Parent->Add(Item);
    return Item;
  }
  void RightClick(int X, int Y) { QTest::mouseClick(WidgetOf(Grid), Qt::RightButton, Qt::NoModifier, QPoint(X, Y)); }
  // Converts grid client coordinates to screen coordinates, the form the hook records.
  std::string At(int X, int Y) const {
    const TPoint P = Grid->ClientToScreen(TPoint{X, Y});
    return "popup(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ");";
  }

  TPopupMenu* Menu;
  TMenuItem *Copy, *More, *Sub;
  TMenuItem* Choice = nullptr;
  std::string Seen;
};

TEST_F(GridPopupTest, TopLevelItemsReportThroughTheGridSubItemsKeepTheirHandlers) {
  // Setting the menu on the grid also hands it to all three editors.
  Grid->SetPopUpMenu(Menu);
  EXPECT_EQ(Grid->InplaceEdit()->PopupMenu(), Menu);
  EXPECT_EQ(Grid->InplaceComboBox()->PopupMenu(), Menu);
  EXPECT_EQ(Grid->EllipsisButton()->PopupMenu(), Menu);
  ShowForm();

  // A right click pops the menu up at the click's screen point with the grid as PopupComponent.
  // Picking Copy reports "&Copy" through OnGridPopUpMenuClick instead of Copy's own handler, while
  // Sub keeps its own handler.
  Choice = Copy;
  RightClick(400, 290);
  EXPECT_EQ(Seen, At(400, 290) + "Copy:&Copy;");
  EXPECT_EQ(Menu->PopupComponent(), Grid);
  Seen.clear();
  Choice = Sub;
  RightClick(300, 200);
  EXPECT_EQ(Seen, At(300, 200) + "sub;");
  Seen.clear();
  QTest::mouseClick(WidgetOf(Grid), Qt::LeftButton, Qt::NoModifier, QPoint(400, 290));
  EXPECT_EQ(Seen, "") << "only the right button opens the menu";

  // A null sender reports nothing. Once OnGridPopUpMenuClick is cleared, clicking Copy reaches no
  // handler, which shows Copy's own handler was replaced.
  Grid->PopUpMenuItemClick(nullptr);
  EXPECT_EQ(Seen, "");
  Grid->OnGridPopUpMenuClick.Clear();
  Copy->Click();
  EXPECT_EQ(Seen, "");
}

TEST_F(GridPopupTest, EmptyingTheMenuLeavesTheWiringRemovingItClearsTheEditors) {
  // Setting nullptr clears only the grid's reference. The editors keep the menu and Copy still
  // reports through the grid, but a right click shows no popup.
  Grid->SetPopUpMenu(Menu);
  Grid->SetPopUpMenu(nullptr);
  EXPECT_EQ(Grid->PopUpMenu(), nullptr);
  EXPECT_EQ(Grid->InplaceEdit()->PopupMenu(), Menu);
  Copy->Click();
  EXPECT_EQ(Seen, "Copy:&Copy;");
  ShowForm();
  Seen.clear();
  Choice = Copy;
  RightClick(400, 290);
  EXPECT_EQ(Seen, "") << "no menu, no popup";

  Grid->SetPopUpMenu(Menu);
  // Deleting the menu while it is set clears the grid's reference and every editor's.
  delete Menu;
  EXPECT_EQ(Grid->PopUpMenu(), nullptr);
  EXPECT_EQ(Grid->InplaceEdit()->PopupMenu(), nullptr);
  EXPECT_EQ(Grid->InplaceComboBox()->PopupMenu(), nullptr);
  EXPECT_EQ(Grid->EllipsisButton()->PopupMenu(), nullptr);
  RightClick(400, 290);
  EXPECT_EQ(Seen, "");
}

// ---- Removal notices and destruction ------------------------------------------------------------

TEST_F(GridControlTest, RemovingTheDataSourceEmptiesTheReference) {
  AddColumns({"CustNo"});
  Open(5, 1);
  Bind();
  // Freeing the source clears the grid's reference but keeps its columns. Binding another source
  // afterwards registers with that source.
  delete Source;
  Source = nullptr;
  EXPECT_EQ(Grid->DataSource(), nullptr);
  EXPECT_EQ(Grid->Columns()->Count(), 1);
  auto* Other = new TQorFileDataSource(Form.get());
  Grid->SetDataSource(Other);  // nothing left to unregister from
  EXPECT_EQ(Other->BoundControlCount(), 1);
}

TEST_F(GridControlTest, ACellThatGoesWithAnEditorInsideLeavesTheEditorToTheGrid) {
  AddColumns({"CustNo", "Company"});
  Grid->Columns()->GetColumn(1)->SetEditStyle(CES_Ellipsis);
  Grid->SetRowCount(2);
  ShowForm();
  // Focusing a cell in the ellipsis column parents both the in-place editor and the ellipsis
  // button there.
  Cell(1, 1)->FocusCell(true);
  ASSERT_EQ(Grid->InplaceEdit()->Parent(), Cell(1, 1));
  ASSERT_EQ(Grid->EllipsisButton()->Parent(), Cell(1, 1));
  // Deleting the column whose cell holds the editors leaves them unparented and hidden, and still
  // usable: focusing a cell in the remaining column parents the in-place editor there.
  Grid->Columns()->Delete(1);
  for (TControl* Editor : {static_cast<TControl*>(Grid->InplaceEdit()), static_cast<TControl*>(Grid->EllipsisButton())}) {
    EXPECT_EQ(Editor->Parent(), nullptr);
    EXPECT_FALSE(Editor->Visible());
  }
  // The editors still work in another cell.
  Cell(0, 0)->FocusCell(true);
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), Cell(0, 0));
}

TEST_F(GridControlTest, AGridGoesWithItsEditorsInsideACellAndLeavesTheRegistry) {
  AddColumns({"CustNo", "Company"});
  Grid->Columns()->GetColumn(0)->SetEditStyle(CES_PickList);
  Open(25, 3);
  Bind();
  ShowForm();
  // Focusing two cells in turn moves the in-place editor into the second one. The grid is then
  // deleted with an editor inside a cell and a current cell set, which unregisters it, so
  // RefreshControls afterwards does not reach the grid.
  Cell(0, 2)->FocusCell(true);
  Cell(1, 2)->FocusCell(true);
  ASSERT_EQ(Grid->InplaceEdit()->Parent(), Cell(1, 2));
  Grid->SetCurrentCell(Cell(1, 2));
  delete Grid;
  Grid = nullptr;
  EXPECT_EQ(Source->BoundControlCount(), 0);
  EXPECT_NO_THROW(Source->RefreshControls());
}

}  // namespace
