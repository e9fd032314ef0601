// Panels and radio groups.
//
// TCustomPanel is a container that paints itself: its colour, an outer and an inner bevel
// BevelWidth pixels wide with BorderWidth pixels between them, and its caption aligned inside.
// Descendants override Paint to draw something else; they may call the inherited Paint first.
// Aligned children share the area inside the border and the bevels. Resize raises OnResize.
//
// TRadioGroup shows one radio button per line of Items in Columns columns. Clicking a button
// makes its index ItemIndex and then calls Click (OnClick); setting ItemIndex in code does the
// same when the index changes, except while loading. The group is a tab stop: focusing it
// focuses the checked button (the first when none is), the arrow keys move to the neighbouring
// button and choose it, and Tab leaves the group. OnEnter and OnExit follow the focus into and
// out of the group, not between its buttons.
#pragma once

#include <memory>
#include <vector>

#include "platform/toolkit/StdCtrls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };
const TEnumInfo& BevelCutInfo();
const TEnumInfo& BorderStyleInfo();

class TCustomPanel : public TCustomControl {
  T_DECLARE_CLASS()

 public:
  explicit TCustomPanel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  TRect AlignRect() const override;
  void Paint() override;

  // A panel, named by its caption when that is not blank.
  TAccessibleRole AccessibleRole() const override { return arPanel; }
  std::string AccessibleName() const override;

  TNotifyEvent OnResize;

 protected:
  void Resize() override;
  void TextChanged() override {
    Invalidate();
    AccessibleChanged();
  }

 private:
  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
  T_DECLARE_CLASS()

 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

struct TRadioButtons;  // the platform's buttons; defined inside the toolkit

class TCustomRadioGroup : public TCustomGroupBox {
  T_DECLARE_CLASS()

 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;

  // Owned; SetItems copies Value. Changing the lines rebuilds the buttons.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int Columns() const { return FColumns; }
  void SetColumns(int Value);

  void Loaded() override;
  // A button was clicked by the user: ItemIndex := Index, then Click.
  void ButtonClicked(int Index);

 protected:
  void Resize() override;
  void FontChanged() override;
  void EnabledChanged() override;

 private:
  void ItemsChanged();
  void ArrangeButtons();
  void UpdateChecks();

  std::unique_ptr<TStrings> FItems;
  std::unique_ptr<TRadioButtons> FButtons;
  int FItemIndex = -1;
  int FColumns = 1;
};

class TRadioGroup : public TCustomRadioGroup {
  T_DECLARE_CLASS()

 public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};
