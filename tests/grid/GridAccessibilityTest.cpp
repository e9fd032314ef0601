// What a screen reader learns about the grid, read through the platform's accessibility
// interface: title cells are column headers named by their titles, data cells are cells named by
// their column's title and row with their text as value, and the in-place editors carry the name
// of the cell they sit in.
#include "tests/grid/GridFixture.h"

#include <QAccessible>

namespace {

class GridAccessibilityTest : public GridFixture {
 protected:
  GridAccessibilityTest() {
    AddColumns({"CustNo", "Company"});
    Grid->Columns()->GetColumn(1)->SetEditStyle(CES_Ellipsis);
    Grid->SetRowCount(3);
    Cell(1, 2)->SetCellText("Kauai Dive Shoppe");
    ShowForm();
  }
  static QAccessibleInterface* Acc(const TControl* C) { return QAccessible::queryAccessibleInterface(WidgetOf(C)); }
  static std::string Text(const TControl* C, QAccessible::Text What) {
    QAccessibleInterface* I = Acc(C);
    return I != nullptr ? I->text(What).toStdString() : std::string("(none)");
  }
  static std::string Value(const TGridCell* Cell) {
    std::string V;
    return Cell->AccessibleValue(V) ? V : std::string("(none)");
  }
};

TEST_F(GridAccessibilityTest, CellsDescribeThemselves) {
  TGridCell* Title = Grid->Columns()->GetColumn(1)->TitleCell();
  EXPECT_EQ(Title->AccessibleRole(), arColumnHeader);
  EXPECT_EQ(Title->AccessibleName(), "Company");
  EXPECT_EQ(Cell(1, 2)->AccessibleRole(), arCell);
  EXPECT_EQ(Cell(1, 2)->AccessibleName(), "Company, row 3");
  EXPECT_EQ(Value(Cell(1, 2)), "Kauai Dive Shoppe");
  EXPECT_EQ(Value(Cell(0, 0)), "");
  EXPECT_EQ(Grid->AccessibleRole(), arTable);
  EXPECT_EQ(Grid->AccessibleName(), "Grid1");
}

TEST_F(GridAccessibilityTest, TheScreenReaderReadsWhatThePersonSees) {
  QAccessibleInterface* Header = Acc(Grid->Columns()->GetColumn(1)->TitleCell());
  ASSERT_NE(Header, nullptr);
  EXPECT_EQ(Header->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(Header->text(QAccessible::Name).toStdString(), "Company");
  QAccessibleInterface* Data = Acc(Cell(1, 2));
  ASSERT_NE(Data, nullptr);
  EXPECT_EQ(Data->role(), QAccessible::Cell);
  EXPECT_EQ(Data->text(QAccessible::Name).toStdString(), "Company, row 3");
  EXPECT_EQ(Data->text(QAccessible::Value).toStdString(), "Kauai Dive Shoppe");
  ASSERT_NE(Acc(Grid), nullptr);
  EXPECT_EQ(Acc(Grid)->role(), QAccessible::Table);

  // Texts and titles are read anew as they change.
  Cell(1, 2)->SetCellText("Unisco");
  Grid->Columns()->GetColumn(1)->SetTitle("Name");
  EXPECT_EQ(Text(Cell(1, 2), QAccessible::Value), "Unisco");
  EXPECT_EQ(Text(Cell(1, 2), QAccessible::Name), "Name, row 3");
  EXPECT_EQ(Text(Grid->Columns()->GetColumn(1)->TitleCell(), QAccessible::Name), "Name");
  Cell(1, 2)->ClearCell();
  EXPECT_EQ(Text(Cell(1, 2), QAccessible::Value), "");
}

TEST_F(GridAccessibilityTest, TheEditorsAreNamedAfterTheirCell) {
  Cell(1, 2)->FocusCell(true);
  ASSERT_EQ(Grid->InplaceEdit()->Parent(), Cell(1, 2));
  EXPECT_EQ(Grid->InplaceEdit()->AccessibleName(), "Company, row 3");
  EXPECT_EQ(Grid->EllipsisButton()->AccessibleName(), "Company, row 3 ...");
  EXPECT_EQ(Text(Grid->InplaceEdit(), QAccessible::Name), "Company, row 3");
  EXPECT_EQ(Text(Grid->EllipsisButton(), QAccessible::Name), "Company, row 3 ...");
  EXPECT_EQ(Text(Grid->InplaceEdit(), QAccessible::Value), "Kauai Dive Shoppe");

  // Moved to another cell, the editor takes that cell's name.
  Cell(0, 1)->FocusCell(true);
  EXPECT_EQ(Text(Grid->InplaceEdit(), QAccessible::Name), "CustNo, row 2");
  Grid->Columns()->GetColumn(0)->SetEditStyle(CES_PickList);
  Cell(0, 0)->FocusCell(true);
  EXPECT_EQ(Text(Grid->InplaceComboBox(), QAccessible::Name), "CustNo, row 1");
}

}  // namespace
