/*
 * Implements lookups on enumeration and class descriptions, and a process-wide registry of class
 * names. The TClassInfo queries walk the Parent chain from a class up to the root. The registry
 * keeps pointers, not copies, so a registered description must outlive every lookup of it.
 */
#include "platform/toolkit/TypInfo.h"

#include <map>

#include "platform/toolkit/Collection.h"
#include "platform/toolkit/Component.h"

namespace qf {

namespace {

// A function-local static is built on first use, so registering from another file's static
// initialiser does not depend on initialisation order.
std::map<std::string, const TClassInfo*>& Registry() {
  static std::map<std::string, const TClassInfo*> R;
  return R;
}

}  // namespace

int TEnumInfo::ValueOf(const std::string& Name) const {
  for (size_t I = 0; I < Names.size(); ++I)
    if (SameText(Names[I], Name)) return static_cast<int>(I);
  return -1;
}

const std::string& TEnumInfo::NameOf(int Ordinal) const {
  // For example, with Names of size 2, NameOf(2) or NameOf(-1) throws.
  if (Ordinal < 0 || Ordinal >= static_cast<int>(Names.size()))
    throw EConvertError("Value " + IntToStr(Ordinal) + " is out of range for " + TypeName);
  return Names[static_cast<size_t>(Ordinal)];
}

bool TClassInfo::InheritsFrom(const TClassInfo& Ancestor) const {
  for (const TClassInfo* C = this; C != nullptr; C = C->Parent)
    if (C == &Ancestor) return true;
  return false;
}

std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
  // The recursion puts the root's properties first. If the parent gives [Left, Top] and this class
  // publishes Top again and then Width, the result is [Left, own Top, Width].
  std::vector<const TPropInfo*> Result = Parent ? Parent->AllProperties() : std::vector<const TPropInfo*>{};
  for (const TPropInfo& P : Props) {
    // A class may publish an inherited property again (to change its default); it keeps the
    // inherited place.
    bool Replaced = false;
    for (auto& Existing : Result)
      if (SameText(Existing->Name, P.Name)) {
        Existing = &P;
        Replaced = true;
      }
    if (!Replaced) Result.push_back(&P);
  }
  return Result;
}

// Stops at the nearest class that has the name, so a redeclared property is found in the
// descendant's table.
const TPropInfo* TClassInfo::FindProperty(const std::string& PropName) const {
  for (const TClassInfo* C = this; C != nullptr; C = C->Parent)
    for (const TPropInfo& P : C->Props)
      if (SameText(P.Name, PropName)) return &P;
  return nullptr;
}

// A second class with the same name, in any letter case, replaces the first.
void RegisterClass(const TClassInfo& Info) { Registry()[UpperCase(Info.Name)] = &Info; }

void RegisterClasses(std::initializer_list<const TClassInfo*> Infos) {
  for (const TClassInfo* Info : Infos) RegisterClass(*Info);
}

const TClassInfo* FindClass(const std::string& ClassName) {
  auto It = Registry().find(UpperCase(ClassName));
  return It == Registry().end() ? nullptr : It->second;
}

}  // namespace qf
