/*
 * Implements the slot table and its arena. Records sit in a vector indexed by slot; Remove pushes
 * a slot on a free list, and Add hands it out again before it grows the vector. Pack writes a
 * block of an 8-byte version followed by each value as a LEB128 length and its bytes, into 2 MB
 * chunks aligned for huge pages. Field walks those lengths to reach one value, and Unpack copies
 * all of them. Clear drops records, free list and chunks together, so no Fields pointer taken
 * before it stays valid.
 */
#include "platform/recordengine/RecordTable.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace qf {

namespace {

constexpr size_t HugePage = size_t{2} << 20;

// Asks for huge pages on the whole 2 MB pages inside [P, P + Size); harmless when refused.
void AdviseHuge(void* P, size_t Size) {
  // Begin rounds P up and End rounds P + Size down to 2 MB: for P at 1 MB and Size 4 MB, only [2
  // MB, 4 MB) is advised.
  const auto Begin = (reinterpret_cast<uintptr_t>(P) + HugePage - 1) & ~(HugePage - 1);
  const auto End = (reinterpret_cast<uintptr_t>(P) + Size) & ~(HugePage - 1);
  if (End > Begin) madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);
}

char* NewChunk(size_t Size) {
  // aligned_alloc needs a size that is a multiple of the alignment, hence the rounding: 3 MB
  // becomes 4 MB.
  const size_t Rounded = (Size + HugePage - 1) & ~(HugePage - 1);
  auto* P = static_cast<char*>(std::aligned_alloc(HugePage, Rounded));
  if (P == nullptr) throw std::bad_alloc();
  AdviseHuge(P, Rounded);
  return P;
}

}  // namespace

void TRecordTable::TFreeChunk::operator()(char* P) const { std::free(P); }

void TRecordTable::Reserve(size_t N) {
  FRecords.reserve(N);
  // Advised after reserve, because reserving may move the array.
  AdviseHuge(FRecords.data(), FRecords.capacity() * sizeof(TRecord));
}

uint32_t TRecordTable::Add(int64_t Rid, std::string_view Key) {
  uint32_t Slot;
  if (!FFree.empty()) {
    Slot = FFree.back();
    FFree.pop_back();
  } else {
    Slot = static_cast<uint32_t>(FRecords.size());
    FRecords.emplace_back();
  }
  TRecord& R = FRecords[Slot];
  R.Rid = Rid;
  // FMaxRid only grows here.
  if (Rid > FMaxRid) FMaxRid = Rid;
  R.Key = Key;
  R.Fields = nullptr;
  return Slot;
}

void TRecordTable::Remove(uint32_t Slot) {
  TRecord& R = FRecords[Slot];
  // Rid 0 marks a free slot; the key's heap bytes go at once, while the old field block stays in
  // its chunk.
  R.Rid = 0;
  R.Key.Clear();
  R.Fields = nullptr;
  FFree.push_back(Slot);
}

void TRecordTable::Clear() {
  std::vector<TRecord>().swap(FRecords);
  std::vector<uint32_t>().swap(FFree);
  FMaxRid = 0;
  FChunks.clear();
  FChunkLeft = 0;
  FChunkNext = nullptr;
}

const char* TRecordTable::Pack(const std::vector<std::string_view>& Values, int64_t Version) {
  constexpr size_t ChunkSize = HugePage;
  size_t Size = sizeof Version;
  for (std::string_view V : Values) {
    // One length byte per started 7 bits: a 200-byte value takes 2 length bytes plus 200, a
    // 100-byte value 1 plus 100.
    for (size_t L = V.size(); L >= 0x80; L >>= 7) ++Size;
    Size += 1 + V.size();
  }
  char* Block;
  // A block above a quarter chunk (512 KB) gets its own chunk, rounded up to whole 2 MB, so the
  // shared chunk's remainder stays for later blocks.
  if (Size > ChunkSize / 4) {
    FChunks.emplace_back(NewChunk(Size));
    Block = FChunks.back().get();
  } else {
    // When a block does not fit, the rest of the current chunk is left unused.
    if (Size > FChunkLeft) {
      FChunks.emplace_back(NewChunk(ChunkSize));
      FChunkNext = FChunks.back().get();
      FChunkLeft = ChunkSize;
    }
    Block = FChunkNext;
    FChunkNext += Size;
    FChunkLeft -= Size;
  }
  std::memcpy(Block, &Version, sizeof Version);
  char* P = Block + sizeof Version;
  for (std::string_view V : Values) {
    size_t L = V.size();
    while (L >= 0x80) {
      *P++ = static_cast<char>((L & 0x7F) | 0x80);
      L >>= 7;
    }
    *P++ = static_cast<char>(L);
    if (!V.empty()) std::memcpy(P, V.data(), V.size());
    P += V.size();
  }
  // The result points past the version, which TRecord::Version reads from the 8 bytes before it.
  return Block + sizeof Version;
}

std::string_view TRecordTable::Field(const char* Packed, size_t Index) {
  auto Length = [](const char*& P) {
    size_t L = 0;
    for (int Shift = 0;; Shift += 7) {
      const auto B = static_cast<unsigned char>(*P++);
      L |= size_t{B & 0x7Fu} << Shift;
      if (B < 0x80) return L;
    }
  };
  const char* P = Packed;
  // Most values are shorter than 128 bytes: their length is one byte.
  for (size_t I = 0; I < Index; ++I) {
    const auto B = static_cast<unsigned char>(*P);
    // A one-byte length is skipped together with its value in one step.
    if (B < 0x80) {
      P += 1 + B;
      continue;
    }
    // Length has already moved P past the length bytes, so only the value remains to skip.
    const size_t L = Length(P);
    P += L;
  }
  const size_t L = Length(P);
  return {P, L};
}

std::vector<std::string> TRecordTable::Unpack(const char* Packed, size_t Count) {
  std::vector<std::string> Values;
  Values.reserve(Count);
  for (size_t I = 0; I < Count; ++I) Values.emplace_back(Field(Packed, I));
  return Values;
}

}  // namespace qf
