// The components end to end on the real record engine, used through the widgets as a person
// would: insert with typed text, post, edit, cancel, move, delete.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "controls/QorFileDataSource.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"

using namespace qf;

namespace fs = std::filesystem;

class RealEngineTest : public ::testing::Test {
 protected:
  RealEngineTest() {
    // The folder name joins the process id and the current test's name, so each test gets its own
    // folder even when several tests run in one process; remove_all first clears anything left by
    // an earlier run.
    Folder = fs::temp_directory_path() / ("qf-controls-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // Writes the schema that the data set is pointed at below: table customer with three fields,
    // CustNo marked as key. The stream is a temporary, so the file is flushed and closed at the
    // end of this statement.
    std::ofstream(Folder / "customer.SFD") << "table customer\nfield CustNo 8 key\nfield Company 40\nfield City 20\n";
    CoInitialize();
    RegisterRecordEngine();
    // The fixture keeps only raw pointers to these and never deletes them; they are created with
    // the form as owner, and the destructor only resets the form.
    DS = new TQorFileDataSet(Form.get());
    Source = new TQorFileDataSource(Form.get());

    Form->SetBounds(100, 100, 660, 160);
    DS->SetAccessUser("Designer");
    DS->SetSchemaFileName((Folder / "customer.SFD").string());
    Source->SetDataSet(DS);
    CustNo = AddEdit("EditCustNo", "CustNo", 10);
    Company = AddEdit("EditCompany", "Company", 40);
    City = new TQorFileDBText(Form.get());
    City->SetName("TextCity");
    City->SetParent(Form.get());
    City->SetBounds(300, 12, 100, 16);
    City->SetDataSource(Source);
    City->SetDataField("City");
    Nav = new TQorFileDBNavigator(Form.get());
    Nav->SetParent(Form.get());
    Nav->SetTop(80);
    Nav->SetDataSource(Source);
    // Activation comes after every widget is bound to Source, so the edits and the label show the
    // first record as soon as the set opens.
    DS->SetActive(true);
    Form->Show();
    // Waits until the window is exposed, so the mouse and key events sent by the tests reach a
    // mapped widget.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
  }
  ~RealEngineTest() override {
    // The form and its components go first, before the folder holding the schema and the stored
    // records is removed.
    Form.reset();
    fs::remove_all(Folder);
  }

  TQorFileDBEdit* AddEdit(const char* Name, const char* Field, int Top) {
    auto* Edit = new TQorFileDBEdit(Form.get());
    Edit->SetName(Name);
    Edit->SetParent(Form.get());
    Edit->SetBounds(80, Top, 200, 21);
    Edit->SetDataSource(Source);
    Edit->SetDataField(Field);
    return Edit;
  }
  // The click goes to the button's Qt widget, so enabling and click handling are exercised as they
  // are for a mouse user.
  void Click(TNavButton Which) { QTest::mouseClick(WidgetOf(Nav->Button(Which)), Qt::LeftButton); }
  // Selects the edit's text and types Text over it.
  void TypeOver(TQorFileDBEdit* Edit, const char* Text) {
    Edit->SetFocus();
    // Ctrl+A selects all, so the typed keys replace the text instead of being appended to it.
    QTest::keyClick(WidgetOf(Edit), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(WidgetOf(Edit), Text);
  }
  // Same steps a person takes: Add, type the number and the company, then Save.
  void InsertRecord(const char* No, const char* Name) {
    Click(nbAdd);
    TypeOver(CustNo, No);
    TypeOver(Company, Name);
    Click(nbSave);
  }
  // One character per navigator button, in TNavButton order from 0 to NavButtonCount-1: '1' if
  // enabled, '0' if not. During an insert, for example, the test expects "0000000011".
  std::string States() const {
    std::string S;
    for (int B = 0; B < NavButtonCount; ++B) S += Nav->Button(static_cast<TNavButton>(B))->Enabled() ? '1' : '0';
    return S;
  }
  // Reads the stored value from the data set, not the widget text. FieldByName returns null while
  // the set is inactive, so call this only while it is open.
  std::string Field(const char* Name) const { return DS->FieldByName(Name)->AsString(); }

  fs::path Folder;
  // Delete confirmations are answered from Answers in order and recorded, so the test can check
  // them through Trace.
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQorFileDataSet* DS = nullptr;
  TQorFileDataSource* Source = nullptr;
  TQorFileDBEdit* CustNo = nullptr;
  TQorFileDBEdit* Company = nullptr;
  TQorFileDBText* City = nullptr;
  TQorFileDBNavigator* Nav = nullptr;
};

TEST_F(RealEngineTest, InsertPostEditCancelMoveAndDeleteThroughTheWidgets) {
  ASSERT_TRUE(DS->Active());
  EXPECT_EQ(DS->RecordCount(), 0);
  EXPECT_EQ(DS->FieldCount(), 3);

  Click(nbAdd);
  // While inserting, only the last two buttons are enabled.
  EXPECT_EQ(States(), "0000000011");
  TypeOver(CustNo, "1001");
  TypeOver(Company, "Acme");
  Click(nbSave);
  EXPECT_EQ(DS->RecordCount(), 1);
  EXPECT_EQ(Field("CustNo"), "1001");
  EXPECT_EQ(Field("Company"), "Acme");
  EXPECT_EQ(Company->Text(), "Acme");
  EXPECT_EQ(City->Caption(), "") << "the label shows the stored (empty) city";

  // Typing into a field starts editing; Post stores the edit's text.
  TypeOver(Company, "Acme Ltd");
  EXPECT_EQ(DS->Engine()->GetState().ToString(), "Edit");
  EXPECT_EQ(States(), "0000000011");
  Click(nbSave);
  EXPECT_EQ(Field("Company"), "Acme Ltd");

  // Cancel leaves the stored record as it was.
  TypeOver(Company, "Wrong");
  Click(nbCancel);
  EXPECT_EQ(DS->Engine()->GetState().ToString(), "Browse");
  EXPECT_EQ(Field("Company"), "Acme Ltd");

  InsertRecord("1002", "Beta");
  EXPECT_EQ(DS->RecordCount(), 2);
  Click(nbFirst);
  EXPECT_EQ(CustNo->Text(), "1001");
  EXPECT_EQ(Company->Text(), "Acme Ltd");
  // On the first of two records the first button is off and the last two stay off while browsing.
  EXPECT_EQ(States(), "0111111100");
  Click(nbNext);
  EXPECT_EQ(CustNo->Text(), "1002");
  EXPECT_EQ(States(), "1110111100");

  // The first confirmation is refused, so both records remain; the second is accepted, leaving
  // 1001 current. Both prompts show the same confirmation text.
  Dialogs->Answers.push_back(mrNo);
  Click(nbDelete);
  EXPECT_EQ(DS->RecordCount(), 2);
  Dialogs->Answers.push_back(mrYes);
  Click(nbDelete);
  EXPECT_EQ(DS->RecordCount(), 1);
  EXPECT_EQ(CustNo->Text(), "1001");
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:確定要刪除資料??;Confirmation:確定要刪除資料??");
}

TEST_F(RealEngineTest, StoredRecordsSurviveClosingAndReopening) {
  InsertRecord("7", "Seven");
  // Closing clears the edits, makes the label show its own name and drops the field accessors.
  // Reopening reads the record back from the files in Folder.
  DS->SetActive(false);
  EXPECT_EQ(CustNo->Text(), "");
  EXPECT_EQ(City->Caption(), "TextCity") << "an inactive data set shows the label's own name";
  EXPECT_EQ(DS->FieldByName("CustNo"), nullptr);
  DS->SetActive(true);
  EXPECT_EQ(DS->RecordCount(), 1);
  EXPECT_EQ(CustNo->Text(), "7");
  EXPECT_EQ(Company->Text(), "Seven");
}

TEST_F(RealEngineTest, AnActivationWithAnAccessFileEitherCompletesOrLeavesTheDataSetClosed) {
  // A file that grants the user nothing: open, redrawn, with accessors, the navigator read-only.
  // A file that cannot be read: the error reaches the caller and nothing is left half open.
  InsertRecord("1001", "Acme");
  // Creates an empty access file; missing.acc is never created.
  std::ofstream(Folder / "empty.acc").flush();
  const struct {
    const char* File;
    bool Opens;
    const char* States;
  } Cases[] = {{"empty.acc", true, "1111000100"}, {"missing.acc", false, "0000000000"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    // Each case starts closed, because the access settings are changed before activating.
    DS->SetActive(false);
    DS->SetAccessUser("Explorer");
    DS->SetAccessFile((Folder / C.File).string());
    if (C.Opens) {
      DS->SetActive(true);
      ASSERT_NE(DS->FieldByName("CustNo"), nullptr);
      EXPECT_EQ(Field("CustNo"), "1001");
      EXPECT_EQ(CustNo->Text(), "1001");
    } else {
      // Activation throws EEngineError and the set stays inactive, with no accessors and empty
      // edits.
      EXPECT_THROW(DS->SetActive(true), EEngineError);
      EXPECT_EQ(DS->FieldByName("CustNo"), nullptr);
      EXPECT_EQ(CustNo->Text(), "");
    }
    EXPECT_EQ(DS->Active(), C.Opens);
    EXPECT_EQ(States(), C.States);
  }
  // The access file is still missing.acc from the last case. Switching back to the Designer user
  // still opens the set, which shows the failed attempt left nothing behind.
  DS->SetAccessUser("Designer");
  DS->SetActive(true);
  EXPECT_TRUE(DS->Active()) << "the next activation starts afresh";
}
