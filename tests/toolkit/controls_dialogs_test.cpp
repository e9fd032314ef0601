// Dialogs through the replaceable service, and the standard error dialog for an exception that
// leaves an event handler while the message loop runs.
#include <gtest/gtest.h>

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/MessageLanguage.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

TEST(Dialogs, QuestionsAreAnsweredAndRecordedByTheService) {
  TScopedDialogService<TRecordingDialogService> Dialogs;
  Dialogs->Answers = {mrYes, mrNo};
  EXPECT_EQ(MessageDlg("確定要刪除資料??", mtConfirmation, mbYesNo), mrYes);
  EXPECT_EQ(MessageDlg("資料已經被修改!! 是否要儲存 ??", mtConfirmation, mbYesNo), mrNo);
  ShowMessage("done");
  EXPECT_EQ(MessageBox("Field:(CustNo) Button Is Clicked !!", "Demo", MB_OK), IDOK);
  // Nothing queued for a question: no answer, so it cannot pass as a Yes.
  EXPECT_EQ(MessageDlg("again?", mtWarning, mbYesNo), mrNone);
  EXPECT_EQ(Dialogs->Trace(),
            "Confirmation:確定要刪除資料??;Confirmation:資料已經被修改!! 是否要儲存 ??;ShowMessage:done;"
            "MessageBox:Field:(CustNo) Button Is Clicked !!;Warning:again?");
  EXPECT_EQ(Dialogs->Requests[0].Buttons, mbYesNo);
  EXPECT_EQ(Dialogs->Requests[0].Caption, "Confirm");
  EXPECT_EQ(Dialogs->Requests[3].Caption, "Demo");
}

TEST(Dialogs, TheScopedServiceRestoresThePreviousOne) {
  TScopedDialogService<TRecordingDialogService> Outer;
  {
    TScopedDialogService<TRecordingDialogService> Inner;
    ShowMessage("inner");
    EXPECT_EQ(Inner->Count(), 1);
  }
  ShowMessage("outer");
  EXPECT_EQ(Outer->Trace(), "ShowMessage:outer");
}

TEST(Dialogs, AnExceptionInAClickHandlerIsShownAndTheLoopGoesOn) {
  TScopedDialogService<TRecordingDialogService> Dialogs;
  TShownForm F;
  auto* Button = new TButton(F.Form);
  Button->SetParent(F.Form);
  Button->SetCaption("開始過濾");
  int Clicks = 0;
  Button->OnClick = [&](TObject*) {
    ++Clicks;
    if (Clicks == 1) throw Exception("Engine refused the filter");
    throw std::runtime_error("資料錯誤");
  };
  F.Show();
  // Two clicks from inside the running message loop, then the loop is asked to end.
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(W(Button), Qt::LeftButton);
    QTest::keyClick(W(Button), Qt::Key_Space);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(Dialogs->Trace(), "Error:Engine refused the filter.;Error:資料錯誤");
  // The standard title of an error, not the program's name.
  EXPECT_EQ(Dialogs->Requests[0].Caption, "Error");
}

TEST(Dialogs, OnExceptionTakesOverFromTheErrorDialog) {
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::string Seen;
  Application->OnException = [&](TObject*, const std::exception& E) { Seen = E.what(); };
  Application->HandleException(Exception("quiet"));
  Application->OnException.Clear();
  Application->HandleException(Exception("Ends with a stop."));
  EXPECT_EQ(Seen, "quiet");
  EXPECT_EQ(Dialogs->Trace(), "Error:Ends with a stop.");
}

// The error box ends a sentence with a full stop only where the message has none of its own and
// a full stop is written so: not after punctuation of any script, nor after Chinese text.
TEST(Dialogs, TheErrorBoxAddsAFullStopOnlyWhereOneIsMissing) {
  const struct {
    const char* Message;
    const char* Shown;
  } Cases[] = {
      {"Engine refused the filter", "Engine refused the filter."},
      {"Field CustNo must be a number, not 12a", "Field CustNo must be a number, not 12a."},
      {"Ends with a stop.", "Ends with a stop."},
      {"Really?", "Really?"},
      {"Not found (see the log)", "Not found (see the log)"},
      {"資料錯誤", "資料錯誤"},
      {"数据表已打开。", "数据表已打开。"},
      {"是否要儲存？", "是否要儲存？"},
      {"請先儲存（或取消）", "請先儲存（或取消）"},
      {"記錄 1005", "記錄 1005"},
      {"Record 1005", "Record 1005."},
      {"ファイル", "ファイル"},
      {"Ошибка", "Ошибка."},
      {"", ""},
  };
  for (const auto& Case : Cases) {
    TScopedDialogService<TRecordingDialogService> Dialogs;
    Application->HandleException(Exception(Case.Message));
    EXPECT_EQ(Dialogs->Requests.at(0).Text, Case.Shown) << Case.Message;
  }
}

// The standard buttons are the platform's words and the titles ours (from our message
// catalogue), both in the language of the desktop: Traditional Chinese on a Taiwanese one,
// English on an English one.
TEST(Dialogs, ButtonsAndTitlesSpeakTheDesktopsLanguage) {
  EnsureQtApplication();
  struct TCase {
    const char* Locale;
    const char* Yes;
    const char* No;
    const char* Confirm;
    const char* Error;
  };
  const TCase Cases[] = {
      {"zh_TW", "是(&Y)", "否(&N)", "確認", "錯誤"},
      {"zh_CN", "是(&Y)", "否(&N)", "确认", "错误"},
      {"en_US", "&Yes", "&No", "Confirm", "Error"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Locale);
    QLocale::setDefault(QLocale(QString::fromLatin1(C.Locale)));
    LoadTranslations();
    TScopedMessageLanguage Language(C.Locale);
    QMessageBox Box;
    Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Box.button(QMessageBox::Yes)->text().toStdString(), C.Yes);
    EXPECT_EQ(Box.button(QMessageBox::No)->text().toStdString(), C.No);
    TScopedDialogService<TRecordingDialogService> Dialogs;
    Dialogs->Answers = {mrYes};
    MessageDlg("確定要刪除資料??", mtConfirmation, mbYesNo);
    MessageDlg("x", mtError, mbOKOnly);
    Application->HandleException(Exception("y"));
    EXPECT_EQ(Dialogs->Requests[0].Caption, C.Confirm);
    EXPECT_EQ(Dialogs->Requests[1].Caption, C.Error);
    EXPECT_EQ(Dialogs->Requests[2].Caption, C.Error);
  }
  QLocale::setDefault(QLocale::system());
  LoadTranslations();
}

}  // namespace
