// The grid's three in-place editors: the toolkit's edit, combo box and button, which tell
// assistive technology the name of the cell they sit in, so that a screen reader announces the
// cell being edited rather than an anonymous edit.
#pragma once

#include <string>

#include "grid/GridCell.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

// An in-place editor of kind Base (the toolkit's edit, combo box or button): it is named after
// the cell it sits in, Tab in it moves through the cells of its row as in the cell itself, and
// the cell around it repaints when the focus comes or goes, to show whether the focus is in it.
template <class Base>
class TGridEditor : public Base {
 public:
  // An editor without owner and parent; the grid owns it and places it in cells.
  TGridEditor() : Base(nullptr) {}
  // The name of the cell that is this editor's parent, or empty when it sits in none.
  std::string AccessibleName() const override { return CellName(); }
  // Passed to the cell the editor sits in (TGridCell::DoTabKey); false when it sits in none.
  bool DoTabKey(bool GoForward) override {
    auto* Cell = dynamic_cast<TGridCell*>(this->Parent());
    return Cell != nullptr && Cell->DoTabKey(GoForward);
  }
  // Repaints the cell around the editor, which then shows that it holds the focus.
  void DoEnter() override {
    Base::DoEnter();
    RepaintCell();
  }
  // Repaints the cell around the editor.
  void DoExit() override {
    Base::DoExit();
    RepaintCell();
  }

 protected:
  // The accessible name of the cell the editor sits in, or empty.
  std::string CellName() const {
    auto* Cell = dynamic_cast<TGridCell*>(this->Parent());
    return Cell != nullptr ? Cell->AccessibleName() : std::string();
  }

 private:
  void RepaintCell() {
    if (TWinControl* Cell = this->Parent()) Cell->Invalidate();
  }
};

// The text edit also tells apart the person's changes from the grid's own: OnEdited follows every
// change of the text that the grid did not make itself (a character, Backspace, Delete, a paste,
// a cut, an input method's text).
class TGridInplaceEdit : public TGridEditor<TEdit> {
 public:
  // Sets the text as the grid's own change: OnEdited does not follow.
  void SetText(const std::string& Value) override {
    const bool Outer = FSetting;
    FSetting = true;
    TEdit::SetText(Value);
    FSetting = Outer;
  }
  // Raised after each change of the text that did not come through SetText.
  TNotifyEvent OnEdited;

 protected:
  void Change() override {
    TEdit::Change();
    if (!FSetting && OnEdited) OnEdited(this);
  }

 private:
  bool FSetting = false;
};

// The pick-list editor of CES_PickList columns.
class TGridInplaceComboBox : public TGridEditor<TComboBox> {};

// The "..." button of CES_Ellipsis columns, at the right edge of the cell beside the text edit.
class TGridEllipsisButton : public TGridEditor<TButton> {
 public:
  // The cell's name followed by the button's caption; the caption alone outside a cell.
  std::string AccessibleName() const override {
    const std::string Cell = CellName();
    return Cell.empty() ? Caption() : Cell + " " + Caption();
  }
};

}  // namespace qf
