// The demo's refusals in the user's language: the record engine refuses an empty and a duplicate
// customer number with its own messages, which read in Traditional Chinese when that is the
// language set and as written in English otherwise, under the standard error title of the
// language. The demo's own Chinese question reads the same in every language.
#include "tests/demo/DemoFixture.h"
#include "tests/support/MessageLanguage.h"

using namespace qf;

namespace {

class DemoLanguageTest : public DemoFixture {};

TEST_F(DemoLanguageTest, RefusalsReadInTheLanguageSet) {
  const std::string Taken = Numbers.front();
  struct TCase {
    const char* Language;
    const char* ErrorTitle;
    const char* ConfirmTitle;
    std::string EmptyKey;
    std::string DuplicateKey;
  };
  const TCase Cases[] = {
      {"C", "Error", "Confirm", "Key field CustNo is empty; every record needs a value there. Nothing was saved.",
       "A record with key CustNo = " + Taken + " already exists; key values must be unique. Nothing was saved."},
      {"zh_TW", "錯誤", "確認", "鍵欄位 CustNo 是空的；每筆記錄在此欄位都必須有值。未儲存任何資料。",
       "鍵值為 CustNo = " + Taken + " 的記錄已經存在；鍵值不可重複。未儲存任何資料。"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Language);
    TScopedMessageLanguage Language(C.Language);
    Start();
    if (Form->TbMain->IsEmpty()) Click(Form->Button1);  // Add Datas, once
    Dialogs->Requests.clear();

    ClickNavigator(nbAdd);  // no customer number typed
    ClickNavigator(nbSave);
    ClickNavigator(nbCancel);
    ClickNavigator(nbAdd);  // a number that is taken
    Form->QorFileDBEdit1->SetFocus();
    QTest::keyClicks(WidgetOf(Form->QorFileDBEdit1), QString::fromStdString(Taken));
    ClickNavigator(nbSave);
    ClickNavigator(nbCancel);
    Dialogs->Answers = {mrNo};
    ClickNavigator(nbDelete);  // the demo's own question, asked and declined

    ASSERT_EQ(Dialogs->Count(), 3) << Dialogs->Trace();
    EXPECT_EQ(Dialogs->Requests[0].Kind, TDialogKind::Error);
    EXPECT_EQ(Dialogs->Requests[0].Caption, C.ErrorTitle);
    EXPECT_EQ(Dialogs->Requests[0].Text, C.EmptyKey);
    EXPECT_EQ(Dialogs->Requests[1].Caption, C.ErrorTitle);
    EXPECT_EQ(Dialogs->Requests[1].Text, C.DuplicateKey);
    EXPECT_EQ(Dialogs->Requests[2].Caption, C.ConfirmTitle);
    EXPECT_EQ(Dialogs->Requests[2].Text, "確定要刪除資料??");
    EXPECT_EQ(State(), "Browse");
  }
}

}  // namespace
