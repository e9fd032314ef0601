// TRecordTable: the engine's in-memory copy of a table's records, addressed by slot number.
//
// Every record of the table has a slot from the moment the table is opened: its id, its encoded
// key (always present, so ordering and filters on key fields need no reading) and, once they
// were read, its field values packed into one block together with the version they were read
// at. Field blocks are read lazily, a batch at a time (see TRecordEngine::EnsureLoaded), so
// opening a large table reads only its keys. Freed slots are reused. The engine owns the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TRecord {
  int64_t Rid = 0;
  // The version the fields were read at; 0 while they are not read; -1 when the store no longer
  // had the record when they were to be read.
  int64_t Version = 0;
  std::string Key;
  std::unique_ptr<char[]> Fields;  // packed: per field a LEB128 length, then the bytes

  bool Loaded() const { return Fields != nullptr; }
};

class TRecordTable {
 public:
  uint32_t Add(int64_t Rid, std::string Key);
  void Remove(uint32_t Slot);
  void Clear();
  void Reserve(size_t N) { FRecords.reserve(N); }
  TRecord& operator[](uint32_t Slot) { return FRecords[Slot]; }
  const TRecord& operator[](uint32_t Slot) const { return FRecords[Slot]; }
  size_t LiveCount() const { return FRecords.size() - FFree.size(); }

  static std::unique_ptr<char[]> Pack(const std::vector<std::string_view>& Values);
  static std::string_view Field(const char* Packed, size_t Index);
  static std::vector<std::string> Unpack(const char* Packed, size_t Count);

 private:
  std::vector<TRecord> FRecords;
  std::vector<uint32_t> FFree;
};
