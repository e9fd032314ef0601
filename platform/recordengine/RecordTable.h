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
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// A record's encoded key in 16 bytes: keys of up to 15 bytes (a key of one number or a short
// text) stand inside, longer ones on the heap. Ten million records keep their keys in 160 MB
// rather than the 320 MB of as many std::string, and reading a table's keys allocates nothing.
class TKeyBytes {
 public:
  TKeyBytes() { FBytes[Tag] = 0; }
  explicit TKeyBytes(std::string_view Bytes) {
    FBytes[Tag] = 0;
    Assign(Bytes);
  }
  TKeyBytes(const TKeyBytes& Other) : TKeyBytes(Other.View()) {}
  TKeyBytes(TKeyBytes&& Other) noexcept {
    std::memcpy(FBytes, Other.FBytes, sizeof FBytes);
    Other.FBytes[Tag] = 0;
  }
  TKeyBytes& operator=(const TKeyBytes& Other) {
    if (this != &Other) Assign(Other.View());
    return *this;
  }
  TKeyBytes& operator=(TKeyBytes&& Other) noexcept {
    if (this != &Other) {
      Release();
      std::memcpy(FBytes, Other.FBytes, sizeof FBytes);
      Other.FBytes[Tag] = 0;
    }
    return *this;
  }
  TKeyBytes& operator=(std::string_view Bytes) {
    Assign(Bytes);
    return *this;
  }
  ~TKeyBytes() { Release(); }

  std::string_view View() const {
    if (OnHeap()) {
      const char* P;
      uint32_t Size;
      std::memcpy(&P, FBytes, sizeof P);
      std::memcpy(&Size, FBytes + sizeof P, sizeof Size);
      return {P, Size};
    }
    return {FBytes, static_cast<size_t>(FBytes[Tag])};
  }
  operator std::string_view() const { return View(); }
  void Clear() {
    Release();
    FBytes[Tag] = 0;
  }

  friend bool operator==(const TKeyBytes& A, std::string_view B) { return A.View() == B; }
  friend bool operator==(const TKeyBytes& A, const std::string& B) { return A.View() == std::string_view(B); }
  friend bool operator==(const TKeyBytes& A, const TKeyBytes& B) { return A.View() == B.View(); }

 private:
  static constexpr size_t Tag = 15;         // the inline length, or HeapTag
  static constexpr char HeapTag = 0x7F;     // pointer and 32-bit size in the first 12 bytes

  bool OnHeap() const { return FBytes[Tag] == HeapTag; }
  void Release() {
    if (!OnHeap()) return;
    char* P;
    std::memcpy(&P, FBytes, sizeof P);
    delete[] P;
  }
  // Bytes may lie in this key itself: the new bytes are copied before the old ones go.
  void Assign(std::string_view Bytes) {
    if (Bytes.size() < Tag) {
      char Inline[Tag];
      if (!Bytes.empty()) std::memcpy(Inline, Bytes.data(), Bytes.size());
      Release();
      if (!Bytes.empty()) std::memcpy(FBytes, Inline, Bytes.size());
      FBytes[Tag] = static_cast<char>(Bytes.size());
      return;
    }
    char* P = new char[Bytes.size()];
    std::memcpy(P, Bytes.data(), Bytes.size());
    Release();
    const auto Size = static_cast<uint32_t>(Bytes.size());
    std::memcpy(FBytes, &P, sizeof P);
    std::memcpy(FBytes + sizeof P, &Size, sizeof Size);
    FBytes[Tag] = HeapTag;
  }

  char FBytes[16];
};

struct TRecord {
  int64_t Rid = 0;
  TKeyBytes Key;
  // Packed (in the arena): per field a LEB128 length, then the bytes; the version they were read
  // at stands in the 8 bytes before. 32 bytes a record in all.
  const char* Fields = nullptr;

  bool Loaded() const { return Fields != nullptr; }
  // The version the fields were read at; 0 while they are not read; -1 when the store no longer
  // had the record when they were to be read.
  int64_t Version() const {
    if (Fields == nullptr) return 0;
    int64_t V;
    std::memcpy(&V, Fields - sizeof V, sizeof V);
    return V;
  }
};

class TRecordTable {
 public:
  uint32_t Add(int64_t Rid, std::string_view Key);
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

  // Copies Values into the arena as one packed block read at Version; the result is a TRecord's
  // Fields.
  const char* Pack(const std::vector<std::string_view>& Values, int64_t Version);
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
