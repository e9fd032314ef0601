// The platform's dialogs stand over the window that asked: owned by it, modal, centred on it.
// Two forms at different places; whichever asks gets the dialog, whatever kind of dialog it is.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

struct TSeenDialog {
  QWidget* Parent = nullptr;
  Qt::WindowModality Modality = Qt::NonModal;
  QPoint Centre;
  std::string Text;
};

// Runs Ask with the platform's own dialog service; the dialog it opens is read and then answered
// with its default button from inside its own event loop.
TSeenDialog AskAndRead(const std::function<void()>& Ask) {
  std::unique_ptr<IDialogService> Previous = ExchangeDialogService(nullptr);
  TSeenDialog Seen;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (Box == nullptr || !Box->isVisible()) return;
    Poll.stop();
    Seen.Parent = Box->parentWidget();
    Seen.Modality = Box->windowModality();
    Seen.Centre = Box->frameGeometry().center();
    Seen.Text = Box->text().toStdString();
    Box->done(QMessageBox::Ok);
  });
  Poll.start(10);
  Ask();
  ExchangeDialogService(std::move(Previous));
  return Seen;
}

class DialogPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    Left.Form->SetBounds(20, 40, 300, 200);
    Right.Form->SetBounds(500, 300, 420, 360);
    Left.Show();
    Right.Show();
  }
  static void Activate(TShownForm& F) {
    W(F.Form)->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(W(F.Form))) << F.Form->Left();
  }
  static void ExpectOver(const TSeenDialog& Seen, const TShownForm& F) {
    EXPECT_EQ(Seen.Parent, W(F.Form));
    EXPECT_NE(Seen.Modality, Qt::NonModal);
    const QPoint Centre = W(F.Form)->frameGeometry().center();
    EXPECT_LE((Seen.Centre - Centre).manhattanLength(), 2)
        << "dialog centre " << Seen.Centre.x() << "," << Seen.Centre.y() << " form centre " << Centre.x() << ","
        << Centre.y();
  }
  TShownForm Left;
  TShownForm Right;
};

TEST_F(DialogPlace, EveryKindOfDialogStandsOverTheActiveForm) {
  const std::pair<const char*, std::function<void()>> Kinds[] = {
      {"MessageDlg", [] { MessageDlg("確定要刪除資料??", mtConfirmation, mbYesNo); }},
      {"ShowMessage", [] { ShowMessage("done"); }},
      {"MessageBox", [] { MessageBox("Field:(CustNo) Button Is Clicked !!", "Demo", MB_OK); }},
      {"Error", [] { Application->HandleException(Exception("Engine refused the filter")); }},
  };
  for (TShownForm* F : {&Right, &Left}) {
    Activate(*F);
    for (const auto& [Name, Ask] : Kinds) {
      SCOPED_TRACE(Name);
      ExpectOver(AskAndRead(Ask), *F);
    }
  }
}

// A click on a button of one form raises an error from its handler: the error dialog stands over
// that form, not the other one and not the middle of the screen.
TEST_F(DialogPlace, AnErrorFromAClickStandsOverTheClickedForm) {
  auto* Button = new TButton(Left.Form);
  Button->SetParent(Left.Form);
  Button->OnClick = [](TObject*) { throw Exception("Key field CustNo must not be empty"); };
  Activate(Left);
  TSeenDialog Seen = AskAndRead([&] { QTest::mouseClick(W(Button), Qt::LeftButton); });
  EXPECT_EQ(Seen.Text, "Key field CustNo must not be empty.");
  ExpectOver(Seen, Left);
}

// However the text ends its lines, the dialog breaks each of them once.
TEST_F(DialogPlace, ALineOfTheTextBreaksOnce) {
  for (const char* Break : {"\n\r", "\r\n", "\n", "\r"}) {
    const std::string Text = std::string("要修改的這筆資料已經被其他使用者修改過了!!") + Break + "準備更新目前最新資料!!";
    EXPECT_EQ(AskAndRead([&] { MessageDlg(Text, mtInformation, mbOKOnly); }).Text,
              "要修改的這筆資料已經被其他使用者修改過了!!\n準備更新目前最新資料!!")
        << Break;
  }
}

}  // namespace
