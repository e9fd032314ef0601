// The demo's window read as a screen reader reads it, through the platform's accessibility
// interface, while a person drives it: the customer grid as a table over the customers (its cells'
// texts, the current customer's row after the navigator's moves and a click, which cells are
// showing after a horizontal scroll) and the bottom panel in reading order with the key edit
// linked to its label.
#include <QAccessible>
#include <QScrollBar>
#include <string>
#include <vector>

#include "tests/demo/DemoGridFixture.h"

using namespace qf;

namespace {

constexpr int Columns = 13;

std::string Read(QAccessibleInterface* I, QAccessible::Text What = QAccessible::Name) {
  return I != nullptr ? I->text(What).toStdString() : std::string("(none)");
}

class DemoAccessibilityTest : public DemoGridFixture {
 protected:
  QAccessibleInterface* GridI() const { return QAccessible::queryAccessibleInterface(WidgetOf(Grid())); }
  QAccessibleTableInterface* Table() const { return GridI()->tableInterface(); }
  // The table row of the cell that the grid shows in Row.
  int RowOf(int Row) const {
    QAccessibleInterface* I = QAccessible::queryAccessibleInterface(WidgetOf(Cell(0, Row)));
    return I != nullptr && I->tableCellInterface() != nullptr ? I->tableCellInterface()->rowIndex() : -2;
  }
  // The customer number in the selected row, as a reader finds it.
  std::string SelectedKey() const {
    const QList<int> Rows = Table()->selectedRows();
    if (Rows.size() != 1) return "(" + std::to_string(Rows.size()) + " rows)";
    return Read(Table()->cellAt(Rows[0], 0), QAccessible::Value);
  }
  bool Showing(int Col, int Row) const {
    const QAccessible::State S = QAccessible::queryAccessibleInterface(WidgetOf(Cell(Col, Row)))->state();
    return !S.invisible && !S.offscreen;
  }
};

TEST_F(DemoAccessibilityTest, TheGridReadsAsATableOfTheCustomers) {
  Start();
  Import();
  ASSERT_NE(Table(), nullptr);
  EXPECT_EQ(Read(GridI()), "customer");
  EXPECT_EQ(Table()->rowCount(), static_cast<int>(Numbers.size()));
  EXPECT_EQ(Table()->columnCount(), Columns);
  for (int C = 0; C < Columns; ++C) {
    QAccessibleInterface* Cell = Table()->cellAt(3, C);
    EXPECT_EQ(Read(Cell), Grid()->Columns()->GetColumn(C)->Title()) << C;
    EXPECT_EQ(Read(Cell, QAccessible::Value), Text(C, 3)) << C;
    EXPECT_EQ(Cell->textInterface()->text(0, -1).toStdString(), Text(C, 3)) << C;
  }
  EXPECT_EQ(Table()->rowDescription(3).toStdString(), "record 4 of " + Total());

  // First, Next, Last and a click: the selected row is the current customer's, counted among all
  // of them.
  EXPECT_EQ(Table()->selectedRows(), QList<int>{0});
  EXPECT_EQ(SelectedKey(), Shown());
  ClickNavigator(nbNext);
  EXPECT_EQ(Table()->selectedRows(), QList<int>{1});
  EXPECT_EQ(SelectedKey(), Shown());
  ClickNavigator(nbLast);
  const int Last = static_cast<int>(Numbers.size()) - 1;
  EXPECT_EQ(Table()->selectedRows(), QList<int>{Last});
  EXPECT_EQ(SelectedKey(), Shown());
  EXPECT_TRUE(Table()->cellAt(Last, 1)->state().selected);
  EXPECT_EQ(Table()->rowDescription(Last).toStdString(), "record " + Total() + " of " + Total());
  ClickCell(1, 4);
  EXPECT_EQ(Table()->selectedRows(), QList<int>{RowOf(4)});
  EXPECT_EQ(SelectedKey(), Shown());
  EXPECT_FALSE(Table()->isRowSelected(Last));
  ClickNavigator(nbFirst);
  EXPECT_EQ(Table()->selectedRows(), QList<int>{0});
  EXPECT_EQ(RowOf(0), 0);
}

TEST_F(DemoAccessibilityTest, OnlyTheCellsInsideTheGridAreShowingAlsoAfterAHorizontalScroll) {
  Start();
  Import();
  std::vector<bool> Before, After;
  for (int C = 0; C < Columns; ++C) Before.push_back(Showing(C, 2));
  // The first four columns and part of City fit; the rest lie right of the window's edge.
  EXPECT_EQ(Before, (std::vector<bool>{true, true, true, true, true, false, false, false, false, false, false,
                                       false, false}));
  Grid()->HorzScrollBar()->SetPosition(Grid()->HorzScrollBar()->Range());
  for (int C = 0; C < Columns; ++C) After.push_back(Showing(C, 2));
  EXPECT_FALSE(After[0]);
  EXPECT_TRUE(After[Columns - 1]);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(WidgetOf(Grid()->Columns()->GetColumn(0)->TitleCell()))
                  ->state()
                  .offscreen);
}

TEST_F(DemoAccessibilityTest, TheBottomPanelReadsInTabOrderWithTheKeyLinkedToItsLabel) {
  Start();
  Import();
  QAccessibleInterface* Panel = QAccessible::queryAccessibleInterface(WidgetOf(Form->Panel1));
  ASSERT_NE(Panel, nullptr);
  std::vector<std::string> Names;
  for (int I = 0; I < Panel->childCount(); ++I)
    if (!Panel->child(I)->state().invisible) Names.push_back(Read(Panel->child(I)));
  // The navigator comes first in the form's tab order, then the key edit and the search box; the
  // labels stand where the layout puts them, each edit's label just before it (the search's
  // outcome is hidden while it has nothing to say).
  EXPECT_EQ(Names, (std::vector<std::string>{"Navigator", "Record Count : ", Total(), "CustNo", "CustNo", "搜尋 :",
                                             "搜尋 :"}));
  EXPECT_EQ(Panel->child(0)->object(), WidgetOf(Form->QorFileDBNavigator1));

  QAccessibleInterface* Key = QAccessible::queryAccessibleInterface(WidgetOf(Form->QorFileDBEdit1));
  QAccessibleInterface* Label = QAccessible::queryAccessibleInterface(WidgetOf(Form->Lb_30073719));
  const auto Labels = Key->relations(QAccessible::Label);
  ASSERT_EQ(Labels.size(), 1);
  EXPECT_EQ(Labels[0].first, Label);
  const auto Named = Label->relations(QAccessible::Labelled);
  ASSERT_EQ(Named.size(), 1);
  EXPECT_EQ(Named[0].first, Key);
}

// The key edit says it is read-only while it refuses typing and editable while it takes it; the
// record bar is named and tells where the window stands among the records.
TEST_F(DemoAccessibilityTest, StatesTellWhatTakesInput) {
  Start();
  Import();
  QAccessibleInterface* Key = QAccessible::queryAccessibleInterface(WidgetOf(Form->QorFileDBEdit1));
  const auto Takes = [Key] {
    const QAccessible::State S = Key->state();
    return S.readOnly ? std::string("read-only") : S.editable ? "editable" : "neither";
  };
  EXPECT_EQ(Takes(), "read-only") << "Browse";
  ClickNavigator(nbAdd);
  EXPECT_EQ(Takes(), "editable") << "Insert";
  ClickNavigator(nbCancel);
  EXPECT_EQ(Takes(), "read-only") << "Browse again";
  ClickNavigator(nbEdit);
  EXPECT_EQ(Takes(), "read-only") << "Edit";
  ClickNavigator(nbCancel);

  QAccessibleInterface* Bar = nullptr;
  for (int I = 0; I < GridI()->childCount() && Bar == nullptr; ++I) {
    QAccessibleInterface* Child = GridI()->child(I);
    const auto* Slider = qobject_cast<const QScrollBar*>(Child->object());
    if (Slider != nullptr && Slider->orientation() == Qt::Vertical && !Child->state().invisible) Bar = Child;
  }
  ASSERT_NE(Bar, nullptr);
  EXPECT_EQ(Read(Bar), "Records");
  ClickNavigator(nbLast);
  QAccessibleValueInterface* Value = Bar->valueInterface();
  ASSERT_NE(Value, nullptr);
  EXPECT_EQ(Value->minimumValue().toInt(), 0);
  EXPECT_GT(Value->maximumValue().toInt(), 0);
  EXPECT_EQ(Value->currentValue().toInt(), Value->maximumValue().toInt());
}

}  // namespace
