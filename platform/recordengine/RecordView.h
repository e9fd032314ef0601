// TRecordView: the engine's view of a table, the ordered and possibly filtered list of records
// with the cursor on one of them.
//
// It keeps every record of the table in key order (ascending or descending) and, while a filter
// is applied, a second list of the records shown, in the same order. Positions count from 0 here;
// the engine reports them from 1. Invariant: the cursor is -1 exactly when the visible list is
// empty, and otherwise stands on one of its records. Inserting or removing records keeps the
// cursor on the record it stood on; when that record itself goes, the cursor takes the record
// that moved into its place (or the new last one). The view belongs to the engine and refers to
// the engine's record table for the keys.
//
// In a field order the view keeps one more list, every record ordered by a field's text (bytes,
// that is code points) and then by key, and the filtered list follows that order; the list of all
// records stays in key order, so records are still found by key. Field values come from the
// engine (TOrderValue), which reads them from the store when a comparison needs them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recordengine/RecordTable.h"
#include "platform/recordengine/ViewList.h"

namespace qf {

class TRecordView {
 public:
  // Writes the ordering field's value of Slot, which stands at Pos of List, into Out. Pos lets the
  // engine read the neighbours' values in the same batch.
  using TOrderValue = std::function<void(uint32_t Slot, const TViewList& List, size_t Pos, std::string& Out)>;

  explicit TRecordView(TRecordTable& Records) : FRecords(Records) {}

  // Every record, the slots 0 to Count - 1 in ascending key order (a table just read); drops the
  // filter and a field order; the cursor goes to the first record.
  void Reset(size_t Count, bool Descending);
  void Clear();

  // Orders the view by a field: AscendingSlots holds every record in ascending (value, key)
  // order, Value gives values for later inserts. The filtered records keep being shown, now in
  // that order; the cursor stays on its record.
  void SetFieldOrder(const std::vector<uint32_t>& AscendingSlots, TOrderValue Value);
  // Back to key order; the cursor stays on its record.
  void ClearFieldOrder();
  bool FieldOrdered() const { return static_cast<bool>(FValue); }

  bool Descending() const { return FDescending; }
  // Reverses the order; the cursor stays on its record.
  void SetDescending(bool Value);
  bool Filtered() const { return FFilteredOn; }
  // Shows the given records (a subset of Base(), in its order); the cursor stays on its record
  // when that is among them, otherwise it goes to the first one.
  void ShowOnly(const std::vector<uint32_t>& Slots);
  // Shows every record; the cursor stays on its record.
  void ShowAll();

  // Every record in key order.
  const TViewList& All() const { return FAll; }
  // Every record in the view's order (the field order, or key order).
  const TViewList& Base() const { return FValue ? FOrdered : FAll; }
  const TViewList& Visible() const { return FFilteredOn ? FFiltered : Base(); }
  size_t Count() const { return Visible().Size(); }

  int64_t Cursor() const { return FCursor; }
  // Pos is clamped to the visible list.
  void SetCursor(int64_t Pos);
  bool HasCursor() const { return FCursor >= 0; }
  uint32_t CursorSlot() const { return Visible().At(static_cast<size_t>(FCursor)); }

  // The position of Slot in List (one of All(), Base(), Visible()), or -1 when it is not there.
  // In a field order the value Slot was placed by is looked for first; a record whose value
  // changed since is then looked for one by one.
  int64_t Find(const TViewList& List, uint32_t Slot) const;
  // The slot of the record with exactly this key among all records, or -1.
  int64_t FindKey(std::string_view Key) const;
  // Adds Slot (whose key is set) to all records and, when Visible and a filter is applied, to
  // the shown ones.
  void Insert(uint32_t Slot, bool Visible);
  // Removes Slot from both lists.
  void Remove(uint32_t Slot);

 private:
  size_t LowerBound(const TViewList& List, std::string_view Key) const;
  // The first position of a field-ordered List whose record does not come before Slot.
  size_t FieldLowerBound(const TViewList& List, uint32_t Slot) const;
  bool InFieldOrder(const TViewList& List) const { return FValue && &List != &FAll; }
  size_t PlaceOf(const TViewList& List, uint32_t Slot) const {
    return InFieldOrder(List) ? FieldLowerBound(List, Slot) : LowerBound(List, FRecords[Slot].Key);
  }
  void InsertInto(TViewList& List, uint32_t Slot, bool Shown);
  void RemoveFrom(TViewList& List, uint32_t Slot, bool Shown);
  // Keeps the shown records (by slot), in the order of Base().
  void RefilterInBaseOrder();

  TRecordTable& FRecords;
  TViewList FAll;
  TViewList FOrdered;  // every record in field order, while FValue is set
  TViewList FFiltered;
  TOrderValue FValue;
  mutable std::string FValueA, FValueB;
  bool FFilteredOn = false;
  bool FDescending = false;
  int64_t FCursor = -1;
};

}  // namespace qf
