// The grid example used as a person would, offscreen: the navigator's clicks move the grid's ten
// rows, the current row is painted in the focus colour, and an insert opens the empty insert row
// at the top. Pictures of the window go to the folder named by QF_SCREENSHOT_DIR (default /tmp):
// gridform-first.png, gridform-next12.png, gridform-last.png, gridform-insert.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "dataset/QorFileDataSet.h"
#include "examples/gridform/GridForm.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "platform/toolkit/StdCtrls.h"

using namespace qf;

namespace fs = std::filesystem;

namespace {
// Background colours of the cells as the grid paints them.
constexpr TColor White = 16777215;
constexpr TColor AlternateRow = 14808540;
}  // namespace

class GridFormExample : public ::testing::Test {
 protected:
  GridFormExample() {
    Folder = fs::temp_directory_path() / ("qf-gridform-" + std::to_string(::getpid()));
    fs::remove_all(Folder);
    RegisterGridFormClasses();
    Form.reset(new TGridForm(nullptr, Folder.string()));
    Form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
    Settle();
  }
  ~GridFormExample() override {
    Form.reset();
    fs::remove_all(Folder);
  }
  static void Settle() {
    for (int I = 0; I < 3; ++I) Application->ProcessMessages();
  }
  void Click(TNavButton Which, int Times = 1) {
    for (int I = 0; I < Times; ++I) QTest::mouseClick(WidgetOf(Form->Navigator->Button(Which)), Qt::LeftButton);
    Settle();
  }
  TQorFileDBGrid* Grid() const { return Form->Grid; }
  TGridCell* Cell(int Col, int Row) const { return Grid()->Columns()->GetCell(Col, Row); }
  // The customer numbers that the rows show, "|"-separated.
  std::string CustNos() const {
    std::string S;
    for (int R = 0; R < Grid()->GetRowCount(); ++R) S += (R ? "|" : "") + Cell(0, R)->CellText();
    return S;
  }
  static std::string Range(int From, int To) {
    std::string S;
    for (int N = From; N <= To; ++N) S += (N > From ? "|" : "") + std::to_string(N);
    return S;
  }
  int CurrentRow() const { return Grid()->CurrentCell() != nullptr ? Grid()->CurrentCell()->Row() : -1; }
  // The colour a person sees in a cell's corner, away from its frame and text.
  static TColor Background(TGridCell* C) {
    const QColor Q = WidgetOf(C)->grab().toImage().pixelColor(C->Width() - 4, 3);
    return static_cast<TColor>(Q.red() | (Q.green() << 8) | (Q.blue() << 16));
  }
  void Shot(const char* Name) {
    const char* Dir = std::getenv("QF_SCREENSHOT_DIR");
    const fs::path Path = fs::path(Dir != nullptr && *Dir != '\0' ? Dir : "/tmp") / Name;
    EXPECT_TRUE(Form->SaveScreenshot(Path.string())) << Path;
  }

  fs::path Folder;
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::unique_ptr<TGridForm> Form;
};

TEST_F(GridFormExample, TheTenRowsFollowTheNavigator) {
  ASSERT_EQ(Grid()->Columns()->Count(), 13);
  EXPECT_EQ(Grid()->Columns()->GetColumn(12)->Title(), "LastInvoiceDate");
  ASSERT_EQ(Form->TbCustomer->RecordCount(), TGridForm::SampleRecords);

  struct TStep {
    TNavButton Button;
    int Times;
    const char* Shot;  // nullptr: no picture
    int FirstCustNo;
    int CurrentRow;
  };
  // Freshly opened, the window shows the first ten records with the first one's row current;
  // First and Prior are disabled on the first record.
  EXPECT_EQ(CustNos(), Range(1001, 1010));
  EXPECT_EQ(CurrentRow(), 0);
  const TStep Steps[] = {
      {nbNext, 3, nullptr, 1001, 3},                // inside the window: the rows stay
      {nbFirst, 1, "gridform-first.png", 1001, 0},
      {nbNext, 12, "gridform-next12.png", 1004, 9},  // past row 10: the window moved on
      {nbPrior, 1, nullptr, 1003, 9},
      {nbLast, 1, "gridform-last.png", 1291, 9},
      {nbFirst, 1, nullptr, 1001, 0},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(Form->Navigator->BtnCaption(S.Button) + " x" + std::to_string(S.Times));
    Click(S.Button, S.Times);
    EXPECT_EQ(CustNos(), Range(S.FirstCustNo, S.FirstCustNo + 9));
    ASSERT_EQ(CurrentRow(), S.CurrentRow);
    // The current record is the one in the current row, and the bound edit shows it.
    EXPECT_EQ(Form->TbCustomer->FieldByName("CustNo")->AsString(), Cell(0, S.CurrentRow)->CellText());
    EXPECT_EQ(Form->EditCompany->Text(), Cell(1, S.CurrentRow)->CellText());
    if (S.Shot != nullptr) Shot(S.Shot);
    // What a person sees: the current row in the focus colour across the columns, the other odd
    // rows in the alternate colour, the even rows white (the key column in the key colour).
    for (int R = 0; R < 10; ++R) {
      const TColor Expected = R == S.CurrentRow ? Grid()->RecordFocusColor() : R % 2 == 1 ? AlternateRow : White;
      EXPECT_EQ(Background(Cell(1, R)), Expected) << "row " << R;
      EXPECT_EQ(Background(Cell(12, R)), Expected) << "row " << R;
      if (R != S.CurrentRow && R % 2 == 0) {
        EXPECT_EQ(Background(Cell(0, R)), Grid()->KeyFieldColor()) << "row " << R;
      }
    }
  }
}

TEST_F(GridFormExample, AnInsertOpensTheEmptyRowAtTheTopAndCancelDropsIt) {
  Click(nbLast);
  Click(nbAdd);
  ASSERT_EQ(Grid()->GetRowCount(), 10);
  // Row 0 is the empty insert row; the rows below it show the window before the last record.
  for (int C = 0; C < 13; ++C) EXPECT_EQ(Cell(C, 0)->CellText(), "") << "column " << C;
  EXPECT_EQ(CustNos(), "|" + Range(1291, 1299));
  // The insert row's first cell holds the editor, and the bound edit is empty.
  EXPECT_EQ(Grid()->InplaceEdit()->Parent(), Cell(0, 0));
  EXPECT_TRUE(WidgetOf(Grid()->InplaceEdit())->isVisible());
  EXPECT_EQ(Form->EditCompany->Text(), "");
  // The insert row is the current row; the record that moved into the last row is not.
  EXPECT_EQ(Grid()->CurrentCell(), Cell(0, 0));
  EXPECT_EQ(Background(Cell(1, 0)), Grid()->RecordFocusColor());
  EXPECT_EQ(Background(Cell(1, 9)), AlternateRow);
  Shot("gridform-insert.png");

  Click(nbCancel);
  EXPECT_EQ(Form->TbCustomer->RecordCount(), TGridForm::SampleRecords);
  EXPECT_FALSE(WidgetOf(Grid()->InplaceEdit())->isVisible());
  ASSERT_NE(Grid()->CurrentCell(), nullptr);
  EXPECT_EQ(Grid()->CurrentCell()->CellText(), "1300") << "the current row is the current record's again";
  Click(nbLast);
  EXPECT_EQ(CustNos(), Range(1291, 1300));
}
