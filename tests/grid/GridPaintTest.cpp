// Cells painting themselves, read back from rendered pixels offscreen: the background rules of
// data cells, the silver frame, where texts and titles start for each alignment, and the widths
// that painting changes (a data text wider than its column, a title wider than its cell). On the
// screen the grid draws its cells in one pass; what shows there is what each cell draws alone.
#include "tests/grid/GridFixture.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

using namespace qf;

namespace {

QColor Rgb(TColor C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

bool Differs(const QColor& A, const QColor& B) {
  return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue()) > 90;
}

class GridPaintTest : public GridFixture {
 protected:
  TColumnItem* Col(int Index) const { return Grid->Columns()->GetColumn(Index); }
  static QImage Render(TGridCell* Cell) { return WidgetOf(Cell)->grab().toImage(); }
  static int TextWidth(TGridCell* Cell, const std::string& Text) {
    TCanvas Canvas;
    Canvas.SetFont(Cell->Font());
    return Canvas.TextWidth(Text);
  }
  // The first column (from the left, inside a 2-pixel border) holding a pixel unlike Back.
  static int InkLeft(const QImage& Image, const QColor& Back) {
    for (int X = 2; X < Image.width() - 2; ++X)
      for (int Y = 2; Y < Image.height() - 2; ++Y)
        if (Differs(Image.pixelColor(X, Y), Back)) return X;
    return -1;
  }
  // True when every pixel inside a 2-pixel border is Back.
  static bool Plain(const QImage& Image, const QColor& Back) { return InkLeft(Image, Back) == -1; }
};

TEST_F(GridPaintTest, DataCellBackgroundFollowsTheRulesInOrder) {
  AddColumns({"CustNo", "Company"});
  Col(0)->SetUseColumnColor(true);
  Col(0)->SetColumnColor(11002362);
  Grid->SetRowCount(6);
  Grid->SetCurrentCell(Cell(1, 2));
  ShowForm();
  const TColor Alternate = 14808540, Focus = 9632493, White = 16777215;
  const TColor Expected[2][6] = {{11002362, Alternate, Focus, Alternate, 11002362, Alternate},
                                 {White, Alternate, Focus, Alternate, White, Alternate}};
  for (int C = 0; C < 2; ++C)
    for (int R = 0; R < 6; ++R) {
      const QImage Image = Render(Cell(C, R));
      EXPECT_EQ(Image.pixelColor(Image.width() / 2, Image.height() / 2), Rgb(Expected[C][R])) << C << "," << R;
      EXPECT_TRUE(Plain(Image, Rgb(Expected[C][R]))) << "an empty cell is only filled: " << C << "," << R;
      EXPECT_EQ(Image.pixelColor(0, 0), Rgb(12632256)) << "silver frame " << C << "," << R;
      EXPECT_EQ(Image.pixelColor(Image.width() - 1, Image.height() - 1), Rgb(12632256)) << C << "," << R;
    }
  // Without a current cell the odd rows stay alternate and the column colour returns.
  Grid->SetCurrentCell(nullptr);
  EXPECT_EQ(Render(Cell(0, 2)).pixelColor(30, 13), Rgb(11002362));
  Grid->SetRecordFocusColor(255);
  Grid->SetCurrentCell(Cell(0, 5));
  EXPECT_EQ(Render(Cell(1, 5)).pixelColor(30, 13), Rgb(255)) << "the focus colour read at painting";
}

TEST_F(GridPaintTest, ATitleCellShowsItsColourAndABlankTitleNothingElse) {
  AddColumns({"CustNo"});
  Grid->Columns()->Add()->SetTitle("   ");
  Col(1)->SetTitleColor(7071712);
  ShowForm();
  const QImage Blank = Render(Col(1)->TitleCell());
  EXPECT_EQ(Blank.pixelColor(30, 13), Rgb(7071712));
  EXPECT_TRUE(Plain(Blank, Rgb(7071712)));
  const QImage Titled = Render(Col(0)->TitleCell());
  EXPECT_EQ(Titled.pixelColor(Titled.width() - 4, 4), Rgb(16243148));
  EXPECT_FALSE(Plain(Titled, Rgb(16243148)));
}

TEST_F(GridPaintTest, TextsStartWhereTheirAlignmentPutsThem) {
  AddColumns({"Hi"});
  Grid->SetRowCount(1);
  Cell(0, 0)->SetCellText("Hi");
  ShowForm();
  const int W = TextWidth(Cell(0, 0), "Hi");
  ASSERT_LT(W + 4, 64);
  ASSERT_EQ(Cell(0, 0)->Width(), 64);

  // Data text: x = 2, 64/2 - w/2, 64 - w - 2; the ink starts a glyph bearing to the right.
  int Ink[3];
  for (TColumnAlignType A : {CA_Left, CA_Center, CA_Right}) {
    Col(0)->SetColumnAlign(A);
    Ink[A] = InkLeft(Render(Cell(0, 0)), Rgb(16777215));
  }
  const int Bearing = Ink[CA_Left] - 2;
  EXPECT_GE(Bearing, 0);
  EXPECT_LE(Bearing, 3);
  EXPECT_EQ(Ink[CA_Center], 64 / 2 - W / 2 + Bearing);
  EXPECT_EQ(Ink[CA_Right], 64 - W - 2 + Bearing);

  // Titles use the same three positions over the title colour.
  TGridCell* Title = Col(0)->TitleCell();
  ASSERT_EQ(Title->Width(), 64);
  for (TTitleAlignType A : {TA_Left, TA_Center, TA_Right}) {
    Col(0)->SetTitleAlign(A);
    Ink[A] = InkLeft(Render(Title), Rgb(16243148));
  }
  EXPECT_EQ(Ink[TA_Left], 2 + Bearing);
  EXPECT_EQ(Ink[TA_Center], 64 / 2 - W / 2 + Bearing);
  EXPECT_EQ(Ink[TA_Right], 64 - W - 2 + Bearing);
}

TEST_F(GridPaintTest, ALongTextWidensItsColumnAndMovesTheLaterColumns) {
  AddColumns({"A", "B", "C"});
  Grid->SetRowCount(3);
  const std::string Long = "Kauai Dive Shoppe International";
  Cell(0, 1)->SetCellText(Long);
  Cell(1, 0)->SetCellText("short");
  ShowForm();
  const int N = TextWidth(Cell(0, 1), Long) + 5;
  ASSERT_GT(N, 64);
  EXPECT_EQ(Col(0)->TitleCell()->Width(), N);
  for (int R = 0; R < 3; ++R) EXPECT_EQ(Cell(0, R)->Width(), N) << R;
  EXPECT_EQ(Col(0)->ColumnWidth(), 64) << "the column's width property stays";
  const int Shift = N - 64;
  EXPECT_EQ(Col(1)->TitleCell()->Left(), 69 + Shift);
  EXPECT_EQ(Cell(1, 2)->Left(), 69 + Shift);
  EXPECT_EQ(Col(2)->TitleCell()->Left(), 133 + Shift);
  EXPECT_EQ(Cell(2, 0)->Left(), 133 + Shift);
  EXPECT_EQ(Col(0)->TitleCell()->Left(), 5);
  // One repaint later the widths are stable.
  Cell(0, 1)->Invalidate();
  Settle();
  EXPECT_EQ(Cell(0, 1)->Width(), N);
  EXPECT_EQ(Col(2)->TitleCell()->Left(), 133 + Shift);
  // The text is drawn from the left of the widened cell.
  const QImage Image = Render(Cell(0, 1));
  EXPECT_EQ(Image.width(), N);
  EXPECT_LE(InkLeft(Image, Rgb(14808540)), 5);
}

TEST_F(GridPaintTest, ATitleWiderThanItsCellWidensItsColumnAndMovesTheLaterOnes) {
  AddColumns({"CustNo"});
  Grid->Columns()->Add()->SetTitle("A title much wider than its cell");
  AddColumns({"City"});
  Grid->SetRowCount(2);
  ShowForm();
  const int T = TextWidth(Col(1)->TitleCell(), Col(1)->Title());
  ASSERT_GE(T, 64);
  EXPECT_EQ(Col(1)->TitleCell()->Width(), T + 12);
  EXPECT_EQ(Col(1)->ColumnWidth(), 64);
  EXPECT_EQ(Col(2)->TitleCell()->Left(), 69 + T + 12) << "no later column covers the title";
  EXPECT_EQ(Cell(1, 1)->Width(), T + 12);
  Cell(1, 1)->Invalidate();
  Settle();
  EXPECT_EQ(Cell(1, 1)->Width(), T + 12);
  EXPECT_EQ(Cell(1, 1)->Left(), 69);
  // A wide title cell with a short title is never narrowed.
  Col(0)->SetColumnWidth(100);
  Col(0)->TitleCell()->Invalidate();
  Settle();
  EXPECT_EQ(Col(0)->TitleCell()->Width(), 100);
}

TEST_F(GridPaintTest, TheScreenShowsEachCellAsItDrawsItselfAlone) {
  AddColumns({"CustNo", "Company", "City"});
  Col(0)->SetUseColumnColor(true);
  Col(0)->SetColumnColor(11002362);
  Col(2)->SetColumnAlign(CA_Right);
  Grid->SetRowCount(4);
  Cell(0, 0)->SetCellText("1221");
  Cell(2, 0)->SetCellText("Kapaa Kauai");
  Grid->SetCurrentCell(Cell(1, 1));
  ShowForm();
  QWidget* Window = WidgetOf(Form.get());
  auto Check = [&](const char* When) {
    Settle();
    const QImage Screen = Window->screen()->grabWindow(Window->winId()).toImage();
    for (int C = 0; C < 3; ++C)
      for (int R = -1; R < 4; ++R) {
        TGridCell* Shown = R < 0 ? Col(C)->TitleCell() : Cell(C, R);
        QWidget* W = WidgetOf(Shown);
        const QImage Alone = W->grab().toImage();
        const QImage There = Screen.copy(QRect(W->mapTo(Window, QPoint(0, 0)), W->size())).convertToFormat(Alone.format());
        EXPECT_EQ(There, Alone) << When << ": cell " << C << "," << R;
      }
  };
  Check("shown");
  // A text that widens its column moves the later ones, the current row moves, a text changes.
  Cell(1, 3)->SetCellText("Kauai Dive Shoppe International");
  Grid->ChangeCurrentCell(Cell(0, 2));
  Cell(2, 0)->SetCellText("Honolulu");
  Check("changed");
}

}  // namespace
