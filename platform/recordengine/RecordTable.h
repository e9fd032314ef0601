// TRecordTable: the engine's in-memory copy of a table's records, addressed by slot number.
//
// Every record of the table has a slot from the moment the table is opened: its id, its encoded
// key (always present, so ordering and filters on key fields need no reading) and, once they
// were read, its field values packed into one block together with the version they were read
// at. Field blocks are read lazily, a batch at a time (see TRecordEngine::EnsureLoaded), so
// opening a large table reads only its keys. Freed slots are reused. The engine owns the table.
//
// Field blocks live in large arena chunks owned by the table, not in one allocation each: a
// million records then cost a few hundred allocations. A block replaced by newer values stays in
// its chunk until the table is cleared (at Close or a full reload); that is the size of the
// records changed in one session. Chunks and the record array ask the kernel for huge pages, so
// reading a large table does not pay one page fault per 4 KB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct TRecord {
  int64_t Rid = 0;
  // The version the fields were read at; 0 while they are not read; -1 when the store no longer
  // had the record when they were to be read.
  int64_t Version = 0;
  std::string Key;
  const char* Fields = nullptr;  // packed: per field a LEB128 length, then the bytes (in the arena)

  bool Loaded() const { return Fields != nullptr; }
};

class TRecordTable {
 public:
  uint32_t Add(int64_t Rid, std::string Key);
  void Remove(uint32_t Slot);
  void Clear();
  void Reserve(size_t N);
  TRecord& operator[](uint32_t Slot) { return FRecords[Slot]; }
  const TRecord& operator[](uint32_t Slot) const { return FRecords[Slot]; }
  size_t LiveCount() const { return FRecords.size() - FFree.size(); }
  // Slots in use or free; every valid slot number is below it.
  size_t Size() const { return FRecords.size(); }
  // No record of the table has a larger id (0 when it has none). Removing records leaves it as
  // it is: it spares looking for an id that no record can hold, such as a new record's.
  int64_t MaxRid() const { return FMaxRid; }

  // Copies Values into the arena as one packed block.
  const char* Pack(const std::vector<std::string_view>& Values);
  static std::string_view Field(const char* Packed, size_t Index);
  static std::vector<std::string> Unpack(const char* Packed, size_t Count);

 private:
  std::vector<TRecord> FRecords;
  std::vector<uint32_t> FFree;
  int64_t FMaxRid = 0;
  struct TFreeChunk {
    void operator()(char* P) const;
  };
  std::vector<std::unique_ptr<char, TFreeChunk>> FChunks;
  size_t FChunkLeft = 0;
  char* FChunkNext = nullptr;
};

}  // namespace qf
