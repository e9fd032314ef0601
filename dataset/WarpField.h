// TWarpField: access to one field of the engine's current (or pending) record, as text.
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

class TQorFileDataSet;

class TWarpField : public TComponent {
  T_DECLARE_CLASS()

 public:
  explicit TWarpField(TComponent* AOwner);

  TQorFileDataSet* DataSet() const { return FOwnerDataSet; }
  void SetDataSet(TQorFileDataSet* Value) { FOwnerDataSet = Value; }
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& Value) { FFieldName = Value; }

  std::string AsString() const;
  void SetAsString(const std::string& Value);

 private:
  TQorFileDataSet* FOwnerDataSet = nullptr;
  std::string FFieldName;
};

class TWarpFieldRef {
 public:
  TWarpFieldRef(TWarpField* Field = nullptr) : FField(Field) {}  // NOLINT: implicit by design

  TWarpField* Field() const { return FField; }
  explicit operator bool() const { return FField != nullptr; }
  friend bool operator==(const TWarpFieldRef& A, std::nullptr_t) { return A.FField == nullptr; }
  friend bool operator==(const TWarpFieldRef& A, const TWarpField* B) { return A.FField == B; }

  std::string AsString() const { return FField != nullptr ? FField->AsString() : std::string(); }
  void SetAsString(const std::string& Value) const {
    if (FField != nullptr) FField->SetAsString(Value);
  }
  // Lets callers write FieldByName(Name)->AsString() whether or not the lookup found a field.
  const TWarpFieldRef* operator->() const { return this; }

 private:
  TWarpField* FField;
};
