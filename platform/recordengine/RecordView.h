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
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/recordengine/RecordTable.h"
#include "platform/recordengine/ViewList.h"

namespace qf {

class TRecordView {
 public:
  explicit TRecordView(TRecordTable& Records) : FRecords(Records) {}

  // Every record, in ascending key order; drops the filter; the cursor goes to the first record.
  void Reset(const std::vector<uint32_t>& AscendingSlots, bool Descending);
  void Clear();

  bool Descending() const { return FDescending; }
  // Reverses the order; the cursor stays on its record.
  void SetDescending(bool Value);
  bool Filtered() const { return FFilteredOn; }
  // Shows the given records (a subset of All(), in its order); the cursor stays on its record
  // when that is among them, otherwise it goes to the first one.
  void ShowOnly(const std::vector<uint32_t>& Slots);
  // Shows every record; the cursor stays on its record.
  void ShowAll();

  const TViewList& All() const { return FAll; }
  const TViewList& Visible() const { return FFilteredOn ? FFiltered : FAll; }
  size_t Count() const { return Visible().Size(); }

  int64_t Cursor() const { return FCursor; }
  // Pos is clamped to the visible list.
  void SetCursor(int64_t Pos);
  bool HasCursor() const { return FCursor >= 0; }
  uint32_t CursorSlot() const { return Visible().At(static_cast<size_t>(FCursor)); }

  // The position of Slot in List, or -1 when it is not there.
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
  void InsertInto(TViewList& List, uint32_t Slot, bool Shown);
  void RemoveFrom(TViewList& List, uint32_t Slot, bool Shown);

  TRecordTable& FRecords;
  TViewList FAll;
  TViewList FFiltered;
  bool FFilteredOn = false;
  bool FDescending = false;
  int64_t FCursor = -1;
};

}  // namespace qf
