// The demo's customer grid used as a person uses it, offscreen: clicks on cells, typing into the
// in-place editors, Enter, the arrow keys, the pick list, the "..." button, the navigator and the
// demo's own buttons, with what the grid then shows read back from its cells and pixels. With
// QF_SCREENSHOT_DIR set, pictures of the main moments are saved there.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "grid/GridCell.h"
#include "tests/demo/DemoGridFixture.h"

using namespace qf;

namespace {
constexpr int Columns = 13;
const char* const SaveQuestion = "資料已經被修改!! 是否要儲存 ??";
const char* const ChangedByOther = "要修改的這筆資料已經被其他使用者修改過了!!\n\r準備更新目前最新資料!!";
}  // namespace

class DemoGridTest : public DemoGridFixture {};

TEST_F(DemoGridTest, StartShowsTheStoredColumnsAndImportFillsTheWindow) {
  Start();
  ASSERT_EQ(Grid()->Columns()->Count(), Columns);
  const char* Titles[Columns] = {"客戶編號", "公司名稱", "公司地址", "聯絡地址", "City", "State", "Zip",
                                 "Country", "Phone", "FAX", "TaxRate", "Contact", "LastInvoiceDate"};
  for (int C = 0; C < Columns; ++C) EXPECT_EQ(Grid()->Columns()->GetColumn(C)->Title(), Titles[C]);
  EXPECT_EQ(Grid()->GetRowCount(), 0);
  Shot("demo_start");

  Import();
  EXPECT_EQ(Count(), Total());
  EXPECT_EQ(Grid()->GetRowCount(), 10);
  EXPECT_EQ(Keys(), FirstKeys(SortedNumbers(), 10));
  // First puts the current record in row 0, painted in the focus colour; row 1 alternates.
  EXPECT_EQ(Background(2, 0), Rgb(Grid()->RecordFocusColor()));
  EXPECT_EQ(Background(2, 1), Rgb(14808540));
  EXPECT_EQ(Background(0, 2), Rgb(11002362));
  Shot("demo_imported");
}

TEST_F(DemoGridTest, ClickingARowMovesTheBoundEditAndTheArrowsScrollAtTheEdge) {
  Start();
  Import();
  ClickCell(1, 4);
  EXPECT_EQ(Shown(), Text(0, 4));
  EXPECT_EQ(Background(2, 4), Rgb(Grid()->RecordFocusColor()));

  ClickCell(1, 9);
  const std::string Second = Text(0, 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(Text(0, 0), Second) << "the window moves on by one record";
  EXPECT_EQ(Shown(), Text(0, 9));
  EXPECT_EQ(Grid()->CurrentCell()->Row(), 9);
  Key(Qt::Key_Up);
  EXPECT_EQ(Grid()->CurrentCell()->Row(), 8);
  EXPECT_EQ(Shown(), Text(0, 8));
}

TEST_F(DemoGridTest, TypingIntoACompanyCellAndEnterToTheRowsEndPostsIt) {
  Start();
  Import();
  ClickCell(1, 3);
  const std::string CustNo = Text(0, 3);
  Type("Z");
  EXPECT_EQ(State(), "Edit");
  EXPECT_EQ(Grid()->InplaceEdit()->Text(), Stored(CustNo, "Company") + "Z");
  Shot("demo_editing");
  for (int C = 1; C < Columns; ++C) Key(Qt::Key_Return);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Stored(CustNo, "Company").back(), 'Z');
  EXPECT_EQ(Count(), Total()) << "the trigger's count is unchanged by an edit";
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
}

TEST_F(DemoGridTest, LeavingAChangedRowAsksToSave) {
  Start();
  Import();
  const std::string Row2 = Text(0, 2);
  const std::string Before = Stored(Row2, "Contact");
  ClickCell(11, 2);
  Type("Q");
  Dialogs->Answers.push_back(mrNo);
  ClickCell(11, 5);
  EXPECT_EQ(Dialogs->Trace(), std::string("Confirmation:") + SaveQuestion);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Stored(Row2, "Contact"), Before);

  Dialogs->Requests.clear();
  ClickCell(11, 2);
  Type("Q");
  Dialogs->Answers.push_back(mrYes);
  ClickCell(11, 6);
  EXPECT_EQ(Dialogs->Trace(), std::string("Confirmation:") + SaveQuestion);
  EXPECT_EQ(Stored(Row2, "Contact"), Before + "Q");
  EXPECT_EQ(Shown(), Text(0, 6));
}

TEST_F(DemoGridTest, CityPickListStoresTheChosenCity) {
  Start();
  Import();
  ClickCell(4, 1);
  const std::string CustNo = Text(0, 1);
  auto* Combo = qobject_cast<QComboBox*>(WidgetOf(Grid()->InplaceComboBox()));
  ASSERT_NE(Combo, nullptr);
  ASSERT_EQ(Combo->count(), 2);
  Combo->showPopup();
  QAbstractItemView* View = Combo->view();
  const QModelIndex Taipei = View->model()->index(1, 0);
  Shot("demo_picklist");
  QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, View->visualRect(Taipei).center());
  EXPECT_EQ(State(), "Edit");
  EXPECT_EQ(Text(4, 1), "Taipei");
  ClickNavigator(nbSave);
  EXPECT_EQ(Stored(CustNo, "City"), "Taipei");
}

TEST_F(DemoGridTest, EllipsisButtonOfTheCustomerNumberNamesItsField) {
  Start();
  Import();
  ClickCell(0, 2);
  QWidget* Button = WidgetOf(Grid()->EllipsisButton());
  ASSERT_TRUE(Button->isVisible());
  EXPECT_EQ(Button->width(), 20);
  QTest::mouseClick(Button, Qt::LeftButton);
  EXPECT_EQ(Dialogs->Trace(), "MessageBox:Field:(CustNo) Button Is Clicked !!");
}

TEST_F(DemoGridTest, NavigatorInsertOpensTheInsertRowAndPostStoresTheNewCustomer) {
  Start();
  Import();
  ClickNavigator(nbAdd);
  EXPECT_EQ(State(), "Insert");
  for (int C = 0; C < Columns; ++C) EXPECT_EQ(Text(C, 0), "") << C;
  EXPECT_EQ(Grid()->InplaceEdit()->Parent(), Cell(0, 0));
  Type("9999");
  Key(Qt::Key_Return);
  Type("New Company");
  Key(Qt::Key_Return);
  Shot("demo_inserting");
  ClickNavigator(nbSave);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Stored("9999", "Company"), "New Company");
  EXPECT_EQ(Count(), std::to_string(Numbers.size() + 1));
}

TEST_F(DemoGridTest, AnInsertWithAKeyThatExistsIsRefusedAndNothingTypedIsLost) {
  Start();
  Import();
  const std::string Taken = Text(0, 1);
  ClickNavigator(nbAdd);
  Type(Taken.c_str());
  Key(Qt::Key_Return);
  Type("Second Company");
  Key(Qt::Key_Return);
  ClickNavigator(nbSave);
  EXPECT_NE(Dialogs->LastText().find(Taken), std::string::npos) << "the refusal names the key: " << Dialogs->Trace();
  EXPECT_EQ(State(), "Insert") << "the record stays pending";
  EXPECT_EQ(Text(0, 0), Taken);
  EXPECT_EQ(Text(1, 0), "Second Company");
  EXPECT_EQ(Count(), std::to_string(Numbers.size()));
  EXPECT_NE(Stored(Taken, "Company"), "Second Company") << "the stored customer is untouched";

  // The person mends the key and posts again.
  ClickCell(0, 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  Type("9998");
  ClickNavigator(nbSave);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Stored("9998", "Company"), "Second Company");
  EXPECT_EQ(Count(), std::to_string(Numbers.size() + 1));
}

TEST_F(DemoGridTest, FilterOrderAndEmptyTableReachTheGrid) {
  Start();
  Import();
  Click(Form->Button3);
  const int Kept = FilteredCount(Numbers);
  EXPECT_EQ(Count(), std::to_string(Kept));
  EXPECT_EQ(Grid()->GetRowCount(), std::min(Kept, 10));
  for (int R = 0; R < Grid()->GetRowCount(); ++R) {
    const int Head = std::stoi(Text(0, R).substr(0, 2));
    EXPECT_TRUE(Head >= 13 && Head <= 45) << Text(0, R);
  }
  Shot("demo_filtered");
  Click(Form->Button4);

  ChooseOrder(1);
  ClickNavigator(nbFirst);
  EXPECT_EQ(Text(0, 0), MaxNumber());
  EXPECT_EQ(Keys(), FirstKeys(SortedNumbers(true), 10));
  Shot("demo_descending");

  Click(Form->Button2);
  EXPECT_EQ(Grid()->GetRowCount(), 0);
  EXPECT_EQ(Count(), "0");
}

// Two programs on one table: a post in one reaches the other's grid at its next click or
// navigator move, and an edit begun in the other on a stale row is refused instead of overwriting.
TEST_F(DemoGridTest, TwoProgramsOnOneTable) {
  Start();
  Import();
  std::unique_ptr<TForm1> Other = std::make_unique<TForm1>(nullptr);
  Other->Show();
  Other->QorFileDBNavigator1->BtnFirstClick(nullptr);
  TGridCell* OtherCell = Other->QorFileDBGrid1->Columns()->GetCell(1, 2);
  const std::string CustNo = Text(0, 2);
  ASSERT_EQ(Other->QorFileDBGrid1->Columns()->GetCell(0, 2)->CellText(), CustNo);

  // The first program changes the company of row 2.
  ClickCell(1, 2);
  Type("1");
  ClickNavigator(nbSave);
  std::string Changed = Stored(CustNo, "Company");

  // The other still shows the old text; its click on the row takes the change in and shows it.
  ASSERT_NE(OtherCell->CellText(), Changed);
  QWidget* W = WidgetOf(OtherCell);
  QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(W->width() - 4, W->height() / 2));
  EXPECT_EQ(Other->QorFileDBGrid1->Columns()->GetCell(1, 2)->CellText(), Changed);
  EXPECT_EQ(Other->QorFileDBGrid1->InplaceEdit()->Text(), Changed);

  // A change made after that click is refused when the other types over it, and the row refreshed.
  ClickNavigator(nbFirst);
  ClickCell(1, 2);
  ASSERT_EQ(Text(0, 2), CustNo);
  Type("2");
  ClickNavigator(nbSave);
  Changed = Stored(CustNo, "Company");
  Dialogs->Requests.clear();
  QTest::keyClicks(WidgetOf(Other->QorFileDBGrid1->InplaceEdit()), "X");
  EXPECT_EQ(Dialogs->Trace(), std::string("Information:") + ChangedByOther);
  EXPECT_EQ(Other->TbMain->Engine()->GetState().ToString(), "Browse");
  EXPECT_EQ(Other->QorFileDBGrid1->Columns()->GetCell(1, 2)->CellText(), Changed);
  EXPECT_EQ(Stored(CustNo, "Company"), Changed);

  // A navigator move in the other shows later changes too.
  ClickNavigator(nbFirst);
  ClickCell(1, 2);
  Type("3");
  ClickNavigator(nbSave);
  Other->QorFileDBNavigator1->BtnNextClick(nullptr);
  Other->QorFileDBNavigator1->BtnFirstClick(nullptr);
  EXPECT_EQ(Other->QorFileDBGrid1->Columns()->GetCell(1, 2)->CellText(), Stored(CustNo, "Company"));

  // A record that the first deletes leaves the other's count as soon as the other takes the
  // change in.
  const std::string Total = std::to_string(Numbers.size());
  const std::string Less = std::to_string(Numbers.size() - 1);
  EXPECT_EQ(Other->Label2->Caption(), Total);
  Dialogs->Answers.push_back(mrYes);
  ClickNavigator(nbDelete);
  EXPECT_EQ(Count(), Less);
  Other->QorFileDBNavigator1->BtnNextClick(nullptr);
  EXPECT_EQ(Other->Label2->Caption(), Less);
  Other.reset();
}

// The window read as a screen reader reads it, through the platform's accessibility interface:
// every node of the tree under the main window, in order, as "role|name|value".
TEST_F(DemoGridTest, AScreenReaderReadsTheWindowAsAPersonSeesIt) {
  Start();
  Import();
  std::vector<std::string> Nodes;
  std::function<void(QAccessibleInterface*)> Walk = [&](QAccessibleInterface* I) {
    if (I == nullptr || I->state().invisible) return;
    Nodes.push_back(std::to_string(I->role()) + "|" + I->text(QAccessible::Name).toStdString() + "|" +
                    I->text(QAccessible::Value).toStdString());
    for (int C = 0; C < I->childCount(); ++C) Walk(I->child(C));
  };
  QAccessibleInterface* Window = QAccessible::queryAccessibleInterface(WidgetOf(Form.get()));
  ASSERT_NE(Window, nullptr);
  EXPECT_EQ(Window->role(), QAccessible::Window);
  EXPECT_EQ(Window->text(QAccessible::Name).toStdString(), "Memory Table Demo App");
  Walk(Window);
  const auto Has = [&](QAccessible::Role Role, const std::string& Name, const std::string& Value) {
    const std::string Node = std::to_string(Role) + "|" + Name + "|" + Value;
    return std::find(Nodes.begin(), Nodes.end(), Node) != Nodes.end();
  };
  // The grid: its titles as column headers, each shown cell named by its title with its text.
  for (int C = 0; C < Columns; ++C) {
    const std::string Title = Grid()->Columns()->GetColumn(C)->Title();
    EXPECT_TRUE(Has(QAccessible::ColumnHeader, Title, Title)) << Title;
  }
  EXPECT_TRUE(Has(QAccessible::Table, "customer", ""));
  EXPECT_TRUE(Has(QAccessible::Cell, "公司名稱", Text(1, 0)));
  EXPECT_TRUE(Has(QAccessible::Cell, "City", Text(4, 2)));
  // The bottom line: the count's two labels, the key edit named by its label, the navigator.
  EXPECT_TRUE(Has(QAccessible::StaticText, "Record Count : ", ""));
  EXPECT_TRUE(Has(QAccessible::StaticText, std::to_string(Numbers.size()), ""));
  EXPECT_TRUE(Has(QAccessible::EditableText, "CustNo", Text(0, 0)));
  for (const char* Button : {"First", "Prior", "Next", "Last", "Insert", "Edit", "Delete", "Query", "Post", "Cancel"})
    EXPECT_TRUE(Has(QAccessible::Button, Button, "")) << Button;
  // The demo's own controls.
  EXPECT_TRUE(Has(QAccessible::Button, "Add Datas", ""));
  EXPECT_TRUE(Has(QAccessible::EditableText, "條件1.", "過濾客戶開始條件,CustNo,1,2,>=,13,"));
  EXPECT_TRUE(Has(QAccessible::Grouping, "資料排序", ""));
  EXPECT_TRUE(Has(QAccessible::RadioButton, "Key Value : 小 ---> 大", ""));
}
