// The grid's record window on the real record engine, driven by clicks on the navigator's
// buttons as a person would: the window follows First, Next, Prior and Last, an insert opens the
// empty insert row and a cancel drops it, a filter refills the window, and no redraw runs inside
// another one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDataSource.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"

using namespace qf;

namespace fs = std::filesystem;

namespace {

// Each test gets its own schema folder, a real record engine and a shown form.
class GridRealEngineTest : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so runs and tests never share files.
  // remove_all first clears whatever an earlier run left behind. The schema file declares three
  // fields, with CustNo as the key.
  GridRealEngineTest() {
    Folder = fs::temp_directory_path() / ("qf-grid-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    std::ofstream(Folder / "customer.SFD") << "table customer\nfield CustNo 8 key\nfield Company 40\nfield City 20\n";
    // The record engine is set up here, before Seed or Build creates any engine.
    CoInitialize();
    RegisterRecordEngine();
  }
  ~GridRealEngineTest() override {
    // The form and everything created with it as owner go first, before their folder is deleted.
    Form.reset();
    fs::remove_all(Folder);
  }

  // Stores Count customers 1001, 1002, ... through an engine of its own, before the form opens.
  void Seed(int Count) {
    // Seeding uses a separate engine that is closed before Build, so the form's data set opens
    // onto the stored records. With Count 3 it stores 1001 to 1003, named "Company 1" to "Company
    // 3".
    TComPtr<IFileDataSet> Engine = CoFileDataSet::Create();
    Engine->SetSchemaFileName((Folder / "customer.SFD").string());
    Engine->Open();
    for (int I = 1; I <= Count; ++I) {
      Engine->Insert();
      Engine->SetFieldValue("CustNo", std::to_string(1000 + I));
      Engine->SetFieldValue("Company", "Company " + std::to_string(I));
      Engine->Post();
    }
    Engine->Close();
  }

  // A shown form with a grid, a navigator and a bound edit; the grid builds its columns from the
  // engine's fields before the data set opens.
  void Build() {
    Form->SetBounds(100, 100, 700, 420);
    DS = new TQorFileDataSet(Form.get());
    DS->SetAccessUser("Designer");
    DS->SetSchemaFileName((Folder / "customer.SFD").string());
    Source = new TQorFileDataSource(Form.get());
    Source->SetDataSet(DS);
    Grid = new TQorFileDBGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 690, 320);
    Grid->SetDataSource(Source);
    Nav = new TQorFileDBNavigator(Form.get());
    Nav->SetParent(Form.get());
    Nav->SetTop(330);
    Nav->SetDataSource(Source);
    Edit = new TQorFileDBEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(400, 360, 100, 21);
    Edit->SetDataSource(Source);
    Edit->SetDataField("CustNo");
    // Counts each redraw through the bound edit's before-get-data event. The tests below expect
    // one redraw per navigator click.
    Edit->OnBeforeGetData = [this](TObject*, const std::string&) { ++Redraws; };
    // Activated only after the grid, the navigator and the edit are bound, so each one sees the
    // data set open.
    DS->SetActive(true);
    Form->Show();
    // Waits until the window is shown so that later mouse clicks reach the widgets.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
  }

  void Click(TNavButton Which) {
    // Reset before each click, so Redraws always counts the latest click alone.
    Redraws = 0;
    QTest::mouseClick(WidgetOf(Nav->Button(Which)), Qt::LeftButton);
  }
  // The first column's texts, "|"-separated.
  std::string Window() const {
    std::string S;
    for (int R = 0; R < Grid->GetRowCount(); ++R)
      S += (R > 0 ? "|" : "") + Grid->Columns()->GetCell(0, R)->CellText();
    return S;
  }
  // Customers(1, 3) gives "1001|1002|1003", the form Window() returns.
  static std::string Customers(int From, int To) {
    std::string S;
    for (int N = From; N <= To; ++N) S += (N > From ? "|" : "") + std::to_string(1000 + N);
    return S;
  }
  // -1 when the grid has no current cell.
  int CurrentRow() const { return Grid->CurrentCell() != nullptr ? Grid->CurrentCell()->Row() : -1; }
  std::string Current() { return DS->Engine()->GetFieldValue("CustNo").ToString(); }

  fs::path Folder;
  // Held for the whole test, so the fixture's dialogs go to the recording service.
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQorFileDataSet* DS = nullptr;
  TQorFileDataSource* Source = nullptr;
  TQorFileDBGrid* Grid = nullptr;
  TQorFileDBNavigator* Nav = nullptr;
  TQorFileDBEdit* Edit = nullptr;
  int Redraws = 0;
};

TEST_F(GridRealEngineTest, TheWindowFollowsTheNavigator) {
  Seed(25);
  Build();
  ASSERT_TRUE(DS->Active());
  ASSERT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_EQ(Grid->Columns()->GetColumn(0)->Title(), "CustNo");
  EXPECT_EQ(Grid->Columns()->GetColumn(1)->DataField(), "Company");
  EXPECT_TRUE(Grid->Columns()->GetColumn(0)->UseColumnColor()) << "the key field";
  EXPECT_EQ(Grid->GetRowCount(), 10);
  EXPECT_EQ(Window(), Customers(1, 10));

  EXPECT_FALSE(Nav->Button(nbFirst)->Enabled()) << "the view opens on its first record";

  // After three Next clicks, Redraws still reflects only the third, because Click resets it each
  // time.
  for (int I = 0; I < 3; ++I) Click(nbNext);
  EXPECT_EQ(Redraws, 1) << "one redraw per click: the redraw's own moves report nothing";
  EXPECT_EQ(Current(), "1004");
  EXPECT_EQ(Window(), Customers(1, 10));
  EXPECT_EQ(CurrentRow(), 3);
  EXPECT_EQ(Redraws, 1);

  // The seven more clicks reach 1011, one past the ten-row window. The window slides by one and
  // keeps the current record in row 9.
  for (int I = 0; I < 7; ++I) Click(nbNext);
  EXPECT_EQ(Current(), "1011");
  EXPECT_EQ(Window(), Customers(2, 11));
  EXPECT_EQ(CurrentRow(), 9);

  // Every engine move resets the windows, so the current record lands in the last row again.
  Click(nbPrior);
  EXPECT_EQ(Current(), "1010");
  EXPECT_EQ(Window(), Customers(1, 10));
  EXPECT_EQ(CurrentRow(), 9);

  // Last puts the window on 1016 to 1025. The top record number is 16, and the current record is
  // in row 9.
  Click(nbLast);
  EXPECT_EQ(Current(), "1025");
  EXPECT_EQ(Window(), Customers(16, 25));
  EXPECT_EQ(CurrentRow(), 9);
  EXPECT_EQ(Grid->Columns()->GetCell(1, 9)->CellText(), "Company 25");
  EXPECT_EQ(Grid->TopRecNo(), 16);
  EXPECT_EQ(Redraws, 1);

  Click(nbFirst);
  EXPECT_EQ(Window(), Customers(1, 10));
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_EQ(Edit->Text(), "1001");
}

TEST_F(GridRealEngineTest, InsertOpensTheInsertRowAndCancelDropsIt) {
  Seed(25);
  Build();
  Click(nbLast);
  // Adding at the end turns row 0 into an empty insert row with no record number and the editor.
  // Rows 1 to 9 shift to 1016 to 1024.
  Click(nbAdd);
  EXPECT_EQ(DS->Engine()->GetState().ToString(), "Insert");
  EXPECT_EQ(Grid->GetRowCount(), 10);
  EXPECT_EQ(Grid->Columns()->GetCell(0, 0)->CellText(), "");
  EXPECT_EQ(Grid->Columns()->GetCell(1, 0)->CellText(), "");
  EXPECT_EQ(Grid->Columns()->GetCell(0, 0)->CellRecNo(), -1);
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), Grid->Columns()->GetCell(0, 0));
  EXPECT_TRUE(Grid->InplaceEdit()->Visible());
  EXPECT_EQ(Grid->EditRow(), 0);
  EXPECT_EQ(Grid->Columns()->GetCell(0, 9)->CellText(), "1024") << "rows 1 to 9 end with the record before the last";

  // Cancel returns to Browse, restores the window 1016 to 1025, and detaches and hides the editor.
  Click(nbCancel);
  EXPECT_EQ(DS->Engine()->GetState().ToString(), "Browse");
  EXPECT_EQ(Grid->GetRowCount(), 9 + 1);
  EXPECT_EQ(Window(), Customers(16, 25));
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), nullptr);
  EXPECT_FALSE(Grid->InplaceEdit()->Visible());
}

// With only four records the insert row is added above them, growing the grid from 4 to 5 rows.
// Cancel shrinks it back to 4.
TEST_F(GridRealEngineTest, InsertWithFewRecordsAddsARowAboveThem) {
  Seed(4);
  Build();
  EXPECT_EQ(Window(), Customers(1, 4));
  Click(nbAdd);
  EXPECT_EQ(Grid->GetRowCount(), 5);
  EXPECT_EQ(Window(), "|" + Customers(1, 4));
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), Grid->Columns()->GetCell(0, 0));
  Click(nbCancel);
  EXPECT_EQ(Grid->GetRowCount(), 4);
  EXPECT_EQ(Window(), Customers(1, 4));
}

TEST_F(GridRealEngineTest, AFilterRefillsTheWindowWithFilteredPositions) {
  Seed(25);
  Build();
  // The filter keeps CustNo from 1013 on, which leaves 13 records (1013 to 1025).
  DS->AddFilterCommand("from,CustNo,1,4,>=,1013,");
  DS->SetFiltered(true);
  EXPECT_EQ(DS->RecordCount(), 13);
  Click(nbLast);
  EXPECT_EQ(Window(), Customers(16, 25));
  EXPECT_EQ(CurrentRow(), 9);
  // Row 9 holds 1025, the 13th record in the filtered view.
  EXPECT_EQ(Grid->Columns()->GetCell(1, 9)->FilteredRecNo(), 13);
  Click(nbFirst);
  EXPECT_EQ(Window(), Customers(13, 22));
  EXPECT_EQ(CurrentRow(), 0);
  // While the filter is on, cells carry a filtered position (1 to 10) and a record number of -1.
  for (int R = 0; R < 10; ++R) {
    EXPECT_EQ(Grid->Columns()->GetCell(0, R)->RecNo(), -1) << R;
    EXPECT_EQ(Grid->Columns()->GetCell(0, R)->FilteredRecNo(), R + 1) << R;
  }
  DS->SetFiltered(false);
  // Last and then First after unfiltering show the full view again, with plain record numbers: row
  // 3 holds record 4.
  Click(nbLast);
  Click(nbFirst);
  EXPECT_EQ(Window(), Customers(1, 10));
  EXPECT_EQ(Grid->Columns()->GetCell(0, 3)->RecNo(), 4);
}

TEST_F(GridRealEngineTest, TwoGridsFollowTheSameNavigator) {
  Seed(25);
  Build();
  auto* Other = new TQorFileDBGrid(Form.get());
  Other->SetParent(Form.get());
  Other->SetBounds(0, 0, 300, 320);
  TColumnItem* Column = Other->Columns()->Add();
  Column->SetTitle("Company");
  Column->SetDataField("Company");
  Other->SetDataSource(Source);
  // Last and two Priors make 1023 current in row 9 of both grids. Redraws counts only the edit's
  // event, still 1 for the last click.
  Click(nbLast);
  Click(nbPrior);
  Click(nbPrior);
  EXPECT_EQ(Window(), Customers(14, 23));
  EXPECT_EQ(Other->GetRowCount(), 10);
  EXPECT_EQ(Other->Columns()->GetCell(0, 0)->CellText(), "Company 14");
  EXPECT_EQ(Other->Columns()->GetCell(0, 9)->CellText(), "Company 23");
  EXPECT_EQ(Other->CurrentCell(), Other->Columns()->GetCell(0, 9));
  EXPECT_EQ(Redraws, 1);
}

}  // namespace

// Another program deletes the last records while this window stands at the view's end. The
// click that takes the change in redraws the window where it stands; the window then ends at the
// new last record instead of repeating it, and the clicked record stays current.
TEST_F(GridRealEngineTest, AWindowKeptAtTheEndNeverRunsPastTheView) {
  Seed(25);
  Build();
  // The window stands at 1016 to 1025 before the other engine removes 1025 and 1024.
  Click(nbLast);
  ASSERT_EQ(Window(), Customers(16, 25));
  {
    TComPtr<IFileDataSet> Other = CoFileDataSet::Create();
    Other->SetSchemaFileName((Folder / "customer.SFD").string());
    Other->Open();
    for (int I = 0; I < 2; ++I) {
      Other->Last();
      Other->Delete();
    }
  }
  // Row 0, column 1 shows record 1016, so clicking it makes 1016 current.
  QTest::mouseClick(WidgetOf(Grid->Columns()->GetCell(1, 0)), Qt::LeftButton);
  // Ten rows ending at the new last record, 1023, start at 1014.
  EXPECT_EQ(Window(), Customers(14, 23));
  EXPECT_EQ(Current(), "1016");
  ASSERT_GE(CurrentRow(), 0);
  EXPECT_EQ(Grid->Columns()->GetCell(0, CurrentRow())->CellText(), "1016");
  EXPECT_EQ(Grid->InplaceEdit()->Parent(), Grid->CurrentCell());
  EXPECT_EQ(Grid->InplaceEdit()->Text(), "Company 16");
}
