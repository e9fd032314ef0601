/*
 * Implements the field accessor by going to the owning data set's engine on every call and asking
 * it for the named field, returning "" or dropping the write when a link is missing. The class
 * info publishes AsString as a string property and gives a factory, so stored definitions can
 * create accessors.
 */
#include "dataset/WarpField.h"

#include "dataset/EngineState.h"
#include "dataset/QorFileDataSet.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TWarpField::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TWarpField", &TComponent::StaticClass(), {}, {}, {}};
    I.Props.push_back(StringProperty<TWarpField>("AsString", &TWarpField::AsString, &TWarpField::SetAsString));
    I.CreateComponent = [](TComponent* AOwner) { return new TWarpField(AOwner); };
    return I;
  }();
  return Info;
}

TWarpField::TWarpField(TComponent* AOwner) : TComponent(AOwner) {}

std::string TWarpField::AsString() const {
  if (FOwnerDataSet == nullptr || FFieldName.empty()) return {};
  IFileDataSet* Engine = FOwnerDataSet->Engine();
  if (Engine == nullptr) return {};
  // Neither the active flag nor the state is asked: a closed engine answers for itself.
  if (!(Engine->FieldExists(FFieldName) == true)) return {};
  return Engine->GetFieldValue(FFieldName).ToString();
}

void TWarpField::SetAsString(const std::string& Value) {
  if (FOwnerDataSet == nullptr || FFieldName.empty()) return;
  IFileDataSet* Engine = FOwnerDataSet->Engine();
  if (Engine == nullptr) return;
  // Writes need an active engine in Insert or Edit, so a write while browsing or closed is dropped
  // silently rather than raised.
  if (!(Engine->GetActive() == true)) return;
  if (!StateIs(*Engine, "Insert") && !StateIs(*Engine, "Edit")) return;
  if (Engine->FieldExists(FFieldName) == true) Engine->SetFieldValue(FFieldName, Value);
}

}  // namespace qf
