/*
 * Links one data set to a registry of bound edits, labels, navigators and grids, and redraws them
 * from the data set's engine. Controls add themselves through the Register and Unregister calls,
 * which store name and object pairs in FControlList. RefreshFields walks that list and picks each
 * entry's role by its exact class, recording each value it shows in FShownValues. After each
 * handled input, ShowCurrentRecord compares those recorded values with the engine and redraws the
 * field controls only when they differ; then it resets the navigators. FormCloseQuery settles a
 * pending record before a form closes.
 */
#include "controls/QorFileDataSource.h"

#include "controls/DataSourceGrid.h"
#include "controls/OthersChangesWatch.h"
#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "dataset/EngineState.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TQorFileDataSource::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TQorFileDataSource;
    TClassInfo I{"TQorFileDataSource", &TComponent::StaticClass(), {}, {}, {}};
    I.Props.push_back(ComponentProperty<C, TQorFileDataSet>("DataSet", &C::DataSet, &C::SetDataSet));
    I.CreateComponent = [](TComponent* AOwner) { return new TQorFileDataSource(AOwner); };
    return I;
  }();
  return Info;
}

TQorFileDataSource::TQorFileDataSource(TComponent* AOwner)
    : TComponent(AOwner),
      FControlList(std::make_unique<TStringList>()),
      FOthersChanges(std::make_unique<TOthersChangesWatch>([this] { return ShowOthersChanges(); })) {
  // ShowCurrentRecord runs after every input the application handles. The destructor removes this
  // hook first, so it cannot run on a half-destroyed data source.
  Application->AddInputHandledHook(this, [this] { ShowCurrentRecord(); });
}

TQorFileDataSource::~TQorFileDataSource() {
  Application->RemoveInputHandledHook(this);
  Destroying();
  // The controls are not freed here: each entry's object is set to nullptr before the list itself
  // is dropped.
  for (int I = 0; I < FControlList->Count(); ++I) FControlList->PutObject(I, nullptr);
  FControlList.reset();
  // The data set must not call a data source that is gone; a data set that has moved on to
  // another data source keeps its link.
  if (FDataSet != nullptr && FDataSet->DataSourceLink() == this) FDataSet->SetDataSourceLink(nullptr);
}

// The old data set is unlinked even when Value is the same one; it is then relinked below. Its
// removal notice is dropped only on a real change.
void TQorFileDataSource::SetDataSet(TQorFileDataSet* Value) {
  if (FDataSet != nullptr) {
    FDataSet->SetDataSourceLink(nullptr);
    if (FDataSet != Value) FDataSet->RemoveFreeNotification(this);
  }
  FDataSet = Value;
  if (Value != nullptr) {
    Value->SetDataSourceLink(this);
    Value->FreeNotification(this);
    RefreshIfActive();
  }
  // The changes watch is pointed at the new engine, or at nothing when there is no data set.
  FollowOthersChanges();
}

void TQorFileDataSource::SetLiveUpdates(bool Value) {
  FLiveUpdates = Value;
  FollowOthersChanges();
}

void TQorFileDataSource::FollowOthersChanges() {
  FOthersChanges->Follow(FDataSet != nullptr ? FDataSet->Engine() : nullptr, FLiveUpdates);
}

// When the data set is freed, the changes watch is also told to follow nothing, because FDataSet
// is now null.
void TQorFileDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == FDataSet) {
    FDataSet = nullptr;
    FollowOthersChanges();
  }
}

// ---- Registry ----------------------------------------------------------------------------------

void TQorFileDataSource::Register(TObject* Control, const std::string& Name) {
  // A null control is ignored. A control that is already registered is ignored too, so it never
  // holds two entries.
  if (Control == nullptr || FControlList->IndexOfObject(Control) >= 0) return;
  FControlList->AddObject(Name, Control);
}

void TQorFileDataSource::Unregister(TObject* Control) {
  if (Control == nullptr) return;
  const int Index = FControlList->IndexOfObject(Control);
  if (Index < 0) return;
  // The object is cleared before Delete, so the list only drops the pointer.
  FControlList->PutObject(Index, nullptr);
  FControlList->Delete(Index);
}

void TQorFileDataSource::RegisterDBEdit(TQorFileDBEdit* Edit) { Register(Edit, Edit ? Edit->Name() : ""); }
void TQorFileDataSource::RegisterDBText(TQorFileDBText* Text) { Register(Text, Text ? Text->Name() : ""); }
void TQorFileDataSource::RegisterDBNavigator(TQorFileDBNavigator* Navigator) {
  Register(Navigator, Navigator ? Navigator->Name() : "");
}
// A grid is registered by its GridObject. The name is empty when that object is not a component.
void TQorFileDataSource::RegisterDBGrid(IDataSourceGrid* Grid) {
  if (Grid == nullptr) return;
  auto* Component = dynamic_cast<TComponent*>(Grid->GridObject());
  Register(Grid->GridObject(), Component ? Component->Name() : "");
}

void TQorFileDataSource::UnregisterDBEdit(TQorFileDBEdit* Edit) { Unregister(Edit); }
void TQorFileDataSource::UnregisterDBText(TQorFileDBText* Text) { Unregister(Text); }
void TQorFileDataSource::UnregisterDBNavigator(TQorFileDBNavigator* Navigator) { Unregister(Navigator); }
void TQorFileDataSource::UnregisterDBGrid(IDataSourceGrid* Grid) {
  if (Grid != nullptr) Unregister(Grid->GridObject());
}

// An index at or beyond Count gives nullptr.
TObject* TQorFileDataSource::EntryAt(int Index) const {
  return Index < FControlList->Count() ? FControlList->Objects(Index) : nullptr;
}

namespace {
const char* const SaveQuestion = "資料已經被修改!! 是否要儲存 ??";

// The class must match exactly. An instance of a subclass of TQorFileDBEdit yields nullptr, so
// that instance is neither filled, locked nor checked.
template <class T>
T* Exactly(TObject* Obj) {
  return Obj != nullptr && &Obj->ClassType() == &T::StaticClass() ? static_cast<T*>(Obj) : nullptr;
}
}  // namespace

// ---- Redraws -----------------------------------------------------------------------------------

void TQorFileDataSource::RefreshIfActive() {
  if (FDataSet != nullptr && FDataSet->Active()) RefreshControls();
}

void TQorFileDataSource::RefreshControls() { RefreshFields(true); }

void TQorFileDataSource::RefreshFieldControls() { RefreshFields(false); }

// One walk for both redraws: RefreshControls empties the edits and labels while a record is
// inserted and redraws the grids; RefreshFieldControls fills edits and labels from the current
// record in every state but "Edit" and leaves the grids alone.
void TQorFileDataSource::RefreshFields(bool Full) {
  if (FDataSet == nullptr || FDataSet->Engine() == nullptr) return;
  IFileDataSet& Engine = *FDataSet->Engine();
  // While a record is being edited the controls keep what the user typed.
  if (StateIs(Engine, "Edit")) return;
  // Only controls given an engine value are recorded here. An edit emptied while inserting or
  // while the engine is inactive gets no record, and FieldControlsBehind then reports it as
  // behind.
  FShownValues.clear();
  const int Count = FControlList->Count();
  for (int I = 0; I < Count; ++I) {
    if (auto* Edit = Exactly<TQorFileDBEdit>(EntryAt(I))) {
      if (Full && StateIs(Engine, "Insert")) {
        Edit->SetText("");
      } else if (!(Engine.GetActive() == true)) {
        Edit->SetText("");
      } else if (!IsBlank(Edit->DataField())) {
        const std::string Value = Engine.GetFieldValue(Edit->DataField()).ToString();
        FShownValues.emplace_back(Edit, Value);
        if (Edit->OnBeforeGetData.Assigned()) Edit->OnBeforeGetData(Edit, Value);
        Edit->SetText(Value);
        if (Edit->OnAfterGetData.Assigned()) Edit->OnAfterGetData(Edit, Value);
      }
    }
    if (auto* Label = Exactly<TQorFileDBText>(EntryAt(I))) {
      if (Full && StateIs(Engine, "Insert")) {
        Label->SetCaption("");
      } else if (!(Engine.GetActive() == true)) {
        Label->SetCaption(Label->Name());
      } else if (!IsBlank(Label->DataField())) {
        const std::string Value = Engine.GetFieldValue(Label->DataField()).ToString();
        FShownValues.emplace_back(Label, Value);
        Label->SetCaption(Value);
      }
    }
    if (Full) {
      // Grids are redrawn only by RefreshControls.
      if (IDataSourceGrid* Grid = AsDataSourceGrid(EntryAt(I))) Grid->RefreshGridWindow(Engine);
    }
  }
}

// Returns true when any edit or label with a field has no recorded value, or has a recorded value
// that differs from the engine's current one. For example, a control registered after the last
// redraw counts as behind.
bool TQorFileDataSource::FieldControlsBehind(IFileDataSet& Engine) const {
  const auto Shown = [this](const TObject* Control) -> const std::string* {
    for (const auto& [Who, Value] : FShownValues)
      if (Who == Control) return &Value;
    return nullptr;
  };
  const int Count = FControlList->Count();
  for (int I = 0; I < Count; ++I) {
    std::string Field;
    if (auto* Edit = Exactly<TQorFileDBEdit>(EntryAt(I)))
      Field = Edit->DataField();
    else if (auto* Label = Exactly<TQorFileDBText>(EntryAt(I)))
      Field = Label->DataField();
    else
      continue;
    if (IsBlank(Field)) continue;
    const std::string* Value = Shown(EntryAt(I));
    if (Value == nullptr || *Value != Engine.GetFieldValue(Field).ToString()) return true;
  }
  return false;
}

// Field controls are compared and redrawn only in Browse. Navigators and key locks are refreshed
// in every state while the data set is active.
void TQorFileDataSource::ShowCurrentRecord() {
  if (FDataSet == nullptr || FDataSet->Engine() == nullptr || !FDataSet->Active()) return;
  IFileDataSet& Engine = *FDataSet->Engine();
  if (StateIs(Engine, "Browse")) {
    KeepCurrentRecordsShown(Engine);
    if (FieldControlsBehind(Engine)) RefreshFieldControls();
  }
  RefreshNavigators();
}

// Returns whether the form may close. Outside Edit and Insert it always may. No cancels the record
// and allows closing. Yes posts the record. Any other answer keeps the form open.
bool TQorFileDataSource::FormCloseQuery() {
  if (FDataSet == nullptr || FDataSet->Engine() == nullptr || !FDataSet->Active()) return true;
  IFileDataSet& Engine = *FDataSet->Engine();
  if (!StateIs(Engine, "Edit") && !StateIs(Engine, "Insert")) return true;
  const int Answer = MessageDlg(SaveQuestion, mtConfirmation, mbYesNoCancel);
  if (Answer == mrNo) {
    Engine.Cancel();
    return true;
  }
  if (Answer != mrYes) return false;
  try {
    PrepareGridsForPost();
    Engine.Post();
  } catch (const std::exception& E) {
    Application->HandleException(E);
    return false;
  }
  RefreshNavigators();
  // A post that returns without throwing yet leaves the engine in Edit or Insert still keeps the
  // form open.
  return !StateIs(Engine, "Edit") && !StateIs(Engine, "Insert");
}

// Each navigator's buttons are set from the engine state. In a state other than the four tested
// below, they stay as they were.
void TQorFileDataSource::RefreshNavigators() {
  if (FDataSet == nullptr || FDataSet->Engine() == nullptr) return;
  IFileDataSet& Engine = *FDataSet->Engine();
  const int Count = FControlList->Count();
  for (int I = 0; I < Count; ++I) {
    // A key edit takes typing only while a record is inserted; it says so whatever the state.
    if (auto* Edit = Exactly<TQorFileDBEdit>(EntryAt(I))) Edit->UpdateKeyFieldLock();
    auto* Nav = Exactly<TQorFileDBNavigator>(EntryAt(I));
    if (Nav == nullptr) continue;
    if (StateIs(Engine, "InActive"))
      Nav->SetButtonsEnabled(false, false, false, false, false, false, false, false, false, false);
    if (StateIs(Engine, "Browse")) {
      // Read-only data leaves only the four moves and Query enabled. Bof is tested before Eof, so
      // in a one-record view where both hold, only First is disabled.
      if (!(Engine.GetDataReadOnly() == false))
        Nav->SetButtonsEnabled(true, true, true, true, false, false, false, true, false, false);
      else if (Engine.GetBof() == true)
        Nav->SetButtonsEnabled(false, true, true, true, true, true, true, true, false, false);
      else if (Engine.GetEof() == true)
        Nav->SetButtonsEnabled(true, true, true, false, true, true, true, true, false, false);
      else
        Nav->SetButtonsEnabled(true, true, true, true, true, true, true, true, false, false);
    }
    // While inserting, and likewise while editing, only Save and Cancel are enabled.
    if (StateIs(Engine, "Insert"))
      Nav->SetButtonsEnabled(false, false, false, false, false, false, false, false, true, true);
    if (StateIs(Engine, "Edit"))
      Nav->SetButtonsEnabled(false, false, false, false, false, false, false, false, true, true);
  }
}

}  // namespace qf
