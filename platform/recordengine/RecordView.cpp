/*
 * Keeps the order in which a view shows the table's slots, and a cursor that is a position in the
 * list being shown (-1 when it is empty). FAll holds every slot in key order. FOrdered holds them
 * by a field's value while FValue is set, and FFiltered holds the shown subset while a filter is
 * on. Reversing, filtering and reordering first note the slot under the cursor and then look it up
 * again in the new list, falling back to the first row. Inserts and removes go into every list
 * that exists, but only the shown list moves the cursor.
 */
#include "platform/recordengine/RecordView.h"

#include <algorithm>
#include <cstdint>

namespace qf {

void TRecordView::Reset(size_t Count, bool Descending) {
  FAll.AssignSequence(Count);
  FValue = nullptr;
  FOrdered.Clear();
  FFiltered.Clear();
  FFilteredOn = false;
  // Set to false first, so that SetDescending does not return early and does reverse the fresh
  // FAll.
  FDescending = false;
  if (Descending) SetDescending(true);
  FCursor = FAll.Empty() ? -1 : 0;
}

void TRecordView::Clear() {
  FValue = nullptr;
  FOrdered.Clear();
  FAll.Clear();
  FFiltered.Clear();
  FFilteredOn = false;
  FCursor = -1;
}

void TRecordView::SetDescending(bool Value) {
  if (Value == FDescending) return;
  FDescending = Value;
  FAll.Reverse();
  FOrdered.Reverse();
  FFiltered.Reverse();
  // The cursor is mirrored to stay on its record: with 10 rows, position 2 becomes 7.
  if (FCursor >= 0) FCursor = static_cast<int64_t>(Count()) - 1 - FCursor;
}

void TRecordView::ShowOnly(const std::vector<uint32_t>& Slots) {
  const int64_t Current = HasCursor() ? static_cast<int64_t>(CursorSlot()) : int64_t{-1};
  FFiltered.Assign(Slots);
  FFilteredOn = true;
  // The cursor stays on its record when the filter keeps it, and otherwise goes to the first shown
  // row.
  const int64_t Pos = Current >= 0 ? Find(FFiltered, static_cast<uint32_t>(Current)) : -1;
  FCursor = Pos >= 0 ? Pos : (FFiltered.Empty() ? -1 : 0);
}

void TRecordView::ShowAll() {
  const int64_t Current = HasCursor() ? static_cast<int64_t>(CursorSlot()) : int64_t{-1};
  FFiltered.Clear();
  FFilteredOn = false;
  const int64_t Pos = Current >= 0 ? Find(Base(), static_cast<uint32_t>(Current)) : -1;
  FCursor = Pos >= 0 ? Pos : (Base().Empty() ? -1 : 0);
}

void TRecordView::RefilterInBaseOrder() {
  // Marks the filtered slots in a byte per table slot, then walks the base list, so the subset
  // takes the base order in time linear in both.
  std::vector<char> Shown(FRecords.Size(), 0);
  for (size_t P = 0; P < FFiltered.Size(); ++P) Shown[FFiltered.At(P)] = 1;
  const TViewList& From = Base();
  std::vector<uint32_t> Slots;
  Slots.reserve(FFiltered.Size());
  for (size_t P = 0; P < From.Size(); ++P)
    if (Shown[From.At(P)]) Slots.push_back(From.At(P));
  FFiltered.Assign(Slots);
}

void TRecordView::SetFieldOrder(const std::vector<uint32_t>& AscendingSlots, TOrderValue Value) {
  const int64_t Current = HasCursor() ? static_cast<int64_t>(CursorSlot()) : int64_t{-1};
  FValue = std::move(Value);
  FOrdered.Assign(AscendingSlots);
  // The slots arrive ascending; a descending view reverses them here.
  if (FDescending) FOrdered.Reverse();
  if (FFilteredOn) RefilterInBaseOrder();
  const int64_t Pos = Current >= 0 ? Find(Visible(), static_cast<uint32_t>(Current)) : -1;
  FCursor = Pos >= 0 ? Pos : (Visible().Empty() ? -1 : 0);
}

void TRecordView::ClearFieldOrder() {
  if (!FValue) return;
  const int64_t Current = HasCursor() ? static_cast<int64_t>(CursorSlot()) : int64_t{-1};
  FValue = nullptr;
  FOrdered.Clear();
  if (FFilteredOn) RefilterInBaseOrder();
  const int64_t Pos = Current >= 0 ? Find(Visible(), static_cast<uint32_t>(Current)) : -1;
  FCursor = Pos >= 0 ? Pos : (Visible().Empty() ? -1 : 0);
}

void TRecordView::SetCursor(int64_t Pos) {
  const auto N = static_cast<int64_t>(Count());
  FCursor = N == 0 ? -1 : std::clamp<int64_t>(Pos, 0, N - 1);
}

size_t TRecordView::LowerBound(const TViewList& List, std::string_view Key) const {
  // A descending list runs from high keys to low, so the partition test flips.
  if (FDescending)
    return List.PartitionPoint([&](uint32_t S) { return std::string_view(FRecords[S].Key) > Key; });
  return List.PartitionPoint([&](uint32_t S) { return std::string_view(FRecords[S].Key) < Key; });
}

size_t TRecordView::FieldLowerBound(const TViewList& List, uint32_t Slot) const {
  // The value of the slot being placed is read once into FValueA; each probe reads its value into
  // FValueB.
  FValue(Slot, List, SIZE_MAX, FValueA);
  const std::string_view Key = FRecords[Slot].Key;
  size_t Low = 0, High = List.Size();
  while (Low < High) {
    const size_t Mid = Low + (High - Low) / 2;
    const uint32_t S = List.At(Mid);
    FValue(S, List, Mid, FValueB);
    // char_traits<char> compares as unsigned bytes, as SQLite's BINARY and the server's "C" do.
    int C = FValueB.compare(FValueA);
    // Equal values fall back to the key, giving the same (field, key) order as the store's index.
    if (C == 0) C = std::string_view(FRecords[S].Key).compare(Key);
    // Finds the first position not ordered before Slot; in a descending list that is the first
    // whose value, or key on a tie, is not greater.
    if (FDescending ? C > 0 : C < 0)
      Low = Mid + 1;
    else
      High = Mid;
  }
  return Low;
}

int64_t TRecordView::Find(const TViewList& List, uint32_t Slot) const {
  const size_t Pos = PlaceOf(List, Slot);
  if (Pos < List.Size() && List.At(Pos) == Slot) return static_cast<int64_t>(Pos);
  // In a key-ordered list the binary search is conclusive, because keys do not change in place.
  if (!InFieldOrder(List)) return -1;
  // Its value changed since it was placed (another user's change, read before it was taken in).
  for (size_t P = 0; P < List.Size(); ++P)
    if (List.At(P) == Slot) return static_cast<int64_t>(P);
  return -1;
}

int64_t TRecordView::FindKey(std::string_view Key) const {
  const size_t Pos = LowerBound(FAll, Key);
  // Returns the slot, not a position, whose key equals Key exactly; -1 when there is none.
  if (Pos < FAll.Size() && FRecords[FAll.At(Pos)].Key == Key) return FAll.At(Pos);
  return -1;
}

void TRecordView::InsertInto(TViewList& List, uint32_t Slot, bool Shown) {
  const size_t Pos = PlaceOf(List, Slot);
  List.Insert(Pos, Slot);
  if (!Shown) return;
  // An insert into an empty shown list puts the cursor on it. An insert at or before the cursor
  // shifts it by one so it stays on its record: cursor 3 and insert at 2 gives 4.
  if (FCursor < 0)
    FCursor = 0;
  else if (static_cast<int64_t>(Pos) <= FCursor)
    ++FCursor;
}

void TRecordView::RemoveFrom(TViewList& List, uint32_t Slot, bool Shown) {
  const int64_t Pos = Find(List, Slot);
  if (Pos < 0) return;
  List.Erase(static_cast<size_t>(Pos));
  if (!Shown) return;
  // A removal before the cursor moves it back one; removing the last row clamps the cursor, down
  // to -1 when the list empties.
  if (Pos < FCursor) --FCursor;
  if (FCursor >= static_cast<int64_t>(List.Size())) FCursor = static_cast<int64_t>(List.Size()) - 1;
}

void TRecordView::Insert(uint32_t Slot, bool Visible) {
  // FAll always takes the slot, and FFiltered only when Visible says the filter admits it; each
  // list moves the cursor only if it is the one shown.
  InsertInto(FAll, Slot, !FFilteredOn && !FValue);
  if (FValue) InsertInto(FOrdered, Slot, !FFilteredOn);
  if (FFilteredOn && Visible) InsertInto(FFiltered, Slot, true);
}

void TRecordView::Remove(uint32_t Slot) {
  // Removed from every list that exists, and the shown list adjusts the cursor.
  if (FFilteredOn) RemoveFrom(FFiltered, Slot, true);
  if (FValue) RemoveFrom(FOrdered, Slot, !FFilteredOn);
  RemoveFrom(FAll, Slot, !FFilteredOn && !FValue);
}

}  // namespace qf
