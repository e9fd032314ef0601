// Ownership and notifications: insertion and removal notices reach every component of the owner,
// free notifications cross owners, and destroying a windowed control frees the children it
// still holds while references to them are cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"

using namespace qf;

namespace {

// Appends "<receiver>:<ins|rem>:<subject>;" for every notice it hears.
class TListener : public TComponent {
 public:
  TListener(TComponent* AOwner, std::string AName, std::string* ALog) : TComponent(AOwner), Log(ALog) {
    SetName(AName);
  }
  void Notification(TComponent* C, TOperation Op) override {
    TComponent::Notification(C, Op);
    *Log += Name() + (Op == opInsert ? ":ins:" : ":rem:") + C->Name() + ";";
    if (Op == opRemove && C == Watched) Watched = nullptr;
  }
  std::string* Log;
  TComponent* Watched = nullptr;
};

TEST(Components, InsertAndRemoveNoticesReachEveryComponentOfTheOwner) {
  std::string Log;
  TComponent Owner(nullptr);
  auto* A = new TListener(&Owner, "A", &Log);
  auto* B = new TListener(&Owner, "B", &Log);
  Log.clear();
  auto* C = new TListener(&Owner, "", &Log);
  C->SetName("C");
  // Newest first; the new component itself is still being built and hears its insertion only
  // as a plain component.
  EXPECT_EQ(Log, "B:ins:;A:ins:;");
  Log.clear();
  delete B;
  EXPECT_EQ(Log, "C:rem:B;A:rem:B;");
  // When the owner frees everything, only a component that asked is told of the others going.
  A->FreeNotification(C);
  Log.clear();
  Owner.DestroyComponents();
  EXPECT_EQ(Log, "A:rem:C;");
  (void)A;
}

TEST(Components, FreeNotificationCrossesOwnersAndClearsTheReference) {
  std::string Log;
  auto* Left = new TComponent(nullptr);
  auto* Right = new TComponent(nullptr);
  auto* Watcher = new TListener(Left, "Watcher", &Log);
  auto* Target = new TListener(Right, "Target", &Log);
  Watcher->Watched = Target;
  Watcher->FreeNotification(Target);
  Log.clear();
  delete Right;
  EXPECT_EQ(Watcher->Watched, nullptr);
  EXPECT_EQ(Log, "Watcher:rem:Target;");
  delete Left;
}

TEST(Components, DestroyingAWindowedControlFreesItsChildrenAndTellsTheOwner) {
  std::string Log;
  TComponent Form(nullptr);
  auto* Listener = new TListener(&Form, "Listener", &Log);
  auto* Outer = new TPanel(&Form);
  Outer->SetName("Outer");
  auto* Inner = new TPanel(&Form);
  Inner->SetName("Inner");
  Inner->SetParent(Outer);
  auto* Edit = new TEdit(&Form);
  Edit->SetName("Edit");
  Edit->SetParent(Inner);
  auto* Orphan = new TLabel(nullptr);  // no owner: only its parent frees it
  Orphan->SetParent(Inner);
  auto* Menu = new TPopupMenu(&Form);
  Menu->SetName("Menu");
  Edit->SetPopupMenu(Menu);
  Listener->Watched = Edit;
  Listener->FreeNotification(Edit);

  delete Menu;
  EXPECT_EQ(Edit->PopupMenu(), nullptr);

  Log.clear();
  delete Outer;
  // Outer frees Inner, which frees its windowed child last-first: Edit, then the label.
  EXPECT_EQ(Log, "Listener:rem:Edit;Listener:rem:Edit;Listener:rem:Inner;Listener:rem:Outer;");
  EXPECT_EQ(Listener->Watched, nullptr);
  EXPECT_EQ(Form.ComponentCount(), 1);
}

TEST(Components, ChildOrderPutsNonWindowedControlsFirst) {
  TPanel Parent(nullptr);
  auto* E = new TEdit(nullptr);
  E->SetParent(&Parent);
  auto* L = new TLabel(nullptr);
  L->SetParent(&Parent);
  auto* B = new TButton(nullptr);
  B->SetParent(&Parent);
  ASSERT_EQ(Parent.ControlCount(), 3);
  EXPECT_EQ(Parent.Controls(0), L);
  EXPECT_EQ(Parent.Controls(1), E);
  EXPECT_EQ(Parent.Controls(2), B);
  B->SetParent(nullptr);
  EXPECT_EQ(Parent.ControlCount(), 2);
  EXPECT_EQ(B->TabOrder(), -1);
  delete B;
  EXPECT_THROW(Parent.SetParent(&Parent), EInvalidOperation);
}

}  // namespace

TEST(Components, DeletingAWindowedChildTakesItOutOfItsParent) {
  TPanel Parent(nullptr);
  auto* Edit = new TEdit(nullptr);
  Edit->SetParent(&Parent);
  auto* Button = new TButton(nullptr);
  Button->SetParent(&Parent);
  delete Edit;
  ASSERT_EQ(Parent.ControlCount(), 1);
  EXPECT_EQ(Parent.Controls(0), Button);
  std::vector<TWinControl*> Tabs;
  Parent.GetTabOrderList(Tabs);
  EXPECT_EQ(Tabs, std::vector<TWinControl*>{Button});
}

TEST(Components, EditsKeepTheirWindowColourInsideAColouredParent) {
  TPanel Parent(nullptr);
  Parent.SetColor(clGray);
  auto* Edit = new TEdit(nullptr);
  auto* Combo = new TComboBox(nullptr);
  Edit->SetParent(&Parent);
  Combo->SetParent(&Parent);
  EXPECT_FALSE(Edit->ParentColor());
  EXPECT_EQ(Edit->Color(), clWindow);
  EXPECT_FALSE(Combo->ParentColor());
  EXPECT_EQ(Combo->Color(), clWindow);
}
