// Alignment, tab-order walks, radio groups, label auto size and scrolling.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

// A panel that keeps its height at 31 whatever it is given.
class TFixedHeightPanel : public TPanel {
 public:
  using TPanel::TPanel;
  // Whatever height the panel is given, its Resize sets it back to 31, so alignment can move and
  // widen it but its height stays at 31.
  void Resize() override { SetHeight(31); }
};

TEST(Layout, AlignedChildrenShareTheClientAreaInTheToolkitsOrder) {
  TForm Form(nullptr);
  // The outer size of 807 by 545 leaves a client area of 799 by 518, and every bound below is
  // worked from that.
  Form.SetBounds(107, 106, 807, 545);
  ASSERT_EQ(Form.ClientWidth(), 799);
  ASSERT_EQ(Form.ClientHeight(), 518);
  auto* Grid = new TPanel(&Form);
  Grid->SetParent(&Form);
  Grid->SetAlign(alClient);
  auto* Group = new TGroupBox(&Form);
  Group->SetParent(&Form);
  Group->SetBounds(0, 331, 799, 131);
  Group->SetAlign(alBottom);
  auto* Bottom = new TPanel(&Form);
  Bottom->SetParent(&Form);
  Bottom->SetBevelOuter(bvNone);
  Bottom->SetBounds(0, 462, 799, 56);
  Bottom->SetAlign(alBottom);
  auto* Nav = new TFixedHeightPanel(&Form);
  Nav->SetParent(Bottom);
  Nav->SetBounds(0, 0, 630, 31);
  Nav->SetAlign(alBottom);
  auto* Left = new TPanel(&Form);
  Left->SetParent(&Form);
  Left->SetWidth(50);
  Left->SetAlign(alLeft);

  // The lower control on alBottom goes first; the client control takes what is left.
  EXPECT_EQ(Bottom->BoundsRect(), Bounds(0, 462, 799, 56));
  // Bottom takes the last 56 rows, 518 − 56 = 462; Group sits above it from 462 − 131 = 331; Left
  // takes 50 columns of the 331 rows that remain, and Grid gets the rest, 799 − 50 = 749 wide.
  EXPECT_EQ(Group->BoundsRect(), Bounds(0, 331, 799, 131));
  EXPECT_EQ(Left->BoundsRect(), Bounds(0, 0, 50, 331));
  EXPECT_EQ(Grid->BoundsRect(), Bounds(50, 0, 749, 331));
  // Inside Bottom, which is 56 high with no bevel, Nav's 31 rows start at 56 − 31 = 25 and span
  // its full 799 width.
  EXPECT_EQ(Nav->BoundsRect(), Bounds(0, 25, 799, 31));

  // Growing the form moves the bottom controls down and widens the rest.
  Form.SetBounds(107, 106, 907, 645);
  // The client area is now 899 by 618, so Bottom starts at 618 − 56 = 562 and Grid grows to 849 by
  // 562 − 131 = 431.
  EXPECT_EQ(Bottom->BoundsRect(), Bounds(0, 562, 899, 56));
  EXPECT_EQ(Grid->BoundsRect(), Bounds(50, 0, 849, 431));
  EXPECT_EQ(Nav->BoundsRect(), Bounds(0, 25, 899, 31));
  // A bevel takes its width off the area inside a panel.
  Bottom->SetBevelOuter(bvRaised);
  // A raised outer bevel takes one pixel per side: Nav starts at 1, is 899 − 2 = 897 wide, and its
  // top is 56 − 1 − 31 = 24.
  EXPECT_EQ(Nav->BoundsRect(), Bounds(1, 24, 897, 31));
}

TEST(TabOrder, TheListIsDepthFirstAndFindNextSkipsWhatCannotTakeTheFocus) {
  TForm Form(nullptr);
  auto* Box = new TPanel(&Form);
  Box->SetParent(&Form);
  TButton* Buttons[3];
  for (auto*& B : Buttons) {
    B = new TButton(&Form);
    B->SetParent(Box);
  }
  auto* Edit = new TEdit(&Form);
  Edit->SetParent(&Form);
  auto* Last = new TEdit(&Form);
  Last->SetParent(&Form);
  std::vector<TWinControl*> List;
  Form.GetTabOrderList(List);
  // The list walks each control before its children, in the order they were parented: Box, then
  // its three buttons, then the two edits.
  EXPECT_EQ(List, (std::vector<TWinControl*>{Box, Buttons[0], Buttons[1], Buttons[2], Edit, Last}));

  Buttons[1]->SetEnabled(false);
  Buttons[2]->SetVisible(false);
  EXPECT_FALSE(Buttons[1]->CanFocus());
  // Buttons[1] is disabled and Buttons[2] is hidden, so the next control after Buttons[0] is Edit,
  // and Box itself is not returned either.
  EXPECT_EQ(Form.FindNextControl(Buttons[0], true, true, false), Edit);
  EXPECT_EQ(Form.FindNextControl(Last, true, true, false), Buttons[0]);  // wraps around
  EXPECT_EQ(Form.FindNextControl(Edit, false, true, false), Buttons[0]);
  Box->SetEnabled(false);
  EXPECT_FALSE(Buttons[0]->CanFocus());  // a disabled parent makes its children unfocusable
  // With Box disabled none of its buttons qualify, so going backwards from Edit wraps round to
  // Last.
  EXPECT_EQ(Form.FindNextControl(Edit, false, true, false), Last);
  // SetFocus on a control that cannot take the focus throws rather than doing nothing.
  EXPECT_THROW(Buttons[0]->SetFocus(), EInvalidOperation);
  // Outside any form nothing can take the focus.
  TEdit Loose(nullptr);
  EXPECT_FALSE(Loose.CanFocus());
}

TEST(RadioGroup, ClickingAnItemSetsItemIndexAndFiresOnClick) {
  TShownForm F;
  auto* Group = new TRadioGroup(F.Form);
  Group->SetParent(F.Form);
  Group->SetBounds(12, 88, 317, 37);
  Group->SetColumns(2);
  Group->Items()->Add("Key Value : 小 ---> 大");
  Group->Items()->Add("Key Value : 大 ---> 小");
  std::vector<int> Clicks;
  Group->OnClick = [&](TObject*) { Clicks.push_back(Group->ItemIndex()); };
  // Setting ItemIndex from code fires OnClick too, which gives the first 0 in Clicks.
  Group->SetItemIndex(0);
  F.Show();
  auto Radios = W(Group)->findChildren<QRadioButton*>();
  ASSERT_EQ(Radios.size(), 2);
  EXPECT_TRUE(Radios[0]->isChecked());
  // Two columns side by side.
  EXPECT_GT(Radios[1]->x(), Radios[0]->x());
  EXPECT_EQ(Radios[1]->y(), Radios[0]->y());
  QTest::mouseClick(Radios[1], Qt::LeftButton, Qt::NoModifier, QPoint(5, Radios[1]->height() / 2));
  EXPECT_EQ(Group->ItemIndex(), 1);
  QTest::mouseClick(Radios[1], Qt::LeftButton, Qt::NoModifier, QPoint(5, Radios[1]->height() / 2));
  EXPECT_EQ(Clicks, (std::vector<int>{0, 1}));  // a click on the chosen item changes nothing
  EXPECT_FALSE(Radios[0]->isChecked());
  Group->Items()->Delete(1);
  EXPECT_EQ(Group->ItemIndex(), 0);
}

TEST(Label, AutoSizeFollowsTheTextAndRightJustifiedKeepsItsRightEdge) {
  TPanel Parent(nullptr);
  auto* L = new TLabel(nullptr);
  L->SetParent(&Parent);
  L->SetBounds(100, 5, 10, 10);
  L->SetCaption("Record Count : ");
  TCanvas Measure;
  Measure.Font()->Assign(L->Font());
  EXPECT_EQ(L->Width(), Measure.TextWidth("Record Count : "));
  EXPECT_EQ(L->Height(), Measure.TextHeight("Record Count : "));
  int Right = L->Left() + L->Width();
  L->SetAlignment(taRightJustify);
  L->SetCaption("資料過濾指令格式");
  // Right-justified, a caption change moves Left so that Left + Width stays where it was.
  EXPECT_EQ(L->Left() + L->Width(), Right);
  EXPECT_GT(L->Width(), Measure.TextWidth("Record"));
  L->Font()->SetHeight(-20);  // a bigger font grows the label
  EXPECT_EQ(L->Height(), [&] {
    Measure.Font()->SetHeight(-20);
    return Measure.TextHeight("x");
  }());
  L->SetAutoSize(false);
  L->SetBounds(0, 0, 49, 16);
  L->SetCaption("a much longer caption than fits");
  // With AutoSize off the bounds stay 49 by 16 however long the caption grows.
  EXPECT_EQ(L->BoundsRect(), Bounds(0, 0, 49, 16));
  // The accelerator mark is not drawn and so not measured.
  L->SetAutoSize(true);
  L->SetAlignment(taLeftJustify);
  L->SetCaption("&Save");
  Measure.Font()->Assign(L->Font());
  EXPECT_EQ(L->Width(), Measure.TextWidth("Save"));
}

TEST(Scrolling, ScrollInViewMovesTheChildrenJustEnough) {
  TScrollingWinControl Box(nullptr);
  Box.SetBounds(0, 0, 200, 100);
  std::vector<TPanel*> Cells;
  for (int I = 0; I < 5; ++I) {
    auto* P = new TPanel(nullptr);
    P->SetParent(&Box);
    P->SetBounds(I * 80, 0, 80, 60);
    Cells.push_back(P);
  }
  EXPECT_TRUE(Box.HorzScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(Box.VertScrollBar()->IsScrollBarVisible());
  // Five 80-wide cells span 0 to 400, wider than the box's 200, while their height of 60 fits in
  // its 100, so only the horizontal bar shows, with a range of 400.
  EXPECT_EQ(Box.HorzScrollBar()->Range(), 400);
  Box.ScrollInView(Cells[3]);  // 240..320 must fit into 0..200
  // Just enough means the cell's right edge meets the view's: 320 − 200 = 120, so every child
  // moves 120 to the left.
  EXPECT_EQ(Box.HorzScrollBar()->Position(), 120);
  EXPECT_EQ(Cells[3]->Left(), 120);
  EXPECT_EQ(Cells[0]->Left(), -120);
  Box.ScrollInView(Cells[0]);
  // Cells[0] lies left of the view, so its left edge is brought to 0 and the position returns to
  // 0.
  EXPECT_EQ(Box.HorzScrollBar()->Position(), 0);
  EXPECT_EQ(Cells[0]->Left(), 0);
  // ScrollBy moves the children without touching the bars.
  Box.ScrollBy(1, 0);
  EXPECT_EQ(Cells[0]->Left(), 1);
  // Each child moves by one, so Cells[4] goes from 320 to 321.
  EXPECT_EQ(Cells[4]->Left(), 321);
}

}  // namespace
