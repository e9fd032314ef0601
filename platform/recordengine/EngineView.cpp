// TRecordEngine: the cursor, reading fields, filters and key order.
//
// Field values are read from the store only when a record under the cursor is first read, in a
// batch of neighbouring records of the view: 10 (a grid's window) after a jump, doubling up to
// 1024 while reading continues in the same direction, so a scan reads the table sequentially.
#include "platform/recordengine/Engine.h"

#include <algorithm>
#include <unordered_map>

#include "platform/recordengine/KeyCodec.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

// EnsureLoaded starts each jump with this batch and doubles it on every read that continues a
// batch at either edge: 10, 20, 40, 80, 160, 320, 640, then 1024 from there on.
constexpr size_t FirstBatch = 10;
constexpr size_t MaxBatch = 1024;

}  // namespace

// ---- Position -----------------------------------------------------------------------------------

TEngineValue TRecordEngine::GetBof() { return !FStore || !FView.HasCursor() || FView.Cursor() == 0; }

// Eof is true on the last position itself, not one past it; with no store or no cursor both Eof
// and Bof report true.
TEngineValue TRecordEngine::GetEof() {
  return !FStore || !FView.HasCursor() || FView.Cursor() + 1 == static_cast<int64_t>(FView.Count());
}

TEngineValue TRecordEngine::GetIsEmpty() { return !FStore || FView.Count() == 0; }

TEngineValue TRecordEngine::GetRecordCount() { return FStore ? static_cast<int32_t>(FView.Count()) : 0; }

TEngineValue TRecordEngine::GetRecNo() {
  return FStore && FView.HasCursor() ? static_cast<int32_t>(FView.Cursor() + 1) : -1;
}

// The public moves go through here so each one notifies FOnDataChanged; the quiet Step moves set
// the cursor without it.
void TRecordEngine::Moved(int64_t Pos) {
  FView.SetCursor(Pos);
  Notify(FOnDataChanged);
}

void TRecordEngine::First() {
  RequireOpen("First");
  FollowOthers();
  Moved(0);
}

void TRecordEngine::Prior() {
  RequireOpen("Prior");
  FollowOthers();
  // Prior stops at 0; Next below adds one without a bound and leaves the range to SetCursor.
  Moved(std::max<int64_t>(FView.Cursor() - 1, 0));
}

void TRecordEngine::Next() {
  RequireOpen("Next");
  FollowOthers();
  Moved(FView.Cursor() + 1);
}

void TRecordEngine::Last() {
  RequireOpen("Last");
  FollowOthers();
  Moved(static_cast<int64_t>(FView.Count()) - 1);
}

// The quiet moves run inside redraws; on a closed table they do nothing.
void TRecordEngine::StepNext() {
  if (FStore && FView.HasCursor()) FView.SetCursor(FView.Cursor() + 1);
}

void TRecordEngine::StepPrior() {
  if (FStore && FView.HasCursor()) FView.SetCursor(std::max<int64_t>(FView.Cursor() - 1, 0));
}

void TRecordEngine::GotoRecNo(const TEngineValue& Position) {
  const int32_t N = Position.ToInteger();
  // Widened to 64 bits before subtracting, so RecNo 1 becomes position 0 and even the smallest
  // int32 cannot overflow.
  if (FStore) FView.SetCursor(int64_t{N} - 1);
}

void TRecordEngine::GotoFilteredPosition(const TEngineValue& Position) {
  const int32_t N = Position.ToInteger();
  if (!FStore) return;
  FView.SetCursor(int64_t{N} - 1);
  if (!FView.HasCursor()) return;
  const uint32_t Slot = FView.CursorSlot();
  const int64_t Rid = FRecords[Slot].Rid;
  if (!RefreshSlot(Slot)) return;
  // Slot and Rid were taken before the refresh; only when the slot still holds the same id is the
  // cursor moved to wherever the slot now sits in the visible list. A failed refresh returns
  // without FOnViewReset.
  if (FRecords[Slot].Rid == Rid) {
    const int64_t Pos = FView.Find(FView.Visible(), Slot);
    if (Pos >= 0) FView.SetCursor(Pos);
  }
  Notify(FOnViewReset);
}

// ---- Fields of the current record ----------------------------------------------------------------

TEngineValue TRecordEngine::GetFieldValue(const TEngineValue& FieldName) {
  const int F = FieldIndexOf(FieldName);
  if (!FStore || !FView.HasCursor()) return std::string();
  const uint32_t Slot = FView.CursorSlot();
  // The first read of a record loads a batch around the cursor, not the one record.
  if (!FRecords[Slot].Loaded()) EnsureLoaded(FView.Cursor());
  return std::string(TRecordTable::Field(FRecords[Slot].Fields, static_cast<size_t>(F)));
}

TEngineValue TRecordEngine::IsRecordChanged() {
  if (!FStore || !FView.HasCursor()) return false;
  EnsureLoaded(FView.Cursor());
  const TRecord& R = FRecords[FView.CursorSlot()];
  const int64_t Stored = FStore->ReadVersion(R.Rid);
  // A stored version of 0 counts as changed, as does any stored version other than the one read
  // into the slot.
  return Stored == 0 || Stored != R.Version();
}

// Example: with 100..109 loaded, reading 110 doubles the batch to 20 and loads 110..129; reading
// 99 instead loads 80..99; reading 500 resets to 10 and loads 500..509, clipped at the last
// position.
void TRecordEngine::EnsureLoaded(int64_t Pos) {
  const TViewList& List = FView.Visible();
  if (FRecords[List.At(static_cast<size_t>(Pos))].Loaded()) return;
  const auto Last = static_cast<int64_t>(List.Size()) - 1;
  int64_t Low, High;
  if (FLoadedHigh >= 0 && Pos == FLoadedHigh + 1) {
    FBatch = std::min(FBatch * 2, MaxBatch);
    Low = Pos;
    High = std::min<int64_t>(Last, Pos + static_cast<int64_t>(FBatch) - 1);
  } else if (FLoadedLow > 0 && Pos == FLoadedLow - 1) {
    FBatch = std::min(FBatch * 2, MaxBatch);
    High = Pos;
    Low = std::max<int64_t>(0, Pos - static_cast<int64_t>(FBatch) + 1);
  } else {
    FBatch = FirstBatch;
    Low = Pos;
    High = std::min<int64_t>(Last, Pos + static_cast<int64_t>(FBatch) - 1);
  }
  std::vector<uint32_t> Slots;
  for (int64_t P = Low; P <= High; ++P) {
    const uint32_t S = List.At(static_cast<size_t>(P));
    // Slots already loaded inside the range are not read again.
    if (!FRecords[S].Loaded()) Slots.push_back(S);
  }
  // Neighbours in key order are one range of keys; in a field order or a filter they are not.
  LoadSlots(Slots, !FView.Filtered() && !FView.FieldOrdered());
  // The whole range is recorded, loaded before or not, so the next position just outside it counts
  // as a continuation.
  FLoadedLow = Low;
  FLoadedHigh = High;
}

void TRecordEngine::FillRecord(uint32_t Slot, const TStoredRow& Row) {
  TRecord& R = FRecords[Slot];
  const size_t N = FSchema->Fields.size();
  // FScratch is a member so each row reuses its buffer; Row.Int(1) is packed with the texts, where
  // records the store did not return get -1.
  FScratch.resize(N);
  for (size_t I = 0; I < N; ++I) FScratch[I] = Row.Text(TRecordStore::FirstFieldColumn + static_cast<int>(I));
  R.Fields = FRecords.Pack(FScratch, Row.Int(1));
}

void TRecordEngine::LoadSlots(const std::vector<uint32_t>& Slots, bool Contiguous) {
  if (Slots.empty()) return;
  if (Contiguous) {
    // Neighbours in key order: one range read, matched to the slots by key and id.
    std::vector<uint32_t> Ascending(Slots);
    // Slots come in view order; a descending view is reversed so Ascending runs in the key order
    // the range read is merged against.
    if (FView.Descending()) std::reverse(Ascending.begin(), Ascending.end());
    size_t Next = 0;
    FStore->ReadKeyRange(FRecords[Ascending.front()].Key, FRecords[Ascending.back()].Key,
                         [&](const TStoredRow& Row) {
                           const std::string_view Key = Row.Blob(2);
                           while (Next < Ascending.size() && std::string_view(FRecords[Ascending[Next]].Key) < Key) ++Next;
                           if (Next < Ascending.size() && FRecords[Ascending[Next]].Key == Key &&
                               FRecords[Ascending[Next]].Rid == Row.Int(0))
                             FillRecord(Ascending[Next++], Row);
                         });
  } else {
    // Ids are read in groups of IdBatch; a row fills its slot only if its key still equals the
    // slot's key.
    for (size_t From = 0; From < Slots.size(); From += TRecordStore::IdBatch) {
      const size_t Count = std::min(TRecordStore::IdBatch, Slots.size() - From);
      std::unordered_map<int64_t, uint32_t> ByRid;
      std::vector<int64_t> Rids;
      for (size_t I = From; I < From + Count; ++I) {
        ByRid[FRecords[Slots[I]].Rid] = Slots[I];
        Rids.push_back(FRecords[Slots[I]].Rid);
      }
      FStore->ReadRowIds(Rids.data(), Rids.size(), [&](const TStoredRow& Row) {
        const auto It = ByRid.find(Row.Int(0));
        if (It != ByRid.end() && FRecords[It->second].Key == Row.Blob(2)) FillRecord(It->second, Row);
      });
    }
  }
  // What the store no longer has under this id and key was changed or deleted by another user:
  // it shows its key until the view is brought up to date.
  for (uint32_t S : Slots) {
    TRecord& R = FRecords[S];
    if (R.Loaded()) {
      // With a field order set, loaded records whose version is above FSyncPosition go into
      // FReadAhead, as does every record the store did not return.
      if (FOrderField >= 0 && R.Version() > FSyncPosition) FReadAhead.insert(S);
      continue;
    }
    if (FOrderField >= 0) FReadAhead.insert(S);
    std::vector<std::string> Keys = DecodeKey(R.Key);
    std::vector<std::string_view> Values(FSchema->Fields.size());
    // Key values go to their field positions: with KeyFields {2, 0}, the first decoded value fills
    // field 2 and the second field 0; every other field stays empty and the version is -1.
    for (size_t K = 0; K < FSchema->KeyFields.size() && K < Keys.size(); ++K)
      Values[static_cast<size_t>(FSchema->KeyFields[K])] = Keys[K];
    R.Fields = FRecords.Pack(Values, -1);
  }
}

void TRecordEngine::LoadAllRecords() {
  // One pass over the table in key order, merged with the list of all records.
  const TViewList& All = FView.All();
  const size_t N = All.Size();
  size_t Next = 0;
  // The merge takes rows in ascending key order; SlotAt maps the I-th key to its view position,
  // reversed for a descending view.
  auto SlotAt = [&](size_t I) { return All.At(FView.Descending() ? N - 1 - I : I); };
  FStore->ReadAllRows([&](const TStoredRow& Row) {
    const std::string_view Key = Row.Blob(2);
    while (Next < N && std::string_view(FRecords[SlotAt(Next)].Key) < Key) ++Next;
    if (Next < N) {
      const uint32_t S = SlotAt(Next);
      if (FRecords[S].Key == Key && FRecords[S].Rid == Row.Int(0) && !FRecords[S].Loaded()) {
        FillRecord(S, Row);
        if (FOrderField >= 0 && FRecords[S].Version() > FSyncPosition) FReadAhead.insert(S);
      }
    }
  });
}

// ---- Filters ------------------------------------------------------------------------------------

const TFilterCommand& TRecordEngine::CheckFilterField(const TFilterCommand& C) const {
  const int F = FSchema->FieldIndex(C.FieldName);
  if (F < 0)
    throw EEngineError(Tr("Filter command \"%1\" is refused: table %2 has no field named \"%3\"",
                          {C.Line, FSchema->TableName, C.FieldName}));
  const TFieldDef& Def = FSchema->Fields[static_cast<size_t>(F)];
  // Only the start is checked against the size: for an 8-character field, start 8 passes and 9 is
  // refused.
  if (C.Start > Def.Size)
    throw EEngineError(
        Tr("Filter command \"%1\" is refused: the start code %2 is beyond the size of field %3 (%4 characters)",
           {C.Line, std::to_string(C.Start), Def.Name, std::to_string(Def.Size)}));
  return C;
}

TEngineValue TRecordEngine::AddFilterCommand(const TEngineValue& Line) {
  TFilterCommand C = ParseFilterLine(Line.ToString());
  // On a closed table only the layout is checked here; the field check needs the open schema.
  if (FStore) CheckFilterField(C);
  FFilterLines.push_back(std::move(C));
  return true;
}

std::string_view TRecordEngine::FieldValueOf(uint32_t Slot, int Field) {
  const TRecord& R = FRecords[Slot];
  if (FSchema->Fields[static_cast<size_t>(Field)].Key) {
    // Key fields are decoded from the key, so a filter on them works on records whose fields were
    // never loaded; the returned view points into FFilterBuffer and holds only until the next
    // call.
    const auto K = std::find(FSchema->KeyFields.begin(), FSchema->KeyFields.end(), Field) - FSchema->KeyFields.begin();
    DecodeKeyComponentInto(R.Key, static_cast<size_t>(K), FFilterBuffer);
    return FFilterBuffer;
  }
  // An unloaded non-key field compares as empty text.
  return R.Loaded() ? TRecordTable::Field(R.Fields, static_cast<size_t>(Field)) : std::string_view();
}

bool TRecordEngine::PassesFilter(uint32_t Slot) {
  // All commands must match; an empty filter passes every record.
  for (size_t I = 0; I < FAppliedFilter.size(); ++I)
    if (!FAppliedFilter[I].Matches(FieldValueOf(Slot, FAppliedFields[I]))) return false;
  return true;
}

void TRecordEngine::TakeFilter(const std::vector<TFilterCommand>& Lines) {
  // Every line is checked before anything is replaced, so a refused line leaves the applied filter
  // as it was.
  for (const TFilterCommand& C : Lines) CheckFilterField(C);
  FAppliedFilter = Lines;
  FAppliedFields.clear();
  for (const TFilterCommand& C : Lines) FAppliedFields.push_back(FSchema->FieldIndex(C.FieldName));
}

void TRecordEngine::ApplyFilter() {
  bool NeedsFields = false;
  // All records are loaded in one pass only when a command names a non-key field; key-only filters
  // decode keys instead.
  for (int F : FAppliedFields) NeedsFields |= !FSchema->Fields[static_cast<size_t>(F)].Key;
  if (NeedsFields) LoadAllRecords();
  std::vector<uint32_t> Shown;
  const TViewList& All = FView.Base();
  for (size_t P = 0; P < All.Size(); ++P) {
    const uint32_t S = All.At(P);
    if (PassesFilter(S)) Shown.push_back(S);
  }
  FView.ShowOnly(Shown);
  // Positions changed, so the next read is treated as a jump.
  FLoadedLow = FLoadedHigh = -1;
}

void TRecordEngine::SetFiltered(const TEngineValue& Value) {
  FFilterWanted = Value == true;
  if (!FStore) {
    // Applied at Open, where the fields can be checked.
    if (FFilterWanted) FAppliedFilter = FFilterLines;
    return;
  }
  CatchUp();
  if (FFilterWanted) {
    try {
      TakeFilter(FFilterLines);
    } catch (const EEngineError&) {
      FFilterWanted = false;
      FView.ShowAll();
      Notify(FOnDataChanged);
      throw;
    }
    ApplyFilter();
  } else {
    FView.ShowAll();
    FLoadedLow = FLoadedHigh = -1;
  }
  Notify(FOnDataChanged);
}

// ---- Order --------------------------------------------------------------------------------------

void TRecordEngine::SetOrderByDesc(const TEngineValue& Value) {
  FOrderByDesc = Value == true;
  if (!FStore) return;
  // Setting descending either way drops any field order and returns to key order; the loaded range
  // is forgotten.
  FOrderField = -1;
  FView.ClearFieldOrder();
  FView.SetDescending(FOrderByDesc);
  FLoadedLow = FLoadedHigh = -1;
  Notify(FOnDataChanged);
}

}  // namespace qf
