// The window of a bound grid follows the navigator's moves on a view of 25 records.
#include "tests/grid/GridFixture.h"

#include "controls/QorFileDBNavigator.h"

TEST_F(GridFixture, WindowFollowsTheCurrentRecord) {
  AddColumns({"CustNo", "Company"});
  Open(25, 17);
  Bind();
  Source->RefreshControls();
  EXPECT_EQ(Grid->GetRowCount(), 10);
  EXPECT_EQ(ColumnTexts(0), "CustNo#8|CustNo#9|CustNo#10|CustNo#11|CustNo#12|CustNo#13|CustNo#14|CustNo#15|CustNo#16|CustNo#17");
  EXPECT_EQ(E.RecNo, 17);
  EXPECT_EQ(Grid->TopRecNo(), 8);
}
