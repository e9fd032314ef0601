// Two users on one table, on the real record engine: a grid whose row another user changed
// refuses to start an edit over the stale values, says so, and shows the stored record instead;
// the other user's change stays in the table.
#include "tests/grid/GridEditingRealFixture.h"

using namespace qf;

class GridTwoUsersTest : public GridEditingRealFixture {};

TEST_F(GridTwoUsersTest, TypingOverARecordAnotherUserChangedReportsItAndRefreshesTheRow) {
  Start({{"1001", "Acme", "Taipei"}, {"1002", "Beta", "Tainan"}, {"1003", "Gamma", "Kaohsiung"}});
  ASSERT_EQ(Grid->GetRowCount(), 3);
  ClickCell(1, 1);
  ASSERT_EQ(Grid->InplaceEdit()->Parent(), Cell(1, 1));
  ASSERT_EQ(Grid->InplaceEdit()->Text(), "Beta");

  IFileDataSet& Other = *OtherDS->Engine();
  Other.GotoRecNo(2);
  Other.Edit();
  Other.SetFieldValue("Company", "Beta by the other user");
  Other.Post();
  EXPECT_EQ(Cell(1, 1)->CellText(), "Beta") << "nothing has told this grid yet";

  QTest::keyClicks(WidgetOf(Grid->InplaceEdit()), "z");
  EXPECT_EQ(Dialogs->Trace(),
            "Information:要修改的這筆資料已經被其他使用者修改過了!!\n\r準備更新目前最新資料!!");
  EXPECT_EQ(State(), "Browse") << "no edit was started";
  EXPECT_FALSE(Cell(1, 1)->IsModify());
  EXPECT_FALSE(Grid->InplaceEdit()->Visible());
  EXPECT_EQ(Cell(1, 1)->CellText(), "Beta by the other user") << "the row shows the stored record";
  EXPECT_EQ(Cell(1, 0)->CellText(), "Acme");
  EXPECT_EQ(Cell(1, 2)->CellText(), "Gamma");
  EXPECT_EQ(Stored(2, "Company"), "Beta by the other user");

  // The row is up to date: the next edit starts at once and stores over the other user's value.
  ClickCell(1, 1);
  QTest::keyClicks(WidgetOf(Grid->InplaceEdit()), "!");
  EXPECT_EQ(Dialogs->Count(), 1);
  EXPECT_EQ(State(), "Edit");
  EXPECT_EQ(Grid->InplaceEdit()->Text(), "Beta by the other user!");
  QTest::keyClick(WidgetOf(Grid->InplaceEdit()), Qt::Key_Return);
  QTest::keyClick(WidgetOf(Grid->InplaceEdit()), Qt::Key_Return);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Stored(2, "Company"), "Beta by the other user!");
  EXPECT_EQ(Stored(2, "City"), "Tainan");
  EXPECT_EQ(Dialogs->Count(), 1);
}
