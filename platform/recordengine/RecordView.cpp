#include "platform/recordengine/RecordView.h"

namespace qf {

void TRecordView::Reset(const std::vector<uint32_t>& AscendingSlots, bool Descending) {
  FAll.Assign(AscendingSlots);
  FFiltered.Clear();
  FFilteredOn = false;
  FDescending = false;
  if (Descending) SetDescending(true);
  FCursor = FAll.Empty() ? -1 : 0;
}

void TRecordView::Clear() {
  FAll.Clear();
  FFiltered.Clear();
  FFilteredOn = false;
  FCursor = -1;
}

void TRecordView::SetDescending(bool Value) {
  if (Value == FDescending) return;
  FDescending = Value;
  FAll.Reverse();
  FFiltered.Reverse();
  if (FCursor >= 0) FCursor = static_cast<int64_t>(Count()) - 1 - FCursor;
}

void TRecordView::ShowOnly(const std::vector<uint32_t>& Slots) {
  const int64_t Current = HasCursor() ? static_cast<int64_t>(CursorSlot()) : int64_t{-1};
  FFiltered.Assign(Slots);
  FFilteredOn = true;
  const int64_t Pos = Current >= 0 ? Find(FFiltered, static_cast<uint32_t>(Current)) : -1;
  FCursor = Pos >= 0 ? Pos : (FFiltered.Empty() ? -1 : 0);
}

void TRecordView::ShowAll() {
  const int64_t Current = HasCursor() ? static_cast<int64_t>(CursorSlot()) : int64_t{-1};
  FFiltered.Clear();
  FFilteredOn = false;
  const int64_t Pos = Current >= 0 ? Find(FAll, static_cast<uint32_t>(Current)) : -1;
  FCursor = Pos >= 0 ? Pos : (FAll.Empty() ? -1 : 0);
}

void TRecordView::SetCursor(int64_t Pos) {
  const auto N = static_cast<int64_t>(Count());
  FCursor = N == 0 ? -1 : std::clamp<int64_t>(Pos, 0, N - 1);
}

size_t TRecordView::LowerBound(const TViewList& List, std::string_view Key) const {
  if (FDescending)
    return List.PartitionPoint([&](uint32_t S) { return std::string_view(FRecords[S].Key) > Key; });
  return List.PartitionPoint([&](uint32_t S) { return std::string_view(FRecords[S].Key) < Key; });
}

int64_t TRecordView::Find(const TViewList& List, uint32_t Slot) const {
  const size_t Pos = LowerBound(List, FRecords[Slot].Key);
  return Pos < List.Size() && List.At(Pos) == Slot ? static_cast<int64_t>(Pos) : -1;
}

int64_t TRecordView::FindKey(std::string_view Key) const {
  const size_t Pos = LowerBound(FAll, Key);
  if (Pos < FAll.Size() && FRecords[FAll.At(Pos)].Key == Key) return FAll.At(Pos);
  return -1;
}

void TRecordView::InsertInto(TViewList& List, uint32_t Slot, bool Shown) {
  const size_t Pos = LowerBound(List, FRecords[Slot].Key);
  List.Insert(Pos, Slot);
  if (!Shown) return;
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
  if (Pos < FCursor) --FCursor;
  if (FCursor >= static_cast<int64_t>(List.Size())) FCursor = static_cast<int64_t>(List.Size()) - 1;
}

void TRecordView::Insert(uint32_t Slot, bool Visible) {
  InsertInto(FAll, Slot, !FFilteredOn);
  if (FFilteredOn && Visible) InsertInto(FFiltered, Slot, true);
}

void TRecordView::Remove(uint32_t Slot) {
  if (FFilteredOn) RemoveFrom(FFiltered, Slot, true);
  RemoveFrom(FAll, Slot, !FFilteredOn);
}

}  // namespace qf
