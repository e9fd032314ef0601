/*
 * Checks a Paradox table's header and block chain against the file before anything else trusts
 * them, reading only through the caller's Read function. CheckParadoxLayout bounds each number in
 * the fixed first part of the header, then reads the whole header to decode the fields' types,
 * sizes and names and to refuse keyed tables. Last it walks the block chain from the first block,
 * recording each block's first-record offset and record count in chain order, and raises
 * EDesktopDbError at the first number that does not add up.
 */
#include "platform/desktopdb/ParadoxLayout.h"

#include <algorithm>

#include "platform/desktopdb/DatabaseAliases.h"

namespace qf {

namespace {

// Offsets in the header.
constexpr size_t BaseHeaderSize = 0x58;  // every version
constexpr size_t DataHeaderEnd = 0x78;   // version 4 and later add a second part
constexpr size_t BlockHeaderSize = 6;    // next block, previous block, offset of the last record
constexpr int FirstDataHeaderVersion = 5;
constexpr int LongTableNameVersion = 12;  // 7.x: a table name of 261 bytes instead of 79
constexpr size_t MaxFieldName = 25;

[[noreturn]] void Damaged(const std::string& What) { throw EDesktopDbError(What); }

// Values are little-endian: bytes 0x34 0x12 read as 0x1234, and S16 takes the same bits as signed,
// so 0xFFFF is -1.
uint16_t U16(const unsigned char* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
int16_t S16(const unsigned char* P) { return static_cast<int16_t>(U16(P)); }
uint32_t U32(const unsigned char* P) { return U16(P) | static_cast<uint32_t>(U16(P + 2)) << 16; }

std::string Num(uint64_t N) { return std::to_string(N); }

// The bytes a field of Type takes in a record, given the size its header entry states; 0 for a
// type or size that no Paradox table has.
int StoredSize(uint8_t Type, int Stated) {
  // A size outside a type's accepted range yields 0, which CheckParadoxLayout refuses; e.g. a
  // ptShort stated as 4 bytes.
  switch (Type) {
    case ptAlpha:
    case ptBytes:
      return Stated >= 1 ? Stated : 0;
    case ptDate:
    case ptLong:
    case ptTime:
    case ptAutoInc:
      return Stated == 4 ? 4 : 0;
    case ptShort:
      return Stated == 2 ? 2 : 0;
    case ptCurrency:
    case ptNumber:
    case ptTimestamp:
      return Stated == 8 ? 8 : 0;
    case ptLogical:
      return Stated == 1 ? 1 : 0;
    case ptBcd:
      // So a BCD field stated as 2 takes 17 bytes and keeps 2 as its Decimals.
      return Stated <= 32 ? 17 : 0;  // the stated size is the number of decimals
    case ptMemo:
    case ptBlob:
    case ptFmtMemo:
    case ptOle:
    case ptGraphic:
      return Stated >= 10 ? Stated : 0;
    default:
      return 0;
  }
}

bool IsLargeObject(uint8_t Type) {
  return Type == ptMemo || Type == ptBlob || Type == ptFmtMemo || Type == ptOle || Type == ptGraphic;
}

}  // namespace

TParadoxLayout CheckParadoxLayout(uint64_t FileSize, const TParadoxRead& Read) {
  if (FileSize < BaseHeaderSize) Damaged("the file is too short for a Paradox table header");
  unsigned char Base[BaseHeaderSize];
  if (!Read(0, Base, BaseHeaderSize)) Damaged("the header cannot be read");
  TParadoxLayout L;
  L.RecordSize = U16(Base + 0x00);
  const size_t HeaderSize = U16(Base + 0x02);
  const int FileType = Base[0x04];
  const int BlockKb = Base[0x05];
  L.RecordCount = U32(Base + 0x06);
  const int FileBlocks = U16(Base + 0x0C);
  const int FirstBlock = U16(Base + 0x0E);
  const int LastBlock = U16(Base + 0x10);
  const int FieldCount = U16(Base + 0x21);
  const int Version = Base[0x39];

  if (FileType != 0 && FileType != 2) Damaged("it is not a Paradox data table (file type " + Num(FileType) + ")");
  if (Version < 3 || Version > 12) Damaged("its file version number " + Num(Version) + " is unknown");
  // Accepts 1 to 4, 8, 16 or 32 KB, so BlockSize is at most 32768 and PerBlock below fits an int.
  if (BlockKb < 1 || (BlockKb > 4 && BlockKb != 8 && BlockKb != 16 && BlockKb != 32))
    Damaged("its block size of " + Num(BlockKb) + " KB is not one a Paradox table has");
  L.BlockSize = BlockKb * 1024;
  if (L.RecordSize == 0) Damaged("its record size is 0");
  if (FieldCount < 1 || FieldCount > 255) Damaged("it declares " + Num(FieldCount) + " fields; a table has 1 to 255");
  const bool HasDataHeader = Version >= FirstDataHeaderVersion;
  const size_t FieldInfo = HasDataHeader ? DataHeaderEnd : BaseHeaderSize;
  const size_t Fields = static_cast<size_t>(FieldCount);
  // The names follow the type-and-size pairs (2 bytes each), 4 bytes, 4 bytes per field and the
  // table name; e.g. a version-5 table of 3 fields: 120 + 6 + 4 + 12 + 79 = 221.
  const size_t NamesAt =
      FieldInfo + 2 * Fields + 4 + 4 * Fields + (Version >= LongTableNameVersion ? 261 : 79);
  // Demands at least one byte per field for the names' terminators and no header longer than the
  // file, so the full read below stays inside it.
  if (HeaderSize < NamesAt + Fields || HeaderSize > FileSize)
    Damaged("its header size of " + Num(HeaderSize) + " bytes does not fit " + Num(FieldCount) +
            " fields and a file of " + Num(FileSize) + " bytes");

  std::vector<unsigned char> Head(HeaderSize);
  if (!Read(0, Head.data(), HeaderSize)) Damaged("the header cannot be read");
  const unsigned char* H = Head.data();
  // A key makes pxlib decrypt every block with it; such tables are not supported. The first
  // header's key field holds the key, or (from version 4 on) 0xFF00FF00 for "see the second one".
  constexpr uint32_t SeeDataHeader = 0xFF00FF00;
  // HeaderSize is at least NamesAt + Fields, past every fixed offset read here: a version-5 table
  // of one field needs 210 bytes, beyond offset 0x6A + 2.
  const uint32_t Key = U32(H + 0x25);
  if ((Key != 0 && !(HasDataHeader && Key == SeeDataHeader)) || (HasDataHeader && U32(H + 0x5C) != 0))
    Damaged("it is encrypted, which is not supported");
  // Tables older than FirstDataHeaderVersion have no data header and report 0.
  L.CodePage = HasDataHeader ? U16(H + 0x6A) : 0;

  int Used = 0;
  for (size_t I = 0; I < Fields; ++I) {
    TParadoxField F;
    F.Type = H[FieldInfo + 2 * I];
    const int Stated = H[FieldInfo + 2 * I + 1];
    F.Size = StoredSize(F.Type, Stated);
    if (F.Type == ptBcd) F.Decimals = Stated;
    if (F.Size == 0)
      Damaged("field " + Num(I + 1) + " has type " + Num(F.Type) + " and size " + Num(Stated) +
              ", which no Paradox table has");
    Used += F.Size;
    L.Fields.push_back(std::move(F));
  }
  // Bytes beyond the fields' total are allowed; only fields that overrun the record are refused.
  if (Used > L.RecordSize)
    Damaged("its fields take " + Num(Used) + " bytes, more than its record size of " + Num(L.RecordSize));
  size_t At = NamesAt;
  for (size_t I = 0; I < Fields; ++I) {
    // Each name must end with a NUL inside the header; At never passes HeaderSize because every
    // found terminator lies before it.
    const auto* End = std::find(H + At, H + HeaderSize, 0);
    if (End == H + HeaderSize) Damaged("the name of field " + Num(I + 1) + " runs past the end of the header");
    const size_t Length = static_cast<size_t>(End - (H + At));
    if (Length == 0 || Length > MaxFieldName)
      Damaged("the name of field " + Num(I + 1) + " has " + Num(Length) + " bytes; a name has 1 to " +
              Num(MaxFieldName));
    L.Fields[I].Name.assign(reinterpret_cast<const char*>(H + At), Length);
    At += Length + 1;
  }
  for (const TParadoxField& F : L.Fields)
    if (IsLargeObject(F.Type))
      Damaged("field " + F.Name + " is a memo or binary large object, which is not supported");

  // The blocks: inside the file, each visited once, their records adding up to the header's count.
  const int PerBlock = (L.BlockSize - static_cast<int>(BlockHeaderSize)) / L.RecordSize;
  if (PerBlock == 0)
    Damaged("a record of " + Num(L.RecordSize) + " bytes does not fit in a block of " + Num(L.BlockSize) + " bytes");
  if (HeaderSize + static_cast<uint64_t>(FileBlocks) * L.BlockSize > FileSize)
    Damaged("its header counts " + Num(FileBlocks) + " blocks of " + Num(L.BlockSize) + " bytes, but the file has " +
            Num(FileSize) + " bytes");
  if (L.RecordCount > static_cast<uint64_t>(FileBlocks) * PerBlock)
    Damaged("its header counts " + Num(L.RecordCount) + " records, more than its " + Num(FileBlocks) +
            " blocks can hold");
  // Indexed by block number, 1 to FileBlocks; slot 0 stays unused because block 0 ends the chain.
  std::vector<bool> Seen(static_cast<size_t>(FileBlocks) + 1);
  uint64_t Counted = 0;
  int Previous = 0;
  // Each pass marks a new block, so the walk takes at most FileBlocks passes; a FirstBlock of 0
  // gives an empty chain, which the final count check then requires to hold 0 records.
  for (int Block = FirstBlock; Block != 0;) {
    if (Block > FileBlocks)
      Damaged("block " + Num(Previous) + " leads to block " + Num(Block) + ", but the file has " + Num(FileBlocks));
    if (Seen[static_cast<size_t>(Block)]) Damaged("its chain of blocks returns to block " + Num(Block));
    Seen[static_cast<size_t>(Block)] = true;
    // Block 1 starts right after the header: with a 2048-byte header and 2048-byte blocks, block 3
    // starts at 6144 and its first record at 6150.
    const uint64_t Offset = HeaderSize + static_cast<uint64_t>(Block - 1) * L.BlockSize;
    unsigned char Head6[BlockHeaderSize];
    if (!Read(Offset, Head6, BlockHeaderSize)) Damaged("block " + Num(Block) + " cannot be read");
    const int Next = U16(Head6), Back = U16(Head6 + 2), LastOffset = S16(Head6 + 4);
    if (Back != Previous)
      Damaged("block " + Num(Block) + " names block " + Num(Back) + " as the one before it, but it follows block " +
              Num(Previous));
    // The offset must land on a record boundary within one block: with 100-byte records in a
    // 2048-byte block (PerBlock 20), 300 gives 4 records, while -100, 350 or 2000 are refused.
    if (LastOffset < 0 || LastOffset % L.RecordSize != 0 || LastOffset / L.RecordSize >= PerBlock)
      Damaged("block " + Num(Block) + " gives " + Num(static_cast<uint64_t>(static_cast<uint16_t>(LastOffset))) +
              " as the offset of its last record, which does not fit its records");
    const int Records = LastOffset / L.RecordSize + 1;
    L.Blocks.push_back({Offset + BlockHeaderSize, Records});
    Counted += static_cast<uint64_t>(Records);
    Previous = Block;
    Block = Next;
  }
  // Only a non-empty chain is compared with the header's last block.
  if (!L.Blocks.empty() && Previous != LastBlock)
    Damaged("its chain of blocks ends at block " + Num(Previous) + ", but the header names block " + Num(LastBlock) +
            " as the last");
  if (Counted != L.RecordCount)
    Damaged("its header counts " + Num(L.RecordCount) + " records, but its blocks hold " + Num(Counted));
  return L;
}

}  // namespace qf
