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

class TMenu;

class TMenuItem : public TComponent {
  T_DECLARE_CLASS()

 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int Index) const;
  int IndexOf(const TMenuItem* Item) const;
  // Adds Item as the last sub-item; it leaves its former parent item first.
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  // Frees the sub-item at Index.
  void Delete(int Index);
  void Clear();
  TMenuItem* Parent() const { return FParent; }
  // The menu whose tree this item belongs to, or nullptr.
  TMenu* GetParentMenu() const;

  // Raises OnClick when the item is enabled.
  virtual void Click();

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

class TMenu : public TComponent {
  T_DECLARE_CLASS()

 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item; its sub-items are the menu's top-level items.
  TMenuItem* Items() const { return FItems; }

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;

 private:
  TMenuItem* FItems;
};

class TPopupMenu : public TMenu {
  T_DECLARE_CLASS()

 public:
  explicit TPopupMenu(TComponent* AOwner);

  // Shows the menu at the screen point (X, Y); returns once an item was chosen (and clicked) or
  // the menu was dismissed.
  virtual void Popup(int X, int Y);
  // The component whose right click popped the menu up last.
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  // The point of the last Popup.
  int PopupX() const { return FPopupX; }
  int PopupY() const { return FPopupY; }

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
void SetPopupMenuHook(TPopupMenuHook Hook);
