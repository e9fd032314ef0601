// Registration of the data-aware component classes with the toolkit's class registry, so that
// stored forms can create them by class name.
#pragma once

namespace qf {

// Registers TQorFileDataSet, TWarpField, TQorFileDataSource, TQorFileDBEdit, TQorFileDBText,
// TQorFileDBNavigator and TNavBtn. Calling it again is harmless.
void RegisterDataAwareClasses();

}  // namespace qf
