// Column widths by hand: the border between two title cells is dragged to resize the column on
// its left (its title and data cells; the later columns move and ColumnWidth follows), and a
// double click on it fits the column to its widest shown text. A column is never made narrower
// than its title or a shown text, which the cells would widen back to at their next paint.
#include <algorithm>

#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"

namespace qf {

namespace {
// How near to a border, in pixels on either side, the mouse takes hold of it.
constexpr int BorderReach = 4;
}  // namespace

int TColumnItem::ShownTextWidth() const {
  int Widest = FTitleCell != nullptr ? FTitleCell->TextFitWidth() : 0;
  for (int I = 0; I < DataCellCount(); ++I) Widest = std::max(Widest, GetDataCell(I)->TextFitWidth());
  return Widest;
}

TColumnItem* TGridCell::SizedColumnAt(int X) const {
  if (!FIsTitleCell || FColumn == nullptr || Grid() == nullptr) return nullptr;
  if (X >= Width() - BorderReach) return FColumn;
  if (X < BorderReach && FColumn->Index() > 0) return Grid()->Columns()->GetColumn(FColumn->Index() - 1);
  return nullptr;
}

bool TGridCell::TitleMouseDown(TMouseButton Button, TShiftState Shift, int X) {
  TColumnItem* Sized = Button == mbLeft ? SizedColumnAt(X) : nullptr;
  if (Sized == nullptr) {
    // A click on the title itself orders the view by the column (the double click's second
    // press changes nothing more).
    if (Button == mbLeft && (Shift & ssDouble) == 0 && Grid() != nullptr) Grid()->TitleClicked(FColumn);
    return false;
  }
  if ((Shift & ssDouble) != 0) {
    Sized->SetColumnWidth(Sized->ShownTextWidth());
    return true;
  }
  FSizedColumn = Sized->Index();
  // The distance from the mouse to the border it holds, in the grid's coordinates, which stay
  // put while this cell moves with the columns before it.
  FSizeGrip = Sized->GetColumnLeft() + Sized->TitleCell()->Width() - (Left() + X);
  return true;
}

void TGridCell::MouseMove(TShiftState Shift, int X, int Y) {
  if (!FIsTitleCell) return;
  TQorFileDBGrid* G = Grid();
  if (FSizedColumn >= 0 && G != nullptr && FSizedColumn < G->Columns()->Count() && (Shift & ssLeft) != 0) {
    TColumnItem* Sized = G->Columns()->GetColumn(FSizedColumn);
    const int Wanted = Left() + X + FSizeGrip - Sized->GetColumnLeft();
    const int Width = std::max(Wanted, Sized->ShownTextWidth());
    if (Width != Sized->TitleCell()->Width()) Sized->SetColumnWidth(Width);
    return;
  }
  SetCursor(SizedColumnAt(X) != nullptr ? crHSplit : crDefault);
}

void TGridCell::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) FSizedColumn = -1;
}

}  // namespace qf
