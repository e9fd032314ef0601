#include "dataset/QorFileDataSet.h"

#include "dataset/DataSourceLink.h"
#include "engine/DbMethods.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TQorFileDataSet::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TQorFileDataSet;
    TClassInfo I{"TQorFileDataSet", &TComponent::StaticClass(), {}, {}, {}};
    I.Props.push_back(BoolProperty<C>("Active", &C::Active, &C::SetActive, false));
    I.Props.push_back(StringProperty<C>("AccessFile", &C::AccessFile, &C::SetAccessFile));
    I.Props.push_back(StringProperty<C>("AccessUser", &C::AccessUser, &C::SetAccessUser));
    I.Props.push_back(StringProperty<C>("SchemaFileName", &C::SchemaFileName, &C::SetSchemaFileName));
    I.Props.push_back(BoolProperty<C>("DataReadOnly", &C::DataReadOnly, &C::SetDataReadOnly));
    I.Props.push_back(StringsProperty<C>("FilterCommand", &C::FilterCommand, &C::SetFilterCommand));
    I.Props.push_back(CollectionProperty<C>("DBMethods", &C::DBMethods));
    I.Props.push_back(BoolProperty<C>("OrderByDesc", &C::OrderByDesc, &C::SetOrderByDesc));
    // Written only while the view is ordered by a field, so forms stored in key order read as before.
    TPropInfo OrderField = StringProperty<C>("OrderField", &C::OrderField, &C::SetOrderField);
    OrderField.IsStored = [](TPersistent& O) { return !static_cast<C&>(O).OrderField().empty(); };
    I.Props.push_back(std::move(OrderField));
    I.CreateComponent = [](TComponent* AOwner) { return new TQorFileDataSet(AOwner); };
    return I;
  }();
  return Info;
}

namespace {
// The runtime is initialised for the thread before the component exists; the result does not
// matter (a second initialisation is harmless) and the data set never uninitialises it.
TComponent* InitialiseRuntime(TComponent* AOwner) {
  CoInitialize();
  return AOwner;
}
}  // namespace

TQorFileDataSet::TQorFileDataSet(TComponent* AOwner) : TComponent(InitialiseRuntime(AOwner)) {
  FEngine = CoFileDataSet::Create();
  FFilterLines = std::make_unique<TStringList>();
  FFieldList = std::make_unique<TStringList>();
  FEngine->RegisterDataChangedHandler([this] { DoDataChanged(); });
  FEngine->RegisterBeforePostHandler([this] { DoBeforePost(); });
  FEngine->RegisterStateChangedHandler([this] { DoStateChanged(); });
  FEngine->RegisterViewResetHandler([this] { DoViewReset(); });
  FDBMethods = std::make_unique<TDbMethods>(this);
  FEngine->SetEngineOptionA(false);
  FEngine->SetEngineOptionB(false);
}

TQorFileDataSet::~TQorFileDataSet() {
  Destroying();
  // The engine is released, not closed: with the only reference gone it ends itself.
  FEngine.Reset();
  FreeFieldList();
  FFieldList.reset();
  FFilterLines->Clear();
  FFilterLines.reset();
  FDBMethods.reset();
}

void TQorFileDataSet::FreeFieldList() {
  while (FFieldList->Count() > 0) {
    auto* Field = static_cast<TWarpField*>(FFieldList->Objects(0));
    if (Field != nullptr) Field->SetDataSet(nullptr);
    delete Field;
    FFieldList->Delete(0);
  }
}

// ---- Properties --------------------------------------------------------------------------------

void TQorFileDataSet::SetActive(bool Value) {
  FActivatePending = false;
  FViewOrderKnown = false;
  if (!FEngine) return;
  if (Value)
    Activate();
  else
    Deactivate();
}

void TQorFileDataSet::SetAccessFile(const TQorFileDbFileStr& Value) {
  FAccessFile = Value;
  if (FEngine) FEngine->SetAccessFile(FAccessFile);
}

void TQorFileDataSet::SetAccessUser(const std::string& Value) {
  FAccessUser = Value;
  if (FEngine) FEngine->SetAccessUser(FAccessUser);
}

void TQorFileDataSet::SetSchemaFileName(const TQorFileDbSchemaFileStr& Value) {
  FSchemaFileName = Value;
  if (FEngine) FEngine->SetSchemaFileName(FSchemaFileName);
}

void TQorFileDataSet::SetDataReadOnly(bool Value) {
  // An open engine keeps the access it was opened with; the write is dropped silently.
  if (!FEngine || FActive) return;
  FDataReadOnly = Value;
  FEngine->SetDataReadOnly(FDataReadOnly);
}

void TQorFileDataSet::SetFilterCommand(TStrings* Value) {
  if (Value == nullptr) {
    FFilterLines->Clear();
    return;
  }
  FFilterLines->Assign(Value);
}

void TQorFileDataSet::SetDBMethods(TDbMethods* Value) {
  if (Value == FDBMethods.get()) return;
  if (Value == nullptr)
    FDBMethods->Clear();
  else
    FDBMethods->Assign(Value);
}

bool TQorFileDataSet::OrderByDesc() const { return FEngine && FEngine->GetOrderByDesc() == true; }

void TQorFileDataSet::SetOrderByDesc(bool Value) {
  if (FEngine && FActive) SettleBeforeViewChange();
  FViewOrderKnown = false;
  if (FEngine) FEngine->SetOrderByDesc(Value);
  FViewOrderKnown = false;
  FOrderField.clear();
}

std::string TQorFileDataSet::OrderField() const {
  if (!FActive || !FEngine) return FOrderField;
  if (!FViewOrderKnown) {
    TComPtr<IFieldOrder> Order = FieldOrderOf(FEngine.Get());
    FViewOrderRead = Order ? Order->GetViewOrderField() : std::string();
    FViewOrderKnown = true;
  }
  return FViewOrderRead;
}

void TQorFileDataSet::SetOrderField(const std::string& Value) { SetViewOrder(Value, OrderByDesc()); }

void TQorFileDataSet::SetViewOrder(const std::string& Field, bool Descending) {
  if (!FActive || !FEngine) {
    FOrderField = Field;
    if (FEngine) FEngine->SetOrderByDesc(Descending);
    return;
  }
  SettleBeforeViewChange();
  FViewOrderKnown = false;
  TComPtr<IFieldOrder> Order = FieldOrderOf(FEngine.Get());
  if (Order) {
    Order->SetViewOrder(Field, Descending);
    FViewOrderKnown = false;
    FOrderField = Order->GetViewOrderField();
  } else {
    FEngine->SetOrderByDesc(Descending);
    FOrderField.clear();
  }
}

// ---- Public operations -------------------------------------------------------------------------

bool TQorFileDataSet::IsEmpty() { return FEngine->GetIsEmpty() == true; }
void TQorFileDataSet::SetFiltered(bool Value) {
  if (FActive) SettleBeforeViewChange();
  FEngine->SetFiltered(Value);
}

// The engine keeps the edited record while its view changes, but the current position would then
// stand on another record, whose row the person would type into: the edit is settled first.
void TQorFileDataSet::SettleBeforeViewChange() {
  const std::string State = FEngine->GetState().ToString();
  if (State != "Edit" && State != "Insert") return;
  if (FDataSourceLink == nullptr)
    throw Exception(Tr("Post or cancel the record being edited before the filter or the order changes"));
  if (!FDataSourceLink->SettleEditedRecord()) throw EAbort("the record being edited stays");
}
int TQorFileDataSet::RecordCount() { return FEngine->GetRecordCount().ToInteger(); }
void TQorFileDataSet::Delete() { FEngine->Delete(); }
void TQorFileDataSet::Insert() { FEngine->Insert(); }
bool TQorFileDataSet::Post() { return FEngine->Post() == true; }
std::string TQorFileDataSet::FieldName(int Index) { return FEngine->GetFieldName(Index).ToString(); }
int TQorFileDataSet::RecNo() { return FEngine->GetRecNo().ToInteger(); }
bool TQorFileDataSet::AddFilterCommand(const std::string& Line) {
  return FEngine->AddFilterCommand(Line) == true;
}
void TQorFileDataSet::ClearFilterCommands() { FEngine->ClearFilterCommands(); }
std::string TQorFileDataSet::PendingValue(const std::string& Name) {
  return FEngine->GetPendingFieldValue(Name).ToString();
}

TWarpFieldRef TQorFileDataSet::FieldByName(const std::string& Name) const {
  for (int I = 0; I < FFieldList->Count(); ++I)
    if (SameText(FFieldList->Strings(I), Name)) return static_cast<TWarpField*>(FFieldList->Objects(I));
  return nullptr;
}

void TQorFileDataSet::ApplyDbMethods() { FEngine->SetDbMethods(FDBMethods.get()); }

// ---- Opening and closing -----------------------------------------------------------------------

void TQorFileDataSet::Activate() {
  if (IsLoading()) {
    FActivatePending = true;
    return;
  }
  try {
    OpenAndApply();
    if (!FActive) return;
    CompleteActivation();
  } catch (...) {
    AbandonActivation();
    throw;
  }
}

void TQorFileDataSet::AbandonActivation() noexcept {
  // An activation is all or nothing: a data set that could not finish opening is left closed,
  // with no accessors and its controls drawn as for a closed data set, and the caller gets the
  // error. What fails here is passed over so that the first error is the one reported.
  FActive = false;
  FViewOrderKnown = false;
  FreeFieldList();
  try {
    FEngine->Close();
  } catch (...) {
  }
  if (FDataSourceLink == nullptr) return;
  try {
    FDataSourceLink->RefreshControls();
    FDataSourceLink->ResetGridTops();
    FDataSourceLink->RefreshNavigators();
    FDataSourceLink->UpdateGridStates();
  } catch (...) {
  }
}

void TQorFileDataSet::OpenAndApply() {
  FViewOrderKnown = false;
  FEngine->Open();
  ApplyDbMethods();
  if (!(FEngine->GetActive() == true)) {
    FActive = false;
    return;
  }
  FActive = true;
  if (FFilterLines->Count() > 0) {
    FEngine->SetFiltered(false);
    FEngine->ClearFilterCommands();
    for (int I = 0; I < FFilterLines->Count(); ++I) FEngine->AddFilterCommand(FFilterLines->Strings(I));
    FEngine->SetFiltered(true);
  }
  if (FEngine->GetAccessUser() == TEngineValue("Explorer")) FEngine->LoadAccessFile(FAccessFile);
  // A table opens on its first record, also in the order of a field.
  if (!FOrderField.empty())
    if (TComPtr<IFieldOrder> Order = FieldOrderOf(FEngine.Get())) {
      Order->SetViewOrder(FOrderField, OrderByDesc());
      FEngine->First();
    }
  if (FEngine->GetRecordCount().ToInteger() > 0 && FDataSourceLink != nullptr)
    FDataSourceLink->RefreshControls();
}

void TQorFileDataSet::CompleteActivation() {
  if (FDataSourceLink != nullptr) {
    FDataSourceLink->RefreshNavigators();
    FDataSourceLink->UpdateGridStates();
  }
  if (FFieldList->Count() > 0) return;
  const int Count = FEngine->GetFieldCount().ToInteger();
  for (int I = 0; I < Count; ++I) {
    // Owned here until the list holds it: reading the name may raise.
    auto Field = std::make_unique<TWarpField>(nullptr);
    Field->SetFieldName(FEngine->GetFieldName(I).ToString());
    Field->SetDataSet(this);
    const std::string Name = Field->FieldName();
    FFieldList->AddObject(Name, Field.get());
    Field.release();
  }
}

void TQorFileDataSet::Deactivate() {
  FEngine->Close();
  FActive = false;
  FViewOrderKnown = false;
  if (FDataSourceLink != nullptr) {
    FDataSourceLink->RefreshControls();
    FDataSourceLink->ResetGridTops();
  }
  FreeFieldList();
}

void TQorFileDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opInsert || !IsLoading() || !FActivatePending || !FEngine) return;
  // Every later insertion of the same load lands here too: an engine that opened stays open, one
  // that did not is tried again.
  try {
    if (FEngine->GetActive() == true) return;
    OpenAndApply();
  } catch (const std::exception& E) {
    FailDeferredActivation(E);
  }
}

void TQorFileDataSet::Loaded() {
  TComponent::Loaded();
  // The deferred activation ran while the references between the form's components were not yet
  // in place; now that they are, finish it as an immediate activation would have.
  if (!FActivatePending || !FActive || !FEngine) return;
  try {
    if (FEngine->GetRecordCount().ToInteger() > 0 && FDataSourceLink != nullptr)
      FDataSourceLink->RefreshControls();
    CompleteActivation();
  } catch (const std::exception& E) {
    FailDeferredActivation(E);
  }
}

void TQorFileDataSet::FailDeferredActivation(const std::exception& E) {
  // Nobody called for this activation: the form goes on loading with the data set closed, the
  // error is shown once, and the rest of the load does not try again.
  AbandonActivation();
  FActivatePending = false;
  ApplicationHandleException(E);
}

// ---- Engine handlers ---------------------------------------------------------------------------

void TQorFileDataSet::DoDataChanged() {
  if (FDataSourceLink == nullptr) return;
  // Both are read for a lighter redraw path that would keep the grids' windows; every change
  // takes the full path for now, which is always right.
  FEngine->GetOrderByDesc();
  FEngine->GetFiltered();
  FDataSourceLink->ResetGridTops();
  FDataSourceLink->RefreshNavigators();
  FDataSourceLink->RefreshControls();
}

void TQorFileDataSet::DoStateChanged() {
  if (FDataSourceLink == nullptr) return;
  FDataSourceLink->RefreshNavigators();
  FDataSourceLink->UpdateGridStates();
}

void TQorFileDataSet::DoViewReset() {
  if (FDataSourceLink == nullptr) return;
  FDataSourceLink->ResetGridTops();
}

}  // namespace qf
