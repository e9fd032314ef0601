/*
 * Implements the recording fake. Every IFileDataSet method first goes through Call, which appends
 * the call to the shared trace and then raises EEngineError if FailOn names it. Answers come from
 * the public script fields. Cursor moves change RecNo only when MovingCursor is set, and handlers
 * run through Fire, which FireHandlers can silence. TFakeEngineScope registers a factory whose
 * engines all share one trace, and it keeps a reference to each one.
 */
#include "tests/support/FakeEngine.h"

using namespace qf;

TFakeEngine::TFakeEngine(std::shared_ptr<TTrace> Trace) : FTrace(std::move(Trace)) {}

// Arguments become text through ToString and are joined by commas, and a call without arguments
// gets no parentheses. For example, SetFieldValue with "Company" and "X" records
// "SetFieldValue(Company,X)".
void TFakeEngine::Call(const std::string& Name, const std::vector<TEngineValue>& Args) {
  std::string Entry = Name;
  if (!Args.empty()) {
    Entry += '(';
    for (size_t I = 0; I < Args.size(); ++I) Entry += (I > 0 ? "," : "") + Args[I].ToString();
    Entry += ')';
  }
  FTrace->Add(Entry);
  // The check comes after the trace entry, so a refused call still shows in the trace. An empty
  // FailOn makes no call fail. FailOn is compared with the name only, never with the arguments.
  if (!FailOn.empty() && FailOn == Name) throw EEngineError("The engine refused " + Name);
}

void TFakeEngine::Fire(const TEngineHandler& Handler) {
  // Skipped when FireHandlers is false or no handler was registered.
  if (FireHandlers && Handler) Handler();
}
void TFakeEngine::FireDataChanged() { Fire(FDataChanged); }
void TFakeEngine::FireBeforePost() { Fire(FBeforePost); }
void TFakeEngine::FireStateChanged() { Fire(FStateChanged); }
void TFakeEngine::FireViewReset() { Fire(FViewReset); }

// IFileDataSet and IUnknown are both answered with the same IFileDataSet pointer, plus a reference
// for the caller. Any other identifier yields a null object and false.
bool TFakeEngine::QueryInterface(const TGUID& Iid, void** Object) {
  if (Iid == IFileDataSet::IID() || Iid == IUnknown::IID()) {
    *Object = static_cast<IFileDataSet*>(this);
    AddRef();
    return true;
  }
  *Object = nullptr;
  return false;
}

// The comma operator records the registration, without arguments, before storing the handler. If
// FailOn names this call, the handler is never stored.
void TFakeEngine::RegisterDataChangedHandler(TEngineHandler H) { Call("RegisterDataChangedHandler"), FDataChanged = std::move(H); }
void TFakeEngine::RegisterBeforePostHandler(TEngineHandler H) { Call("RegisterBeforePostHandler"), FBeforePost = std::move(H); }
void TFakeEngine::RegisterStateChangedHandler(TEngineHandler H) { Call("RegisterStateChangedHandler"), FStateChanged = std::move(H); }
void TFakeEngine::RegisterViewResetHandler(TEngineHandler H) { Call("RegisterViewResetHandler"), FViewReset = std::move(H); }
void TFakeEngine::SetDbMethods(TDbMethods* Methods) { Call("SetDbMethods"), DbMethods = Methods; }

// With OpenActivates false, Active and State stay as scripted, and Open still answers Active.
TEngineValue TFakeEngine::Open() {
  Call("Open");
  if (OpenActivates) {
    Active = true;
    State = "Browse";
  }
  return Active;
}

void TFakeEngine::Close() {
  Call("Close");
  Active = false;
  State = "InActive";
}

TEngineValue TFakeEngine::GetAccessUser() { return Call("GetAccessUser"), AccessUser; }
void TFakeEngine::SetAccessUser(const TEngineValue& V) { Call("SetAccessUser", {V}), AccessUser = V.ToString(); }
void TFakeEngine::SetAccessFile(const TEngineValue& V) { Call("SetAccessFile", {V}); }
TEngineValue TFakeEngine::GetBof() { return Call("GetBof"), Bof; }
TEngineValue TFakeEngine::GetEof() { return Call("GetEof"), Eof; }
// Emptiness is derived from RecordCount alone, never from Values.
TEngineValue TFakeEngine::GetIsEmpty() { return Call("GetIsEmpty"), RecordCount == 0; }
TEngineValue TFakeEngine::GetRecordCount() { return Call("GetRecordCount"), RecordCount; }
TEngineValue TFakeEngine::GetFieldCount() { return Call("GetFieldCount"), static_cast<int32_t>(FieldNames.size()); }
void TFakeEngine::MoveTo(int Position) {
  // With RecordCount 5, Position 0 gives RecNo 1, 7 gives 5 and 3 gives 3. With MovingCursor off
  // or no records, RecNo is left untouched.
  if (!MovingCursor || RecordCount <= 0) return;
  RecNo = Position < 1 ? 1 : Position > RecordCount ? RecordCount : Position;
}

// The data-changed handler fires even when MoveTo leaves RecNo where it was.
void TFakeEngine::First() { Call("First"), MoveTo(1), FireDataChanged(); }
void TFakeEngine::Prior() { Call("Prior"), MoveTo(RecNo - 1), FireDataChanged(); }
void TFakeEngine::Next() { Call("Next"), MoveTo(RecNo + 1), FireDataChanged(); }
void TFakeEngine::Last() { Call("Last"), MoveTo(RecordCount), FireDataChanged(); }

void TFakeEngine::Insert() {
  Call("Insert");
  State = "Insert";
  FireStateChanged();
  // As the real engine does: the redraw in state "Insert" empties the bound controls.
  FireDataChanged();
}

void TFakeEngine::Edit() {
  Call("Edit");
  State = "Edit";
  FireStateChanged();
}

// Delete changes neither RecordCount nor RecNo.
void TFakeEngine::Delete() { Call("Delete"), FireDataChanged(); }

TEngineValue TFakeEngine::Post() {
  Call("Post");
  // Runs while State is still the editing state ("Insert" or "Edit"), so the before-post handler
  // sees it.
  FireBeforePost();
  State = "Browse";
  FireStateChanged();
  FireDataChanged();
  // Answers the scripted PostResult whatever happened, and Values keep what was set.
  return PostResult;
}

TEngineValue TFakeEngine::GetState() { return Call("GetState"), State; }

TEngineValue TFakeEngine::GetFieldName(const TEngineValue& Index) {
  Call("GetFieldName", {Index});
  const int I = Index.ToInteger();
  // An index outside FieldNames answers an empty string.
  return I >= 0 && I < static_cast<int>(FieldNames.size()) ? FieldNames[static_cast<size_t>(I)] : std::string();
}

TEngineValue TFakeEngine::GetFieldValue(const TEngineValue& Name) {
  Call("GetFieldValue", {Name});
  // A set RecordValue takes precedence over Values. GetPendingFieldValue always reads Values, so
  // what SetFieldValue stored shows there.
  if (RecordValue) return RecordValue(RecNo, Name.ToString());
  auto It = Values.find(Name.ToString());
  return It == Values.end() ? std::string() : It->second;
}

TEngineValue TFakeEngine::GetPendingFieldValue(const TEngineValue& Name) {
  Call("GetPendingFieldValue", {Name});
  auto It = Values.find(Name.ToString());
  return It == Values.end() ? std::string() : It->second;
}

void TFakeEngine::SetFieldValue(const TEngineValue& Name, const TEngineValue& Value) {
  Call("SetFieldValue", {Name, Value});
  // Stores the value as text, replacing any earlier value of the same field.
  Values[Name.ToString()] = Value.ToString();
}

TEngineValue TFakeEngine::GetActive() { return Call("GetActive"), Active; }
TEngineValue TFakeEngine::GetResyncCount() { return Call("GetResyncCount"), ResyncCount; }
TEngineValue TFakeEngine::GetFiltered() { return Call("GetFiltered"), Filtered; }
void TFakeEngine::SetFiltered(const TEngineValue& V) { Call("SetFiltered", {V}), Filtered = V, FireDataChanged(); }
TEngineValue TFakeEngine::IsKeyField(const TEngineValue& Name) {
  return Call("IsKeyField", {Name}), KeyFields.count(Name.ToString()) > 0;
}

void TFakeEngine::Cancel() {
  Call("Cancel");
  // Passes through a transient "Cancel" state, so the state-changed handler runs twice: once
  // seeing "Cancel" and once seeing "Browse".
  State = "Cancel";
  FireStateChanged();
  State = "Browse";
  FireStateChanged();
  FireDataChanged();
}

TEngineValue TFakeEngine::GetRecNo() { return Call("GetRecNo"), RecNo; }
void TFakeEngine::GotoFilteredPosition(const TEngineValue& P) { Call("GotoFilteredPosition", {P}), MoveTo(P.ToInteger()); }
// Unlike Next and Prior, the step moves fire no data-changed handler.
void TFakeEngine::StepNext() { Call("StepNext"), MoveTo(RecNo + 1); }
void TFakeEngine::StepPrior() { Call("StepPrior"), MoveTo(RecNo - 1); }
void TFakeEngine::GotoRecNo(const TEngineValue& P) { Call("GotoRecNo", {P}), MoveTo(P.ToInteger()); }
void TFakeEngine::ClearFilterCommands() { Call("ClearFilterCommands"); }
TEngineValue TFakeEngine::GetFieldSize(const TEngineValue& Name) {
  Call("GetFieldSize", {Name});
  auto It = FieldSizes.find(Name.ToString());
  // A field not listed in FieldSizes answers 20.
  return It == FieldSizes.end() ? 20 : It->second;
}
void TFakeEngine::LoadAccessFile(const TEngineValue& V) { Call("LoadAccessFile", {V}); }
// Accepts every line unless FailOn refuses it; nothing is stored.
TEngineValue TFakeEngine::AddFilterCommand(const TEngineValue& Line) { return Call("AddFilterCommand", {Line}), true; }

TEngineValue TFakeEngine::FieldExists(const TEngineValue& Name) {
  Call("FieldExists", {Name});
  for (const auto& F : FieldNames)
    if (F == Name.ToString()) return true;
  return false;
}

void TFakeEngine::SetEngineOptionA(const TEngineValue& V) { Call("SetEngineOptionA", {V}); }
void TFakeEngine::SetEngineOptionB(const TEngineValue& V) { Call("SetEngineOptionB", {V}); }
// Only recorded, so ResyncCount stays as scripted after any number of steps.
void TFakeEngine::ResyncStep() { Call("ResyncStep"); }
TEngineValue TFakeEngine::GetDataReadOnly() { return Call("GetDataReadOnly"), DataReadOnly; }
void TFakeEngine::SetDataReadOnly(const TEngineValue& V) { Call("SetDataReadOnly", {V}), DataReadOnly = V; }
TEngineValue TFakeEngine::IsRecordChanged() { return Call("IsRecordChanged"), RecordChanged; }
void TFakeEngine::SetSchemaFileName(const TEngineValue& V) { Call("SetSchemaFileName", {V}); }
TEngineValue TFakeEngine::GetOrderByDesc() { return Call("GetOrderByDesc"), OrderByDesc; }
void TFakeEngine::SetOrderByDesc(const TEngineValue& V) { Call("SetOrderByDesc", {V}), OrderByDesc = V, FireDataChanged(); }

// ---- Registration under CoFileDataSet ------------------------------------------------------------

TFakeEngineScope::TFakeEngineScope() : FTrace(std::make_shared<TTrace>()) {
  CoInitialize();
  CoRegisterClassFactory(
      CoFileDataSet::CLSID(),
      [this]() -> IUnknown* {
        auto* Engine = new TFakeEngine(FTrace);
        FEngines.emplace_back(static_cast<IFileDataSet*>(Engine));  // the scope's own reference
        Engine->AddRef();                                           // the caller's reference
        // Runs before the engine is returned, so the script is in place before the caller's first
        // call.
        if (OnCreate) OnCreate(*Engine);
        return static_cast<IFileDataSet*>(Engine);
      },
      "Recording fake engine");
}

// Members, including FEngines, are destroyed after this body, so the engines outlive the factory's
// registration.
TFakeEngineScope::~TFakeEngineScope() { CoRevokeClassFactory(CoFileDataSet::CLSID()); }

// Requires at least one created engine, since back() on an empty vector is undefined.
TFakeEngine& TFakeEngineScope::Last() const { return *static_cast<TFakeEngine*>(FEngines.back().Get()); }
