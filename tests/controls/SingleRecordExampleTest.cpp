// The single-record example used as a person would, offscreen: move, edit a field and post,
// edit and cancel, insert, delete. Pictures of the window go to /tmp/singlerecord.png (browsing)
// and /tmp/singlerecord-insert.png (a record being inserted).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <QWidget>

#include <filesystem>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "dataset/QorFileDataSet.h"
#include "examples/singlerecord/SingleRecordForm.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "platform/toolkit/StdCtrls.h"

using namespace qf;

namespace fs = std::filesystem;

// Fixture that opens the example form over a fresh folder seeded with its sample customers.
class SingleRecordExample : public ::testing::Test {
 protected:
  SingleRecordExample() {
    // Only the process id is in the name, so tests in one process share this path; remove_all
    // clears it before each form is built and after it is destroyed.
    Folder = fs::temp_directory_path() / ("qf-singlerecord-" + std::to_string(::getpid()));
    fs::remove_all(Folder);
    RegisterSingleRecordClasses();
    Form.reset(new TSingleRecordForm(nullptr, Folder.string()));
    // Seeds three customers; the first of them is shown on opening.
    Form->AddSampleCustomers();
    Form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
  }
  ~SingleRecordExample() override {
    Form.reset();
    fs::remove_all(Folder);
  }
  void Click(TNavButton Which) { QTest::mouseClick(WidgetOf(Form->Navigator->Button(Which)), Qt::LeftButton); }
  void TypeOver(TQorFileDBEdit* Edit, const char* Text) {
    // The click gives the edit the focus before Ctrl+A selects its text.
    QTest::mouseClick(WidgetOf(Edit), Qt::LeftButton);
    QTest::keyClick(WidgetOf(Edit), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(WidgetOf(Edit), Text);
  }
  // Joins the customer number, company, city label and status line with '|', e.g. "1221|Kauai Dive
  // Shoppe|Kapaa Kauai|record 1 of 3".
  std::string Shown() const {
    return Form->EditCustNo->Text() + "|" + Form->EditCompany->Text() + "|" + Form->TextCity->Caption() + "|" +
           Form->LabelStatus->Caption();
  }
  std::string Stored(const char* Field) const { return Form->TbCustomer->FieldByName(Field)->AsString(); }

  fs::path Folder;
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::unique_ptr<TSingleRecordForm> Form;
};

TEST_F(SingleRecordExample, APersonBrowsesEditsCancelsInsertsAndDeletes) {
  EXPECT_EQ(Shown(), "1221|Kauai Dive Shoppe|Kapaa Kauai|record 1 of 3");

  Click(nbNext);
  EXPECT_EQ(Shown(), "1231|Unisco|Freeport|record 2 of 3");

  TypeOver(Form->EditCompany, "Unisco Trading");
  Click(nbSave);
  EXPECT_EQ(Stored("Company"), "Unisco Trading");

  TypeOver(Form->EditCompany, "Mistake");
  Click(nbCancel);
  EXPECT_EQ(Stored("Company"), "Unisco Trading");
  // Moving away and back shows that the widgets reload the posted value, not the cancelled text.
  Click(nbPrior);
  Click(nbNext);
  EXPECT_EQ(Shown(), "1231|Unisco Trading|Freeport|record 2 of 3");

  Click(nbAdd);
  TypeOver(Form->EditCustNo, "1400");
  TypeOver(Form->EditCompany, "Blue Lagoon");
  EXPECT_FALSE(WidgetOf(Form->Navigator->Button(nbNext))->isEnabled());
  // The picture is taken while the insert is still pending, before Post.
  ASSERT_TRUE(Form->SaveScreenshot("/tmp/singlerecord-insert.png"));
  Click(nbSave);
  EXPECT_EQ(Form->TbCustomer->RecordCount(), 4);
  EXPECT_EQ(Stored("CustNo"), "1400");
  EXPECT_EQ(Stored("Company"), "Blue Lagoon");

  // Deleting the first record, 1221, makes 1231 the first, and the status line renumbers to
  // "record 1 of 3".
  Click(nbFirst);
  Dialogs->Answers.push_back(mrYes);
  Click(nbDelete);
  EXPECT_EQ(Form->TbCustomer->RecordCount(), 3);
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:確定要刪除資料??");
  EXPECT_EQ(Shown(), "1231|Unisco Trading|Freeport|record 1 of 3");

  Click(nbNext);
  // The buttons' states reach the widgets the person clicks.
  for (int B = 0; B < NavButtonCount; ++B)
    EXPECT_EQ(WidgetOf(Form->Navigator->Button(static_cast<TNavButton>(B)))->isEnabled(), B != nbSave && B != nbCancel);
  ASSERT_TRUE(Form->SaveScreenshot("/tmp/singlerecord.png"));
}
