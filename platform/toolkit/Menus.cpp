/*
 * Keeps menu items in a tree of raw pointers, where each item frees its sub-items and unlinks
 * itself from its parent, and turns a popup menu into a Qt menu on demand. Popup records the point
 * and raises OnPopup. It then either asks the installed hook for an item or builds a QMenu from
 * the visible items and runs it. Either way, the chosen item's Click follows. A menu's hidden root
 * item carries FMenu, which is how an item finds its menu and how the stored form sees top-level
 * items nested under the menu.
 */
#include "platform/toolkit/Menus.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {
// A function-local static, so the hook exists at its first use and SetPopupMenuHook may run before
// any menu is created.
TPopupMenuHook& Hook() {
  static TPopupMenuHook H;
  return H;
}
}  // namespace

void SetPopupMenuHook(TPopupMenuHook AHook) { Hook() = std::move(AHook); }

// ---- TMenuItem ----------------------------------------------------------------------------------

const TClassInfo& TMenuItem::StaticClass() {
  using M = TMenuItem;
  // Built once, on the first call; CreateComponent lets a stored form construct a TMenuItem by
  // class name.
  static const TClassInfo Info = [] {
    TClassInfo I{"TMenuItem",
                 &TComponent::StaticClass(),
                 {
                     StringProperty<M>("Caption", &M::Caption, &M::SetCaption),
                     BoolProperty<M>("Checked", &M::Checked, &M::SetChecked, false),
                     BoolProperty<M>("Enabled", &M::Enabled, &M::SetEnabled, true),
                     BoolProperty<M>("RadioItem", &M::RadioItem, &M::SetRadioItem, false),
                     IntProperty<M>("Tag", &M::Tag, &M::SetTag, 0),
                     BoolProperty<M>("Visible", &M::Visible, &M::SetVisible, true),
                     EventProperty<M>("OnClick", &M::OnClick),
                 },
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TMenuItem(AOwner); };
    return I;
  }();
  return Info;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  Destroying();
  // Leaves the parent first, so the parent's list never keeps a pointer to a freed item.
  if (FParent != nullptr) FParent->Remove(this);
  while (!FItems.empty()) {
    TMenuItem* Item = FItems.back();
    FItems.pop_back();
    // Each sub-item is popped and its FParent cleared before it is deleted, so its destructor does
    // not call Remove back on this item while it is being torn down.
    Item->FParent = nullptr;
    delete Item;
  }
}

TMenuItem* TMenuItem::Items(int Index) const {
  // Valid indexes run from 0 to Count() - 1; for example, Items(3) on three sub-items throws.
  if (Index < 0 || Index >= Count()) throw EListError("Menu index out of bounds (" + IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item == nullptr) return;
  // Walks from this item up to its root; finding Item on the way means inserting it would make a
  // cycle.
  for (TMenuItem* P = this; P != nullptr; P = P->FParent)
    if (P == Item) throw EComponentError("A menu item cannot hold itself");
  // Item leaves its parent before the index is clamped, because when Item is already a sub-item of
  // this one, removing it shrinks Count().
  if (Item->FParent != nullptr) Item->FParent->Remove(Item);
  // For example, with 3 sub-items, Index 7 becomes 3 (the end) and -2 becomes 0.
  Index = std::clamp(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  if (It == FItems.end()) return;
  FItems.erase(It);
  Item->FParent = nullptr;
}

// The sub-item's destructor takes it out of this item's list.
void TMenuItem::Delete(int Index) { delete Items(Index); }

// Each deleted item removes itself through its destructor, so the list shrinks until it is empty.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* Root = this;
  while (Root->FParent != nullptr) Root = Root->FParent;
  // Only a menu's root item has FMenu set, so an item in a tree that is not under a menu yields
  // nullptr.
  return Root->FMenu;
}

void TMenuItem::Click() {
  if (FEnabled && OnClick) OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // A top-level item reports the menu rather than the root item, which has no owner and is not
  // part of the stored form.
  if (FParent != nullptr && FParent->FMenu != nullptr) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  // Any other kind of parent is ignored.
  if (auto* Menu = dynamic_cast<TMenu*>(Value))
    Menu->Items()->Add(this);
  else if (auto* Item = dynamic_cast<TMenuItem*>(Value))
    Item->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
  // Lists only direct sub-items that Root owns; deeper items are reached through their own
  // GetChildren.
  for (TMenuItem* Item : FItems)
    if (Item->Owner() == Root) Proc(Item);
}

// ---- TMenu and TPopupMenu -----------------------------------------------------------------------

const TClassInfo& TMenu::StaticClass() {
  static const TClassInfo Info{"TMenu", &TComponent::StaticClass(), {}, {}, {}};
  return Info;
}

// The root item has no owner; this menu alone frees it, in the destructor.
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() {
  Destroying();
  delete FItems;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
  FItems->GetChildren(Proc, Root);
}

const TClassInfo& TPopupMenu::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TPopupMenu",
                 &TMenu::StaticClass(),
                 {EventProperty<TPopupMenu>("OnPopup", &TPopupMenu::OnPopup)},
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TPopupMenu(AOwner); };
    return I;
  }();
  return Info;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

namespace {

// Map collects each leaf action with its item, including actions inside submenus, so Popup can
// find the item behind whatever exec returns.
void AddItems(QMenu* Menu, TMenuItem* Parent, std::vector<std::pair<QAction*, TMenuItem*>>& Map) {
  for (int I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    // A hidden item is skipped together with its whole subtree.
    if (!Item->Visible()) continue;
    if (Item->Caption() == "-") {
      Menu->addSeparator();
      continue;
    }
    // An item with sub-items becomes a submenu and gets no Map entry, so it can never be the
    // chosen item.
    if (Item->Count() > 0) {
      QMenu* Sub = Menu->addMenu(ToQString(Item->Caption()));
      Sub->setEnabled(Item->Enabled());
      AddItems(Sub, Item, Map);
      continue;
    }
    QAction* A = Menu->addAction(ToQString(Item->Caption()));
    A->setEnabled(Item->Enabled());
    // Only checked items are made checkable, so an unchecked item shows no check box.
    A->setCheckable(Item->Checked());
    A->setChecked(Item->Checked());
    Map.emplace_back(A, Item);
  }
}

}  // namespace

void TPopupMenu::Popup(int X, int Y) {
  // The point is stored before OnPopup, so the handler can read PopupX and PopupY.
  FPopupX = X;
  FPopupY = Y;
  // Runs before the menu is built, so any items the handler changes appear in this popup.
  if (OnPopup) OnPopup(this);
  if (Hook()) {
    // A nullptr from the hook means the menu was dismissed, and nothing is clicked.
    if (TMenuItem* Chosen = Hook()(this, X, Y)) Chosen->Click();
    return;
  }
  EnsureQtApplication();
  QMenu Menu;
  std::vector<std::pair<QAction*, TMenuItem*>> Map;
  AddItems(&Menu, Items(), Map);
  // Blocks until the user chooses or dismisses; a dismissed menu returns nullptr, which matches no
  // entry in Map.
  QAction* Chosen = Menu.exec(QPoint(X, Y));
  for (auto& [Action, Item] : Map)
    if (Action == Chosen) {
      // Click still checks Enabled, even though Qt already refuses disabled actions.
      Item->Click();
      break;
    }
}

}  // namespace qf
