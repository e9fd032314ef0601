// Input through the real widgets, offscreen: typing into a bound edit, Enter moving the focus by
// the tab-order rule, and navigator clicks with the mouse (the delete confirmation answered
// through the recording dialog service).
#include <QTest>
#include <QWidget>

#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "tests/controls/ControlsFixture.h"

using namespace qf;

// Fixture whose data set is opened over the fake engine E; tests add widgets, then show the form.
class WidgetInputTest : public ControlsFixture {
 protected:
  WidgetInputTest() {
    Form->SetBounds(100, 100, 700, 200);
    Open();
    // Set after Open, so the engine reports Browse from here on.
    E.State = "Browse";
  }
  void ShowForm() {
    Form->Show();
    // An ASSERT in a void helper returns only from the helper, not from the test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
  }
  void PressEnter(TWinControl* Control) {
    // The control takes the focus first, so the Return key goes to it and the move is measured
    // from it.
    Control->SetFocus();
    QTest::keyClick(WidgetOf(Control), Qt::Key_Return);
  }
};

TEST_F(WidgetInputTest, TypingIntoAnEditStartsEditingExactlyOnce) {
  auto* Edit = AddEdit("Edit1", "Company");
  ShowForm();
  Edit->SetFocus();
  // Cleared after focusing, so only the typing is counted.
  T.Clear();
  QTest::keyClicks(WidgetOf(Edit), "ab");
  const std::string Trace = T.Take();
  EXPECT_EQ(CountEntries(Trace, "Edit"), 1) << Trace;
  EXPECT_EQ(E.State, "Edit");
  // Nothing was selected, so the keys are appended: "Kauai Dive Shoppe" plus "ab".
  EXPECT_EQ(Edit->Text(), "Kauai Dive Shoppeab");
}

TEST_F(WidgetInputTest, EnterMovesTheFocusByTheTabOrderRuleAndNeverEditsOrPosts) {
  auto* First = AddEdit("First", "CustNo");
  auto* Second = AddEdit("Second", "Company");
  auto* Last = AddEdit("Last", "City");
  ShowForm();
  T.Clear();
  PressEnter(First);
  EXPECT_EQ(Form->ActiveControl(), Second);
  PressEnter(Last);
  EXPECT_EQ(Form->ActiveControl(), First) << "from the last position to the first";
  // A disabled First cannot take the focus, so wrapping from Last lands on Second.
  First->SetEnabled(false);
  PressEnter(Last);
  EXPECT_EQ(Form->ActiveControl(), Second) << "the first control that can take the focus";
  const std::string Trace = T.Take();
  EXPECT_EQ(CountEntries(Trace, "Edit") + CountEntries(Trace, "Post"), 0) << Trace;
  // Enter changed neither the shown nor the stored value.
  EXPECT_EQ(First->Text(), "1221");
}

TEST_F(WidgetInputTest, EnterAfterANavigatorInTheSamePanelSearchesInsideTheNavigator) {
  auto* Panel = new TPanel(Form.get());
  Panel->SetParent(Form.get());
  Panel->SetBounds(0, 0, 690, 80);
  auto* Nav = AddNavigator("Nav1", Panel);
  auto* Edit = AddEdit("Edit1", "Company", Panel);
  Edit->SetTop(40);
  // The tab orders follow the order in which the controls were added to the panel.
  ASSERT_EQ(Nav->TabOrder(), 0);
  ASSERT_EQ(Edit->TabOrder(), 1);
  ShowForm();
  PressEnter(Edit);
  // The list is [navigator, its ten buttons, edit]: position 1 is "First", so "Prior" is next.
  EXPECT_EQ(Form->ActiveControl(), Nav->Button(nbPrior));
}

TEST_F(WidgetInputTest, NavigatorClicksRunTheirStepsAndDeleteAsksFirst) {
  auto* Nav = AddNavigator("Nav1");
  // The handlers record in the trace before and after each click's step.
  Nav->OnBeforeNavBtnClick = [this](TObject*, std::string Name) { T.Add("before(" + Name + ")"); };
  Nav->OnAfterNavBtnClick = [this](TObject*, std::string Name) { T.Add("after(" + Name + ")"); };
  TScopedDialogService<TRecordingDialogService> Dialogs;
  ShowForm();
  E.FireHandlers = false;
  T.Clear();
  // After each press and each release the navigators follow the engine's state (the reads of
  // RefreshNavigators).
  const std::string Follow = "GetState;GetState;GetState;GetDataReadOnly;GetBof;GetEof;GetState;GetState";
  QTest::mouseClick(WidgetOf(Nav->Button(nbNext)), Qt::LeftButton);
  EXPECT_EQ(T.Take(), Follow +
                          ";before(Next);Next;after(Next);GetState;GetState;GetDataReadOnly;GetBof;GetEof;"
                          "GetState;GetState;" +
                          Follow);

  Dialogs->Answers.push_back(mrNo);
  QTest::mouseClick(WidgetOf(Nav->Button(nbDelete)), Qt::LeftButton);
  // With mrNo both handlers still run, but no Delete reaches the engine.
  EXPECT_EQ(T.Take(), Follow + ";before(Delete);after(Delete);" + Follow);
  Dialogs->Answers.push_back(mrYes);
  QTest::mouseClick(WidgetOf(Nav->Button(nbDelete)), Qt::LeftButton);
  EXPECT_EQ(T.Take(), Follow + ";before(Delete);Delete;after(Delete);" + Follow);
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:確定要刪除資料??;Confirmation:確定要刪除資料??");

  // Ten false values, one for each button.
  Nav->SetButtonsEnabled(false, false, false, false, false, false, false, false, false, false);
  QTest::mouseClick(WidgetOf(Nav->Button(nbNext)), Qt::LeftButton);
  // Only the refreshes for the press and the release appear; neither the handlers nor Next run.
  EXPECT_EQ(T.Take(), Follow + ";" + Follow) << "a disabled button takes no click";
}
