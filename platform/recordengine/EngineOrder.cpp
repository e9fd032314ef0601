// TRecordEngine: ordering the view by a field (IFieldOrder), and finding a record by the
// beginning of a field.
//
// The store hands the order of a field as a list of ids, read from its index on (field, key) in
// one query; ids become slots through an array indexed by id (or, when ids lie far apart, a list
// of slots sorted by id), both dropped once the order is built. The view then keeps one more list
// of slots, 4 bytes a record. A record posted or taken in later finds its place by a binary
// search that reads the values of the records it is compared with, a batch at a time.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/recordengine/CaseFold.h"
#include "platform/recordengine/Engine.h"
#include "platform/recordengine/KeyCodec.h"

namespace qf {

namespace {

constexpr size_t ValueBatch = 10;   // records read around one a comparison needs
constexpr size_t ScanBatch = 1024;  // records read ahead while looking through a field

// The slot of each record id, while an order is built. The store lists ids in the field's order,
// which is random to the array; on huge pages its lookups miss the processor's caches but not
// its page tables.
class TSlotsById {
 public:
  explicit TSlotsById(size_t Count) : FCount(Count) {
    constexpr size_t HugePage = size_t{2} << 20;
    const size_t Bytes = (Count * sizeof(uint32_t) + HugePage - 1) & ~(HugePage - 1);
    FSlots = static_cast<uint32_t*>(std::aligned_alloc(HugePage, Bytes));
    if (FSlots == nullptr) throw std::bad_alloc();
    madvise(FSlots, Bytes, MADV_HUGEPAGE);
    std::fill(FSlots, FSlots + Count, UINT32_MAX);
  }
  ~TSlotsById() { std::free(FSlots); }
  TSlotsById(const TSlotsById&) = delete;
  TSlotsById& operator=(const TSlotsById&) = delete;
  uint32_t& operator[](size_t Rid) { return FSlots[Rid]; }

 private:
  size_t FCount;
  uint32_t* FSlots;
};

}  // namespace

void TRecordEngine::SetViewOrder(const std::string& FieldName, bool Descending) {
  RequireBrowse("SetViewOrder");
  const int F = FieldName.empty() ? -1 : FieldIndexOf(FieldName);
  CatchUp();
  FOrderByDesc = Descending;
  // The old order's values are no longer asked for once the new field is set.
  FView.ClearFieldOrder();
  FOrderField = F;
  FView.SetDescending(Descending);
  if (F >= 0) {
    try {
      BuildFieldOrder();
    } catch (...) {
      FOrderField = -1;
      FView.ClearFieldOrder();
      throw;
    }
  }
  FLoadedLow = FLoadedHigh = -1;
  Notify(FOnDataChanged);
}

std::string TRecordEngine::GetViewOrderField() {
  return FStore && FOrderField >= 0 ? FSchema->Fields[static_cast<size_t>(FOrderField)].Name : std::string();
}

void TRecordEngine::BuildFieldOrder() {
  FReadAhead.clear();
  const TViewList& All = FView.All();
  const size_t Live = All.Size();
  std::vector<uint32_t> Ordered;
  Ordered.reserve(Live);
  // The records the store did not list (deleted by another user, not yet taken in) are left over.
  std::vector<uint32_t> Unlisted;
  const int64_t MaxRid = FRecords.MaxRid();
  if (MaxRid <= static_cast<int64_t>(4 * Live + 1024)) {
    // Ids are dense: an array by id, each entry cleared once its record is placed.
    TSlotsById ByRid(static_cast<size_t>(MaxRid) + 1);
    for (size_t P = 0; P < Live; ++P) ByRid[static_cast<size_t>(FRecords[All.At(P)].Rid)] = All.At(P);
    // Ids are taken a batch at a time and their entries fetched ahead, so that the processor
    // waits for many cache misses at once rather than one after another.
    constexpr size_t Ahead = 64;
    int64_t Batch[Ahead];
    size_t InBatch = 0;
    auto Place = [&] {
      for (size_t I = 0; I < InBatch; ++I) {
        uint32_t& Slot = ByRid[static_cast<size_t>(Batch[I])];
        if (Slot == NoSlot) continue;
        Ordered.push_back(Slot);
        Slot = NoSlot;
      }
      InBatch = 0;
    };
    FStore->ReadFieldOrder(FOrderField, [&](int64_t Rid) {
      if (Rid <= 0 || Rid > MaxRid) return;
      __builtin_prefetch(&ByRid[static_cast<size_t>(Rid)], 1);
      Batch[InBatch++] = Rid;
      if (InBatch == Ahead) Place();
    });
    Place();
    if (Ordered.size() < Live)
      for (size_t P = 0; P < Live; ++P)
        if (ByRid[static_cast<size_t>(FRecords[All.At(P)].Rid)] != NoSlot) Unlisted.push_back(All.At(P));
  } else {
    std::vector<uint32_t> ByRid = All.ToVector();
    std::sort(ByRid.begin(), ByRid.end(),
              [&](uint32_t A, uint32_t B) { return FRecords[A].Rid < FRecords[B].Rid; });
    std::vector<char> Placed(FRecords.Size(), 0);
    FStore->ReadFieldOrder(FOrderField, [&](int64_t Rid) {
      const auto It = std::lower_bound(ByRid.begin(), ByRid.end(), Rid,
                                       [&](uint32_t S, int64_t R) { return FRecords[S].Rid < R; });
      if (It == ByRid.end() || FRecords[*It].Rid != Rid || Placed[*It]) return;
      Placed[*It] = 1;
      Ordered.push_back(*It);
    });
    if (Ordered.size() < Live)
      for (uint32_t S : ByRid)
        if (!Placed[S]) Unlisted.push_back(S);
  }
  // They leave the view for a moment and come back at the place their values give them.
  std::vector<std::pair<uint32_t, bool>> Unplaced;
  for (uint32_t S : Unlisted)
    Unplaced.emplace_back(S, !FView.Filtered() || FView.Find(FView.Visible(), S) >= 0);
  for (const auto& U : Unplaced) FView.Remove(U.first);
  FView.SetFieldOrder(Ordered, [this](uint32_t Slot, const TViewList& List, size_t Pos, std::string& Out) {
    OrderValue(Slot, List, Pos, Out);
  });
  for (const auto& U : Unplaced) FView.Insert(U.first, U.second);
}

void TRecordEngine::LoadFrom(const TViewList& List, size_t Pos, size_t Count) {
  std::vector<uint32_t> Slots;
  for (size_t P = Pos; P < List.Size() && P < Pos + Count; ++P)
    if (!FRecords[List.At(P)].Loaded()) Slots.push_back(List.At(P));
  LoadSlots(Slots, false);
}

void TRecordEngine::OrderValue(uint32_t Slot, const TViewList& List, size_t Pos, std::string& Out) {
  const auto F = static_cast<size_t>(FOrderField);
  if (FSchema->Fields[F].Key) {
    Out.assign(FieldValueOf(Slot, FOrderField));
    return;
  }
  if (!FRecords[Slot].Loaded()) {
    if (Pos < List.Size() && List.At(Pos) == Slot)
      LoadFrom(List, Pos, ValueBatch);
    else
      LoadSlots({Slot}, false);
  }
  Out.assign(TRecordTable::Field(FRecords[Slot].Fields, F));
}

// ---- Finding by the beginning of a field --------------------------------------------------------

int32_t TRecordEngine::FindPrefix(const std::string& FieldName, const std::string& Prefix, int32_t From) {
  RequireOpen("FindPrefix");
  const int F = FieldIndexOf(FieldName);
  const TViewList& List = FView.Visible();
  const size_t Start = From < 1 ? 0 : static_cast<size_t>(From) - 1;
  if (Start >= List.Size()) return 0;
  if (Prefix.empty()) return static_cast<int32_t>(Start + 1);
  if (F == FOrderField) return FindPrefixInOrder(Prefix, Start);
  return FindPrefixElsewhere(F, Prefix, Start);
}

int32_t TRecordEngine::FindPrefixElsewhere(int F, const std::string& Prefix, size_t Start) {
  const TViewList& List = FView.Visible();
  // A record's place in a field order costs reading the records its binary search meets; in key
  // order it is found in memory.
  const size_t Few = FView.FieldOrdered() ? 32 : 256;
  const std::vector<char32_t> Chars = Utf8Chars(Prefix);
  std::vector<std::pair<int64_t, std::string>> Named;
  bool Many = false;
  std::string Bytes;
  auto Walk = [&](auto& Self, size_t K) -> void {
    if (Many) return;
    if (K == Chars.size()) {
      Many =
          !FStore->ReadFieldRange(F, Bytes, PrefixEnd(Bytes), Few - Named.size(),
                                  [&](int64_t Rid, std::string_view Key) { Named.emplace_back(Rid, Key); });
      return;
    }
    const std::vector<std::string> Spellings = CaseVariants(Chars[K]);
    for (const std::string& Sp : Spellings) {
      const size_t Length = Bytes.size();
      Bytes += Sp;
      // A spelling that no record begins with ends here (a limit of 0 reads one record at most).
      if (K + 1 == Chars.size() ||
          !FStore->ReadFieldRange(F, Bytes, PrefixEnd(Bytes), 0, [](int64_t, std::string_view) {}))
        Self(Self, K + 1);
      Bytes.resize(Length);
    }
  };
  Walk(Walk, 0);
  if (!Many) {
    size_t Best = SIZE_MAX;
    for (const auto& [Rid, Key] : Named) {
      const int64_t Slot = FView.FindKey(Key);
      if (Slot < 0 || FRecords[static_cast<uint32_t>(Slot)].Rid != Rid) continue;  // not taken in yet
      const int64_t Pos = FView.Find(List, static_cast<uint32_t>(Slot));
      if (Pos >= static_cast<int64_t>(Start) && static_cast<size_t>(Pos) < Best)
        Best = static_cast<size_t>(Pos);
    }
    return Best == SIZE_MAX ? 0 : static_cast<int32_t>(Best + 1);
  }
  // Many records match: one is near; the records from Start on, read a batch at a time.
  const bool Key = FSchema->Fields[static_cast<size_t>(F)].Key;
  for (size_t P = Start; P < List.Size(); ++P) {
    const uint32_t S = List.At(P);
    if (!Key && !FRecords[S].Loaded()) LoadFrom(List, P, ScanBatch);
    if (StartsWithCaseless(FieldValueOf(S, F), Prefix)) return static_cast<int32_t>(P + 1);
  }
  return 0;
}

// In the field order, the records whose value begins with one spelling of the prefix stand
// together; those of all its spellings (each character in any letter case) make a few such runs.
// They are found a character at a time, each run within the run of the characters before it, so
// spellings that no record has are dropped after one binary search.
int32_t TRecordEngine::FindPrefixInOrder(const std::string& Prefix, size_t Start) {
  const TViewList& List = FView.Visible();
  const std::vector<char32_t> Chars = Utf8Chars(Prefix);
  const bool Desc = FView.Descending();
  std::string Value;
  // The first position in [Low, High) whose value's first bytes do not come before Bytes (or, with
  // OrEqual, are not Bytes either), in the view's direction.
  auto Bound = [&](size_t Low, size_t High, const std::string& Bytes, bool OrEqual) {
    while (Low < High) {
      const size_t Mid = Low + (High - Low) / 2;
      OrderValue(List.At(Mid), List, Mid, Value);
      const int C = Value.compare(0, Bytes.size(), Bytes);
      const bool Before = Desc ? (C > 0 || (OrEqual && C == 0)) : (C < 0 || (OrEqual && C == 0));
      if (Before)
        Low = Mid + 1;
      else
        High = Mid;
    }
    return Low;
  };
  size_t Best = SIZE_MAX;
  std::string Bytes;
  auto Walk = [&](auto& Self, size_t Low, size_t High, size_t K) -> void {
    if (Low >= High || High <= Start || std::max(Low, Start) >= Best) return;
    if (K == Chars.size()) {
      Best = std::max(Low, Start);
      return;
    }
    const std::vector<std::string> Spellings = CaseVariants(Chars[K]);
    for (const std::string& Sp : Spellings) {
      const size_t Length = Bytes.size();
      Bytes += Sp;
      const size_t First = Bound(Low, High, Bytes, false);
      Self(Self, First, Bound(First, High, Bytes, true), K + 1);
      Bytes.resize(Length);
    }
  };
  Walk(Walk, 0, List.Size(), 0);
  return Best == SIZE_MAX ? 0 : static_cast<int32_t>(Best + 1);
}

}  // namespace qf
