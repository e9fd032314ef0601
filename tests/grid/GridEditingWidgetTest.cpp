// Editing in the grid through its real widgets, offscreen: clicks on the cells' panels, keys into
// the in-place editors, a choice from the pick list's popup and the "..." button. The last test
// edits a grid on the real engine as a person would and saves screenshots of what it shows.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <filesystem>

#include "tests/grid/GridEditingFixture.h"
#include "tests/grid/GridEditingRealFixture.h"

using namespace qf;

namespace {
// The recording service's trace of the save prompt, its kind and its text joined by a colon; tests
// compare it whole with Dialogs->Trace().
const char* const SaveQuestion = "Confirmation:資料已經被修改!! 是否要儲存 ??";

// qobject_cast yields null when the combo's widget is not a QComboBox, so callers that dereference
// it rely on the pick list's widget being one.
QComboBox* ComboWidget(const TComboBox* Combo) { return qobject_cast<QComboBox*>(WidgetOf(Combo)); }

// Clicks item Index of the open popup of Box.
void ChoosePopupItem(QComboBox* Box, int Index) {
  QAbstractItemView* View = Box->view();
  // A fatal assertion here returns only from this helper; the calling test goes on, and its later
  // checks on the cell's text then fail.
  ASSERT_TRUE(View->isVisible()) << "the pick list is open";
  const QModelIndex Item = View->model()->index(Index, 0);
  // The item must be scrolled into view before its visualRect gives a point inside the viewport
  // that a click can reach.
  View->scrollTo(Item);
  QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->visualRect(Item).center());
}
}  // namespace

// Unlike its base fixture, this one runs the engine's handlers and shows the form, so clicks and
// keys travel through real widgets and real focus.
class GridEditingWidgetTest : public GridEditingFixture {
 protected:
  GridEditingWidgetTest() {
    // The redraws that the handlers cause are what move the in-place editors between cells here,
    // so they stay on for every test below.
    E.FireHandlers = true;
    Form->Show();
    // Checks on QApplication::focusWidget() need the form to be the active window, not only
    // exposed.
    EXPECT_TRUE(QTest::qWaitForWindowActive(WidgetOf(Form.get())));
    // Showing the form traces calls of its own; each test starts from an empty trace.
    T.Clear();
  }
  // A press and, while the cell's panel still exists, a release (answering a save prompt may
  // rebuild the clicked row).
  void ClickCell(int Col, int Row) {
    // QPointer turns null if the panel is destroyed while the press is handled, so the release is
    // skipped instead of going to a deleted widget.
    QPointer<QWidget> Panel = WidgetOf(Cell(Col, Row));
    QTest::mousePress(Panel, Qt::LeftButton, {}, QPoint(6, 6));
    if (!Panel.isNull()) QTest::mouseRelease(Panel, Qt::LeftButton, {}, QPoint(6, 6));
  }
  // Keys go to whatever holds the focus, which after a click is the cell's in-place editor or
  // combo box.
  void Key(Qt::Key K) { QTest::keyClick(QApplication::focusWidget(), K); }
};

TEST_F(GridEditingWidgetTest, AClickShowsTheFocusedEditorTypingEditsAndEnterCommitsAndPosts) {
  // Row 3 shows record 4 (row r shows record r + 1), hence RecNo 4 and "Company#4".
  ClickCell(1, 3);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 3));
  EXPECT_EQ(E.RecNo, 4);
  ASSERT_EQ(Edit()->Parent(), Cell(1, 3));
  EXPECT_EQ(Edit()->Text(), "Company#4");
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Edit())) << "the editor takes the focus";

  T.Clear();
  QTest::keyClicks(QApplication::focusWidget(), "xy");
  EXPECT_EQ(CountEntries(T.Take(), "Edit"), 1) << "only the first key starts the edit";
  EXPECT_EQ(E.State, "Edit");
  EXPECT_EQ(Edit()->Text(), "Company#4xy") << "the first character is kept, not doubled";

  // Return in column 1, a middle column, stores the text in the cell and moves to column 2 of the
  // same row.
  Key(Qt::Key_Return);
  EXPECT_EQ(Cell(1, 3)->CellText(), "Company#4xy");
  EXPECT_EQ(Grid->CurrentCell(), Cell(2, 3));
  EXPECT_EQ(Edit()->Parent(), Cell(2, 3));
  EXPECT_EQ(CountEntries(T.Take(), "Post"), 0) << "a middle column commits without posting";

  // Return in the last column posts and wraps to column 0 of the next row, row 4.
  Key(Qt::Key_Return);
  EXPECT_EQ(CountEntries(T.Take(), "Post"), 1);
  EXPECT_EQ(E.Values["Company"], "Company#4xy") << "the post stored the typed cell";
  EXPECT_EQ(E.State, "Browse");
  EXPECT_EQ(Grid->CurrentCell(), Cell(0, 4));
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Edit()));
  EXPECT_EQ(Dialogs->Count(), 0);
}

// The key that starts an edit is typed as every later one: where the caret stands, a space too;
// in a pick list as in an edit.
TEST_F(GridEditingWidgetTest, TheFirstKeyOfAnEditGoesWhereTheCaretIs) {
  ClickCell(1, 3);
  auto* Line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(Line, nullptr);
  // "Company" has 7 characters, so position 7 puts the caret just before "#4"; " z" then gives
  // "Company z#4", and Backspace removes the z.
  Line->setCursorPosition(7);  // "Company|#4"
  QTest::keyClicks(Line, " z");
  EXPECT_EQ(E.State, "Edit");
  EXPECT_EQ(Edit()->Text(), "Company z#4");
  QTest::keyClick(Line, Qt::Key_Backspace);
  EXPECT_EQ(Edit()->Text(), "Company #4");

  // The state must be back to "Browse" before the pick-list half, so that its first key again
  // starts the edit.
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  ASSERT_EQ(E.State, "Browse");
  Column(2)->SetEditStyle(CES_PickList);
  ClickCell(2, 3);
  ASSERT_EQ(QApplication::focusWidget(), WidgetOf(Combo()));
  QTest::keyClicks(QApplication::focusWidget(), " w");
  EXPECT_EQ(E.State, "Edit");
  EXPECT_EQ(Combo()->Text(), "City#4 w");
}

TEST_F(GridEditingWidgetTest, ArrowKeysAndHomeInTheEditorMoveTheCurrentCell) {
  ClickCell(1, 3);
  Key(Qt::Key_Down);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 4));
  EXPECT_EQ(E.RecNo, 5);
  Key(Qt::Key_Up);
  // From row 4 two Ups reach row 2, which shows record 3.
  Key(Qt::Key_Up);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 2));
  EXPECT_EQ(E.RecNo, 3);
  // Home moves one column left, from 1 to 0, while the row and record stay.
  Key(Qt::Key_Home);
  EXPECT_EQ(Grid->CurrentCell(), Cell(0, 2));
  EXPECT_EQ(Edit()->Text(), "CustNo#3");
  Key(Qt::Key_Right);
  Key(Qt::Key_Left);
  EXPECT_EQ(Grid->CurrentCell(), Cell(0, 2)) << "Left and Right only move the caret";
  EXPECT_EQ(E.State, "Browse");
}

TEST_F(GridEditingWidgetTest, ClickingAnotherRowWhileEditingAsksFirst) {
  // The last row: cancelling rebuilds it, and the click goes on in its new cell.
  ClickCell(1, 3);
  QTest::keyClicks(QApplication::focusWidget(), "x");
  ASSERT_EQ(E.State, "Edit");
  // The queued answer is used by the next question; No cancels the edit.
  Dialogs->Answers.push_back(mrNo);
  T.Clear();
  // Row 9 is the window's last row (record 10); the cancel rebuilds that row, and the click still
  // ends in its new cell.
  ClickCell(1, 9);
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  EXPECT_EQ(CountEntries(T.Take(), "Cancel"), 1);
  EXPECT_EQ(E.State, "Browse");
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 9));
  EXPECT_EQ(Edit()->Text(), "Company#10");
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Edit()));
}

TEST_F(GridEditingWidgetTest, ChoosingFromThePickListPopupStoresTheItem) {
  Column(1)->SetEditStyle(CES_PickList);
  for (const char* City : {"Taipei", "Tainan", "Kaohsiung"}) Column(1)->PickList()->Add(City);
  TraceColumnEvents();
  ClickCell(1, 3);
  ASSERT_EQ(Combo()->Parent(), Cell(1, 3));
  // An editable combo box may pass the focus to its line edit, so either widget counts.
  EXPECT_TRUE(QApplication::focusWidget() == ComboWidget(Combo()) ||
              QApplication::focusWidget() == static_cast<QWidget*>(ComboWidget(Combo())->lineEdit()))
      << "the combo box takes the focus";
  Combo()->SetDroppedDown(true);
  T.Clear();
  // Item 1 of the list is "Tainan".
  ChoosePopupItem(ComboWidget(Combo()), 1);
  EXPECT_EQ(CountEntries(T.Take(), "Edit"), 1) << "the choice starts the edit";
  EXPECT_EQ(Cell(1, 3)->CellText(), "Tainan");
  EXPECT_TRUE(Cell(1, 3)->IsModify());
  EXPECT_EQ(E.State, "Edit");
}

TEST_F(GridEditingWidgetTest, ArrowKeysInAPickListMoveTheCurrentCellAndChangeNoValue) {
  Column(1)->SetEditStyle(CES_PickList);
  for (const char* City : {"Taipei", "Tainan", "Kaohsiung"}) Column(1)->PickList()->Add(City);
  ClickCell(1, 3);
  ASSERT_EQ(Combo()->Parent(), Cell(1, 3));
  T.Clear();
  // Down, Down, Up from row 3 ends in row 4; rows 3 to 5 must still show "Company#" followed by
  // row + 1.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  EXPECT_EQ(Grid->CurrentCell(), Cell(1, 4));
  EXPECT_EQ(Combo()->Parent(), Cell(1, 4));
  EXPECT_EQ(CountEntries(T.Take(), "Edit"), 0) << "no cell took the key as a choice";
  EXPECT_EQ(E.State, "Browse");
  for (int Row : {3, 4, 5}) {
    EXPECT_FALSE(Cell(1, Row)->IsModify()) << "row " << Row;
    EXPECT_EQ(Cell(1, Row)->CellText(), "Company#" + std::to_string(Row + 1)) << "row " << Row;
  }
}

TEST_F(GridEditingWidgetTest, TheEllipsisButtonSitsAtTheCellsRightEdgeAndReportsItsCell) {
  Column(2)->SetEditStyle(CES_Ellipsis);
  TraceColumnEvents();
  ClickCell(2, 5);
  QWidget* Button = WidgetOf(Ellipsis());
  ASSERT_TRUE(Button->isVisible());
  EXPECT_EQ(Button->parentWidget(), WidgetOf(Cell(2, 5)));
  EXPECT_EQ(Button->width(), 20);
  // QRect::right() is left + width - 1, so with a width of 20 the button's left edge lies one
  // pixel past the editor's right edge: the two touch.
  EXPECT_EQ(Button->geometry().right(), WidgetOf(Edit())->geometry().right() + 20);
  // The caption is drawn whole: three separate dots on the row that shows most ink.
  const QImage Picture = Button->grab().toImage();
  int Dots = 0;
  for (int Y = 0, MostInk = 0; Y < Picture.height(); ++Y) {
    int Ink = 0, Runs = 0;
    bool InDot = false;
    // Two pixels are skipped on each side so that the button's frame adds no runs.
    for (int X = 2; X < Picture.width() - 2; ++X) {
      const bool Dark = qGray(Picture.pixel(X, Y)) < 128;
      Ink += Dark;
      if (Dark && !InDot) ++Runs;
      InDot = Dark;
    }
    // Strict > keeps the first of equally inked rows; Runs counts the separate dark stretches in
    // that row.
    if (Ink > MostInk) MostInk = Ink, Dots = Runs;
  }
  EXPECT_EQ(Dots, 3);
  T.Clear();
  QTest::mouseClick(Button, Qt::LeftButton);
  const std::string Trace = T.Take();
  // find equal to rfind means at most one "BtnPressed" entry; the next check makes sure there is
  // one.
  EXPECT_EQ(Trace.find("BtnPressed"), Trace.rfind("BtnPressed")) << Trace;
  EXPECT_NE(Trace.find("BtnPressed(2,5)"), std::string::npos) << Trace;
}

// ---- As a person sees it, on the real engine ----------------------------------------------------

class GridEditingLookTest : public GridEditingRealFixture {
 protected:
  // Saves the form, and with an open pick list also its popup drawn where it stands.
  void Shot(const std::string& Name, QWidget* Popup = nullptr) {
    const std::string Path = "/tmp/qf-grid-" + Name + ".png";
    ASSERT_TRUE(Form->SaveScreenshot(Path));
    // More than 1000 bytes means the saved picture is not a near-empty image.
    EXPECT_GT(std::filesystem::file_size(Path), 1000u);
    if (Popup == nullptr) return;
    QWidget* FormWidget = WidgetOf(Form.get());
    QPixmap Picture = FormWidget->grab();
    QPainter Painter(&Picture);
    // The popup is a window of its own and is missing from the form's grab; it is drawn at its
    // global position minus the form's.
    Painter.drawPixmap(Popup->mapToGlobal(QPoint()) - FormWidget->mapToGlobal(QPoint()), Popup->grab());
    Painter.end();
    ASSERT_TRUE(Picture.save(QString::fromStdString("/tmp/qf-grid-" + Name + "-popup.png"), "PNG"));
  }
};

TEST_F(GridEditingLookTest, EditingByClicksAndKeys) {
  Grid->Columns()->GetColumn(1)->SetEditStyle(CES_Ellipsis);
  TColumnItem* CityColumn = Grid->Columns()->GetColumn(2);
  CityColumn->SetEditStyle(CES_PickList);
  for (const char* City : {"Taipei", "Tainan", "Kaohsiung", "Taichung"}) CityColumn->PickList()->Add(City);
  std::string Pressed;
  // The handler keeps the pressed cell's text, so the check below shows which row's cell the
  // button reported.
  Grid->Columns()->GetColumn(1)->CellBtnPressed = [&](TColumnItem*, TGridCell* C) {
    Pressed = C->CellText();
  };
  Start({{"1001", "Acme", "Taipei"},
         {"1002", "Beta", "Tainan"},
         {"1003", "Gamma", "Kaohsiung"},
         {"1004", "Delta", "Taichung"},
         {"1005", "Epsilon", "Taipei"}});

  // Row 2 shows the third record, "Gamma".
  ClickCell(1, 2);
  QTest::mouseClick(WidgetOf(Grid->EllipsisButton()), Qt::LeftButton);
  EXPECT_EQ(Pressed, "Gamma");
  Shot("ellipsis");

  QTest::keyClicks(WidgetOf(Grid->InplaceEdit()), "-Ltd");
  EXPECT_EQ(State(), "Edit");
  EXPECT_EQ(Grid->InplaceEdit()->Text(), "Gamma-Ltd");
  Shot("half-typed");

  // Enter commits the cell and moves on; clicking another row now asks whether to save.
  QTest::keyClick(WidgetOf(Grid->InplaceEdit()), Qt::Key_Return);
  EXPECT_EQ(Cell(1, 2)->CellText(), "Gamma-Ltd");
  Shot("before-save-prompt");
  Dialogs->Answers.push_back(mrNo);
  ClickCell(1, 4);
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  EXPECT_EQ(State(), "Browse");
  // Stored reads through a fresh engine, so this checks the table itself: the cancelled edit never
  // reached it.
  EXPECT_EQ(Stored(3, "Company"), "Gamma");
  EXPECT_EQ(Cell(1, 2)->CellText(), "Gamma") << "the cancelled row shows the stored value again";

  ClickCell(2, 0);
  ASSERT_EQ(Grid->InplaceComboBox()->Parent(), Cell(2, 0));
  EXPECT_EQ(State(), "Browse");
  Grid->InplaceComboBox()->SetDroppedDown(true);
  QWidget* Popup = ComboWidget(Grid->InplaceComboBox())->view()->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Popup));
  Shot("picklist", Popup);
  // Item 3 is "Taichung"; the choice starts the edit on record 1.
  ChoosePopupItem(ComboWidget(Grid->InplaceComboBox()), 3);
  EXPECT_EQ(Cell(2, 0)->CellText(), "Taichung");
  EXPECT_EQ(State(), "Edit");
  QTest::keyClick(WidgetOf(Grid->InplaceComboBox()), Qt::Key_Return);
  EXPECT_EQ(Stored(1, "City"), "Taichung") << "Enter in the last column posted the row";
  // The one question was the save prompt answered earlier; the post by Enter asked nothing.
  EXPECT_EQ(Dialogs->Count(), 1);
}
