// The demo application used as a person would, offscreen: the real main form read from its
// stored definition, the real record engine and the desktop table generated from the sample CSV,
// driven by mouse clicks and typing on the widgets. Each test runs in a fresh folder holding a
// copy of the demo's run folder (customer.SFD and DBDEMOS).
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "dataset/QorFileDataSet.h"
#include "demo/MainForm.h"
#include "engine/DbMethods.h"
#include "engine/FileDataSet.h"
#include "platform/desktopdb/Table.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TypInfo.h"

namespace fs = std::filesystem;

namespace {

// The CustNo values of the sample CSV, in file order, read through the desktop table itself.
std::vector<std::string> CsvCustomerNumbers() {
  const fs::path Csv = QF_DEMO_CUSTOMER_CSV;
  TDatabaseAliases::Register("QFSAMPLECSV", Csv.parent_path().string());
  TTable Table(nullptr);
  Table.SetDatabaseName("QFSAMPLECSV");
  Table.SetTableName(Csv.filename().string());
  Table.Open();
  std::vector<std::string> Numbers;
  for (; !Table.Eof(); Table.Next()) Numbers.push_back(Table.FieldByName("CustNo").AsString());
  return Numbers;
}

// The rows that the demo's two filter lines keep: characters 1 to 2 of CustNo, as a number,
// from 13 to 45.
int FilteredCount(const std::vector<std::string>& Numbers) {
  return static_cast<int>(std::count_if(Numbers.begin(), Numbers.end(), [](const std::string& N) {
    const int Head = std::stoi(N.substr(0, 2));
    return Head >= 13 && Head <= 45;
  }));
}

int AsNumber(const std::string& S) { return std::stoi(S); }

}  // namespace

class DemoAppTest : public ::testing::Test {
 protected:
  DemoAppTest() {
    Folder = fs::temp_directory_path() /
             ("qf_demo_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    const fs::path Run = QF_DEMO_RUN_DIR;
    fs::copy_file(Run / "customer.SFD", Folder / "customer.SFD");
    fs::copy(Run / "DBDEMOS", Folder / "DBDEMOS", fs::copy_options::recursive);
    Previous = fs::current_path();
    fs::current_path(Folder);
    static const bool Registered = (RegisterDemoClasses(), true);
    (void)Registered;
    Numbers = CsvCustomerNumbers();
  }
  ~DemoAppTest() override {
    Form.reset();
    fs::current_path(Previous);
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }

  // Starts the program's main form as the program does, and shows it.
  void Start() {
    Form.reset();
    Form = std::make_unique<TForm1>(nullptr);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
  }
  void Click(TControl* Control) {
    QWidget* W = WidgetOf(Control);
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(W->width() / 2, W->height() / 2));
  }
  void ClickNavigator(TNavButton Button) { Click(Form->QorFileDBNavigator1->Button(Button)); }
  void ChooseOrder(int Item) {
    auto Radios = WidgetOf(Form->RadioGroup1)->findChildren<QRadioButton*>();
    ASSERT_EQ(Radios.size(), 2);
    QTest::mouseClick(Radios[Item], Qt::LeftButton, Qt::NoModifier, QPoint(5, Radios[Item]->height() / 2));
  }
  std::string Count() const { return Form->Label2->Caption(); }
  std::string Shown() const { return Form->QorFileDBEdit1->Text(); }
  std::string State() const { return Form->TbMain->Engine()->GetState().ToString(); }
  std::string MinNumber() const {
    return *std::min_element(Numbers.begin(), Numbers.end(),
                             [](auto& A, auto& B) { return AsNumber(A) < AsNumber(B); });
  }
  std::string MaxNumber() const {
    return *std::max_element(Numbers.begin(), Numbers.end(),
                             [](auto& A, auto& B) { return AsNumber(A) < AsNumber(B); });
  }
  std::string Total() const { return std::to_string(Numbers.size()); }

  fs::path Folder;
  fs::path Previous;
  std::vector<std::string> Numbers;
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::unique_ptr<TForm1> Form;
};

TEST_F(DemoAppTest, StartUpOpensTheTableShowsTheFirstRecordAndLeavesTheCountAtZero) {
  Start();
  EXPECT_TRUE(Form->TbMain->Active());
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(Shown(), "");  // nothing stored yet
  Click(Form->Button1);
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();

  // The next start finds the imported records: the first in key order is shown, the count label
  // waits for a handler or the trigger.
  Start();
  EXPECT_EQ(Shown(), MinNumber());
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(Form->TbMain->RecordCount(), static_cast<int>(Numbers.size()));
  EXPECT_FALSE(Form->QorFileDBNavigator1->Button(nbFirst)->Enabled());
  EXPECT_TRUE(Form->QorFileDBNavigator1->Button(nbNext)->Enabled());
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

// A stand-in for a grid column: the handler reads the column's published DataField.
class TTestColumn : public TPersistent {
  T_DECLARE_CLASS()

 public:
  const std::string& DataField() const { return FDataField; }
  void SetDataField(const std::string& Value) { FDataField = Value; }

 private:
  std::string FDataField = "CustNo";
};

const TClassInfo& TTestColumn::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TTestColumn", &TPersistent::StaticClass(), {}, {}, {}};
    I.Props = {StringProperty<TTestColumn>("DataField", &TTestColumn::DataField, &TTestColumn::SetDataField)};
    return I;
  }();
  return Info;
}

TEST_F(DemoAppTest, CellButtonOfColumnZeroNamesTheField) {
  Start();
  TTestColumn Column;
  Form->QorFileDBGrid1Columns0CellBtnPressed(&Column, nullptr);
  EXPECT_EQ(Dialogs->Trace(), "MessageBox:Field:(CustNo) Button Is Clicked !!");
}

TEST_F(DemoAppTest, StoredTriggerShowsItsDisplayName) {
  Start();
  auto* Item = Form->TbMain->DBMethods()->Items(0);
  EXPECT_EQ(Item->DisplayName(), "DB Trigger - [ AfterPost    ] : 取得新增後資料筆數( )");
}
