// A small form driven by real key and mouse events: focus and tab order, the key handlers and
// their events, input-method text, mouse clicks and a custom Paint.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <string>

#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {


// A panel that paints a red square in its corner and counts its paints.
class TRedCornerPanel : public TPanel {
 public:
  using TPanel::TPanel;
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(Rect(0, 0, 10, 10));
    TextWidthSeen = Canvas()->TextWidth("Hg");
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Trace += "Down(" + std::to_string(Button) + "," + std::to_string(X) + "," + std::to_string(Y) + ")";
    TPanel::MouseDown(Button, Shift, X, Y);
  }
  int Paints = 0;
  int TextWidthSeen = 0;
  std::string Trace;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Edit1 = new TEdit(F.Form);
    Edit1->SetParent(F.Form);
    Edit1->SetBounds(10, 10, 120, 21);
    Edit2 = new TEdit(F.Form);
    Edit2->SetParent(F.Form);
    Edit2->SetBounds(10, 40, 120, 21);
    Panel = new TRedCornerPanel(F.Form);
    Panel->SetParent(F.Form);
    Panel->SetBounds(150, 10, 100, 50);
    for (TEdit* E : {Edit1, Edit2}) {
      std::string Name = E == Edit1 ? "1" : "2";
      E->OnEnter = [this, Name](TObject*) { Trace += "Enter" + Name + ";"; };
      E->OnExit = [this, Name](TObject*) { Trace += "Exit" + Name + ";"; };
    }
    F.Show();
  }

  std::string Trace;
  TShownForm F;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TRedCornerPanel* Panel = nullptr;
};

TEST_F(InputTest, TabFollowsTabOrderAndFiresExitBeforeEnter) {
  Edit1->SetFocus();
  ASSERT_TRUE(Edit1->Focused());
  Trace.clear();
  QTest::keyClick(W(Edit1), Qt::Key_Tab);
  EXPECT_TRUE(Edit2->Focused());
  EXPECT_EQ(Trace, "Exit1;Enter2;");

  // Moving Edit2 to the front renumbers Edit1, and Tab from Edit2 now goes to Edit1.
  Edit2->SetTabOrder(0);
  EXPECT_EQ(Edit2->TabOrder(), 0);
  EXPECT_EQ(Edit1->TabOrder(), 1);
  Trace.clear();
  QTest::keyClick(W(Edit2), Qt::Key_Tab);
  EXPECT_TRUE(Edit1->Focused());
  EXPECT_EQ(Trace, "Exit2;Enter1;");
  // Shift+Tab goes back; the panel (no TabStop) is never visited.
  QTest::keyClick(W(Edit1), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(Edit2->Focused());
}

TEST_F(InputTest, KeyPressMayChangeOrSwallowTheCharacter) {
  std::u32string Seen;
  Edit1->OnKeyPress = [&](TObject*, char32_t& Key) {
    Seen.push_back(Key);
    if (Key == U'a') Key = U'b';  // changed: the new character is inserted
    if (Key == U'x') Key = 0;     // cleared: nothing is inserted
  };
  Edit1->SetFocus();
  QTest::keyClicks(W(Edit1), "axc");
  QTest::keyClick(W(Edit1), Qt::Key_Return);
  EXPECT_EQ(Edit1->Text(), "bc");
  EXPECT_EQ(Seen, (std::u32string{U'a', U'x', U'c', 13}));
}

TEST_F(InputTest, KeyDownSeesVirtualKeyCodesAndZeroStopsTheKeysOwnAction) {
  std::vector<uint16_t> Keys;
  Edit1->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState Shift) {
    Keys.push_back(Key);
    if (Key == VK_HOME) Key = 0;
  };
  Edit1->SetText("abc");
  Edit1->SetFocus();
  Edit1->SetSelStart(3);
  for (Qt::Key K : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_F2, Qt::Key_A})
    QTest::keyClick(W(Edit1), K);
  EXPECT_EQ(Keys, (std::vector<uint16_t>{VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_F2, 'A'}));
  // Left then Right put the caret back at 3, where 'a' went in.
  EXPECT_EQ(Edit1->Text(), "abca");
  // Home was handled by the handler: the caret stays at the end.
  QTest::keyClick(W(Edit1), Qt::Key_Home);
  EXPECT_EQ(Edit1->SelStart(), 4);
}

TEST_F(InputTest, InputMethodTextArrivesAsKeyPressCharacters) {
  std::u32string Seen;
  Edit1->OnKeyPress = [&](TObject*, char32_t& Key) {
    Seen.push_back(Key);
    if (Key == U'料') Key = U'表';
  };
  Edit1->SetFocus();
  QInputMethodEvent Commit;
  Commit.setCommitString(QString::fromUtf8("資料"));
  QApplication::sendEvent(W(Edit1), &Commit);
  EXPECT_EQ(Seen, (std::u32string{U'資', U'料'}));
  EXPECT_EQ(Edit1->Text(), "資表");
  EXPECT_EQ(Edit1->SelStart(), 2);  // characters, not bytes
}

TEST_F(InputTest, MaxLengthCountsCharactersAndLimitsOnlyTyping) {
  Edit1->SetMaxLength(3);
  Edit1->SetFocus();
  QTest::keyClicks(W(Edit1), "abcd");
  EXPECT_EQ(Edit1->Text(), "abc");
  Edit1->SetText("資料過濾");  // code may set more
  EXPECT_EQ(Edit1->Text(), "資料過濾");
  QTest::keyClick(W(Edit1), Qt::Key_Backspace);
  EXPECT_EQ(Edit1->Text(), "資料過");
}

TEST_F(InputTest, MouseClickReachesMouseDownThenClick) {
  Panel->OnClick = [this](TObject*) { Panel->Trace += "Click"; };
  QTest::mouseClick(W(Panel), Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
  QTest::mouseClick(W(Panel), Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
  EXPECT_EQ(Panel->Trace, "Down(0,7,9)ClickDown(1,3,4)");
}

TEST_F(InputTest, KeysAndClicksStayWithTheControlAndDoNotReachItsParent) {
  auto* Inner = new TEdit(F.Form);
  Inner->SetParent(Panel);
  auto* Caption = new TLabel(F.Form);
  Caption->SetParent(Panel);
  Caption->SetBounds(2, 30, 40, 13);
  Caption->SetCaption("CustNo");
  std::string Seen;
  Panel->OnKeyPress = [&](TObject*, char32_t&) { Seen += "PanelKey;"; };
  Inner->OnKeyPress = [&](TObject*, char32_t& Key) { Seen += "EditKey" + std::to_string(Key) + ";"; };
  Caption->OnClick = [&](TObject*) { Seen += "LabelClick;"; };
  Inner->SetFocus();
  QTest::keyClick(W(Inner), Qt::Key_Return);  // the edit ignores Enter; the panel still must not see it
  QTest::mouseClick(W(Caption), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(Seen, "EditKey13;LabelClick;");
  EXPECT_EQ(Panel->Trace, "");
}

TEST_F(InputTest, CustomPaintDrawsThroughTheCanvas) {
  QImage Image = W(Panel)->grab().toImage();
  EXPECT_GT(Panel->Paints, 0);
  EXPECT_EQ(Image.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_NE(Image.pixelColor(50, 30), QColor(255, 0, 0));
  // Measuring inside Paint agrees with measuring outside it.
  TCanvas Outside;
  Outside.Font()->Assign(Panel->Font());
  EXPECT_EQ(Panel->TextWidthSeen, Outside.TextWidth("Hg"));
  // Invalidate schedules a paint that the event loop carries out.
  int Before = Panel->Paints;
  Panel->Invalidate();
  Application->ProcessMessages();
  EXPECT_GT(Panel->Paints, Before);
}

}  // namespace

namespace {

TEST(ComboBoxInput, TypingAndChoosingReachTheHandlersAndClearingKeepsTheText) {
  TShownForm F;
  auto* Combo = new TComboBox(F.Form);
  Combo->SetParent(F.Form);
  Combo->SetBounds(10, 10, 150, 21);
  std::string Trace;
  Combo->OnKeyPress = [&](TObject*, char32_t& Key) {
    Trace += "Press;";
    if (Key == U'x') Key = U'y';
  };
  Combo->OnChange = [&](TObject*) { Trace += "Change:" + Combo->Text() + ";"; };
  F.Show();
  Combo->SetFocus();
  QTest::keyClicks(W(Combo), "Tx");
  EXPECT_EQ(Trace, "Press;Change:T;Press;Change:Ty;");
  EXPECT_EQ(Combo->ItemIndex(), -1);

  Combo->SetText("Taipei");
  Combo->Items()->Clear();  // keeps the edit text, as the grid's pick list expects
  EXPECT_EQ(Combo->Text(), "Taipei");
  Combo->Items()->Add("Kaohsiung");
  Combo->Items()->Add("Taipei");
  EXPECT_EQ(Combo->Text(), "Taipei");
  EXPECT_EQ(Combo->ItemIndex(), -1);
  Trace.clear();
  Combo->SetItemIndex(0);  // code: no OnChange
  EXPECT_EQ(Combo->Text(), "Kaohsiung");
  EXPECT_EQ(Trace, "");
  QTest::keyClick(W(Combo), Qt::Key_Down);  // the user picks the next item
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(Trace, "Change:Taipei;");
}

}  // namespace
