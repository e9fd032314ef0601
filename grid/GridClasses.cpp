/*
 * Makes the grid, its cells and its columns creatable by class name.
 */
#include "grid/GridClasses.h"

#include "grid/GridCell.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

void RegisterGridClasses() {
  RegisterClasses({&TQorFileDBGrid::StaticClass(), &TGridCell::StaticClass(), &TColumnItem::StaticClass()});
}

}  // namespace qf
