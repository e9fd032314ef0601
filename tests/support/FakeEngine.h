// TFakeEngine: a recording engine for component tests.
//
// It answers from a script (plain public fields a test sets) and appends every call to a shared
// trace, one entry per call separated by ';', with the arguments in parentheses
// ("GetActive;GetState;GetFieldValue(Company)"). Tests assert whole call sequences against it.
// Other recorders (a fake data source link, event handlers in a test) append to the same trace,
// so the order between engine calls and redraw requests shows too.
//
// Behaviour kept close to the real engine where the components depend on it: Open makes it
// active (unless OpenActivates is false) in state "Browse"; Insert and Edit change the state and
// call the state-changed handler, and Insert then reports a data change as well; Post calls the
// before-post handler first, then stores, returns to "Browse" and reports state and data changes;
// Cancel reports both changes too; moves and Delete report a data change. Setting
// FireHandlers false keeps the handlers silent. FailOn names a call that raises EEngineError.
//
// TFakeEngineScope registers a factory for CoFileDataSet's class identifier for its lifetime (and
// revokes it after), keeps a reference to every engine it created so the trace stays readable
// after the data set is gone, and exposes the last one created.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/FileDataSet.h"

using namespace qf;

struct TTrace {
  std::string Text;
  void Add(const std::string& Entry) {
    if (!Text.empty()) Text += ';';
    Text += Entry;
  }
  // Returns the trace so far and starts a new one.
  std::string Take() { return std::exchange(Text, std::string()); }
  void Clear() { Text.clear(); }
};

// How often Entry stands in Trace, a text of entries separated by ';'.
inline int CountEntries(const std::string& Trace, const std::string& Entry) {
  int N = 0;
  const std::string Text = ";" + Trace + ";";
  for (size_t At = Text.find(";" + Entry + ";"); At != std::string::npos; At = Text.find(";" + Entry + ";", At + 1))
    ++N;
  return N;
}

class TFakeEngine : public TComObject, public IFileDataSet {
 public:
  explicit TFakeEngine(std::shared_ptr<TTrace> Trace);

  // ---- The script ----
  std::string State = "InActive";
  bool Active = false;
  bool OpenActivates = true;
  TEngineValue Bof = false;
  TEngineValue Eof = false;
  TEngineValue DataReadOnly = false;
  TEngineValue OrderByDesc = false;
  TEngineValue Filtered = false;
  TEngineValue PostResult = true;
  int RecordCount = 0;
  int RecNo = -1;
  std::string AccessUser;
  std::vector<std::string> FieldNames;
  std::map<std::string, std::string> Values;  // by field name, as stored
  std::set<std::string> KeyFields;
  std::string FailOn;  // a call name ("AddFilterCommand") that raises EEngineError
  bool FireHandlers = true;
  TDbMethods* DbMethods = nullptr;
  // A view of RecordCount records for grid tests: the moves (First, Prior, Next, Last, StepPrior,
  // StepNext, GotoRecNo, GotoFilteredPosition) move RecNo within 1 .. RecordCount, stopping at
  // the ends, and GetFieldValue answers RecordValue(RecNo, Field) when that is set. Off, RecNo
  // stays as scripted.
  bool MovingCursor = false;
  std::function<std::string(int RecNo, const std::string& Field)> RecordValue;
  int ResyncCount = 0;
  TEngineValue RecordChanged = false;
  // Display sizes in characters by field name; a field not listed answers 20.
  std::map<std::string, int> FieldSizes;

  const std::shared_ptr<TTrace>& Trace() const { return FTrace; }
  // Runs a handler as the engine would (empty handlers are skipped).
  void FireDataChanged();
  void FireBeforePost();
  void FireStateChanged();
  void FireViewReset();

  // IUnknown
  bool QueryInterface(const TGUID& Iid, void** Object) override;
  uint32_t AddRef() override { return DoAddRef(); }
  uint32_t Release() override { return DoRelease(); }

  // IFileDataSet
  void RegisterDataChangedHandler(TEngineHandler Handler) override;
  void RegisterBeforePostHandler(TEngineHandler Handler) override;
  void RegisterStateChangedHandler(TEngineHandler Handler) override;
  void RegisterViewResetHandler(TEngineHandler Handler) override;
  void SetDbMethods(TDbMethods* Methods) override;
  TEngineValue Open() override;
  void Close() override;
  TEngineValue GetAccessUser() override;
  void SetAccessUser(const TEngineValue& User) override;
  void SetAccessFile(const TEngineValue& FileName) override;
  TEngineValue GetBof() override;
  TEngineValue GetEof() override;
  TEngineValue GetIsEmpty() override;
  TEngineValue GetRecordCount() override;
  TEngineValue GetFieldCount() override;
  void First() override;
  void Prior() override;
  void Next() override;
  void Last() override;
  void Insert() override;
  void Edit() override;
  void Delete() override;
  TEngineValue Post() override;
  TEngineValue GetState() override;
  TEngineValue GetFieldName(const TEngineValue& Index) override;
  TEngineValue GetFieldValue(const TEngineValue& FieldName) override;
  TEngineValue GetPendingFieldValue(const TEngineValue& FieldName) override;
  void SetFieldValue(const TEngineValue& FieldName, const TEngineValue& Value) override;
  TEngineValue GetActive() override;
  TEngineValue GetResyncCount() override;
  TEngineValue GetFiltered() override;
  void SetFiltered(const TEngineValue& Value) override;
  TEngineValue IsKeyField(const TEngineValue& FieldName) override;
  void Cancel() override;
  TEngineValue GetRecNo() override;
  void GotoFilteredPosition(const TEngineValue& Position) override;
  void StepNext() override;
  void StepPrior() override;
  void GotoRecNo(const TEngineValue& Position) override;
  void ClearFilterCommands() override;
  TEngineValue GetFieldSize(const TEngineValue& FieldName) override;
  void LoadAccessFile(const TEngineValue& FileName) override;
  TEngineValue AddFilterCommand(const TEngineValue& Line) override;
  TEngineValue FieldExists(const TEngineValue& FieldName) override;
  void SetEngineOptionA(const TEngineValue& Value) override;
  void SetEngineOptionB(const TEngineValue& Value) override;
  void ResyncStep() override;
  TEngineValue GetDataReadOnly() override;
  void SetDataReadOnly(const TEngineValue& Value) override;
  TEngineValue IsRecordChanged() override;
  void SetSchemaFileName(const TEngineValue& FileName) override;
  TEngineValue GetOrderByDesc() override;
  void SetOrderByDesc(const TEngineValue& Value) override;

 private:
  void Call(const std::string& Name, const std::vector<TEngineValue>& Args = {});
  void MoveTo(int Position);
  void Fire(const TEngineHandler& Handler);

  std::shared_ptr<TTrace> FTrace;
  TEngineHandler FDataChanged, FBeforePost, FStateChanged, FViewReset;
};

class TFakeEngineScope {
 public:
  TFakeEngineScope();
  ~TFakeEngineScope();
  TFakeEngineScope(const TFakeEngineScope&) = delete;
  TFakeEngineScope& operator=(const TFakeEngineScope&) = delete;

  TFakeEngine& Last() const;
  int Created() const { return static_cast<int>(FEngines.size()); }
  TTrace& Trace() const { return *FTrace; }
  // Scripts each engine as it is created (before the data set's first call reaches it).
  std::function<void(TFakeEngine&)> OnCreate;

 private:
  std::shared_ptr<TTrace> FTrace;
  std::vector<TComPtr<IFileDataSet>> FEngines;
};
