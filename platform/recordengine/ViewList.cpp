/*
 * Keeps a slot list as chunks plus an array of chunk starts; every edit rebuilds the starts from
 * the changed chunk onward, and ChunkOf maps a position to its chunk using the hint left by the
 * last lookup.
 */
#include "platform/recordengine/ViewList.h"

namespace qf {

size_t TViewList::ChunkOf(size_t Pos) const {
  auto Holds = [this, Pos](size_t C) { return Pos >= FStarts[C] && Pos - FStarts[C] < FChunks[C].size(); };
  if (FHint < FChunks.size()) {
    if (Holds(FHint)) return FHint;
    if (FHint + 1 < FChunks.size() && Holds(FHint + 1)) return ++FHint;
    if (FHint > 0 && Holds(FHint - 1)) return --FHint;
  }
  // Last chunk whose start is at most Pos: with starts {0, 1024, 2048}, Pos 1500 finds 2048 at
  // index 2, so chunk 1.
  FHint = static_cast<size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), Pos) - FStarts.begin()) - 1;
  return FHint;
}

void TViewList::RebuildStarts(size_t From) {
  FStarts.resize(FChunks.size());
  for (size_t C = From; C < FChunks.size(); ++C) FStarts[C] = C == 0 ? 0 : FStarts[C - 1] + FChunks[C - 1].size();
}

void TViewList::Insert(size_t Pos, uint32_t Slot) {
  if (FChunks.empty()) {
    FChunks.push_back({Slot});
    FStarts = {0};
    FSize = 1;
    return;
  }
  // A position at or past the end goes to the end of the last chunk, where Pos minus that chunk's
  // start equals its size.
  const size_t C = Pos >= FSize ? FChunks.size() - 1 : ChunkOf(Pos);
  auto& Chunk = FChunks[C];
  Chunk.insert(Chunk.begin() + static_cast<std::ptrdiff_t>(Pos - FStarts[C]), Slot);
  ++FSize;
  // A chunk of 2049 splits into 1024 and 1025 entries; starts before C stay valid, so only those
  // from C + 1 are rebuilt.
  if (Chunk.size() > MaxChunk) {
    std::vector<uint32_t> Tail(Chunk.begin() + static_cast<std::ptrdiff_t>(Chunk.size() / 2), Chunk.end());
    Chunk.resize(Chunk.size() / 2);
    FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(C + 1), std::move(Tail));
  }
  RebuildStarts(C + 1);
}

void TViewList::Erase(size_t Pos) {
  const size_t C = ChunkOf(Pos);
  auto& Chunk = FChunks[C];
  Chunk.erase(Chunk.begin() + static_cast<std::ptrdiff_t>(Pos - FStarts[C]));
  --FSize;
  // Empty chunks are dropped so PartitionPoint can read each chunk's front; chunk indices shift,
  // so the hint restarts.
  if (Chunk.empty()) FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(C));
  RebuildStarts(C);
  FHint = 0;
}

void TViewList::Assign(const std::vector<uint32_t>& Slots) {
  FChunks.clear();
  // Half-full chunks leave room for inserts before the first split.
  const size_t Step = MaxChunk / 2;
  for (size_t I = 0; I < Slots.size(); I += Step)
    FChunks.emplace_back(Slots.begin() + static_cast<std::ptrdiff_t>(I),
                         Slots.begin() + static_cast<std::ptrdiff_t>(std::min(Slots.size(), I + Step)));
  FSize = Slots.size();
  RebuildStarts(0);
  FHint = 0;
}

void TViewList::AssignSequence(size_t Count) {
  FChunks.clear();
  const size_t Step = MaxChunk / 2;
  FChunks.reserve((Count + Step - 1) / Step);
  for (size_t I = 0; I < Count; I += Step) {
    auto& Chunk = FChunks.emplace_back(std::min(Count, I + Step) - I);
    for (size_t K = 0; K < Chunk.size(); ++K) Chunk[K] = static_cast<uint32_t>(I + K);
  }
  FSize = Count;
  RebuildStarts(0);
  FHint = 0;
}

void TViewList::Clear() {
  FChunks.clear();
  FStarts.clear();
  FSize = 0;
  FHint = 0;
}

void TViewList::Reverse() {
  // Reversing the chunk order and each chunk's entries reverses the whole list without moving
  // entries between chunks.
  std::reverse(FChunks.begin(), FChunks.end());
  for (auto& Chunk : FChunks) std::reverse(Chunk.begin(), Chunk.end());
  RebuildStarts(0);
  FHint = 0;
}

std::vector<uint32_t> TViewList::ToVector() const {
  std::vector<uint32_t> All;
  All.reserve(FSize);
  for (const auto& Chunk : FChunks) All.insert(All.end(), Chunk.begin(), Chunk.end());
  return All;
}

}  // namespace qf
