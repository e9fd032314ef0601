// Registers the grid's component classes (the grid and its cell) with the class registry, so
// that stored form definitions can create them.
#pragma once

namespace qf {

// Registers TQorFileDBGrid, TGridCell and TColumnItem; calling it again is harmless.
void RegisterGridClasses();

}  // namespace qf
