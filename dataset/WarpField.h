// TWarpField: access to one field of the engine's current record, as text: reads give the
// current record as stored, writes go to the pending record of an insert or edit.
//
// The data set creates one accessor per engine field when it activates, without an owner
// component, and frees them all when it deactivates or is destroyed, clearing each accessor's
// data set reference first. An accessor keeps no value: every read and write goes to the engine.
// A read gives the empty string and a write is dropped, silently, whenever there is nothing to
// reach (no data set, no field name, a field the engine does not know; for writes also an
// inactive engine or a state other than "Insert" and "Edit").
//
// TWarpFieldRef is what the data set's FieldByName returns: the accessor, or none. Reading or
// writing through none is harmless, so code may write FieldByName(Name)->SetAsString(V) without
// testing the lookup first.
#pragma once

#include <cstddef>
#include <string>

#include "platform/toolkit/Component.h"

namespace qf {

class TQorFileDataSet;

// The accessor of one field of a data set's current record, as text.
class TWarpField : public TComponent {
  T_DECLARE_CLASS()

 public:
  // An accessor of no data set and no field; the data set makes its own (FieldByName).
  explicit TWarpField(TComponent* AOwner);

  // The data set whose engine the accessor reads and writes, or nullptr.
  TQorFileDataSet* DataSet() const { return FOwnerDataSet; }
  void SetDataSet(TQorFileDataSet* Value) { FOwnerDataSet = Value; }
  // The name of the field, as the engine knows it.
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& Value) { FFieldName = Value; }

  // The field's value in the engine's current record as stored, or "" when there is nothing to
  // read (see the file notes). While a record is edited it is the value before the edit, while
  // one is inserted the value of the record that was current when Insert began: what this
  // accessor's SetAsString wrote is read back with the data set's PendingValue.
  std::string AsString() const;
  // Writes Value into the pending record while the engine is in "Insert" or "Edit"; dropped
  // otherwise. Throws EEngineError when the engine refuses the value (longer than the field's
  // size in characters, not UTF-8, holding a NUL).
  void SetAsString(const std::string& Value);

 private:
  TQorFileDataSet* FOwnerDataSet = nullptr;
  std::string FFieldName;
};

// What FieldByName returns: an accessor, or none; reads and writes through none do nothing.
class TWarpFieldRef {
 public:
  // Refers to Field, or to none (nullptr).
  TWarpFieldRef(TWarpField* Field = nullptr) : FField(Field) {}  // NOLINT: implicit by design

  // The accessor, or nullptr when the lookup found none.
  TWarpField* Field() const { return FField; }
  // True when the lookup found a field.
  explicit operator bool() const { return FField != nullptr; }
  // True when the lookup found none.
  friend bool operator==(const TWarpFieldRef& A, std::nullptr_t) { return A.FField == nullptr; }
  // True when A refers to B.
  friend bool operator==(const TWarpFieldRef& A, const TWarpField* B) { return A.FField == B; }

  // The accessor's AsString, or "" for none.
  std::string AsString() const { return FField != nullptr ? FField->AsString() : std::string(); }
  // The accessor's SetAsString (which may throw); nothing for none.
  void SetAsString(const std::string& Value) const {
    if (FField != nullptr) FField->SetAsString(Value);
  }
  // Lets callers write FieldByName(Name)->AsString() whether or not the lookup found a field.
  const TWarpFieldRef* operator->() const { return this; }

 private:
  TWarpField* FField;
};

}  // namespace qf
