/*
 * Gives TObject and TPersistent their class descriptions and the default copy protocol.
 * TPersistent::Assign hands a non-null source to Source->AssignTo. The base AssignTo reports the
 * pair of classes as an error, so a copy works only where some override recognises the other
 * class.
 */
#include "platform/toolkit/Persistent.h"

#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TObject::StaticClass() {
  // Has no parent, so it ends every chain of class descriptions.
  static const TClassInfo Info{"TObject", nullptr, {}, {}, {}};
  return Info;
}

const std::string& TObject::ClassName() const { return ClassType().Name; }

bool TObject::InheritsFrom(const TClassInfo& Info) const { return ClassType().InheritsFrom(Info); }

const TClassInfo& TPersistent::StaticClass() {
  static const TClassInfo Info{"TPersistent", &TObject::StaticClass(), {}, {}, {}};
  return Info;
}

void TPersistent::Assign(TPersistent* Source) {
  if (Source != nullptr) {
    // The source gets the final say: its override of AssignTo may know this class even when this
    // class does not know the source.
    Source->AssignTo(this);
    return;
  }
  throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) {
  // Called on the source; reports that it does not know the destination.
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + Dest->ClassName());
}

}  // namespace qf
