/*
 * Hands the class records of the data-aware components to the toolkit's registry in one
 * RegisterClasses call, so each can later be found and created by its registered name.
 */
#include "controls/DataAwareClasses.h"

#include "controls/NavBtn.h"
#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "controls/QorFileDataSource.h"
#include "dataset/QorFileDataSet.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

void RegisterDataAwareClasses() {
  RegisterClasses({&TQorFileDataSet::StaticClass(), &TWarpField::StaticClass(), &TQorFileDataSource::StaticClass(),
                   &TQorFileDBEdit::StaticClass(), &TQorFileDBText::StaticClass(),
                   &TQorFileDBNavigator::StaticClass(), &TNavBtn::StaticClass()});
}

}  // namespace qf
