// The controls whose values the data set copies into the engine's pending record before a post:
// the bound edit and the grid, each seen through a small interface so that the data set does not
// depend on the layers that build them.
//
// The before-post walk picks its controls by their exact class, as every walk over the registry
// does: an object of a class derived from the bound edit or the grid matches neither. Each
// interface therefore names the one class that implements it (PostedClass); AsPostedEdit and
// AsPostedGrid give the interface only when the object's own class is exactly that class.
#pragma once

#include <string>

#include "platform/toolkit/Persistent.h"

namespace qf {

struct TClassInfo;

// The bound edit's side (TQorFileDBEdit).
class IPostedEdit {
 public:
  // The edit's exact class; only edits of the class that implements this are posted.
  virtual const TClassInfo& PostedClass() const = 0;
  virtual std::string PostedField() const = 0;  // DataField, as stored
  virtual std::string PostedText() const = 0;   // the edit's text
  // Fire OnBeforeSetData / OnAfterSetData when assigned; NewValue may be replaced.
  virtual void DoBeforeSetData(const std::string& OldValue, std::string& NewValue) = 0;
  // Fires OnAfterSetData with the value copied into the pending record, when assigned.
  virtual void DoAfterSetData(const std::string& FieldValue) = 0;

 protected:
  ~IPostedEdit() = default;
};

// The grid's side (TQorFileDBGrid): the row being edited and its cells, column by column.
class IPostedGrid {
 public:
  // The grid's exact class; only grids of the class that implements this are posted.
  virtual const TClassInfo& PostedClass() const = 0;
  virtual bool PostedReadOnly() const = 0;  // IsReadOnly
  virtual int EditRow() const = 0;          // FEditRow, -1 for none
  // Sets the row being edited (-1: none); the data set clears it after a post.
  virtual void SetEditRow(int Row) = 0;
  // The number of the grid's columns.
  virtual int PostedColumnCount() const = 0;
  virtual std::string PostedColumnField(int Col) const = 0;  // the column's DataField
  // The column's data cell in Row: false when the column has none there.
  virtual bool PostedCell(int Col, int Row, std::string& CellText, bool& IsModify) const = 0;

 protected:
  ~IPostedGrid() = default;
};

// Obj as a bound edit to post, or nullptr when it is none or of a derived class.
inline IPostedEdit* AsPostedEdit(TObject* Obj) {
  auto* Edit = dynamic_cast<IPostedEdit*>(Obj);
  return Edit != nullptr && &Obj->ClassType() == &Edit->PostedClass() ? Edit : nullptr;
}

// Obj as a grid to post, or nullptr when it is none or of a derived class.
inline IPostedGrid* AsPostedGrid(TObject* Obj) {
  auto* Grid = dynamic_cast<IPostedGrid*>(Obj);
  return Grid != nullptr && &Obj->ClassType() == &Grid->PostedClass() ? Grid : nullptr;
}

}  // namespace qf
