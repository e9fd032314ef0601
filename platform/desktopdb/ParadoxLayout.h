// TParadoxLayout: what a Paradox table's header says about the file, checked against the file
// before pxlib or anything else relies on it.
//
// A Paradox table is a header (record size, block size, record count, the fields' types, sizes
// and names) followed by data blocks of one fixed size that form a chain: each block begins with
// the numbers of the next and the previous block and the offset of its last record. pxlib trusts
// these numbers: a crafted header makes it follow block numbers far beyond the end of the file
// for minutes, read names past the header, or divide by a record size of zero. CheckParadoxLayout
// checks every number against the file's size and walks the chain once, visiting each block at
// most once, so that what it returns describes only bytes the file holds: a header whose fields
// fit its records, names that end inside the header, and a chain of distinct blocks inside the
// file whose records add up to the header's count. The reader then reads the records itself,
// block by block in chain order, and uses pxlib for the header's second reading and the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qf {

// Field types as the header numbers them.
enum TParadoxType : uint8_t {
  ptAlpha = 0x01, ptDate = 0x02, ptShort = 0x03, ptLong = 0x04, ptCurrency = 0x05, ptNumber = 0x06,
  ptLogical = 0x09, ptMemo = 0x0C, ptBlob = 0x0D, ptFmtMemo = 0x0E, ptOle = 0x0F, ptGraphic = 0x10,
  ptTime = 0x14, ptTimestamp = 0x15, ptAutoInc = 0x16, ptBcd = 0x17, ptBytes = 0x18
};

struct TParadoxField {
  uint8_t Type = 0;
  int Size = 0;      // bytes in a record (17 for BCD)
  int Decimals = 0;  // BCD only: digits after the point
  std::string Name;  // in the table's code page
};

struct TParadoxBlock {
  uint64_t Offset = 0;  // of the block's first record in the file
  int Records = 0;
};

struct TParadoxLayout {
  int RecordSize = 0;
  int BlockSize = 0;
  uint32_t RecordCount = 0;
  int CodePage = 0;  // 0 when the header does not say
  std::vector<TParadoxField> Fields;
  std::vector<TParadoxBlock> Blocks;  // in chain order
};

// Reads Size bytes at Offset into Data; false when the file ends first.
using TParadoxRead = std::function<bool(uint64_t Offset, void* Data, size_t Size)>;

// The layout of a file of FileSize bytes. Raises EDesktopDbError saying what does not add up
// (without the file's name, which the caller adds).
TParadoxLayout CheckParadoxLayout(uint64_t FileSize, const TParadoxRead& Read);

}  // namespace qf
