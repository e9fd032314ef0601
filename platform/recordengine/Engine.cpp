// TRecordEngine: opening and closing, field information, state, notifications, access rights and
// triggers.
#include "platform/recordengine/Engine.h"

#include "platform/recordengine/FileText.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

// Indexed by TState's value, so the order must stay Inactive, Browse, Insert, Edit, Cancel.
const char* const StateNames[] = {"InActive", "Browse", "Insert", "Edit", "Cancel"};

const char* const MomentNames[] = {"",           "BeforeInsert", "AfterInsert",  "BeforeEdit", "AfterEdit",
                                   "BeforeDelete", "AfterDelete", "BeforePost", "AfterPost"};
// Only the before-moments have a step name, because only their abort is reported; TrNoop marks the
// texts, and RunTriggers translates them when it uses them.
const char* const StepNames[] = {"", TrNoop("the insert"), "", TrNoop("the edit"), "", TrNoop("the delete"),
                                 "", TrNoop("the post"),   ""};

bool IsBefore(TCallTriggerTiming M) {
  return M == trgBeforeInsert || M == trgBeforeEdit || M == trgBeforeDelete || M == trgBeforePost;
}

}  // namespace

TRecordEngine::TRecordEngine() = default;

TRecordEngine::~TRecordEngine() = default;

// Each supported interface returns this cast to that base and takes a reference for the caller;
// IUnknown goes through IFileDataSet, and any other interface clears Object and answers false.
bool TRecordEngine::QueryInterface(const TGUID& Iid, void** Object) {
  if (Iid == IUnknown::IID() || Iid == IFileDataSet::IID()) {
    *Object = static_cast<IFileDataSet*>(this);
    AddRef();
    return true;
  }
  if (Iid == IOthersChanges::IID()) {
    *Object = static_cast<IOthersChanges*>(this);
    AddRef();
    return true;
  }
  if (Iid == IFieldOrder::IID()) {
    *Object = static_cast<IFieldOrder*>(this);
    AddRef();
    return true;
  }
  *Object = nullptr;
  return false;
}

// ---- Lifecycle ----------------------------------------------------------------------------------

TEngineValue TRecordEngine::Open() {
  // Opening an open table does nothing and still reports success.
  if (FStore) return true;
  if (FStepDepth > 0) throw EEngineError(Tr("%1 cannot run inside a handler or trigger of another step", {"Open"}));
  // Schema and store are built in locals first, so if either throws, FSchema and FStore stay as
  // they were.
  auto Schema = std::make_unique<TSchema>(LoadSchemaFile(FSchemaFileName));
  auto Store = OpenRecordStore(*Schema, FRelaxedDurability);
  FSchema = std::move(Schema);
  FStore = std::move(Store);
  try {
    try {
      // The filter applied before is taken again against the newly loaded schema.
      TakeFilter(std::vector<TFilterCommand>(FAppliedFilter));
    } catch (const EEngineError&) {
      // A filter made for another schema: the table opens unfiltered; the data set gives its
      // lines again after Open, and AddFilterCommand reports what does not fit.
      FAppliedFilter.clear();
      FAppliedFields.clear();
      FFilterWanted = false;
    }
    // LoadKeys(true) may start from the store's compact copy of the keys; when it did, CatchUp
    // takes in the log entries written after that copy.
    if (LoadKeys(true)) CatchUp();
    if (FFilterWanted) ApplyFilter();
  } catch (...) {
    FStore.reset();
    FRecords.Clear();
    FView.Clear();
    throw;
  }
  SetState(TState::Browse);
  return true;
}

void TRecordEngine::Close() {
  if (!FStore) return;
  if (FStepDepth > 0) throw EEngineError(Tr("%1 cannot run inside a handler or trigger of another step", {"Close"}));
  // Everything read from the store is dropped, but FSchema stays, so field counts and names still
  // answer after Close.
  FPending.reset();
  FResyncQueue.clear();
  FTakeInRows.clear();
  FOrderField = -1;
  FReadAhead.clear();
  FView.Clear();
  FRecords.Clear();
  FStore.reset();
  SetState(TState::Inactive);
}

std::string TRecordEngine::CheckIntegrity() {
  RequireOpen("CheckIntegrity");
  return FStore->IntegrityCheck();
}

void TRecordEngine::SetEngineOptionB(const TEngineValue& Value) {
  // The option is kept while closed, so the next Open passes it to OpenRecordStore; an open store
  // is switched at once.
  FRelaxedDurability = Value == true;
  if (FStore) FStore->SetRelaxedDurability(FRelaxedDurability);
}

// ---- State --------------------------------------------------------------------------------------

TEngineValue TRecordEngine::GetState() { return StateNames[static_cast<int>(FState)]; }

void TRecordEngine::SetState(TState S) {
  // Setting the current state again sends no notification.
  if (S == FState) return;
  FState = S;
  Notify(FOnStateChanged);
}

void TRecordEngine::RequireOpen(const char* Operation) const {
  if (!FStore) throw EEngineError(Tr("%1 needs an open table; open it first", {Operation}));
}

void TRecordEngine::RequireBrowse(const char* Operation) const {
  RequireOpen(Operation);
  if (FState == TState::Insert || FState == TState::Edit)
    throw EEngineError(FState == TState::Insert
                           ? Tr("%1 is not possible while a record is being inserted; post or cancel it first", {Operation})
                           : Tr("%1 is not possible while a record is being edited; post or cancel it first", {Operation}));
  // Even in Browse state, a handler or trigger running inside a write may not start this
  // operation.
  if (FStepDepth > 0)
    throw EEngineError(Tr("%1 cannot run inside a handler or trigger of another step", {Operation}));
}

// ---- Fields -------------------------------------------------------------------------------------

int TRecordEngine::FieldIndexOf(const TEngineValue& FieldName) const {
  // A string value is used in place without a copy; any other value is first converted to text.
  const std::string* Name = FieldName.StringPtr();
  const std::string Text = Name ? std::string() : FieldName.ToString();
  const std::string& N = Name ? *Name : Text;
  if (!FSchema) throw EEngineError(Tr("Field %1 is unknown: no table has been opened yet", {N}));
  // Exact spelling first: the common case, and cheap. Fields are mostly read one after the
  // other, so the one after the last found is tried first.
  const size_t Count = FSchema->Fields.size();
  // Example: after field 2 was found, asking for field 3's exact name matches at once without a
  // scan.
  if (const size_t Next = FLastFieldIndex + 1; Next < Count && FSchema->Fields[Next].Name == N)
    return static_cast<int>(FLastFieldIndex = Next);
  for (size_t I = 0; I < Count; ++I)
    if (FSchema->Fields[I].Name == N) return static_cast<int>(FLastFieldIndex = I);
  // A name neither exact scan matched is left to TSchema::FieldIndex; a hit there does not move
  // FLastFieldIndex.
  const int I = FSchema->FieldIndex(N);
  if (I < 0) throw EEngineError(Tr("Table %1 has no field named \"%2\"", {FSchema->TableName, N}));
  return I;
}

TEngineValue TRecordEngine::GetFieldCount() {
  return FSchema ? static_cast<int32_t>(FSchema->Fields.size()) : 0;
}

TEngineValue TRecordEngine::GetFieldName(const TEngineValue& Index) {
  const int32_t I = Index.ToInteger();
  const int32_t N = FSchema ? static_cast<int32_t>(FSchema->Fields.size()) : 0;
  if (!FSchema) throw EEngineError(Tr("Field %1 is unknown: no table has been opened yet", {std::to_string(I)}));
  // Indexes count from 0: a table of 5 fields accepts 0 to 4.
  if (I < 0 || I >= N)
    throw EEngineError(Tr("Field index %1 is out of range: table %2 has %3 fields, numbered from 0",
                          {std::to_string(I), FSchema->TableName, std::to_string(N)}));
  return FSchema->Fields[static_cast<size_t>(I)].Name;
}

TEngineValue TRecordEngine::GetFieldSize(const TEngineValue& FieldName) {
  // FieldIndexOf throws when no schema was ever loaded, so FSchema is never dereferenced null
  // here.
  return static_cast<int32_t>(FSchema->Fields[static_cast<size_t>(FieldIndexOf(FieldName))].Size);
}

TEngineValue TRecordEngine::FieldExists(const TEngineValue& FieldName) {
  // Unlike FieldIndexOf this never throws: no schema or an unknown name simply answers false.
  return FSchema != nullptr && FSchema->FieldIndex(FieldName.ToString()) >= 0;
}

TEngineValue TRecordEngine::IsKeyField(const TEngineValue& FieldName) {
  if (!FSchema) return false;
  const int I = FSchema->FieldIndex(FieldName.ToString());
  return I >= 0 && FSchema->Fields[static_cast<size_t>(I)].Key;
}

// ---- Access -------------------------------------------------------------------------------------

unsigned TRecordEngine::Rights() const {
  // Without loaded rules every right is granted; with rules, an unlisted user and no default line
  // give 0.
  return FAccessRules ? FAccessRules->RightsOf(FAccessUser) : static_cast<unsigned>(arAll);
}

// Rights 0 means reading only, so a user without insert, edit and delete sees the data as
// read-only.
TEngineValue TRecordEngine::GetDataReadOnly() { return FDataReadOnly || Rights() == 0; }

void TRecordEngine::RequireRight(unsigned Right, const char* Doing) const {
  // The read-only flag is checked first and wins over any rights.
  if (FDataReadOnly) throw EEngineError(Tr("The data is read-only; it is not possible to %1", {Doing}));
  if ((Rights() & Right) != 0) return;
  // Reached only when a nonzero Right is missing, which needs loaded rules, since without them
  // Rights() is arAll.
  std::string Source = FAccessRules->FileName.empty() ? std::string(Tr("no access file could be loaded"))
                                                      : Tr("access file %1", {FAccessRules->FileName});
  throw EEngineError(Tr("User \"%1\" may not %2 (%3)", {FAccessUser, Doing, Source}));
}

void TRecordEngine::LoadAccessFile(const TEngineValue& FileName) {
  const std::string Name = FileName.ToString();
  try {
    FAccessRules = LoadAccessRules(Name);
  } catch (const EEngineError& E) {
    // Rights from an access file are never more than it grants: without a readable file, none.
    TAccessRules None;
    // After a failed load the rules hold no users and no default, so everyone gets 0; FileName
    // names the resolved path for later messages, but stays empty for a blank name or one holding
    // a NUL, where no path is resolved.
    None.FileName = Trim(Name).empty() || Name.find('\0') != std::string::npos
                        ? std::string()
                        : ResolvePath(Name, CurrentFolder());
    FAccessRules = std::move(None);
    const std::string Who = FAccessUser.empty() ? std::string(Tr("the access user")) : Tr("user \"%1\"", {FAccessUser});
    throw EEngineError(Tr("%1; %2 may only read until an access file is loaded", {E.Message(), Who}));
  }
}

// ---- Triggers -----------------------------------------------------------------------------------

void TRecordEngine::RunTriggers(TCallTriggerTiming Moment) {
  if (FMethods == nullptr) return;
  // By index, so a handler that changes the collection does not leave us on a freed item.
  for (int I = 0; I < FMethods->Count(); ++I) {
    auto* Item = static_cast<TDbProcItem*>(FMethods->Items(I));
    if (!Item->BeATrigger() || Item->TriggerTime() != Moment || !Item->OnExecuteProc.Assigned()) continue;
    // The handler may free its own item, and with it the event: the name for the message is
    // taken before, and a copy of the handler is what runs.
    const std::string Name = !IsBefore(Moment)           ? std::string()
                             : Item->ProcDescrip().empty() ? Item->GetDisplayName()
                                                           : Item->ProcDescrip();
    const TDbProcItemEvent::THandler Handler = Item->OnExecuteProc.Handler();
    bool Abort = false;
    Handler(Item, FAccessUser, Abort);
    // An after-moment handler's Abort is ignored; a before-moment abort throws at once, and later
    // triggers of that moment do not run.
    if (Abort && IsBefore(Moment))
      throw EEngineError(Tr("Trigger \"%1\" (%2) stopped %3; nothing was changed",
                            {Name, MomentNames[Moment], Tr(StepNames[Moment])}));
  }
}

}  // namespace qf
