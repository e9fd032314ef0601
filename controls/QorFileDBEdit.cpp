/*
 * An edit box that shows one field of its data source's data set and switches the engine into
 * editing on the first accepted character. It registers with its data source and asks for the
 * source's free notification, so the link is dropped from either side when the other goes. Every
 * way the text can change (characters, editing keys, mouse clicks) ends in SetInputLocked, which
 * locks input while the engine reports DataField as a key field in Browse or Edit. Enter moves the
 * focus on in tab order instead of being typed.
 */
#include "controls/QorFileDBEdit.h"

#include <vector>

#include "controls/QorFileDataSource.h"
#include "dataset/EngineState.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TQorFileDBEdit::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TQorFileDBEdit;
    TClassInfo I{"TQorFileDBEdit", &TEdit::StaticClass(), {}, {}, {}};
    I.Props.push_back(ComponentProperty<C, TQorFileDataSource>("DataSource", &C::DataSource, &C::SetDataSource));
    I.Props.push_back(StringProperty<C>("DataField", &C::DataField, &C::SetDataField));
    I.Props.push_back(EventProperty<C>("OnBeforeSetData", &C::OnBeforeSetData));
    I.Props.push_back(EventProperty<C>("OnAfterSetData", &C::OnAfterSetData));
    I.Props.push_back(EventProperty<C>("OnBeforeGetData", &C::OnBeforeGetData));
    I.Props.push_back(EventProperty<C>("OnAfterGetData", &C::OnAfterGetData));
    I.CreateComponent = [](TComponent* AOwner) { return new TQorFileDBEdit(AOwner); };
    return I;
  }();
  return Info;
}

TQorFileDBEdit::TQorFileDBEdit(TComponent* AOwner) : TEdit(AOwner) {
  SetText("");
  SetImeName("");
}

TQorFileDBEdit::~TQorFileDBEdit() {
  if (FDataSource != nullptr) FDataSource->UnregisterDBEdit(this);
}

// When Value is the current source, the edit is unregistered and registered again, and its free
// notification is left in place.
void TQorFileDBEdit::SetDataSource(TQorFileDataSource* Value) {
  if (FDataSource != nullptr) {
    FDataSource->UnregisterDBEdit(this);
    if (FDataSource != Value) FDataSource->RemoveFreeNotification(this);
  }
  FDataSource = Value;
  if (Value != nullptr) {
    Value->RegisterDBEdit(this);
    Value->FreeNotification(this);
  }
}

void TQorFileDBEdit::SetDataField(const TQorFileDbControlFieldStr& Value) {
  FDataField = Value;
  // The text is reloaded only when a field name, a data source and an open data set are all
  // present; otherwise only the name is stored.
  if (IsBlank(FDataField) || FDataSource == nullptr) return;
  TQorFileDataSet* DataSet = FDataSource->DataSet();
  if (DataSet == nullptr || !DataSet->Active()) return;
  SetText(DataSet->Engine()->GetFieldValue(FDataField).ToString());
}

void TQorFileDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TEdit::Notification(AComponent, Operation);
  // A data source that is being removed is only forgotten; nothing is unregistered from it.
  if (Operation == opRemove && AComponent != nullptr && AComponent == FDataSource) FDataSource = nullptr;
}

void TQorFileDBEdit::KeyPress(char32_t& Key) {
  TEdit::KeyPress(Key);
  // Enter never reaches the engine: after the inherited handler it moves the focus to the next
  // control.
  if (Key == U'\r') {
    FocusNextControl();
    return;
  }
  if (FDataSource == nullptr || FDataSource->DataSet() == nullptr) return;
  IFileDataSet* Engine = FDataSource->DataSet()->Engine();
  if (Engine == nullptr) return;
  // With a closed engine the lock is lifted and the character passes unchanged.
  if (!(Engine->GetActive() == true)) {
    SetInputLocked(false);
    return;
  }
  // Characters that reach the edit without a key press of their own (input-method text) are
  // refused here too.
  if (StateIs(*Engine, "Browse")) {
    // The lock holds unless IsKeyField answers exactly false; an unlocked first character puts the
    // engine into Edit before it lands.
    const bool Locked = !(Engine->IsKeyField(FDataField) == false);
    SetInputLocked(Locked);
    if (Locked)
      Key = 0;
    else
      Engine->Edit();
    return;
  }
  // In any other state KeyFieldLocked decides, and Key 0 drops the character.
  const bool Locked = KeyFieldLocked(*Engine);
  SetInputLocked(Locked);
  if (Locked) Key = 0;
}

void TQorFileDBEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  TEdit::KeyDown(Key, Shift);
  // Deleting, cutting and pasting change the text without a character of their own.
  UpdateKeyFieldLock();
}

void TQorFileDBEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEdit::MouseDown(Button, Shift, X, Y);
  // The context menu offers cutting and pasting; a middle click pastes.
  UpdateKeyFieldLock();
}

bool TQorFileDBEdit::KeyFieldLocked(IFileDataSet& Engine) const {
  // Only a named field in Edit or Browse is locked; in every other state the field stays open to
  // typing.
  return !IsBlank(FDataField) && (StateIs(Engine, "Edit") || StateIs(Engine, "Browse")) &&
         !(Engine.IsKeyField(FDataField) == false);
}

void TQorFileDBEdit::UpdateKeyFieldLock() {
  IFileDataSet* Engine = FDataSource != nullptr && FDataSource->DataSet() != nullptr
                             ? FDataSource->DataSet()->Engine()
                             : nullptr;
  // With no data source, data set or engine, or with a closed engine, the lock is lifted.
  SetInputLocked(Engine != nullptr && Engine->GetActive() == true && KeyFieldLocked(*Engine));
}

void TQorFileDBEdit::FocusNextControl() {
  TWinControl* ParentControl = Parent();
  if (ParentControl == nullptr) return;
  std::vector<TWinControl*> List;
  ParentControl->GetTabOrderList(List);
  if (List.empty()) return;
  // TabOrder is taken as the edit's index in List: with 4 controls, TabOrder 3 starts the search
  // at 0 and TabOrder 1 starts it at 2.
  const int Position = TabOrder();
  const int Last = static_cast<int>(List.size()) - 1;
  // From the last position the search starts over at the first control; one that cannot take the
  // focus is passed over rather than raising an error.
  const int From = Position == Last ? 0 : Position + 1;
  // From a middle position the search stops at the list's end without wrapping, so the focus stays
  // put when nothing after the edit can take it.
  for (int I = From; I <= Last; ++I) {
    TWinControl* Candidate = List[static_cast<size_t>(I)];
    if (Candidate->CanFocus()) {
      Candidate->SetFocus();
      return;
    }
  }
}

void TQorFileDBEdit::DoBeforeSetData(const std::string& OldValue, std::string& NewValue) {
  // The handler may rewrite NewValue; nothing is called when no handler is assigned.
  if (OnBeforeSetData.Assigned()) OnBeforeSetData(this, OldValue, NewValue);
}

void TQorFileDBEdit::DoAfterSetData(const std::string& FieldValue) {
  if (OnAfterSetData.Assigned()) OnAfterSetData(this, FieldValue);
}

}  // namespace qf
