/*
 * Binds a label to a data source without owning it. SetDataSource moves the label's registration
 * from the old data source to the new one and asks the new one for a removal notice. The
 * destructor unregisters the label, and Notification clears the pointer when the data source is
 * freed. The caption is written by the data source's redraws, not here.
 */
#include "controls/QorFileDBText.h"

#include "controls/QorFileDataSource.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TQorFileDBText::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TQorFileDBText;
    TClassInfo I{"TQorFileDBText", &TLabel::StaticClass(), {}, {}, {}};
    I.Props.push_back(ComponentProperty<C, TQorFileDataSource>("DataSource", &C::DataSource, &C::SetDataSource));
    I.Props.push_back(StringProperty<C>("DataField", &C::DataField, &C::SetDataField));
    I.CreateComponent = [](TComponent* AOwner) { return new TQorFileDBText(AOwner); };
    return I;
  }();
  return Info;
}

TQorFileDBText::TQorFileDBText(TComponent* AOwner) : TLabel(AOwner) {}

TQorFileDBText::~TQorFileDBText() {
  if (FDataSource != nullptr) FDataSource->UnregisterDBText(this);
}

void TQorFileDBText::SetDataSource(TQorFileDataSource* Value) {
  if (FDataSource != nullptr) {
    FDataSource->UnregisterDBText(this);
    // The removal notice is dropped only when the data source really changes. Setting the same one
    // again unregisters and re-registers the label but keeps the notice.
    if (FDataSource != Value) FDataSource->RemoveFreeNotification(this);
  }
  FDataSource = Value;
  if (Value != nullptr) {
    Value->RegisterDBText(this);
    Value->FreeNotification(this);
  }
}

void TQorFileDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TLabel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == FDataSource) FDataSource = nullptr;
}

}  // namespace qf
