// A control freed by its own handler while the platform event that raised the handler is still
// being handled, as a grid cell goes when a handler cancels an insert and the last row is
// dropped. Whatever the event, nothing may touch the freed control or its widget afterwards: the
// platform widget's own handler must not run, and no later step of the event may reach them.
// Run under AddressSanitizer, any such touch ends the test.
//
// OnEnter is not among the cases: the platform's own focus change (QWidget::setFocus, whatever
// asked for it) reads the widget again after its focus-in event has been handled, so a control
// freed in its OnEnter is touched there, outside the toolkit.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QPointer>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

class FreedInHandlerTest;

// One event that a handler uses to free its control: the control (an edit, or a panel with the
// plain widget that custom controls such as grid cells have), the handler that frees it, and the
// event as the platform delivers it.
struct TFreeCase {
  const char* Name;
  bool OnPanel;
  std::function<void(FreedInHandlerTest&)> Arm;
  std::function<void(FreedInHandlerTest&, QWidget*)> Send;
};

// Names the case in the test's listing, which would otherwise show the bytes of the callables.
void PrintTo(const TFreeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FreedInHandlerTest : public ::testing::TestWithParam<TFreeCase> {
 public:
  // Frees the control. The handler that calls this is part of the control and goes with it, so
  // nothing of the handler is read after the delete.
  void Free() { delete std::exchange(Victim, nullptr); }

  TShownForm F;
  TWinControl* Victim = nullptr;
  TEdit* Other = nullptr;  // has the focus before or after the control, as a case needs

 protected:
  void SetUp() override {
    Other = new TEdit(F.Form);
    Other->SetParent(F.Form);
    Other->SetBounds(10, 100, 120, 21);
    if (GetParam().OnPanel) {
      Victim = new TPanel(F.Form);
      Victim->SetBounds(10, 10, 120, 50);
    } else {
      Victim = new TEdit(F.Form);
      Victim->SetBounds(10, 10, 120, 21);
    }
    Victim->SetParent(F.Form);
    F.Show();
  }
  void TearDown() override { SetPopupMenuHook(nullptr); }
};

TMouseEvent FreeOnMouse(FreedInHandlerTest& T, TShiftState Needed) {
  return TMouseEvent::THandler([&T, Needed](TObject*, TMouseButton, TShiftState Shift, int, int) {
    if ((Shift & Needed) == Needed) T.Free();
  });
}

TNotifyEvent FreeOnNotify(FreedInHandlerTest& T) {
  return TNotifyEvent::THandler([&T](TObject*) { T.Free(); });
}

void Press(FreedInHandlerTest&, QWidget* W) {
  QTest::mousePress(W, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}
void PressRelease(FreedInHandlerTest&, QWidget* W) {
  QTest::mousePress(W, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(W, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}
void DoubleClick(FreedInHandlerTest&, QWidget* W) {
  QTest::mouseDClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}
void KeyPressA(FreedInHandlerTest& T, QWidget* W) {
  T.Victim->SetFocus();
  QTest::keyPress(W, Qt::Key_A);
}

const TFreeCase Cases[] = {
    {"DoubleClickFreesInDblClick", false,
     [](FreedInHandlerTest& T) { T.Victim->OnDblClick = FreeOnNotify(T); }, DoubleClick},
    {"DoubleClickFreesInMouseDown", false,
     [](FreedInHandlerTest& T) { T.Victim->OnMouseDown = FreeOnMouse(T, ssDouble); }, DoubleClick},
    {"DoubleClickOnPanelFreesInDblClick", true,
     [](FreedInHandlerTest& T) { T.Victim->OnDblClick = FreeOnNotify(T); }, DoubleClick},
    {"DoubleClickOnPanelFreesInMouseDown", true,
     [](FreedInHandlerTest& T) { T.Victim->OnMouseDown = FreeOnMouse(T, ssDouble); }, DoubleClick},
    {"PressFreesInMouseDown", false, [](FreedInHandlerTest& T) { T.Victim->OnMouseDown = FreeOnMouse(T, 0); },
     Press},
    {"ReleaseFreesInMouseUp", false, [](FreedInHandlerTest& T) { T.Victim->OnMouseUp = FreeOnMouse(T, 0); },
     PressRelease},
    {"ReleaseFreesInClick", true, [](FreedInHandlerTest& T) { T.Victim->OnClick = FreeOnNotify(T); },
     PressRelease},
    {"KeyFreesInKeyDown", false,
     [](FreedInHandlerTest& T) {
       T.Victim->OnKeyDown = [&T](TObject*, uint16_t&, TShiftState) { T.Free(); };
     },
     KeyPressA},
    {"KeyFreesInKeyPress", false,
     [](FreedInHandlerTest& T) { T.Victim->OnKeyPress = [&T](TObject*, char32_t&) { T.Free(); }; },
     KeyPressA},
    {"KeyReleaseFreesInKeyUp", false,
     [](FreedInHandlerTest& T) { T.Victim->OnKeyUp = [&T](TObject*, uint16_t&, TShiftState) { T.Free(); }; },
     [](FreedInHandlerTest& T, QWidget* W) {
       T.Victim->SetFocus();
       QTest::keyRelease(W, Qt::Key_A);
     }},
    {"InputMethodTextFreesInKeyPress", false,
     [](FreedInHandlerTest& T) { T.Victim->OnKeyPress = [&T](TObject*, char32_t&) { T.Free(); }; },
     [](FreedInHandlerTest& T, QWidget* W) {
       T.Victim->SetFocus();
       QInputMethodEvent Commit;
       Commit.setCommitString(QString::fromUtf8("資料"));
       QApplication::sendEvent(W, &Commit);
     }},
    {"FocusOutFreesInExit", false, [](FreedInHandlerTest& T) { T.Victim->OnExit = FreeOnNotify(T); },
     [](FreedInHandlerTest& T, QWidget* W) {
       W->setFocus(Qt::TabFocusReason);
       WidgetOf(T.Other)->setFocus(Qt::TabFocusReason);
     }},
    {"TabAwayFreesInExit", false, [](FreedInHandlerTest& T) { T.Victim->OnExit = FreeOnNotify(T); },
     [](FreedInHandlerTest& T, QWidget* W) {
       T.Victim->SetFocus();
       QTest::keyPress(W, Qt::Key_Tab);
     }},
    {"ContextMenuItemFrees", false,
     [](FreedInHandlerTest& T) {
       auto* Menu = new TPopupMenu(T.F.Form);
       auto* Item = new TMenuItem(T.F.Form);
       Item->SetCaption("Remove");
       Item->OnClick = [&T](TObject*) { T.Free(); };
       Menu->Items()->Add(Item);
       T.Victim->SetPopupMenu(Menu);
       SetPopupMenuHook([](TPopupMenu* M, int, int) { return M->Items()->Items(0); });
     },
     [](FreedInHandlerTest&, QWidget* W) {
       QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5), W->mapToGlobal(QPoint(5, 5)));
       QApplication::sendEvent(W, &Event);
     }},
};

TEST_P(FreedInHandlerTest, NothingTouchesTheFreedControlAfterwards) {
  const TFreeCase& Case = GetParam();
  Case.Arm(*this);
  QPointer<QWidget> Widget(WidgetOf(Victim));
  const int Before = F.Form->ControlCount();
  Case.Send(*this, Widget.data());
  EXPECT_EQ(Victim, nullptr) << "the handler did not run";
  EXPECT_TRUE(Widget.isNull());
  EXPECT_EQ(F.Form->ControlCount(), Before - 1);
  // The form goes on working: the other edit takes the focus and typing.
  Other->SetFocus();
  QTest::keyClicks(WidgetOf(Other), "ok");
  EXPECT_EQ(Other->Text(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Events, FreedInHandlerTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TFreeCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
