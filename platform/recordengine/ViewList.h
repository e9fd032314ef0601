// TViewList: an ordered list of record slots that stays cheap to change at any place.
//
// The slots are kept in chunks of at most MaxChunk entries with the starting position of each
// chunk, so reading the entry at a position costs a look at the chunk of the previous read (a
// cursor stepping through the list stays O(1)) or else a binary search over the chunk starts;
// inserting or erasing moves at most one chunk's entries. The engine keeps two: every record in
// key order, and the filtered records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf {

class TViewList {
 public:
  static constexpr size_t MaxChunk = 2048;

  size_t Size() const { return FSize; }
  bool Empty() const { return FSize == 0; }
  uint32_t At(size_t Pos) const {
    const size_t C = ChunkOf(Pos);
    return FChunks[C][Pos - FStarts[C]];
  }
  void Insert(size_t Pos, uint32_t Slot);
  void Erase(size_t Pos);
  void Assign(const std::vector<uint32_t>& Slots);
  // The slots 0 to Count - 1, in that order.
  void AssignSequence(size_t Count);
  void Clear();
  void Reverse();
  std::vector<uint32_t> ToVector() const;

  // The first position whose slot does not satisfy Before; the list must hold every slot that
  // satisfies Before ahead of every slot that does not.
  template <class TPred>
  size_t PartitionPoint(TPred Before) const {
    const auto Chunk = std::partition_point(FChunks.begin(), FChunks.end(),
                                            [&Before](const std::vector<uint32_t>& C) { return Before(C.front()); });
    if (Chunk == FChunks.begin()) return 0;
    const size_t C = static_cast<size_t>(Chunk - FChunks.begin()) - 1;
    const auto& Entries = FChunks[C];
    return FStarts[C] + static_cast<size_t>(std::partition_point(Entries.begin(), Entries.end(), Before) - Entries.begin());
  }

 private:
  size_t ChunkOf(size_t Pos) const;
  void RebuildStarts(size_t From);

  std::vector<std::vector<uint32_t>> FChunks;
  std::vector<size_t> FStarts;
  size_t FSize = 0;
  mutable size_t FHint = 0;
};

}  // namespace qf
