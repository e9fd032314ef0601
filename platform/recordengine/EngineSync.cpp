// TRecordEngine: reading the table's keys, and following other users' committed changes.
//
// The view reflects the store's change log up to FSyncPosition. GetResyncCount reads the entries
// written since then by other engines and queues one step per changed record (or one step that
// reloads everything when the log no longer reaches back that far); each ResyncStep brings one
// record up to date, and the last one moves FSyncPosition on and, when the view changed, runs the
// view-reset handler. The records of a take-in are read from the store a batch at a time.
#include "platform/recordengine/Engine.h"
#include "platform/toolkit/Messages.h"

#include <cstring>
#include <unordered_set>

namespace qf {

namespace {

constexpr int MaxRefreshDepth = 16;  // key moves chained through other records

// A row read ahead for a take-in, shown to the code that reads rows from the store.
class TTakeInStoredRow final : public TStoredRow {
 public:
  TTakeInStoredRow(int64_t Rid, int64_t Version, const std::vector<std::string>& Columns)
      : FRid(Rid), FVersion(Version), FColumns(Columns) {}
  int64_t Int(int Col) const override { return Col == 0 ? FRid : FVersion; }
  std::string_view Text(int Col) const override { return FColumns[static_cast<size_t>(Col - 2)]; }
  std::string_view Blob(int Col) const override { return Text(Col); }

 private:
  int64_t FRid, FVersion;
  const std::vector<std::string>& FColumns;
};

// Sets a flag for the life of a scope.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

bool TRecordEngine::LoadKeys(bool MayUseSnapshot) {
  FTakeInRows.clear();
  FRecords.Clear();
  // Room for this session's inserts too, so the table does not move a million records on the first.
  const auto Hint = static_cast<size_t>(FStore->RecordCountHint());
  FRecords.Reserve(Hint + Hint / 8 + 1024);
  // Every slot is new, handed out from 0 on in key order; a record being edited keeps its place
  // by its id.
  const int64_t PendingRid = FPending ? FPending->Rid : 0;
  if (FPending) FPending->Slot = NoSlot;
  const auto Add = [&](int64_t Rid, std::string_view Key) {
    const uint32_t Slot = FRecords.Add(Rid, Key);
    if (Rid == PendingRid && PendingRid != 0) FPending->Slot = Slot;
  };
  int64_t Position = MayUseSnapshot ? FStore->ReadKeySnapshot(SnapshotMaxBehind, Add) : -1;
  const bool FromSnapshot = Position >= 0;
  if (!FromSnapshot) {
    FRecords.Clear();
    if (FPending) FPending->Slot = NoSlot;
    Position = FStore->ReadAllKeys(Add);
    // Slots are in key order: the next open reads them from the store's compact copy.
    if (MayUseSnapshot)
      FStore->KeepKeySnapshot(Position, FRecords.Size(), [this](size_t I, int64_t& Rid, std::string_view& Key) {
        const TRecord& R = FRecords[static_cast<uint32_t>(I)];
        Rid = R.Rid;
        Key = R.Key;
      });
  }
  FSyncPosition = Position;
  FView.Reset(FRecords.Size(), FOrderByDesc);
  FReadAhead.clear();
  if (FOrderField >= 0) BuildFieldOrder();
  FResyncQueue.clear();
  FLoadedLow = FLoadedHigh = -1;
  return FromSnapshot;
}

void TRecordEngine::ReloadAll() {
  const int64_t CursorRid = FView.HasCursor() ? FRecords[FView.CursorSlot()].Rid : 0;
  const int64_t CursorPos = FView.Cursor();
  LoadKeys(false);
  if (FFilterWanted) ApplyFilter();
  FView.SetCursor(CursorPos);
  const TViewList& Shown = FView.Visible();
  for (size_t P = 0; CursorRid != 0 && P < Shown.Size(); ++P)
    if (FRecords[Shown.At(P)].Rid == CursorRid) {
      FView.SetCursor(static_cast<int64_t>(P));
      break;
    }
}

size_t TRecordEngine::CollectChanges() {
  FTakeInRows.clear();
  std::vector<TLogEntry> Entries;
  int64_t NewPosition = FSyncPosition;
  const bool Complete = FStore->ReadChanges(FSyncPosition, Entries, NewPosition);
  FResyncQueue.clear();
  FResyncTarget = NewPosition;
  if (!Complete) {
    FResyncQueue.push_back(TResyncItem{true, {}});
    return 1;
  }
  // One step per record; its first entry carries the key this view still has for it.
  std::unordered_set<int64_t> Seen;
  for (TLogEntry& E : Entries)
    if (Seen.insert(E.Rid).second) FResyncQueue.push_back(TResyncItem{false, std::move(E)});
  return FResyncQueue.size();
}

TEngineValue TRecordEngine::GetResyncCount() {
  if (!FStore) return 0;
  const size_t N = CollectChanges();
  FResyncChangedView = false;
  if (N == 0) FSyncPosition = FResyncTarget;
  return static_cast<int32_t>(std::min<size_t>(N, INT32_MAX));
}

void TRecordEngine::ResyncStep() {
  if (!FStore || FResyncQueue.empty()) return;
  TResyncItem Item = std::move(FResyncQueue.front());
  FResyncQueue.pop_front();
  if (Item.Full) {
    ReloadAll();
    FResyncChangedView = true;
  } else {
    TFlagGuard TakingIn(FTakingIn);
    ReadAheadForTakeIn(Item.Entry.Rid);
    FResyncChangedView |= ApplyChange(Item.Entry);
  }
  if (FResyncQueue.empty()) FinishResync();
}

void TRecordEngine::FinishResync() {
  FTakeInRows.clear();
  FSyncPosition = std::max(FSyncPosition, FResyncTarget);
  if (FResyncChangedView) {
    FResyncChangedView = false;
    Notify(FOnViewReset);
  }
}

void TRecordEngine::FollowOthers() {
  if (FHoldView) return;
  if (FResyncQueue.empty() && !FStore->MayHaveChanges()) return;
  CatchUp();
}

void TRecordEngine::CatchUp() {
  CollectChanges();
  while (!FResyncQueue.empty()) {
    TResyncItem Item = std::move(FResyncQueue.front());
    FResyncQueue.pop_front();
    if (Item.Full) {
      ReloadAll();
      FResyncQueue.clear();
    } else {
      TFlagGuard TakingIn(FTakingIn);
      ReadAheadForTakeIn(Item.Entry.Rid);
      ApplyChange(Item.Entry);
    }
  }
  FTakeInRows.clear();
  FSyncPosition = std::max(FSyncPosition, FResyncTarget);
  FResyncChangedView = false;
}

// A take-in of many changes reads their records a batch at a time rather than one by one: with
// many programs writing, each program's take-in would otherwise cost the server a query per
// changed record. Rid is the record of the step about to run; the records of the steps after it
// are read with it.
void TRecordEngine::ReadAheadForTakeIn(int64_t Rid) {
  if (FTakeInRows.count(Rid) || FResyncQueue.empty()) return;
  FTakeInRows.clear();
  std::vector<int64_t> Rids{Rid};
  for (const TResyncItem& Item : FResyncQueue) {
    if (Rids.size() == TRecordStore::IdBatch) break;
    if (!Item.Full) Rids.push_back(Item.Entry.Rid);
  }
  if (Rids.size() < 2) return;
  for (int64_t Id : Rids) FTakeInRows[Id] = std::nullopt;
  FStore->ReadRowIds(Rids.data(), Rids.size(), [&](const TStoredRow& Row) {
    TTakeInRow Copy;
    Copy.Version = Row.Int(1);
    const size_t Columns = TRecordStore::FirstFieldColumn + FSchema->Fields.size();
    Copy.Columns.emplace_back(Row.Blob(2));
    for (size_t C = TRecordStore::FirstFieldColumn; C < Columns; ++C) Copy.Columns.emplace_back(Row.Text(static_cast<int>(C)));
    FTakeInRows[Row.Int(0)] = std::move(Copy);
  });
}

bool TRecordEngine::ReadTakenIn(int64_t Rid, int64_t Version, const TRowVisitor& Visit) {
  const auto It = FTakingIn ? FTakeInRows.find(Rid) : FTakeInRows.end();
  if (It == FTakeInRows.end()) return FStore->ReadRow(Rid, Visit);
  const std::optional<TTakeInRow> Row = std::move(It->second);
  FTakeInRows.erase(It);
  if (Row && Row->Version < Version) return FStore->ReadRow(Rid, Visit);
  if (!Row) return false;
  Visit(TTakeInStoredRow(Rid, Row->Version, Row->Columns));
  return true;
}

// ---- Telling a program of other programs' changes ----------------------------------------------

int TRecordEngine::ChangeSignal() { return FStore ? FStore->ChangeSignal() : -1; }

bool TRecordEngine::OthersChanged() { return FStore && FStore->OthersChanged(); }

// A bookmark is the record's id followed by its key: the key finds the record by a binary search
// as long as nobody changed it, the id finds it when somebody did.
std::string TRecordEngine::GetBookmark() {
  if (!FStore || !FView.HasCursor()) return {};
  const TRecord& R = FRecords[FView.CursorSlot()];
  std::string Mark(sizeof R.Rid, '\0');
  std::memcpy(Mark.data(), &R.Rid, sizeof R.Rid);
  return Mark + std::string(R.Key.View());
}

int32_t TRecordEngine::BookmarkRecNo(const std::string& Bookmark) {
  if (!FStore || Bookmark.size() < sizeof(int64_t)) return 0;
  int64_t Rid = 0;
  std::memcpy(&Rid, Bookmark.data(), sizeof Rid);
  const int64_t ByKey = FView.FindKey(std::string_view(Bookmark).substr(sizeof Rid));
  const uint32_t Slot =
      ByKey >= 0 && FRecords[static_cast<uint32_t>(ByKey)].Rid == Rid ? static_cast<uint32_t>(ByKey) : SlotOfRid(Rid);
  if (Slot == NoSlot) return 0;
  const int64_t Pos = FView.Find(FView.Visible(), Slot);
  return Pos >= 0 && Pos < INT32_MAX ? static_cast<int32_t>(Pos + 1) : 0;
}

// ---- Bringing the view up to date ---------------------------------------------------------------

bool TRecordEngine::ApplyChange(const TLogEntry& Entry) {
  int64_t Slot = -1;
  if (Entry.HasOldKey) {
    const int64_t S = FView.FindKey(Entry.OldKey);
    if (S >= 0 && FRecords[static_cast<uint32_t>(S)].Rid == Entry.Rid) Slot = S;
  }
  if (Slot < 0) {
    // Not where the log says: this view already moved it (GotoFilteredPosition), or never had it.
    const uint32_t Held = SlotOfRid(Entry.Rid);
    if (Held != NoSlot) Slot = Held;
  }
  if (Slot >= 0) return RefreshSlot(static_cast<uint32_t>(Slot));
  // A record this view does not have yet.
  const uint32_t New = FRecords.Add(Entry.Rid, std::string());
  bool Found = false;
  ReadTakenIn(Entry.Rid, 0, [&](const TStoredRow& Row) {
    FRecords[New].Key = Row.Blob(2);
    FillRecord(New, Row);
    Found = true;
  });
  if (!Found) {
    FRecords.Remove(New);
    return false;
  }
  const int64_t Other = FView.FindKey(FRecords[New].Key);
  if (Other >= 0) {
    // The store holds the key for this record, so the other holder is out of date.
    RefreshSlot(static_cast<uint32_t>(Other));
    if (FView.FindKey(FRecords[New].Key) >= 0) {
      FRecords.Remove(New);
      ReloadAll();
      return true;
    }
  }
  FView.Insert(New, !FView.Filtered() || PassesFilter(New));
  return true;
}

// Brings one record up to date with the store. True when the view changed (the record went,
// moved, or shows other values).
bool TRecordEngine::RefreshSlot(uint32_t Slot) {
  static thread_local int Depth = 0;
  if (Depth >= MaxRefreshDepth) throw EEngineError(Tr("The view could not be brought up to date; reopen the table"));
  struct TDepth {
    TDepth() { ++Depth; }
    ~TDepth() { --Depth; }
  } DepthGuard;

  TRecord& R = FRecords[Slot];
  const bool WasCursor = FView.HasCursor() && FView.CursorSlot() == Slot;
  const bool WasLoaded = R.Loaded();
  const int64_t OldVersion = R.Version();
  const char* OldFields = R.Fields;
  std::string NewKey;
  const bool Found = ReadTakenIn(R.Rid, OldVersion, [&](const TStoredRow& Row) {
    NewKey = std::string(Row.Blob(2));
    if (!WasLoaded || Row.Int(1) != OldVersion) FillRecord(Slot, Row);
  });
  if (!Found) {
    FView.Remove(Slot);
    FRecords.Remove(Slot);
    return true;
  }
  bool ValuesChanged = WasLoaded && R.Version() != OldVersion;
  // In a field order a record whose values were read after another user changed them, or that
  // was never read and has changed since the view was last brought up to date, stands where its
  // old values put it.
  if (FOrderField >= 0)
    ValuesChanged |= FReadAhead.erase(Slot) > 0 || (!WasLoaded && R.Version() > FSyncPosition);
  if (NewKey == R.Key && !ValuesChanged) return false;
  bool WasShown;
  {
    // In a field order the record is found by the values it was placed by, which it had before.
    const char* NewFields = R.Fields;
    if (FOrderField >= 0) R.Fields = OldFields;
    WasShown = FView.Find(FView.Visible(), Slot) >= 0;
    FView.Remove(Slot);
    R.Fields = NewFields;
  }
  if (NewKey != R.Key) {
    const int64_t Other = FView.FindKey(NewKey);
    if (Other >= 0 && FRecords[static_cast<uint32_t>(Other)].Rid == R.Rid) {
      // The view holds this record twice, under the key it had and the key it has now: keep the
      // one with the stored key and bring it up to date.
      FRecords.Remove(Slot);
      const auto Kept = static_cast<uint32_t>(Other);
      RefreshSlot(Kept);
      const int64_t KeptAt = FView.Find(FView.Visible(), Kept);
      if (WasCursor && KeptAt >= 0) FView.SetCursor(KeptAt);
      return true;
    }
    if (Other >= 0) RefreshSlot(static_cast<uint32_t>(Other));
    if (FView.FindKey(NewKey) >= 0) throw EEngineError(Tr("The view could not be brought up to date; reopen the table"));
    R.Key = std::move(NewKey);
  }
  // Under a filter, a record changed by someone else is shown only when it passes it.
  const bool Shown = !FView.Filtered() || (WasShown && FAppliedFilter.empty()) || PassesFilter(Slot);
  FView.Insert(Slot, Shown);
  FReadAhead.erase(Slot);
  if (WasCursor && Shown) FView.SetCursor(FView.Find(FView.Visible(), Slot));
  return true;
}

}  // namespace qf
