// Popup menus and their items.
//
// A TMenuItem holds its sub-items and frees them when it is freed; an item freed on its own
// leaves its parent item first. A menu (TPopupMenu) owns its root item, Items(), whose sub-items
// are the menu's top-level items. Items are components, so a stored form names them and binds
// their OnClick by name; they nest under their menu in the stored form.
//
// Popup(X, Y) shows the menu at a screen point and waits until the user chooses an item or
// dismisses it; the chosen item's Click then raises its OnClick. Tests replace the interactive
// part with SetPopupMenuHook, which picks the item (or none) instead.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/Component.h"

namespace qf {

class TMenu;

// A menu item: a caption that raises OnClick when chosen, or, with sub-items, a submenu.
class TMenuItem : public TComponent {
  T_DECLARE_CLASS()

 public:
  // An enabled, visible item owned by AOwner, with no caption, parent item or sub-items.
  explicit TMenuItem(TComponent* AOwner);
  // Leaves its parent item and frees its sub-items.
  ~TMenuItem() override;

  // The text shown; "-" shows a separator line instead of an item. Read when the menu pops up.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  // Shown with a check mark. Choosing the item does not change it.
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  // A disabled item is shown greyed, cannot be chosen, and Click does nothing.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  // A hidden item (with its sub-items) is left out when the menu pops up.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  // Stored and read back only: the shown menu does not group radio items or uncheck the others.
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; }
  // A number for the program's own use; the menu does not read it.
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  // The number of sub-items.
  int Count() const { return static_cast<int>(FItems.size()); }
  // The sub-item at Index, from 0; EListError outside the sub-items.
  TMenuItem* Items(int Index) const;
  // The position of Item among the sub-items, or -1.
  int IndexOf(const TMenuItem* Item) const;
  // Adds Item as the last sub-item; it leaves its former parent item first.
  void Add(TMenuItem* Item);
  // Puts Item at Index (clamped) among the sub-items, after it leaves its former parent item.
  // EComponentError when Item is this item or one above it; nothing for nullptr.
  void Insert(int Index, TMenuItem* Item);
  // Takes Item out of the sub-items without freeing it; nothing when it is not one of them.
  void Remove(TMenuItem* Item);
  // Frees the sub-item at Index.
  void Delete(int Index);
  // Frees every sub-item.
  void Clear();
  // The item this one is a sub-item of (a menu's root item for a top-level item), or nullptr.
  TMenuItem* Parent() const { return FParent; }
  // The menu whose tree this item belongs to, or nullptr.
  TMenu* GetParentMenu() const;

  // Raises OnClick when the item is enabled.
  virtual void Click();

  // Raised by Click with the item as Sender; an item with sub-items is never chosen.
  TNotifyEvent OnClick;

  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;

 private:
  friend class TMenu;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item only
  std::vector<TMenuItem*> FItems;
  std::string FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FRadioItem = false;
  int FTag = 0;
};

// A menu: a tree of items under a root item that the menu owns.
class TMenu : public TComponent {
  T_DECLARE_CLASS()

 public:
  // An empty menu owned by AOwner, with its root item.
  explicit TMenu(TComponent* AOwner);
  // Frees the root item and with it every item in the tree.
  ~TMenu() override;
  // The root item; its sub-items are the menu's top-level items.
  TMenuItem* Items() const { return FItems; }

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;

 private:
  TMenuItem* FItems;
};

// A menu shown at a point on demand (a right click).
class TPopupMenu : public TMenu {
  T_DECLARE_CLASS()

 public:
  // An empty popup menu owned by AOwner.
  explicit TPopupMenu(TComponent* AOwner);

  // Shows the menu at the screen point (X, Y); returns once an item was chosen (and clicked) or
  // the menu was dismissed.
  virtual void Popup(int X, int Y);
  // The component whose right click popped the menu up last.
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  // The point of the last Popup.
  int PopupX() const { return FPopupX; }
  int PopupY() const { return FPopupY; }  // see PopupX

  // Raised by Popup before the menu shows, with the menu as Sender; the handler may change items.
  TNotifyEvent OnPopup;

 private:
  TComponent* FPopupComponent = nullptr;
  int FPopupX = 0;
  int FPopupY = 0;
};

// Replaces the interactive menu for tests: the hook gets the menu and the screen point and
// returns the item to click, or nullptr for a dismissed menu. An empty hook restores the
// interactive menu.
using TPopupMenuHook = std::function<TMenuItem*(TPopupMenu* Menu, int X, int Y)>;
// Sets the hook for every popup menu from now on (see TPopupMenuHook).
void SetPopupMenuHook(TPopupMenuHook Hook);

}  // namespace qf
