// The cell as a record holder: creation defaults, its text, its record numbers, clearing, and
// what it tells assistive technology.
#include "grid/GridCell.h"

#include "controls/QorFileDataSource.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TGridCell::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TGridCell;
    TClassInfo I{"TGridCell", &TCustomPanel::StaticClass(), {}, {}, {}};
    I.Props = {
        BoolProperty<C>("IsTitleCell", &C::IsTitleCell, &C::SetIsTitleCell),
        BoolProperty<C>("IsModify", &C::IsModify, &C::SetIsModify),
        IntProperty<C>("Col", &C::Col, &C::SetCol),
        IntProperty<C>("Row", &C::Row, &C::SetRow),
    };
    I.CreateComponent = [](TComponent* AOwner) { return new TGridCell(AOwner); };
    return I;
  }();
  return Info;
}

TGridCell::TGridCell(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetWidth(64);
  SetHeight(26);
  SetTabStop(true);
  // The grid's window is tens of cells side by side, all repainted at a scroll: on the screen
  // they are drawn in one pass of the grid's paint.
  SetPaintedByParent(true);
  FRecNo = -1;
  FFilteredRecNo = -1;
  FColumn = nullptr;
}

// The panel frees the child controls it still holds, and an in-place editor may sit in this cell:
// the grid hears of the cell's removal first, and takes its editor back (hidden, without parent).
TGridCell::~TGridCell() {
  if (auto* G = dynamic_cast<TQorFileDBGrid*>(Parent())) G->Notification(this, opRemove);
}

TQorFileDBGrid* TGridCell::Grid() const { return FColumn != nullptr ? FColumn->Grid() : nullptr; }

TQorFileDataSource* TGridCell::BoundSource() const {
  TQorFileDBGrid* G = Grid();
  return G != nullptr ? G->DataSource() : nullptr;
}

IFileDataSet* TGridCell::BoundEngine() const {
  TQorFileDataSource* Source = BoundSource();
  if (Source == nullptr || Source->DataSet() == nullptr) return nullptr;
  return Source->DataSet()->Engine();
}

void TGridCell::SetIsTitleCell(bool Value) {
  FIsTitleCell = Value;
  if (Value) {
    SetTabStop(false);
    OnEnter.Clear();
    OnExit.Clear();
  }
}

void TGridCell::SetCellText(const std::string& Value) {
  const bool Changed = Value != FCellText;
  FCellText = Value;
  if (FColumn != nullptr && FColumn->CellGetValue.Assigned()) FColumn->CellGetValue(FColumn, this);
  if (Changed) {
    Invalidate();
    AccessibleChanged();
  }
}

void TGridCell::SetRecordNumbers(int RecNo, int FilteredRecNo) {
  FRecNo = RecNo;
  FFilteredRecNo = FilteredRecNo;
}

int TGridCell::CellRecNo() const {
  if (FRecNo >= 0) return FRecNo;
  if (FFilteredRecNo >= 0) return FFilteredRecNo;
  return -1;
}

void TGridCell::ClearCell() {
  FRecNo = -1;
  FFilteredRecNo = -1;
  const bool HadText = !FCellText.empty();
  FCellText.clear();
  Invalidate();
  if (HadText) AccessibleChanged();
}

TAccessibleRole TGridCell::AccessibleRole() const { return FIsTitleCell ? arColumnHeader : arCell; }

std::string TGridCell::AccessibleName() const { return FColumn != nullptr ? FColumn->Title() : std::string(); }

bool TGridCell::AccessibleValue(std::string& Value) const {
  Value = FIsTitleCell ? (FColumn != nullptr ? FColumn->Title() : std::string()) : FCellText;
  return true;
}

}  // namespace qf
