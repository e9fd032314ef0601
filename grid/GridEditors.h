// The grid's three in-place editors: the toolkit's edit, combo box and button, which tell
// assistive technology the name of the cell they sit in, so that a screen reader announces the
// cell being edited rather than an anonymous edit.
#pragma once

#include <string>

#include "grid/GridCell.h"
#include "platform/toolkit/StdCtrls.h"

namespace GridEditors {
// The name of the cell that is Editor's parent, or empty when it sits in none.
inline std::string CellName(const TControl& Editor) {
  auto* Cell = dynamic_cast<TGridCell*>(Editor.Parent());
  return Cell != nullptr ? Cell->AccessibleName() : std::string();
}
// Tab in an editor moves through the cells of its row, as in the cell itself.
inline bool TabKey(const TControl& Editor, bool GoForward) {
  auto* Cell = dynamic_cast<TGridCell*>(Editor.Parent());
  return Cell != nullptr && Cell->DoTabKey(GoForward);
}
// The cell around an editor shows whether the focus is in it.
inline void FocusMoved(const TControl& Editor) {
  if (TWinControl* Cell = Editor.Parent()) Cell->Invalidate();
}
}  // namespace GridEditors

class TGridInplaceEdit : public TEdit {
 public:
  TGridInplaceEdit() : TEdit(nullptr) {}
  std::string AccessibleName() const override { return GridEditors::CellName(*this); }
  bool DoTabKey(bool GoForward) override { return GridEditors::TabKey(*this, GoForward); }
  void DoEnter() override {
    TEdit::DoEnter();
    GridEditors::FocusMoved(*this);
  }
  void DoExit() override {
    TEdit::DoExit();
    GridEditors::FocusMoved(*this);
  }
};

class TGridInplaceComboBox : public TComboBox {
 public:
  TGridInplaceComboBox() : TComboBox(nullptr) {}
  std::string AccessibleName() const override { return GridEditors::CellName(*this); }
  bool DoTabKey(bool GoForward) override { return GridEditors::TabKey(*this, GoForward); }
  void DoEnter() override {
    TComboBox::DoEnter();
    GridEditors::FocusMoved(*this);
  }
  void DoExit() override {
    TComboBox::DoExit();
    GridEditors::FocusMoved(*this);
  }
};

class TGridEllipsisButton : public TButton {
 public:
  TGridEllipsisButton() : TButton(nullptr) {}
  bool DoTabKey(bool GoForward) override { return GridEditors::TabKey(*this, GoForward); }
  void DoEnter() override {
    TButton::DoEnter();
    GridEditors::FocusMoved(*this);
  }
  void DoExit() override {
    TButton::DoExit();
    GridEditors::FocusMoved(*this);
  }
  std::string AccessibleName() const override {
    const std::string Cell = GridEditors::CellName(*this);
    return Cell.empty() ? Caption() : Cell + " " + Caption();
  }
};
