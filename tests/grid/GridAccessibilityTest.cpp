// What a screen reader learns about the grid, read through the platform's accessibility
// interface: the grid is a table over the records of the view, named after its data set's table,
// with its titles as column headers and the shown cells named by their column with their text; the
// current record's row is selected, rows are counted by record, only cells inside the grid's
// client area are showing, and the in-place editors are named after their column.
#include <QAccessible>
#include <vector>

#include "tests/grid/GridFixture.h"

using namespace qf;

namespace {

QAccessibleInterface* Acc(const TControl* C) { return QAccessible::queryAccessibleInterface(WidgetOf(C)); }

std::string Text(QAccessibleInterface* I, QAccessible::Text What) {
  return I != nullptr ? I->text(What).toStdString() : std::string("(none)");
}

class GridAccessibilityTest : public GridFixture {
 protected:
  QAccessibleTableInterface* Table() const {
    QAccessibleInterface* I = Acc(Grid);
    return I != nullptr ? I->tableInterface() : nullptr;
  }
  // A grid on three fields over a view of Count records, standing on the record at RecNo (the
  // window starts there), shown.
  void Shown(int Count, int RecNo) {
    AddColumns({"CustNo", "Company", "City"});
    Open(Count, RecNo);
    Bind();
    Grid->SetTopRecNo(RecNo);
    Source->RefreshControls();
    ShowForm();
  }
};

TEST_F(GridAccessibilityTest, TheGridIsATableOverTheViewsRecords) {
  Shown(1000000, 1043);
  QAccessibleInterface* GridI = Acc(Grid);
  ASSERT_NE(GridI, nullptr);
  EXPECT_EQ(GridI->role(), QAccessible::Table);
  EXPECT_EQ(Text(GridI, QAccessible::Name), "customer") << "named after the data set's table";
  Grid->SetAccessibleName("Customers");
  EXPECT_EQ(Text(GridI, QAccessible::Name), "Customers");

  QAccessibleTableInterface* T = Table();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->rowCount(), 1000000);
  EXPECT_EQ(T->columnCount(), 3);
  EXPECT_EQ(T->columnDescription(1).toStdString(), "Company");
  EXPECT_EQ(T->rowDescription(1042).toStdString(), "record 1,043 of 1,000,000");

  // The headers come first among the children, then the shown cells row by row.
  ASSERT_GE(GridI->childCount(), 3 + 10 * 3);
  for (int I = 3 + 10 * 3; I < GridI->childCount(); ++I)
    EXPECT_EQ(GridI->child(I)->role(), QAccessible::ScrollBar);
  EXPECT_EQ(GridI->child(0)->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(Text(GridI->child(2), QAccessible::Name), "City");
  EXPECT_EQ(GridI->indexOfChild(T->cellAt(1043, 0)), 3 + 3);

  // A cell is named by its column and carries its text; its row is its record's place.
  QAccessibleInterface* Cell = T->cellAt(1044, 1);
  ASSERT_NE(Cell, nullptr);
  EXPECT_EQ(Cell->object(), WidgetOf(this->Cell(1, 2))) << "the cell control's own interface";
  EXPECT_EQ(Cell->role(), QAccessible::Cell);
  EXPECT_EQ(Text(Cell, QAccessible::Name), "Company");
  EXPECT_EQ(Text(Cell, QAccessible::Value), "Company#1045");
  EXPECT_EQ(Text(Cell, QAccessible::Description), "record 1,045 of 1,000,000");
  ASSERT_NE(Cell->textInterface(), nullptr);
  EXPECT_EQ(Cell->textInterface()->text(0, -1).toStdString(), "Company#1045");
  ASSERT_NE(Cell->tableCellInterface(), nullptr);
  EXPECT_EQ(Cell->tableCellInterface()->rowIndex(), 1044);
  EXPECT_EQ(Cell->tableCellInterface()->columnIndex(), 1);
  ASSERT_EQ(Cell->tableCellInterface()->columnHeaderCells().size(), 1);
  EXPECT_EQ(Text(Cell->tableCellInterface()->columnHeaderCells()[0], QAccessible::Name), "Company");
  EXPECT_EQ(Cell->parent(), GridI);
  EXPECT_EQ(Cell->tableCellInterface()->table(), GridI);

  // The current record's row is the selected one.
  EXPECT_EQ(T->selectedRows(), QList<int>{1042});
  EXPECT_TRUE(T->isRowSelected(1042));
  EXPECT_EQ(T->selectedCellCount(), 3);
  EXPECT_TRUE(T->cellAt(1042, 2)->state().selected);
  EXPECT_FALSE(Cell->state().selected);

  // A row outside the window answers with a stand-in that shows nothing (the platform's bridge
  // takes any cell of the table's rows without asking whether there is one).
  QAccessibleInterface* Away = T->cellAt(5, 0);
  ASSERT_NE(Away, nullptr);
  EXPECT_TRUE(Away->state().invisible);
  EXPECT_EQ(Text(Away, QAccessible::Value), "");
  EXPECT_EQ(Away->tableCellInterface()->rowIndex(), 5);
  EXPECT_EQ(T->cellAt(1000000, 0), nullptr);
}

TEST_F(GridAccessibilityTest, OnlyCellsInsideTheClientAreaAreShowing) {
  Shown(50, 1);
  for (int C = 0; C < 3; ++C) Grid->Columns()->GetColumn(C)->SetColumnWidth(150);
  Grid->SetWidth(250);
  Settle();
  QAccessibleTableInterface* T = Table();
  ASSERT_NE(T, nullptr);
  const auto Showing = [&](int Col) {
    QAccessible::State S = T->cellAt(0, Col)->state();
    return !S.invisible && !S.offscreen;
  };
  EXPECT_TRUE(Showing(0));
  EXPECT_FALSE(Showing(2)) << "right of the grid's edge";
  EXPECT_TRUE(Acc(Grid->Columns()->GetColumn(2)->TitleCell())->state().offscreen);
  Grid->HorzScrollBar()->SetPosition(Grid->HorzScrollBar()->Range());
  EXPECT_FALSE(Showing(0)) << "scrolled away to the left";
  EXPECT_TRUE(Showing(2));
}

// The events a reader needs: a move of the current record selects its row (and unselects the old
// one), and a cell whose record changes is told so by its description and its text.
std::vector<std::string>* GEvents = nullptr;
void Record(QAccessibleEvent* E) {
  QAccessibleInterface* I = E->accessibleInterface();
  if (GEvents == nullptr || I == nullptr) return;
  if (I->tableInterface() != nullptr) {
    if (E->type() == QAccessible::SelectionWithin) GEvents->push_back("selection");
    if (E->type() == QAccessible::TableModelChanged) GEvents->push_back("visible data");
    return;
  }
  if (I->tableCellInterface() == nullptr) return;
  const std::string At = std::to_string(I->tableCellInterface()->rowIndex()) + "." +
                         std::to_string(I->tableCellInterface()->columnIndex());
  switch (E->type()) {
    case QAccessible::ActiveDescendantChanged:
      GEvents->push_back("active " + At);
      break;
    case QAccessible::DescriptionChanged:
      GEvents->push_back("description " + At);
      break;
    case QAccessible::Focus:
      GEvents->push_back("focus " + At);
      break;
    default:
      GEvents->push_back("other " + At);
      break;
  }
}

// A move tells a reader once: the table's selection changed, the new current cell stands for
// another record (a reader keeps what a cell said) and is the active descendant; the focus is
// reported on that cell only while the keyboard is in the grid.
TEST_F(GridAccessibilityTest, AMoveSelectsTheNewRowAndFocusesItsCellWhileTheGridHasTheFocus) {
  std::vector<std::string> Events;
  GEvents = &Events;
  TAccessibleEventObserver Old = ExchangeAccessibleEventObserver(&Record);
  Shown(50, 1);
  WidgetOf(Form.get())->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(WidgetOf(Form.get())));
  Settle();
  Events.clear();
  Grid->GoToRecord(3, 1, 2);  // as a key or a click on another row ends
  Settle();
  EXPECT_EQ(Events, (std::vector<std::string>{"selection", "description 2.1", "active 2.1"}));
  EXPECT_EQ(Table()->selectedRows(), QList<int>{2});

  // With the focus in the grid, the new current cell also gets the focus report, once.
  Events.clear();
  WidgetOf(Grid)->setFocus();
  Settle();
  Events.clear();
  Grid->ChangeCurrentCell(Cell(2, 2));
  Settle();
  EXPECT_EQ(Events, (std::vector<std::string>{"active 2.2", "focus 2.2"}));
  EXPECT_TRUE(Table()->cellAt(2, 2)->state().focused);
  ExchangeAccessibleEventObserver(Old);
  GEvents = nullptr;
}

TEST_F(GridAccessibilityTest, TheEditorsAreNamedAfterTheirColumn) {
  AddColumns({"CustNo", "Company"});
  Grid->Columns()->GetColumn(1)->SetEditStyle(CES_Ellipsis);
  Grid->SetRowCount(3);
  Cell(1, 2)->SetCellText("Kauai Dive Shoppe");
  ShowForm();
  Cell(1, 2)->FocusCell(true);
  ASSERT_EQ(Grid->InplaceEdit()->Parent(), Cell(1, 2));
  EXPECT_EQ(Text(Acc(Grid->InplaceEdit()), QAccessible::Name), "Company");
  EXPECT_EQ(Text(Acc(Grid->EllipsisButton()), QAccessible::Name), "Company ...");
  EXPECT_EQ(Text(Acc(Grid->InplaceEdit()), QAccessible::Value), "Kauai Dive Shoppe");
  // The editor is a child of the cell it sits in.
  EXPECT_EQ(Acc(Grid->InplaceEdit())->parent(), Acc(Cell(1, 2)));
  EXPECT_GE(Acc(Cell(1, 2))->indexOfChild(Acc(Grid->InplaceEdit())), 0);

  // A pick list is named after its column, with its choice as value (the platform's own would
  // name it by its choice).
  Grid->Columns()->GetColumn(0)->PickList()->Add("Napa");
  Grid->Columns()->GetColumn(0)->SetEditStyle(CES_PickList);
  Cell(0, 0)->SetCellText("Napa");
  Cell(0, 0)->FocusCell(true);
  QAccessibleInterface* Pick = Acc(Grid->InplaceComboBox());
  ASSERT_NE(Pick, nullptr);
  EXPECT_EQ(Pick->role(), QAccessible::ComboBox);
  EXPECT_EQ(Text(Pick, QAccessible::Name), "CustNo");
  EXPECT_EQ(Text(Pick, QAccessible::Value), "Napa");
  ASSERT_NE(Pick->textInterface(), nullptr);
  EXPECT_EQ(Pick->textInterface()->text(0, -1).toStdString(), "Napa");

  // Texts and titles are read anew as they change.
  Grid->Columns()->GetColumn(1)->SetTitle("Name");
  Cell(1, 2)->SetCellText("Unisco");
  EXPECT_EQ(Text(Acc(Grid->Columns()->GetColumn(1)->TitleCell()), QAccessible::Name), "Name");
  EXPECT_EQ(Cell(1, 2)->AccessibleName(), "Name");
}

}  // namespace

// A screen reader hears whether a cell takes typing: a key cell only while its record is inserted,
// no cell of a read-only grid or of read-only data.
TEST_F(GridAccessibilityTest, ACellIsReadOnlyWhereItTakesNoTyping) {
  Shown(25, 1);
  QAccessibleTableInterface* T = Table();
  ASSERT_NE(T, nullptr);
  const auto Editable = [T](int Row, int Col) {
    const QAccessible::State S = T->cellAt(Row, Col)->state();
    EXPECT_NE(S.editable, S.readOnly);
    return static_cast<bool>(S.editable);
  };
  EXPECT_FALSE(Editable(0, 0)) << "the key in Browse";
  EXPECT_TRUE(Editable(0, 1));
  E.State = "Edit";
  EXPECT_FALSE(Editable(0, 0)) << "the key while the record is edited";
  E.State = "Insert";
  EXPECT_TRUE(Editable(0, 0)) << "the key of a record being inserted";
  E.State = "Browse";
  Grid->SetIsReadOnly(true);
  EXPECT_FALSE(Editable(0, 1));
  Grid->SetIsReadOnly(false);
  E.DataReadOnly = true;
  EXPECT_FALSE(Editable(0, 1));
}
