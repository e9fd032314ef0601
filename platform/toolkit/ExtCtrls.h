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

namespace qf {

// A bevel: none, sunk (shadow top and left), raised (shadow bottom and right), or blank space of
// the bevel's width.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// A panel's frame: none, or a single line around it.
enum TBorderStyle { bsNone, bsSingle };
// The name table of TBevelCut, as stored forms write it.
const TEnumInfo& BevelCutInfo();
// The name table of TBorderStyle, as stored forms write it.
const TEnumInfo& BorderStyleInfo();

// The panel's behaviour, without published properties (descendants choose theirs).
class TCustomPanel : public TCustomControl {
  T_DECLARE_CLASS()

 public:
  // A 185 by 41 panel in the button face colour, a raised outer bevel 1 pixel wide, its caption
  // centred.
  explicit TCustomPanel(TComponent* AOwner);

  // Where the caption stands across the panel; writing repaints.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // The inner bevel (default none); writing re-aligns the children and repaints.
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  // The outer bevel (default raised); writing re-aligns the children and repaints.
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  // The width of each bevel in pixels, at least 1 (smaller values give 1); writing re-aligns and
  // repaints.
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  // The pixels between the outer and the inner bevel, at least 0 (negative values give 0);
  // writing re-aligns and repaints.
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  // bsSingle draws a line around the panel, one pixel taken from the children's area; writing
  // repaints (the children are re-aligned at the next re-alignment only).
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  TRect AlignRect() const override;
  void Paint() override;

  // A panel, named by its caption when that is not blank.
  TAccessibleRole AccessibleRole() const override { return arPanel; }
  // The caption without surrounding blanks; empty for a blank caption.
  std::string AccessibleName() const override;

  // Raised after each change of the panel's size, with the panel as Sender.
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

// The panel with its published properties, as forms use it.
class TPanel : public TCustomPanel {
  T_DECLARE_CLASS()

 public:
  // See TCustomPanel.
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

struct TRadioButtons;  // the platform's buttons; defined inside the toolkit

// The radio group's behaviour, without published properties.
class TCustomRadioGroup : public TCustomGroupBox {
  T_DECLARE_CLASS()

 public:
  // An empty group in one column, nothing chosen (ItemIndex -1), in the tab order.
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;

  // Owned; SetItems copies Value. Changing the lines rebuilds the buttons.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  // The index of the checked button, -1 for none. Writing clamps Value to -1 .. Count-1, checks
  // that button and, when the index changed to a button, calls Click; -1 unchecks all without
  // Click. While loading the value is only stored. Removing lines lowers it to the last line.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // The number of button columns, 1 to 16 (other values are clamped); writing re-arranges them.
  int Columns() const { return FColumns; }
  void SetColumns(int Value);

  void Loaded() override;
  // A button was clicked by the user: ItemIndex := Index, then Click.
  void ButtonClicked(int Index);

 protected:
  void Resize() override;
  // Re-arranges the buttons for the new font.
  void FontChanged() override;
  // Re-arranges the buttons, which take the group's enabled state.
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

// The radio group with its published properties, as forms use it.
class TRadioGroup : public TCustomRadioGroup {
  T_DECLARE_CLASS()

 public:
  // See TCustomRadioGroup.
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

}  // namespace qf
