// Driving the demo's grid as people who use data-entry grids every day expect: the record bar
// beside the rows (on a million records), column widths by dragging the title borders, a focus
// frame that shows on every background, Tab through the row and out of the grid, and Escape that
// undoes typing before it cancels the record.
#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Schema.h"
#include "platform/toolkit/FormWriter.h"
#include "tests/demo/DemoGridFixture.h"

using namespace qf;

namespace {

void Mouse(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButtons Held) {
  QMouseEvent E(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                Held, Qt::NoModifier);
  QApplication::sendEvent(W, &E);
}

// A click on a part of the bar, as a person clicks an arrow or the track.
void ClickPart(QScrollBar* Bar, QStyle::SubControl Part) {
  const QPoint At = PartOf(Bar, Part);
  Mouse(Bar, QEvent::MouseButtonPress, At, Qt::LeftButton);
  Mouse(Bar, QEvent::MouseButtonRelease, At, Qt::NoButton);
}

// Relative luminance difference of two colours, 0 .. 255.
int Contrast(QRgb A, QRgb B) { return std::abs(qGray(A) - qGray(B)); }

}  // namespace

class DemoGridDrivingTest : public DemoGridFixture {
 protected:
  std::string EngineKey() const { return Form->TbMain->Engine()->GetFieldValue("CustNo").ToString(); }
  QWidget* Focused() const { return QApplication::focusWidget(); }
  bool FocusInGrid() const {
    for (QWidget* W = Focused(); W != nullptr; W = W->parentWidget())
      if (W == WidgetOf(Grid())) return true;
    return false;
  }
  TGridCell* FocusedCell() const {
    for (int C = 0; C < Grid()->Columns()->Count(); ++C)
      for (int R = 0; R < Grid()->GetRowCount(); ++R)
        if (Cell(C, R)->HoldsFocus()) return Cell(C, R);
    return nullptr;
  }
  QWidget* Title(int Col) const { return WidgetOf(Grid()->Columns()->GetColumn(Col)->TitleCell()); }
  // Presses on the right border of a column's title, moves by Dx and lets go.
  void DragBorder(int Col, int Dx) {
    QWidget* T = Title(Col);
    const QPoint From(T->width() - 2, T->height() / 2);
    Mouse(T, QEvent::MouseMove, From, Qt::NoButton);
    EXPECT_EQ(T->cursor().shape(), Qt::SplitHCursor) << "the border shows that it can be dragged";
    Mouse(T, QEvent::MouseButtonPress, From, Qt::LeftButton);
    for (int Step = 1; Step <= 4; ++Step)
      Mouse(T, QEvent::MouseMove, From + QPoint(Dx * Step / 4, 0), Qt::LeftButton);
    Mouse(T, QEvent::MouseButtonRelease, From + QPoint(Dx, 0), Qt::NoButton);
  }
};

// A table of a million generated customers (numbers 10000000 on, in key order), filled before the
// program starts, as scripts/demo.sh --records does. On the throw-away server, where filling a
// million rows alone takes minutes, the same cases run on 20,000.
class DemoMillionRecordsTest : public DemoGridDrivingTest {
 protected:
  const int Records = OnServer() ? 20000 : 1000000;
  static bool OnServer() {
    const char* Data = std::getenv("QF_DEMO_DATA");
    return Data != nullptr && std::string(Data) == "postgresql";
  }
  void SetUp() override {
    const TSchema Schema = LoadSchemaFile("customer.SFD");
    const auto Store = OpenRecordStore(Schema, true);
    const int KeyField = Schema.KeyFields.at(0);
    int Next = 0;
    Store->Import([&](std::vector<std::string>& Fields) {
      if (Next == Records) return false;
      Fields.assign(Schema.Fields.size(), "");
      Fields[static_cast<size_t>(KeyField)] = KeyOf(Next + 1);
      Fields[1] = "Company " + std::to_string(Next + 1);
      ++Next;
      return true;
    });
  }
  static std::string KeyOf(int RecNo) { return std::to_string(10000000 + RecNo - 1); }
};

TEST_F(DemoMillionRecordsTest, TheRecordBarShowsWhereTheWindowStandsAndMovesItThroughAMillionRecords) {
  Start();
  QScrollBar* Bar = RecordBar(Grid());
  ASSERT_NE(Bar, nullptr);
  ASSERT_TRUE(Bar->isVisible());
  EXPECT_EQ(Bar->maximum(), Records - 10);
  EXPECT_EQ(Bar->pageStep(), 10);
  EXPECT_EQ(Bar->value(), 0);
  EXPECT_LE(WidgetOf(Grid())->findChild<QScrollBar*>("qf_hbar")->width(), Bar->x())
      << "the horizontal bar ends where the record bar begins";

  ClickCell(2, 3);
  ASSERT_EQ(EngineKey(), KeyOf(4));
  ClickPart(Bar, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(Text(0, 0), KeyOf(2)) << "an arrow moves the window by a record";
  EXPECT_EQ(EngineKey(), KeyOf(5)) << "and the current record with it";
  EXPECT_EQ(Bar->value(), 1);
  ClickPart(Bar, QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(Text(0, 0), KeyOf(12)) << "the track moves it by a window";
  EXPECT_EQ(EngineKey(), KeyOf(15));
  ASSERT_NE(Grid()->CurrentCell(), nullptr);
  EXPECT_EQ(Grid()->CurrentCell()->Row(), 3);

  // The thumb dragged to the middle: the window follows the drag, the record under the thumb
  // becomes current when it is let go.
  const QPoint Thumb = PartOf(Bar, QStyle::SC_ScrollBarSlider);
  const QPoint Middle(Thumb.x(), Bar->height() / 2);
  Mouse(Bar, QEvent::MouseButtonPress, Thumb, Qt::LeftButton);
  Mouse(Bar, QEvent::MouseMove, (Thumb + Middle) / 2, Qt::LeftButton);
  Mouse(Bar, QEvent::MouseMove, Middle, Qt::LeftButton);
  const int Top = Bar->sliderPosition() + 1;
  EXPECT_GT(Top, Records / 2 - Records / 10);
  EXPECT_LT(Top, Records / 2 + Records / 10);
  EXPECT_EQ(Text(0, 0), KeyOf(Top)) << "the window follows the drag";
  EXPECT_EQ(Text(1, 9), "Company " + std::to_string(Top + 9));
  EXPECT_EQ(EngineKey(), KeyOf(15)) << "the current record stays until the thumb is let go";
  EXPECT_EQ(Grid()->CurrentCell(), nullptr) << "no row is shown current while the current record is away";
  Mouse(Bar, QEvent::MouseButtonRelease, Middle, Qt::NoButton);
  EXPECT_EQ(Text(0, 0), KeyOf(Top));
  EXPECT_EQ(EngineKey(), KeyOf(Top + 3)) << "the record under the thumb, in the row the current one had";
  EXPECT_EQ(Shown(), KeyOf(Top + 3));
  ASSERT_NE(Grid()->CurrentCell(), nullptr);
  EXPECT_EQ(Grid()->CurrentCell()->Row(), 3);
  EXPECT_EQ(Grid()->CurrentCell()->Col(), 2);
  EXPECT_EQ(Bar->value(), Top - 1);

  // The keys and the wheel keep the thumb in step.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Bar->value(), Top + 9);
  QTest::keyClick(EditWidget(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(EngineKey(), KeyOf(Records));
  EXPECT_EQ(Bar->value(), Bar->maximum());
}

TEST_F(DemoMillionRecordsTest, WhileARecordIsEditedTheBarAsksBeforeItLeavesAndWhileOneIsInsertedItDoesNothing) {
  Start();
  QScrollBar* Bar = RecordBar(Grid());
  ClickCell(1, 0);
  Type("Q");
  ASSERT_EQ(State(), "Edit");
  Dialogs->Answers.push_back(mrNo);
  ClickPart(Bar, QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:資料已經被修改!! 是否要儲存 ??");
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(EngineKey(), KeyOf(11));
  EXPECT_EQ(Stored(KeyOf(1), "Company"), "Company 1") << "No dropped the typing";

  ClickNavigator(nbAdd);
  ASSERT_EQ(State(), "Insert");
  const std::string Window = Text(0, 1);
  ClickPart(Bar, QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(State(), "Insert");
  EXPECT_EQ(Text(0, 1), Window);
}

TEST_F(DemoGridDrivingTest, TheRecordBarCountsTheRecordsThatPassTheFilter) {
  Start();
  Import();
  QScrollBar* Bar = RecordBar(Grid());
  EXPECT_EQ(Bar->maximum(), static_cast<int>(Numbers.size()) - 10);
  Click(Form->Button3);
  EXPECT_EQ(Bar->maximum(), std::max(0, FilteredCount(Numbers) - 10));
  EXPECT_EQ(Bar->value(), 0);
}

TEST_F(DemoGridDrivingTest, DraggingATitleBorderResizesTheColumnAndADoubleClickFitsIt) {
  Start();
  Import();
  TGridColumns* Cols = Grid()->Columns();
  TColumnItem* Company = Cols->GetColumn(1);
  const int Width = Company->TitleCell()->Width();
  const int NextLeft = Cols->GetColumn(2)->GetColumnLeft();
  DragBorder(1, 60);
  EXPECT_EQ(Company->TitleCell()->Width(), Width + 60);
  EXPECT_EQ(Company->ColumnWidth(), Width + 60);
  EXPECT_EQ(Cell(1, 4)->Width(), Width + 60) << "its data cells follow";
  EXPECT_EQ(Cols->GetColumn(2)->GetColumnLeft(), NextLeft + 60) << "later columns move";
  EXPECT_NE(WriteRootComponent(Form.get()).find("ColumnWidth = " + std::to_string(Width + 60)), std::string::npos)
      << "the stored form keeps the width";

  // Never narrower than what it shows: its title and its widest shown text.
  DragBorder(1, -1000);
  const int Fit = Company->ShownTextWidth();
  EXPECT_EQ(Company->TitleCell()->Width(), Fit);
  DragBorder(1, 80);
  QWidget* T = Title(1);
  QTest::mouseDClick(T, Qt::LeftButton, Qt::NoModifier, QPoint(T->width() - 2, T->height() / 2));
  EXPECT_EQ(Company->ColumnWidth(), Fit) << "a double click fits the column to its widest shown text";
  EXPECT_EQ(Cols->GetColumn(2)->GetColumnLeft(), Company->GetColumnLeft() + Fit);

  // The left edge of a title cell holds the border of the column before it.
  QWidget* Next = Title(2);
  Mouse(Next, QEvent::MouseButtonPress, QPoint(1, 5), Qt::LeftButton);
  Mouse(Next, QEvent::MouseMove, QPoint(31, 5), Qt::LeftButton);
  Mouse(Next, QEvent::MouseButtonRelease, QPoint(31, 5), Qt::NoButton);
  EXPECT_EQ(Company->ColumnWidth(), Fit + 30);
}

// A title orders the view by its column: ascending, then descending, then back to key order; the
// current record stays current and shown, a changed record is asked about first, and the stored
// form keeps the order.
TEST_F(DemoGridDrivingTest, ATitleClickOrdersByItsColumnASecondReversesItAndAThirdReturnsToKeyOrder) {
  Start();
  Import();
  ClickCell(1, 4);
  const std::string Current = EngineKey();
  auto ClickTitle = [&](int Col) {
    QWidget* T = Title(Col);
    QTest::mouseClick(T, Qt::LeftButton, Qt::NoModifier, QPoint(T->width() / 2, T->height() / 2));
  };
  auto Shown = [&](int Col) {
    std::vector<std::string> V;
    for (int R = 0; R < Grid()->GetRowCount(); ++R) V.push_back(Grid()->Columns()->GetCell(Col, R)->CellText());
    return V;
  };
  auto ExpectCurrentShownBlue = [&] {
    EXPECT_EQ(EngineKey(), Current) << "the current record stays current";
    const int Row = Grid()->FindRecordRow(Form->TbMain->RecNo());
    ASSERT_GE(Row, 0) << "and in view";
    EXPECT_EQ(Grid()->Columns()->GetCell(0, Row)->CellText(), Current);
    EXPECT_EQ(BackgroundOf(Grid(), 2, Row), Rgb(Grid()->RecordFocusColor()));
  };

  ClickTitle(1);
  EXPECT_EQ(Form->TbMain->OrderField(), "Company");
  EXPECT_FALSE(Form->TbMain->OrderByDesc());
  EXPECT_EQ(Grid()->ColumnOrder(Grid()->Columns()->GetColumn(1)), 1);
  std::vector<std::string> Names = Shown(1);
  EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end())) << ::testing::PrintToString(Names);
  ExpectCurrentShownBlue();
  Form->TbMain->Engine()->First();
  Names = Shown(1);
  std::vector<std::string> All;
  for (const auto& N : Numbers) All.push_back(Stored(N, "Company"));
  std::sort(All.begin(), All.end());
  EXPECT_EQ(Names, std::vector<std::string>(All.begin(), All.begin() + static_cast<long>(Names.size())))
      << "the first window holds the first companies";
  EXPECT_NE(WriteRootComponent(Form.get()).find("OrderField = 'Company'"), std::string::npos)
      << "the stored form keeps it";
  Form->TbMain->SetActive(false);
  EXPECT_EQ(Form->TbMain->OrderField(), "Company") << "kept while closed";
  Form->TbMain->SetActive(true);
  EXPECT_EQ(Form->TbMain->OrderField(), "Company") << "and applied when the table opens again";
  EXPECT_EQ(Shown(1), Names);

  // The second click reverses the order.
  ClickTitle(1);
  EXPECT_TRUE(Form->TbMain->OrderByDesc());
  EXPECT_EQ(Grid()->ColumnOrder(Grid()->Columns()->GetColumn(1)), 2);
  Names = Shown(1);
  EXPECT_TRUE(std::is_sorted(Names.rbegin(), Names.rend())) << ::testing::PrintToString(Names);

  // A changed record is asked about before the order changes; "Cancel" keeps the order and the edit.
  ClickCell(3, 2);
  Type("QQ");
  ASSERT_EQ(State(), "Edit");
  Dialogs->Answers.push_back(mrCancel);
  ClickTitle(1);
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:資料已經被修改!! 是否要儲存 ??");
  EXPECT_EQ(State(), "Edit");
  EXPECT_TRUE(Form->TbMain->OrderByDesc()) << "the order stays while the person keeps editing";
  Dialogs->Answers.push_back(mrNo);
  ClickTitle(1);
  EXPECT_EQ(State(), "Browse");

  // The third click returns to key order, ascending as before the titles ordered the view.
  EXPECT_EQ(Form->TbMain->OrderField(), "");
  EXPECT_FALSE(Form->TbMain->OrderByDesc());
  EXPECT_EQ(Grid()->ColumnOrder(Grid()->Columns()->GetColumn(1)), 0);
  std::vector<std::string> Keys = Shown(0);
  EXPECT_TRUE(std::is_sorted(Keys.begin(), Keys.end(), [](auto& A, auto& B) { return AsNumber(A) < AsNumber(B); }));
}

TEST_F(DemoGridDrivingTest, TabWalksTheRowAndLeavesTheGridAndTheFocusFrameShowsOnEveryBackground) {
  Start();
  Import();
  ClickCell(1, 2);
  ASSERT_EQ(FocusedCell(), Cell(1, 2));
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(FocusedCell(), Cell(2, 2));
  EXPECT_EQ(Grid()->CurrentCell(), Cell(2, 2));
  QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusedCell(), Cell(1, 2));
  // A key typed goes to the cell that shows the focus.
  QTest::keyClick(Focused(), Qt::Key_Tab);
  QTest::keyClicks(Focused(), "Z");
  EXPECT_EQ(State(), "Edit");
  EXPECT_EQ(Grid()->InplaceEdit()->Parent(), Cell(2, 2));
  EXPECT_EQ(Grid()->InplaceEdit()->Text(), Text(2, 2) + "Z");
  QTest::keyClick(Focused(), Qt::Key_Escape);
  QTest::keyClick(Focused(), Qt::Key_Escape);
  ASSERT_EQ(State(), "Browse");

  // On to the row's end, then out to the form's next control; Shift+Tab comes back to the
  // current cell.
  const int Last = Grid()->Columns()->Count() - 1;
  for (int Col = 3; Col <= Last; ++Col) QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(FocusedCell(), Cell(Last, 2));
  EXPECT_GE(Cell(Last, 2)->Left(), 0);
  EXPECT_LE(Cell(Last, 2)->Left() + Cell(Last, 2)->Width(), Grid()->ClientWidth()) << "the focused cell is in view";
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_FALSE(FocusInGrid()) << "Tab at the row's end leaves the grid";
  ASSERT_NE(Focused(), nullptr);
  QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusedCell(), Grid()->CurrentCell()) << "Shift+Tab comes back to the current cell";
  ClickCell(3, 4);
  QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_FALSE(FocusInGrid()) << "Ctrl+Tab leaves at once";
  EXPECT_EQ(EngineKey(), Text(0, 4)) << "leaving moved no record";

  // The frame: a black ring with a white one inside, seen against the blue of the current row and
  // against the white, green and key colours that a row can have.
  ClickCell(0, 4);
  for (TColor Background : {Grid()->RecordFocusColor(), TColor(16777215), TColor(14808540), TColor(11002362)}) {
    Grid()->SetRecordFocusColor(Background);
    QWidget* W = WidgetOf(Cell(0, 4));
    W->repaint();
    const QImage Image = W->grab().toImage();
    const QRgb Back = Rgb(Background);
    const int Seen = std::max(Contrast(Image.pixel(0, W->height() / 2), Back), Contrast(Image.pixel(1, W->height() / 2), Back));
    EXPECT_GE(Seen, 100) << "on background " << Background;
    const QImage Other = WidgetOf(Cell(1, 4))->grab().toImage();
    EXPECT_NE(Other.pixel(0, W->height() / 2), qRgb(0, 0, 0)) << "a cell without the focus has no frame";
  }
}

TEST_F(DemoGridDrivingTest, EscapePutsBackTheTextThenCancelsTheRecord) {
  Start();
  Import();
  ClickCell(1, 2);
  const std::string Cust = Text(0, 2);
  const std::string Company = Text(1, 2);
  Type("XYZ");
  ASSERT_EQ(State(), "Edit");
  Key(Qt::Key_Escape);
  EXPECT_EQ(Grid()->InplaceEdit()->Text(), Company) << "the first Escape puts back the text";
  EXPECT_EQ(State(), "Edit");
  Key(Qt::Key_Escape);
  EXPECT_EQ(State(), "Browse") << "the second cancels the edit";
  EXPECT_EQ(Stored(Cust, "Company"), Company);
  EXPECT_EQ(EngineKey(), Cust);
  EXPECT_EQ(Grid()->CurrentCell(), Cell(1, 2));

  // A new record: Escape empties the typed key, then gives the insert up.
  const std::string Before = Count();
  ClickNavigator(nbAdd);
  ASSERT_EQ(State(), "Insert");
  Type("123");
  Key(Qt::Key_Escape);
  EXPECT_EQ(Grid()->InplaceEdit()->Text(), "");
  EXPECT_EQ(State(), "Insert");
  Key(Qt::Key_Escape);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Count(), Before);
}

// Ctrl+F searches the current cell's column by the start of its values, in the view's order and
// letter case ignored: each key moves to the first match, Enter and F3 to the next (round to the
// top after the last), a text nothing starts with says so and stays, Escape gives the focus back
// to the current cell; a changed record is asked about before the search leaves it. The column
// headers tell assistive technology how the view is ordered.
TEST_F(DemoGridDrivingTest, CtrlFFindsByTheStartOfTheColumnsValuesInTheViewsOrder) {
  Start();
  Import();
  // The companies in key order, read once before any search moves the engine.
  std::vector<std::pair<std::string, std::string>> Companies;  // (CustNo, Company)
  for (const std::string& N : SortedNumbers()) Companies.emplace_back(N, Stored(N, "Company"));
  ClickNavigator(nbFirst);
  const auto Lower = [](std::string S) {
    for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return S;
  };
  // The keys, in the given order of the view, whose company starts with Prefix.
  const auto Matches = [&](const std::vector<std::pair<std::string, std::string>>& View, const std::string& Prefix) {
    std::vector<std::string> R;
    for (const auto& [Key, Company] : View)
      if (Lower(Company).rfind(Lower(Prefix), 0) == 0) R.push_back(Key);
    return R;
  };
  auto* SearchEdit = dynamic_cast<TEdit*>(Form->FindComponent("EdSearch"));
  auto* Status = dynamic_cast<TLabel*>(Form->FindComponent("LbSearchStatus"));
  ASSERT_NE(SearchEdit, nullptr);
  ASSERT_NE(Status, nullptr);
  ASSERT_EQ(Grid()->SearchEdit(), SearchEdit) << "the stored form links the demo's search box";

  ClickCell(1, 0);
  QTest::keyClick(Focused(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(Focused(), WidgetOf(SearchEdit)) << "Ctrl+F puts the focus in the search box";
  struct Step {
    const char* Keys;      // typed into the search box (Enter / F3 as a key of their own)
    Qt::Key Key;           // Qt::Key_unknown: none
    const char* Text;      // the search text afterwards
    int Match;             // which match is current afterwards (0: the first)
  };
  // Two companies start with "C" in the sample (Copperleaf Bakery and one more at least).
  const std::vector<std::string> C = Matches(Companies, "c");
  ASSERT_GE(C.size(), 2u) << "the sample has two companies starting with C";
  const std::vector<std::string> Co = Matches(Companies, "co");
  ASSERT_FALSE(Co.empty());
  QTest::keyClicks(Focused(), "c");
  EXPECT_EQ(EngineKey(), C[0]) << "the first company starting with c, in key order";
  EXPECT_EQ(Focused(), WidgetOf(SearchEdit)) << "the typing stays in the search box";
  QTest::keyClicks(Focused(), "O");
  EXPECT_EQ(EngineKey(), Co[0]) << "each key extends the match, letter case ignored";
  QTest::keyClick(Focused(), Qt::Key_Backspace);
  EXPECT_EQ(EngineKey(), C[0]);
  QTest::keyClick(Focused(), Qt::Key_Return);
  EXPECT_EQ(EngineKey(), C[1]) << "Enter goes on to the next match";
  for (size_t I = 2; I < C.size(); ++I) QTest::keyClick(Focused(), Qt::Key_F3);
  QTest::keyClick(Focused(), Qt::Key_F3);
  EXPECT_EQ(EngineKey(), C[0]) << "after the last match, from the top again";
  EXPECT_EQ(Status->Caption(), "");
  const int Row = Grid()->FindRecordRow(Form->TbMain->RecNo());
  ASSERT_GE(Row, 0) << "the match is in view";
  EXPECT_EQ(Grid()->CurrentCell(), Cell(1, Row)) << "and current in the searched column";

  QTest::keyClicks(Focused(), "zzq");
  EXPECT_EQ(EngineKey(), C[0]) << "nothing matches: nothing moves";
  EXPECT_EQ(Status->Caption(), "Nothing matches");
  EXPECT_TRUE(Status->Visible());
  QTest::keyClick(Focused(), Qt::Key_Escape);
  EXPECT_EQ(FocusedCell(), Grid()->CurrentCell()) << "Escape gives the focus back to the current cell";
  EXPECT_FALSE(Status->Visible());

  // In the column that orders the view, the search follows that order.
  QWidget* T = Title(1);
  QTest::mouseClick(T, Qt::LeftButton, Qt::NoModifier, QPoint(T->width() / 2, T->height() / 2));
  ASSERT_EQ(Form->TbMain->OrderField(), "Company");
  QAccessibleInterface* Header = QAccessible::queryAccessibleInterface(T);
  ASSERT_NE(Header, nullptr);
  EXPECT_EQ(Header->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(Header->text(QAccessible::Description).toStdString(), "sorted ascending");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Title(2))->text(QAccessible::Description).toStdString(), "")
      << "a column that does not order the view says nothing of it";
  std::vector<std::pair<std::string, std::string>> ByCompany = Companies;
  std::stable_sort(ByCompany.begin(), ByCompany.end(), [](auto& A, auto& B) { return A.second < B.second; });
  SearchEdit->SetText("");
  ClickCell(1, 3);
  QTest::keyClick(Focused(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(Focused(), "C");
  EXPECT_EQ(EngineKey(), Matches(ByCompany, "c")[0]) << "the first C company in company order";
  QTest::keyClick(Focused(), Qt::Key_Escape);
  QTest::mouseClick(T, Qt::LeftButton, Qt::NoModifier, QPoint(T->width() / 2, T->height() / 2));
  EXPECT_EQ(Header->text(QAccessible::Description).toStdString(), "sorted descending");

  // A changed record is asked about before the search leaves it; "No" drops the change.
  const int EditRow = Grid()->CurrentCell()->Row() == 0 ? 1 : 0;
  const std::string Edited = Text(0, EditRow);
  const std::string Company = Text(1, EditRow);
  ClickCell(1, EditRow);
  Type("QQ");
  ASSERT_EQ(State(), "Edit");
  QTest::keyClick(Focused(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(Focused(), WidgetOf(SearchEdit));
  Dialogs->Answers.push_back(mrNo);
  SearchEdit->SetText("");
  QTest::keyClicks(Focused(), "co");
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:資料已經被修改!! 是否要儲存 ??");
  EXPECT_EQ(State(), "Browse");
  EXPECT_NE(EngineKey(), Edited);
  EXPECT_EQ(EngineKey(), Matches(ByCompany, "co").back()) << "the first Co company in descending order";
  EXPECT_EQ(Stored(Edited, "Company"), Company) << "the change was dropped as answered";
}

// A grid that the form gives no search box shows one of its own over its lower right corner for
// Ctrl+F, named for assistive technology after the column it searches and after the outcome.
TEST_F(DemoGridDrivingTest, WithoutASearchBoxCtrlFShowsTheGridsOwn) {
  Start();
  Import();
  Grid()->SetSearchEdit(nullptr);
  Grid()->SetSearchStatus(nullptr);
  ClickCell(1, 2);
  QTest::keyClick(Focused(), Qt::Key_F, Qt::ControlModifier);
  TEdit* Own = Grid()->OwnSearchEdit();
  ASSERT_NE(Own, nullptr);
  EXPECT_TRUE(Own->Visible());
  ASSERT_EQ(Focused(), WidgetOf(Own));
  const std::string Title = Grid()->Columns()->GetColumn(1)->Title();
  QAccessibleInterface* I = QAccessible::queryAccessibleInterface(WidgetOf(Own));
  ASSERT_NE(I, nullptr);
  EXPECT_EQ(I->text(QAccessible::Name).toStdString(), "Find in " + Title);
  QTest::keyClicks(Focused(), "cop");
  EXPECT_EQ(Form->TbMain->Engine()->GetFieldValue("Company").ToString().substr(0, 3), "Cop");
  QTest::keyClicks(Focused(), "zz");
  EXPECT_EQ(I->text(QAccessible::Name).toStdString(),
            "Find in " + Title + ": Nothing matches");
  EXPECT_EQ(Form->TbMain->Engine()->GetFieldValue("Company").ToString().substr(0, 3), "Cop") << "and stays";
  QTest::keyClick(Focused(), Qt::Key_Escape);
  EXPECT_FALSE(Own->Visible());
  EXPECT_EQ(FocusedCell(), Grid()->CurrentCell());
}
