// Popup menus: the item tree, nesting under the menu for stored forms, and popping up from a
// control's right click with the test hook choosing the item.
#include <gtest/gtest.h>

#include <QContextMenuEvent>

#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

TEST(Menus, ARightClickPopsTheMenuUpAndTheChosenItemIsClicked) {
  TShownForm F;
  auto* Menu = new TPopupMenu(F.Form);
  auto* Copy = new TMenuItem(F.Form);
  Copy->SetCaption("&Copy");
  auto* More = new TMenuItem(F.Form);
  More->SetCaption("More");
  auto* Deep = new TMenuItem(F.Form);
  Menu->Items()->Add(Copy);
  Menu->Items()->Add(More);
  More->Add(Deep);
  std::string Trace;
  Copy->OnClick = [&](TObject* S) { Trace += static_cast<TMenuItem*>(S)->Caption() + ";"; };
  auto* Edit = new TEdit(F.Form);
  Edit->SetParent(F.Form);
  Edit->SetPopupMenu(Menu);
  F.Show();

  TPoint SeenAt;
  SetPopupMenuHook([&](TPopupMenu* M, int X, int Y) {
    SeenAt = Point(X, Y);
    return M->Items()->Items(0);
  });
  QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 6), W(Edit)->mapToGlobal(QPoint(5, 6)));
  QApplication::sendEvent(W(Edit), &Event);
  SetPopupMenuHook(nullptr);
  EXPECT_EQ(Trace, "&Copy;");
  EXPECT_EQ(SeenAt, Edit->ClientToScreen(Point(5, 6)));
  EXPECT_EQ(Menu->PopupComponent(), Edit);

  // A stored form nests the top items under the menu and the sub-item under its item.
  std::vector<TComponent*> Top, Sub;
  Menu->GetChildren([&](TComponent* C) { Top.push_back(C); }, F.Form);
  More->GetChildren([&](TComponent* C) { Sub.push_back(C); }, F.Form);
  EXPECT_EQ(Top, (std::vector<TComponent*>{Copy, More}));
  EXPECT_EQ(Sub, (std::vector<TComponent*>{Deep}));
  EXPECT_EQ(Copy->GetParentComponent(), Menu);
  EXPECT_EQ(Deep->GetParentComponent(), More);
  // Freeing an item takes its sub-items with it and leaves the parent.
  delete More;
  EXPECT_EQ(Menu->Items()->Count(), 1);
  Copy->SetEnabled(false);
  Copy->Click();
  EXPECT_EQ(Trace, "&Copy;");
}

}  // namespace
