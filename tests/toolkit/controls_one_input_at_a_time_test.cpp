// One input at a time: keys that reach a control while the handler of an earlier key lets pending
// events run (Application->ProcessMessages) wait their turn and follow it in typing order; when
// the handler asks a question meanwhile they are dropped, as the person answers first.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>
#include <utility>

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

// A letter typed on the keyboard, put at the end of the event queue.
void QueueLetter(QWidget* Target, char Letter) {
  const auto Key = static_cast<Qt::Key>(Qt::Key_A + (Letter - 'a'));
  const QString Text(QChar::fromLatin1(Letter));
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyPress, Key, Qt::NoModifier, Text));
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyRelease, Key, Qt::NoModifier, Text));
}

TEST(OneInputAtATime, KeysQueuedWhileAKeyIsHandledFollowItInTypingOrder) {
  struct Case {
    const char* Name;
    bool Asks;            // the first key's handler asks a question after letting events run
    const char* Text;     // the edit's text at the end
    const char* Pressed;  // the keys OnKeyPress saw, in order
  };
  const Case Cases[] = {
      {"the handler lets pending events run", false, "abc", "abc"},
      {"the handler then asks a question", true, "a", "a"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScopedDialogService<TRecordingDialogService> Dialogs;
    TShownForm F;
    auto* Edit = new TEdit(F.Form);
    Edit->SetParent(F.Form);
    Edit->SetBounds(10, 10, 150, 21);
    F.Show();
    Edit->SetFocus();
    ASSERT_TRUE(Edit->Focused());
    std::string Pressed;
    bool First = true;
    Edit->OnKeyPress = [&](TObject*, char32_t& Key) {
      Pressed += static_cast<char>(Key);
      if (!std::exchange(First, false)) return;
      Application->ProcessMessages();
      if (C.Asks) ShowMessage("Stock is low");
    };
    QueueLetter(W(Edit), 'b');
    QueueLetter(W(Edit), 'c');
    QTest::keyClick(W(Edit), Qt::Key_A);
    Application->ProcessMessages();
    EXPECT_EQ(Edit->Text(), C.Text);
    EXPECT_EQ(Pressed, C.Pressed);
    EXPECT_EQ(Dialogs->Count(), C.Asks ? 1 : 0);
  }
}

}  // namespace
