// TRecordEngine: the embedded multi-user record engine behind IFileDataSet, on SQLite or on a
// PostgreSQL server.
//
// One engine serves one data set (which holds the only reference). Open reads the schema file,
// opens or creates the table in the store its data line names (TRecordStore: a SQLite file or a
// table on a PostgreSQL server) and reads every record's id and key into memory (TRecordTable,
// TRecordView); field values follow lazily, in batches, when they are first read. Navigation,
// record numbers and the grid's window work on memory only. Besides key order the view may be
// ordered by any field (IFieldOrder, EngineOrder.cpp), from an index the store keeps per field.
//
// States: "InActive" while closed, "Browse", "Insert" and "Edit" while a pending record (separate
// from the cursor) is edited, and "Cancel" while a cancel is being reported. Notifications, all
// synchronous and on the caller's thread, are listed in README.md; in short: state changed on
// every change of state; data changed after First, Prior, Next, Last, Delete, Post, SetFiltered and
// SetOrderByDesc; before post at the start of Post; view reset when records of the view were
// brought up to date outside those operations (ResyncStep, GotoFilteredPosition, a refused write).
//
// Several engines (in one or several processes) may share a table: each record carries a version,
// writes are refused when they would overwrite or delete a change this engine has not seen, and
// the change log of the store tells each engine what others changed (GetResyncCount/ResyncStep).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/DbMethods.h"
#include "engine/FileDataSet.h"
#include "platform/recordengine/AccessRules.h"
#include "platform/recordengine/FilterCommand.h"
#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/RecordTable.h"
#include "platform/recordengine/RecordView.h"
#include "platform/recordengine/Schema.h"

namespace qf {

// Throws EEngineError, naming the field, when Text is nothing Def can store: text that is not
// UTF-8, a NUL character, or more characters than the field's size.
void CheckFieldText(const TFieldDef& Def, const std::string& Text);

class TRecordEngine : public IFileDataSet, public IOthersChanges, public IFieldOrder, public TComObject {
 public:
  TRecordEngine();
  ~TRecordEngine() override;

  // IUnknown
  bool QueryInterface(const TGUID& Iid, void** Object) override;
  uint32_t AddRef() override { return DoAddRef(); }
  uint32_t Release() override { return DoRelease(); }

  // IFileDataSet
  void RegisterDataChangedHandler(TEngineHandler Handler) override { FOnDataChanged = std::move(Handler); }
  void RegisterBeforePostHandler(TEngineHandler Handler) override { FOnBeforePost = std::move(Handler); }
  void RegisterStateChangedHandler(TEngineHandler Handler) override { FOnStateChanged = std::move(Handler); }
  void RegisterViewResetHandler(TEngineHandler Handler) override { FOnViewReset = std::move(Handler); }
  void SetDbMethods(TDbMethods* Methods) override { FMethods = Methods; }

  TEngineValue Open() override;
  void Close() override;
  TEngineValue GetAccessUser() override { return FAccessUser; }
  void SetAccessUser(const TEngineValue& User) override { FAccessUser = User.ToString(); }
  void SetAccessFile(const TEngineValue& FileName) override { FAccessFile = FileName.ToString(); }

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
  TEngineValue GetActive() override { return FStore != nullptr; }

  TEngineValue GetResyncCount() override;
  TEngineValue GetFiltered() override { return FFilterWanted; }
  void SetFiltered(const TEngineValue& Value) override;
  TEngineValue IsKeyField(const TEngineValue& FieldName) override;
  void Cancel() override;
  TEngineValue GetRecNo() override;
  void GotoFilteredPosition(const TEngineValue& Position) override;
  void StepNext() override;
  void StepPrior() override;
  void GotoRecNo(const TEngineValue& Position) override;
  void ClearFilterCommands() override { FFilterLines.clear(); }
  TEngineValue GetFieldSize(const TEngineValue& FieldName) override;
  void LoadAccessFile(const TEngineValue& FileName) override;
  TEngineValue AddFilterCommand(const TEngineValue& Line) override;
  TEngineValue FieldExists(const TEngineValue& FieldName) override;
  void SetEngineOptionA(const TEngineValue& Value) override { FHoldView = Value == true; }
  void SetEngineOptionB(const TEngineValue& Value) override;
  void ResyncStep() override;
  TEngineValue GetDataReadOnly() override;
  void SetDataReadOnly(const TEngineValue& Value) override { FDataReadOnly = Value == true; }
  TEngineValue IsRecordChanged() override;
  void SetSchemaFileName(const TEngineValue& FileName) override { FSchemaFileName = FileName.ToString(); }
  TEngineValue GetOrderByDesc() override { return FOrderByDesc; }
  void SetOrderByDesc(const TEngineValue& Value) override;

  // IOthersChanges (EngineSync.cpp)
  int ChangeSignal() override;
  bool OthersChanged() override;
  std::string GetBookmark() override;
  int32_t BookmarkRecNo(const std::string& Bookmark) override;

  // IFieldOrder (EngineOrder.cpp)
  void SetViewOrder(const std::string& FieldName, bool Descending) override;
  std::string GetViewOrderField() override;
  bool GetViewOrderDescending() override { return FOrderByDesc; }
  int32_t FindPrefix(const std::string& FieldName, const std::string& Prefix, int32_t From) override;

  // For tests and tools: SQLite's integrity check of the open table's file ("ok" when sound).
  std::string CheckIntegrity();

 private:
  enum class TState { Inactive, Browse, Insert, Edit, Cancel };

  static constexpr uint32_t NoSlot = UINT32_MAX;

  // The record being inserted or edited. Slot is where the edited record was last seen; a
  // reload of the view gives every record a new slot, so it is only a hint: PendingSlot finds the
  // record again by its id.
  struct TPending {
    int64_t Rid = 0;          // 0 for an insert
    int64_t BaseVersion = 0;  // the version the edit started from
    std::string OldKey;       // the key the edit started from
    uint32_t Slot = NoSlot;
    std::vector<std::string> Fields;
  };

  // A step of a resync: bring one record up to date, or (Full) reload everything.
  struct TResyncItem {
    bool Full = false;
    TLogEntry Entry;
  };

  // ---- Engine.cpp: lifecycle, fields, state, notifications, access, triggers
  void Notify(const TEngineHandler& Handler) {
    if (Handler) Handler();
  }
  void SetState(TState S);
  void RequireOpen(const char* Operation) const;
  void RequireBrowse(const char* Operation) const;
  int FieldIndexOf(const TEngineValue& FieldName) const;
  mutable size_t FLastFieldIndex = 0;  // the field FieldIndexOf found last, where it looks next
  unsigned Rights() const;
  void RequireRight(unsigned Right, const char* Doing) const;
  void RunTriggers(TCallTriggerTiming Moment);
  const TSchema& OpenSchema() const { return *FSchema; }

  // ---- EngineEdit.cpp: inserting, editing, posting, deleting
  std::string PendingKey() const;
  void CheckPendingKey() const;
  uint32_t PendingSlot();
  // The slot of the record with id Rid among all records of the view, or NoSlot.
  uint32_t SlotOfRid(int64_t Rid) const;
  [[noreturn]] void Refused(uint32_t Slot, const std::string& Message);
  std::string KeyText(std::string_view Key) const;
  TWriteResult StorePending();
  void AfterOwnWrite(const TWriteResult& R);

  // ---- EngineView.cpp: moving, filters, order, loading fields
  void Moved(int64_t Pos);
  void EnsureLoaded(int64_t Pos);
  void LoadSlots(const std::vector<uint32_t>& Slots, bool Contiguous);
  void FillRecord(uint32_t Slot, const TStoredRow& Row);
  void LoadAllRecords();
  std::string_view FieldValueOf(uint32_t Slot, int Field);
  bool PassesFilter(uint32_t Slot);
  void TakeFilter(const std::vector<TFilterCommand>& Lines);
  void ApplyFilter();
  const TFilterCommand& CheckFilterField(const TFilterCommand& C) const;

  // ---- EngineOrder.cpp: ordering by a field, finding by the beginning of a field
  // Reads the order of FOrderField from the store and gives it to the view.
  void BuildFieldOrder();
  // The view's value of Slot in the field order, read from the store with neighbours of Pos in
  // List when it was not read yet.
  void OrderValue(uint32_t Slot, const TViewList& List, size_t Pos, std::string& Out);
  // Reads the unread records among the Count records of List from position Pos on.
  void LoadFrom(const TViewList& List, size_t Pos, size_t Count);
  int32_t FindPrefixInOrder(const std::string& Prefix, size_t Start);
  // FindPrefix on a field that does not order the view: the store's index names the records when
  // they are few, otherwise the view is read from Start on.
  int32_t FindPrefixElsewhere(int Field, const std::string& Prefix, size_t Start);

  // ---- EngineSync.cpp: other users' changes
  // How far the store's compact copy of the keys may lag behind the log for an open to read it
  // and take in the changes since (each a record read), rather than read the keys anew.
  static constexpr int64_t SnapshotMaxBehind = 10000;
  // Every record's id and key; at Open (MayUseSnapshot) from the store's compact copy when it has
  // a usable one (true), then FSyncPosition is the copy's position and CatchUp takes in the rest.
  bool LoadKeys(bool MayUseSnapshot);
  size_t CollectChanges();
  bool ApplyChange(const TLogEntry& Entry);
  void ReloadAll();
  void CatchUp();
  // CatchUp before a move, unless the view is held or nothing can be waiting.
  void FollowOthers();
  bool RefreshSlot(uint32_t Slot);
  void FinishResync();
  // The stored row of Rid for a take-in: read ahead with the next records of the take-in when
  // they are several (one query for up to IdBatch of them), otherwise read now. A row read ahead
  // that is older than Version (this view read a newer one since) is read again.
  bool ReadTakenIn(int64_t Rid, int64_t Version, const TRowVisitor& Visit);
  void ReadAheadForTakeIn(int64_t Rid);

  TEngineHandler FOnDataChanged, FOnBeforePost, FOnStateChanged, FOnViewReset;
  TDbMethods* FMethods = nullptr;

  std::string FSchemaFileName, FAccessUser, FAccessFile;
  bool FDataReadOnly = false;
  bool FOrderByDesc = false;
  int FOrderField = -1;  // the field the view is ordered by while open, -1 for key order
  // In a field order: records whose values were read after another user changed them and before
  // the view took that change in. They stand where their old values put them until it does.
  std::unordered_set<uint32_t> FReadAhead;
  bool FFilterWanted = false;
  bool FHoldView = false;         // option A: moves leave the view as it is
  bool FRelaxedDurability = false;  // option B
  std::vector<TFilterCommand> FFilterLines;    // added since the last clear
  std::vector<TFilterCommand> FAppliedFilter;  // taken by the last SetFiltered(true)
  std::vector<int> FAppliedFields;             // the field of each applied line
  std::string FFilterBuffer;
  std::optional<TAccessRules> FAccessRules;    // none: no access file loaded, every right

  std::unique_ptr<TSchema> FSchema;  // of the last successful Open; kept after Close
  std::unique_ptr<TRecordStore> FStore;
  TRecordTable FRecords;
  TRecordView FView{FRecords};
  TState FState = TState::Inactive;
  std::optional<TPending> FPending;
  int FStepDepth = 0;  // > 0 while a write runs its before-handlers, triggers and store

  int64_t FSyncPosition = 0;  // the store's log position this view reflects
  int64_t FResyncTarget = 0;
  std::deque<TResyncItem> FResyncQueue;
  bool FResyncChangedView = false;
  // Rows of the queued records read ahead in one query (nullopt: the store has none), used only
  // by the take-in steps, each once, and forgotten when this engine writes, reloads or collects
  // changes again. FTakingIn is set while a step brings records up to date.
  struct TTakeInRow {
    int64_t Version = 0;
    std::vector<std::string> Columns;  // from the key on
  };
  std::unordered_map<int64_t, std::optional<TTakeInRow>> FTakeInRows;
  bool FTakingIn = false;

  // Field loading: the last batch's view positions, for read-ahead that grows while reading runs on.
  int64_t FLoadedLow = -1, FLoadedHigh = -1;
  size_t FBatch = 0;
  std::vector<std::string_view> FScratch;
};

}  // namespace qf
