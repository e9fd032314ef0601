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
}  // namespace GridEditors

class TGridInplaceEdit : public TEdit {
 public:
  TGridInplaceEdit() : TEdit(nullptr) {}
  std::string AccessibleName() const override { return GridEditors::CellName(*this); }
};

class TGridInplaceComboBox : public TComboBox {
 public:
  TGridInplaceComboBox() : TComboBox(nullptr) {}
  std::string AccessibleName() const override { return GridEditors::CellName(*this); }
};

class TGridEllipsisButton : public TButton {
 public:
  TGridEllipsisButton() : TButton(nullptr) {}
  std::string AccessibleName() const override {
    const std::string Cell = GridEditors::CellName(*this);
    return Cell.empty() ? Caption() : Cell + " " + Caption();
  }
};
