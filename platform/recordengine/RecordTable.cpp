#include "platform/recordengine/RecordTable.h"

#include <cstring>

uint32_t TRecordTable::Add(int64_t Rid, std::string Key) {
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
  R.Version = 0;
  R.Key = std::move(Key);
  R.Fields.reset();
  return Slot;
}

void TRecordTable::Remove(uint32_t Slot) {
  TRecord& R = FRecords[Slot];
  R.Rid = 0;
  R.Version = 0;
  std::string().swap(R.Key);
  R.Fields.reset();
  FFree.push_back(Slot);
}

void TRecordTable::Clear() {
  std::vector<TRecord>().swap(FRecords);
  std::vector<uint32_t>().swap(FFree);
}

std::unique_ptr<char[]> TRecordTable::Pack(const std::vector<std::string_view>& Values) {
  size_t Size = 0;
  for (std::string_view V : Values) {
    for (size_t L = V.size(); L >= 0x80; L >>= 7) ++Size;
    Size += 1 + V.size();
  }
  auto Block = std::make_unique_for_overwrite<char[]>(Size == 0 ? 1 : Size);
  char* P = Block.get();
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
  return Block;
}

std::string_view TRecordTable::Field(const char* Packed, size_t Index) {
  const char* P = Packed;
  for (size_t I = 0;; ++I) {
    size_t L = 0;
    for (int Shift = 0;; Shift += 7) {
      const auto B = static_cast<unsigned char>(*P++);
      L |= size_t{B & 0x7Fu} << Shift;
      if (B < 0x80) break;
    }
    if (I == Index) return {P, L};
    P += L;
  }
}

std::vector<std::string> TRecordTable::Unpack(const char* Packed, size_t Count) {
  std::vector<std::string> Values;
  Values.reserve(Count);
  for (size_t I = 0; I < Count; ++I) Values.emplace_back(Field(Packed, I));
  return Values;
}
