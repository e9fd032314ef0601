// The demo application used as a person would, offscreen: the real main form read from its
// stored definition, the real record engine and the desktop table generated from the sample CSV,
// driven by mouse clicks and typing on the widgets. Each test runs in a fresh folder holding a
// copy of the demo's run folder (customer.SFD and DBDEMOS).
#include <QApplication>
#include <QClipboard>
#include <fstream>
#include <functional>

#include "tests/demo/DemoFixture.h"

using namespace qf;

using DemoAppTest = DemoFixture;

TEST_F(DemoAppTest, StartUpOpensTheTableShowsTheFirstRecordAndTheTrueCount) {
  Start();
  EXPECT_TRUE(Form->TbMain->Active());
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(Shown(), "");  // nothing stored yet
  Click(Form->Button1);
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();

  // The next start finds the imported records: the first in key order is shown and the count
  // is there at once, and stays right while the person moves.
  Start();
  EXPECT_EQ(Shown(), MinNumber());
  EXPECT_EQ(Count(), Total());
  EXPECT_EQ(Form->TbMain->RecordCount(), static_cast<int>(Numbers.size()));
  EXPECT_FALSE(Form->QorFileDBNavigator1->Button(nbFirst)->Enabled());
  EXPECT_TRUE(Form->QorFileDBNavigator1->Button(nbNext)->Enabled());
  ClickNavigator(nbNext);
  ClickNavigator(nbLast);
  EXPECT_EQ(Shown(), MaxNumber());
  EXPECT_EQ(Count(), Total());
}

// The count label after each thing a person can do to the table or its view, on a table that
// already held records when the program started: it always equals the engine's count of the
// records in view.
TEST_F(DemoAppTest, TheCountFollowsDeletesInsertsCancelsFiltersAndTheKeyOrder) {
  Start();
  Click(Form->Button1);
  Start();
  const int N = static_cast<int>(Numbers.size());
  struct TStep {
    const char* What;
    std::function<void()> Do;
    int Expected;  // -1: whatever the engine has in view
  };
  const TStep Steps[] = {
      {"delete, confirmed",
       [&] {
         Dialogs->Answers.push_back(mrYes);
         ClickNavigator(nbDelete);
       },
       N - 1},
      {"delete, declined",
       [&] {
         Dialogs->Answers.push_back(mrNo);
         ClickNavigator(nbDelete);
       },
       N - 1},
      {"insert opened", [&] { ClickNavigator(nbAdd); }, N - 1},
      {"insert cancelled", [&] { ClickNavigator(nbCancel); }, N - 1},
      {"descending order", [&] { ChooseOrder(1); }, N - 1},
      {"filter applied", [&] { Click(Form->Button3); }, -1},
      {"delete in the filtered view",
       [&] {
         Dialogs->Answers.push_back(mrYes);
         ClickNavigator(nbDelete);
       },
       -1},
      {"filter removed", [&] { Click(Form->Button4); }, N - 2},
  };
  for (const TStep& Step : Steps) {
    Step.Do();
    const int Expected = Step.Expected >= 0 ? Step.Expected : Form->TbMain->RecordCount();
    EXPECT_EQ(Count(), std::to_string(Expected)) << Step.What;
    EXPECT_EQ(Form->TbMain->RecordCount(), Expected) << Step.What;
  }
  EXPECT_EQ(Dialogs->Count(), 3) << Dialogs->Trace();  // the three delete questions
}

// Typing, deleting and pasting into the key of a shown record would change the screen only: the
// next move or post throws the text away.
TEST_F(DemoAppTest, TheKeyOfAShownOrEditedRecordTakesNoTypingButAnInsertedOneDoes) {
  Start();
  Click(Form->Button1);
  Start();
  const std::string Key = MinNumber();
  ASSERT_EQ(Shown(), Key);
  QWidget* Edit = WidgetOf(Form->QorFileDBEdit1);
  const auto TryToChangeTheKey = [&] {
    Click(Form->QorFileDBEdit1);
    QTest::keyClick(Edit, Qt::Key_End);
    QTest::keyClicks(Edit, "77");
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClick(Edit, Qt::Key_Home);
    QTest::keyClick(Edit, Qt::Key_Delete);
    QApplication::clipboard()->setText("4242");
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
  };

  TryToChangeTheKey();
  EXPECT_EQ(Shown(), Key) << "the key of a browsed record changed on screen";
  EXPECT_EQ(State(), "Browse") << "typing into the key started an edit";
  ClickNavigator(nbNext);
  ClickNavigator(nbPrior);
  EXPECT_EQ(Shown(), Key);

  ClickNavigator(nbEdit);
  ASSERT_EQ(State(), "Edit");
  TryToChangeTheKey();
  EXPECT_EQ(Shown(), Key) << "the key of an edited record changed on screen";
  ClickNavigator(nbSave);
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Shown(), Key);
  EXPECT_EQ(Count(), Total());

  // A new record's key is typed as before.
  std::string Fresh = "1000";
  while (std::find(Numbers.begin(), Numbers.end(), Fresh) != Numbers.end())
    Fresh = std::to_string(AsNumber(Fresh) + 1);
  ClickNavigator(nbAdd);
  Click(Form->QorFileDBEdit1);
  QTest::keyClicks(Edit, QString::fromStdString(Fresh));
  EXPECT_EQ(Shown(), Fresh);
  ClickNavigator(nbSave);
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  EXPECT_EQ(Shown(), Fresh);
  EXPECT_EQ(Count(), std::to_string(Numbers.size() + 1));
}

// A start that fails shows why in the standard error dialog, and the program gets no main form.
TEST_F(DemoAppTest, AFailedStartIsShownInTheErrorDialog) {
  struct TCase {
    const char* What;
    std::function<void()> Spoil;
    const char* Mentioned;
  };
  const TCase Cases[] = {
      {"schema missing", [&] { fs::remove(Folder / "customer.SFD"); }, "customer.SFD"},
      {"schema malformed", [&] { std::ofstream(Folder / "customer.SFD") << "this is no schema\n"; },
       "customer.SFD"},
  };
  for (const TCase& C : Cases) {
    C.Spoil();
    Dialogs->Requests.clear();
    TForm1* Created = CreateMainForm();
    EXPECT_EQ(Created, nullptr) << C.What;
    EXPECT_EQ(Application->MainForm(), nullptr) << C.What;
    ASSERT_EQ(Dialogs->Count(), 1) << C.What << ": " << Dialogs->Trace();
    EXPECT_EQ(Dialogs->Requests[0].Kind, TDialogKind::Error) << C.What;
    EXPECT_NE(Dialogs->LastText().find(C.Mentioned), std::string::npos)
        << C.What << ": " << Dialogs->LastText();
  }
}

TEST_F(DemoAppTest, ImportFilterOrderAndEmptyAsTheLabelsShow) {
  Start();
  Click(Form->Button1);  // Add Datas
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  EXPECT_EQ(Count(), Total());  // set by the trigger after each post
  ASSERT_GT(FilteredCount(Numbers), 0);
  ASSERT_LT(FilteredCount(Numbers), static_cast<int>(Numbers.size()));

  Click(Form->Button3);  // apply the two filter lines
  EXPECT_EQ(Count(), std::to_string(FilteredCount(Numbers)));
  Click(Form->Button5);  // the current position in the filtered view
  EXPECT_EQ(Form->Edit3->Text(), "1");
  if (const char* Shot = std::getenv("QF_DEMO_TEST_SCREENSHOT")) Form->SaveScreenshot(Shot);
  const int Head = std::stoi(Shown().substr(0, 2));
  EXPECT_TRUE(Head >= 13 && Head <= 45) << Shown();

  Click(Form->Button4);  // remove the filter
  EXPECT_EQ(Count(), Total());

  const std::string Current = Shown();
  ChooseOrder(1);  // Key Value : 大 ---> 小
  EXPECT_TRUE(Form->TbMain->OrderByDesc());
  EXPECT_EQ(Shown(), Current);  // the order changes, the current record stays
  ClickNavigator(nbFirst);
  EXPECT_EQ(Shown(), MaxNumber());
  ChooseOrder(0);
  EXPECT_FALSE(Form->TbMain->OrderByDesc());
  ClickNavigator(nbFirst);
  EXPECT_EQ(Shown(), MinNumber());

  Click(Form->Button2);  // Empty Table
  EXPECT_EQ(Count(), "0");
  EXPECT_TRUE(Form->TbMain->IsEmpty());
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
}

TEST_F(DemoAppTest, FilterWithBothLinesEmptyStillSwitchesTheFilterAndShowsTheCount) {
  Start();
  Click(Form->Button1);
  Form->Edit1->SetText("");
  Form->Edit2->SetText("");
  Click(Form->Button3);
  EXPECT_EQ(Count(), Total());
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
}

TEST_F(DemoAppTest, NavigatorInsertWithATypedKeyIsStoredAndTheTriggerCounts) {
  Start();
  Click(Form->Button1);
  std::string Fresh = "1000";
  while (std::find(Numbers.begin(), Numbers.end(), Fresh) != Numbers.end())
    Fresh = std::to_string(AsNumber(Fresh) + 1);

  ClickNavigator(nbAdd);
  EXPECT_EQ(State(), "Insert");
  EXPECT_EQ(Shown(), "");  // an insert empties the bound edit
  Form->QorFileDBEdit1->SetFocus();
  QTest::keyClicks(WidgetOf(Form->QorFileDBEdit1), QString::fromStdString(Fresh));
  ClickNavigator(nbSave);
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Count(), std::to_string(Numbers.size() + 1));  // the trigger ran after the post
  EXPECT_EQ(Shown(), Fresh);                                // the posted record is current
  Click(Form->Button5);
  EXPECT_EQ(Form->Edit3->Text(), "1");  // the lowest key comes first
}

TEST_F(DemoAppTest, BoundEditAcceptsAtMostEightCharacters) {
  Start();
  ClickNavigator(nbAdd);
  Form->QorFileDBEdit1->SetFocus();
  QTest::keyClicks(WidgetOf(Form->QorFileDBEdit1), "1234567890");
  EXPECT_EQ(Shown(), "12345678");
  ClickNavigator(nbCancel);
  EXPECT_EQ(State(), "Browse");
}

TEST_F(DemoAppTest, SecondImportStopsAtTheFirstRefusedPostAndKeepsTheRowsBefore) {
  Start();
  Click(Form->Button1);
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  Click(Form->Button1);  // the same keys again
  ASSERT_EQ(Dialogs->Count(), 1) << Dialogs->Trace();
  EXPECT_EQ(Dialogs->Requests[0].Kind, TDialogKind::Error);
  EXPECT_NE(Dialogs->LastText().find(Numbers.front()), std::string::npos) << Dialogs->LastText();
  EXPECT_EQ(Form->TbMain->RecordCount(), static_cast<int>(Numbers.size()));
  EXPECT_EQ(State(), "Insert");  // the refused record stays pending
  EXPECT_TRUE(Form->Table1->Active());
  ClickNavigator(nbCancel);
  EXPECT_EQ(State(), "Browse");
}

TEST_F(DemoAppTest, EmptyTableOnReadOnlyDataStopsAndSaysWhy) {
  Start();
  Click(Form->Button1);
  Form->TbMain->SetActive(false);
  Form->TbMain->SetDataReadOnly(true);
  Form->TbMain->SetActive(true);
  Click(Form->Button2);
  ASSERT_EQ(Dialogs->Count(), 1) << Dialogs->Trace();
  EXPECT_EQ(Dialogs->Requests[0].Kind, TDialogKind::Error);
  EXPECT_EQ(Form->TbMain->RecordCount(), static_cast<int>(Numbers.size()));
}

TEST_F(DemoAppTest, EmptyTableOnAnEmptyTableShowsZero) {
  Start();
  Form->Label2->SetCaption("x");
  Click(Form->Button2);
  EXPECT_EQ(Count(), "0");
}

TEST_F(DemoAppTest, CellButtonOfColumnZeroNamesTheField) {
  Start();
  TColumnItem* Column = Form->QorFileDBGrid1->Columns()->GetColumn(0);
  ASSERT_TRUE(Column->CellBtnPressed.Assigned());
  Column->CellBtnPressed(Column, nullptr);
  EXPECT_EQ(Dialogs->Trace(), "MessageBox:Field:(CustNo) Button Is Clicked !!");
}

TEST_F(DemoAppTest, StoredTriggerShowsItsDisplayName) {
  Start();
  auto* Item = Form->TbMain->DBMethods()->Items(0);
  EXPECT_EQ(Item->DisplayName(), "DB Trigger - [ AfterPost    ] : 取得新增後資料筆數( )");
}
