// TRecordEngine: the pending record and the writes (Insert, Edit, SetFieldValue, Post, Cancel,
// Delete).
//
// Every write checks the state, the read-only flag and the access user's rights first, then runs
// its before-handler and before-triggers (which may refuse it), then stores in one transaction;
// only after the store succeeded does the in-memory view change. A write refused at any point
// leaves the state, the pending record and the view as they were (a refusal because another user
// changed the record also brings that record up to date in the view).
#include "platform/recordengine/Engine.h"

#include "platform/recordengine/KeyCodec.h"
#include "platform/recordengine/Utf8Text.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

// Marks the time during which a write runs code of others (handlers, triggers) before it stores.
class TStepGuard {
 public:
  explicit TStepGuard(int& Depth) : FDepth(Depth) { ++FDepth; }
  ~TStepGuard() { --FDepth; }
  TStepGuard(const TStepGuard&) = delete;
  TStepGuard& operator=(const TStepGuard&) = delete;

 private:
  int& FDepth;
};

std::string Shorten(const std::string& Value) {
  constexpr size_t Shown = 60;
  if (Utf8CharCount(Value) <= Shown) return Value;
  return std::string(Utf8Slice(Value, 1, Shown)) + "...";
}

}  // namespace

void CheckFieldText(const TFieldDef& Def, const std::string& Text) {
  if (!IsValidUtf8(Text)) throw EEngineError(Tr("The value for field %1 is not valid UTF-8 text", {Def.Name}));
  if (Text.find('\0') != std::string::npos)
    throw EEngineError(Tr("The value for field %1 holds a NUL character, which a field cannot store", {Def.Name}));
  const size_t Chars = Utf8CharCount(Text);
  if (Chars > static_cast<size_t>(Def.Size))
    throw EEngineError(Tr("The value \"%1\" for field %2 has %3 characters; the field holds at most %4",
                          {Shorten(Text), Def.Name, std::to_string(Chars), std::to_string(Def.Size)}));
}

std::string TRecordEngine::KeyText(std::string_view Key) const {
  // A key may hold thousands of characters; a message quotes no more than its first MaxQuoted.
  constexpr size_t MaxQuoted = 64;
  std::string Text;
  try {
    const auto Values = DecodeKey(Key);
    size_t Left = MaxQuoted;
    for (size_t I = 0; I < Values.size() && I < FSchema->KeyFields.size(); ++I) {
      Text += (I ? ", " : "") + FSchema->Fields[static_cast<size_t>(FSchema->KeyFields[I])].Name + " = ";
      const size_t Chars = Utf8CharCount(Values[I]);
      if (Chars <= Left) {
        Text += Values[I];
        Left -= Chars;
        continue;
      }
      if (Left > 0) Text += Utf8Slice(Values[I], 1, Left);
      Text += "...";
      break;
    }
  } catch (const EEngineError&) {
    Text = "(unreadable key)";
  }
  return Text;
}

std::string TRecordEngine::PendingKey() const {
  std::string Key;
  for (int F : FSchema->KeyFields) AppendKeyComponent(Key, FPending->Fields[static_cast<size_t>(F)]);
  return Key;
}

void TRecordEngine::CheckPendingKey() const {
  for (int F : FSchema->KeyFields)
    if (IsBlank(FPending->Fields[static_cast<size_t>(F)]))
      throw EEngineError(Tr("Key field %1 is empty; every record needs a value there. Nothing was saved",
                            {FSchema->Fields[static_cast<size_t>(F)].Name}));
}

uint32_t TRecordEngine::PendingSlot() {
  if (!FPending || FPending->Rid == 0) return NoSlot;
  const int64_t Rid = FPending->Rid;
  // Freed slots have id 0 and reused ones another id, so a matching id is the record itself.
  if (FPending->Slot < FRecords.Size() && FRecords[FPending->Slot].Rid == Rid) return FPending->Slot;
  FPending->Slot = SlotOfRid(Rid);
  return FPending->Slot;
}

uint32_t TRecordEngine::SlotOfRid(int64_t Rid) const {
  if (Rid == 0 || Rid > FRecords.MaxRid()) return NoSlot;
  const TViewList& All = FView.All();
  for (size_t P = 0; P < All.Size(); ++P)
    if (FRecords[All.At(P)].Rid == Rid) return All.At(P);
  return NoSlot;
}

void TRecordEngine::Insert() {
  RequireBrowse("Insert");
  RequireRight(arInsert, "insert records");
  {
    TStepGuard Guard(FStepDepth);
    RunTriggers(trgBeforeInsert);
  }
  TPending P;
  P.Fields.assign(FSchema->Fields.size(), std::string());
  FPending = std::move(P);
  SetState(TState::Insert);
  // Bound controls redraw on data changes only; in state "Insert" that redraw empties them, so
  // no value shown for the previous record can be copied into the new one when it is posted.
  Notify(FOnDataChanged);
  RunTriggers(trgAfterInsert);
}

void TRecordEngine::Edit() {
  RequireOpen("Edit");
  if (FState == TState::Insert || FState == TState::Edit) return;
  RequireBrowse("Edit");
  if (!FView.HasCursor()) throw EEngineError(Tr("There is no record to edit: the view is empty"));
  RequireRight(arEdit, Tr("edit records"));
  {
    TStepGuard Guard(FStepDepth);
    RunTriggers(trgBeforeEdit);
  }
  if (!FView.HasCursor()) throw EEngineError(Tr("There is no record to edit: the view is empty"));
  EnsureLoaded(FView.Cursor());
  const uint32_t Slot = FView.CursorSlot();
  const TRecord& R = FRecords[Slot];
  if (R.Version() < 0)
    Refused(Slot, Tr("Record %1 was changed or deleted by another user after this view was read; it was brought up to "
                     "date and was not put into Edit. Look at its values, then edit it again",
                     {KeyText(R.Key)}));
  TPending P;
  P.Rid = R.Rid;
  P.BaseVersion = R.Version();
  P.OldKey = R.Key;
  P.Slot = Slot;
  P.Fields = TRecordTable::Unpack(R.Fields, FSchema->Fields.size());
  FPending = std::move(P);
  SetState(TState::Edit);
  RunTriggers(trgAfterEdit);
}

void TRecordEngine::SetFieldValue(const TEngineValue& FieldName, const TEngineValue& Value) {
  const int F = FieldIndexOf(FieldName);
  const TFieldDef& Def = FSchema->Fields[static_cast<size_t>(F)];
  if (FState != TState::Insert && FState != TState::Edit)
    throw EEngineError(Tr("Field %1 can only be set while a record is being inserted or edited; "
                          "call Insert or Edit first",
                          {Def.Name}));
  std::string Text = Value.ToString();
  CheckFieldText(Def, Text);
  FPending->Fields[static_cast<size_t>(F)] = std::move(Text);
}

TEngineValue TRecordEngine::GetPendingFieldValue(const TEngineValue& FieldName) {
  const int F = FieldIndexOf(FieldName);
  if (FState != TState::Insert && FState != TState::Edit)
    throw EEngineError(Tr("There is no pending record to read field %1 from: call Insert or Edit first",
                          {FSchema->Fields[static_cast<size_t>(F)].Name}));
  return FPending->Fields[static_cast<size_t>(F)];
}

void TRecordEngine::Refused(uint32_t Slot, const std::string& Message) {
  if (Slot != NoSlot && RefreshSlot(Slot)) Notify(FOnViewReset);
  throw EEngineError(Message);
}

void TRecordEngine::AfterOwnWrite(const TWriteResult& R) {
  if (R.PriorLogSeq == FSyncPosition && FResyncQueue.empty()) FSyncPosition = R.LogSeq;
}

TWriteResult TRecordEngine::StorePending() {
  const TPending& P = *FPending;
  const std::string Key = PendingKey();
  const bool Inserting = FState == TState::Insert;
  FTakeInRows.clear();  // rows read ahead before this write may be older than it
  TWriteResult R = Inserting ? FStore->Insert(Key, P.Fields) : FStore->Update(P.Rid, P.BaseVersion, P.OldKey, Key, P.Fields);
  switch (R.Outcome) {
    case TWriteOutcome::Done:
      AfterOwnWrite(R);
      break;
    case TWriteOutcome::DuplicateKey:
      throw EEngineError(
          Tr("A record with key %1 already exists; key values must be unique. Nothing was saved", {KeyText(Key)}));
    case TWriteOutcome::Changed:
      Refused(PendingSlot(), Tr("Record %1 was changed by another user after you began editing it; your changes were "
                                "not saved. Cancel, then edit the record again to start from the other user's values",
                                {KeyText(P.OldKey)}));
    case TWriteOutcome::Missing:
      Refused(PendingSlot(),
              Tr("Record %1 was deleted by another user after you began editing it; your changes were not saved",
                 {KeyText(P.OldKey)}));
  }
  return R;
}

TEngineValue TRecordEngine::Post() {
  RequireOpen("Post");
  if (FStepDepth > 0) throw EEngineError(Tr("%1 cannot run inside a handler or trigger of another step", {"Post"}));
  if (FState != TState::Insert && FState != TState::Edit)
    throw EEngineError(Tr("There is no record to post: Post needs a record being inserted or edited"));
  const bool Inserting = FState == TState::Insert;
  RequireRight(Inserting ? arInsert : arEdit, Inserting ? Tr("insert records") : Tr("edit records"));
  TWriteResult R;
  {
    TStepGuard Guard(FStepDepth);
    Notify(FOnBeforePost);
    RunTriggers(trgBeforePost);
    // The handler or a trigger may have switched the access user or loaded another access file:
    // the post is stored with the rights that hold now.
    RequireRight(Inserting ? arInsert : arEdit, Inserting ? Tr("insert records") : Tr("edit records"));
    CheckPendingKey();
    R = StorePending();
  }
  // Stored: now the view. The posted record becomes current; while a filter is applied it stays
  // shown until the filter is applied again. The handlers may have reloaded the view, so the
  // edited record is looked up by its id.
  const std::string Key = PendingKey();
  std::vector<std::string_view> Values(FPending->Fields.begin(), FPending->Fields.end());
  // A new record's id is new to the store, but a view may still hold a record under it that
  // another user deleted where a store handed the id out again (a table made by an earlier
  // version): that one is this record now, and the view must not hold the id twice.
  uint32_t Slot = Inserting ? SlotOfRid(R.Rid) : PendingSlot();
  const bool KnownSlot = Slot != NoSlot;
  if (KnownSlot) FView.Remove(Slot);
  const int64_t Stale = FView.FindKey(Key);  // a record another user deleted, not yet resynced
  if (Stale >= 0) {
    FView.Remove(static_cast<uint32_t>(Stale));
    FRecords.Remove(static_cast<uint32_t>(Stale));
  }
  if (KnownSlot)
    FRecords[Slot].Key = Key;
  else
    Slot = FRecords.Add(R.Rid, Key);
  FRecords[Slot].Fields = FRecords.Pack(Values, R.Version);
  FView.Insert(Slot, true);
  FView.SetCursor(FView.Find(FView.Visible(), Slot));
  FPending.reset();
  SetState(TState::Browse);
  Notify(FOnDataChanged);
  RunTriggers(trgAfterPost);
  return true;
}

void TRecordEngine::Cancel() {
  if (FState != TState::Insert && FState != TState::Edit) return;
  if (FStepDepth > 0) throw EEngineError(Tr("%1 cannot run inside a handler or trigger of another step", {"Cancel"}));
  FPending.reset();
  SetState(TState::Cancel);
  SetState(TState::Browse);
  // The controls show the current record as stored again, not what was typed for the dropped one.
  Notify(FOnDataChanged);
}

void TRecordEngine::Delete() {
  RequireBrowse("Delete");
  if (!FView.HasCursor()) throw EEngineError(Tr("There is no record to delete: the view is empty"));
  RequireRight(arDelete, Tr("delete records"));
  uint32_t Slot;
  {
    TStepGuard Guard(FStepDepth);
    RunTriggers(trgBeforeDelete);
    if (!FView.HasCursor()) throw EEngineError(Tr("There is no record to delete: the view is empty"));
    EnsureLoaded(FView.Cursor());
    Slot = FView.CursorSlot();
    const TRecord& Rec = FRecords[Slot];
    FTakeInRows.clear();  // rows read ahead before this write may be older than it
    // A record whose values could not be read (Version -1) never matches a stored version.
    const TWriteResult R = FStore->Delete(Rec.Rid, Rec.Version(), Rec.Key);
    if (R.Outcome == TWriteOutcome::Changed)
      Refused(Slot, Tr("Record %1 was changed by another user after you last read it; it was not deleted. "
                       "Look at the other user's values, then delete it again if you still want to",
                       {KeyText(Rec.Key)}));
    if (R.Outcome == TWriteOutcome::Done) AfterOwnWrite(R);
    // Missing: another user deleted it already; it only leaves the view.
  }
  FView.Remove(Slot);
  FRecords.Remove(Slot);
  Notify(FOnDataChanged);
  RunTriggers(trgAfterDelete);
}

}  // namespace qf
