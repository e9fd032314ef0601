/*
 * Exercises the Paradox table writer and reader. Tables written by WriteParadoxTable must read
 * back row for row through ReadParadoxFile. Bad values, bad layouts, and damaged or crafted files
 * must instead throw an EDesktopDbError that names the file and the fault. MessageOf turns each
 * throwing call into its message for substring checks. The ParadoxDamage fixture writes one valid
 * table and keeps its bytes; each case changes a header field, a block link or a record value, and
 * Error then writes the bytes back and reads the file again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "platform/desktopdb/tools/ParadoxWriter.h"
#include "tests/desktopdb/TempFolder.h"

using namespace qf;

namespace {

// Returns the message of the EDesktopDbError that Action throws, or "(no error)" when Action
// returns; no expected fault text contains that, so the check fails. Other exception types pass
// through.
std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EDesktopDbError& E) {
    return E.Message();
  }
  return "(no error)";
}

// Every field type the writer knows, with values that stress its encoding: zeros and False
// (which must not read back as null), negatives, extremes, Chinese text, and a row of nulls.
TEST(Paradox, EveryTypeRoundTripsThroughTheFile) {
  TTempFolder Dir;
  auto Layout = ParseParadoxLayout("Name:A20,Qty:S,Id:I,Price:N,Cost:$,Born:D,At:T,Stamp:@,Ok:L");
  TTableData In;
  In.FieldNames = {"Name", "Qty", "Id", "Price", "Cost", "Born", "At", "Stamp", "Ok"};
  // Each value is written in the form the reader gives back, so Out.Rows equals In.Rows only if
  // every type keeps its exact text, such as slashed dates and 23:59:59.250 with its milliseconds.
  // The empty row must read back as empty strings.
  In.Rows = {
      {"高雄市前鎮區", "0", "0", "0", "0", "2023/05/14", "00:00:00", "2023/05/14 13:45:07", "False"},
      {"plain", "-32767", "2147483647", "-8.5", "1234.56", "0001/01/01", "23:59:59.250",
       "1999/12/31 23:59:59", "True"},
      {"", "", "", "", "", "", "", "", ""},
      {"最後", "17", "-40", "1221", "0.1", "2024/02/29", "12:00:00", "0100/03/01 00:00:00", "True"},
  };
  WriteParadoxTable(Dir.Path() / "all.db", Layout, In, 950);

  TTableData Out = ReadParadoxFile(Dir.Path() / "all.db");
  EXPECT_EQ(Out.FieldNames, In.FieldNames);
  EXPECT_EQ(Out.Rows, In.Rows);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "all.db.tmp"));
}

TEST(Paradox, EmptyTableHasFieldsAndNoRows) {
  TTempFolder Dir;
  TTableData In;
  In.FieldNames = {"CustNo", "Company"};
  WriteParadoxTable(Dir.Path() / "empty.db", ParseParadoxLayout("CustNo:N,Company:A40"), In, 950);
  TTableData Out = ReadParadoxFile(Dir.Path() / "empty.db");
  EXPECT_EQ(Out.FieldNames, In.FieldNames);
  EXPECT_TRUE(Out.Rows.empty());
}

TEST(Paradox, WriterRefusesWhatWouldNotReadBackAndLeavesNoFile) {
  const struct {
    const char* Layout;
    const char* Value;
    const char* Message;
  } Cases[] = {
      {"F:A5", "晨光文", "row 1, field F: '晨光文' takes 6 bytes, the field holds 5"},
      {"F:A40", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "lacks"},  // an emoji has no Big5 form
      {"F:N", "8,5", "is not a number"},
      {"F:D", "2023/02/29", "is not a date"},
      {"F:D", "2023-05-14", "is not a date"},
      {"F:S", "32768", "is not a short integer"},
      {"F:T", "24:00:00", "is not a time"},
      {"F:L", "yes", "is not True or False"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    TTempFolder Dir;
    // Each case gets its own folder, so is_empty shows the failed write left neither the table nor
    // a temporary file behind.
    TTableData In{{"F"}, {{C.Value}}};
    std::string Message =
        MessageOf([&] { WriteParadoxTable(Dir.Path() / "t.db", ParseParadoxLayout(C.Layout), In, 950); });
    EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
    EXPECT_NE(Message.find("t.db"), std::string::npos) << Message;
    EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
  }
}

TEST(Paradox, LayoutErrorsSayWhatIsWrong) {
  const std::pair<const char*, const char*> Cases[] = {
      {"", "write it as Name:Type"},  {"A:N,", "write it as Name:Type"},
      {"A:Q", "unknown type Q"},      {"A:A0", "size of 1 to 255"},
      {"A:A256", "size of 1 to 255"}, {"A:N5", "only alpha fields take a size"},
      {"Id:N,ID:I", "used twice"},    {"ThisFieldNameIsFarTooLongX:N", "at most 25"},
  };
  for (const auto& C : Cases) {
    std::string Got = MessageOf([&] { ParseParadoxLayout(C.first); });
    EXPECT_NE(Got.find(C.second), std::string::npos) << C.first << " -> " << Got;
  }
  // A valid layout gives one entry per field, with its name, type letter and, for an alpha field,
  // its size.
  auto L = ParseParadoxLayout("CustNo:N,Company:A80,When:D");
  ASSERT_EQ(L.size(), 3u);
  EXPECT_EQ(L[1].Name, "Company");
  EXPECT_EQ(L[1].Type, 'A');
  EXPECT_EQ(L[1].Size, 80);
}

TEST(Paradox, UnreadableFilesAreNamed) {
  TTempFolder Dir;
  auto Missing = Dir.Path() / "missing.db";
  EXPECT_NE(MessageOf([&] { ReadParadoxFile(Missing); }).find(Missing.string() + ": file not found"),
            std::string::npos);
  auto Junk = Dir.Write("junk.db", std::string(3000, 'x'));
  EXPECT_NE(MessageOf([&] { ReadParadoxFile(Junk); }).find("Cannot read the Paradox table " + Junk.string()),
            std::string::npos);
  auto Short = Dir.Write("short.db", "PX");
  EXPECT_NE(MessageOf([&] { ReadParadoxFile(Short); }).find(Short.string()), std::string::npos);
}

// A valid table to damage: 200 records of 24 bytes in 2 KB blocks of 85, so three blocks in a chain.
class ParadoxDamage : public ::testing::Test {
 public:  // the cases below damage the file through these
  // Writes 200 records whose four fields add up to 24 bytes, and keeps the file's bytes so that
  // cases can damage a copy. HeaderSize is read from offset 2, because every block offset depends
  // on it.
  void SetUp() override {
    TTableData In{{"CustNo", "Born", "At", "Stamp"}, {}};
    for (int I = 1; I <= 200; ++I)
      In.Rows.push_back({std::to_string(I), "2023/05/14", "12:00:00", "2023/05/14 13:45:07"});
    File = Dir.Path() / "t.db";
    WriteParadoxTable(File, ParseParadoxLayout("CustNo:N,Born:D,At:T,Stamp:@"), In, 950);
    std::ifstream F(File, std::ios::binary);
    Bytes.assign(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
    HeaderSize = U16(2);
  }
  // Reads a little-endian 16-bit header field: the bytes 0x18, 0x00 give 24.
  unsigned U16(size_t At) const {
    return static_cast<unsigned char>(Bytes[At]) | static_cast<unsigned char>(Bytes[At + 1]) << 8;
  }
  void Put16(size_t At, unsigned V) {
    Bytes[At] = static_cast<char>(V & 0xFF);
    Bytes[At + 1] = static_cast<char>(V >> 8);
  }
  // Blocks are numbered from 1 and follow the header at 2048 bytes each, so block 3 starts at
  // HeaderSize + 4096.
  size_t Block(int N) const { return HeaderSize + static_cast<size_t>(N - 1) * 2048; }
  // The first record's value of a field, in Paradox's byte order: big-endian, sign bit flipped.
  void PutLong(size_t FieldOffset, int32_t V) {
    // Flipping the sign bit and writing big-endian makes byte order follow numeric order: 5
    // becomes 80 00 00 05 and -3 becomes 7F FF FF FD. The +6 skips the block's own six header
    // bytes.
    const uint32_t U = static_cast<uint32_t>(V) ^ 0x80000000u;
    for (int I = 0; I < 4; ++I) Bytes[Block(1) + 6 + FieldOffset + I] = static_cast<char>(U >> (24 - 8 * I));
  }
  void PutDouble(size_t FieldOffset, double V) {
    uint64_t U;
    std::memcpy(&U, &V, 8);
    // A positive value only gets its sign bit set, while a negative one has all its bits inverted:
    // 1.0, stored as 3FF0000000000000, is written as BFF0000000000000.
    U = std::signbit(V) ? ~U : U ^ (uint64_t{1} << 63);
    for (int I = 0; I < 8; ++I) Bytes[Block(1) + 6 + FieldOffset + I] = static_cast<char>(U >> (56 - 8 * I));
  }
  // Writes the damaged bytes over the file and returns the reader's message, so every case reads
  // the file the same way.
  std::string Error() {
    Dir.Write("t.db", Bytes);
    return MessageOf([&] { ReadParadoxFile(File); });
  }

  TTempFolder Dir;
  std::filesystem::path File;
  std::string Bytes;
  size_t HeaderSize = 0;
};

TEST_F(ParadoxDamage, AHeaderOrBlockChainThatDoesNotAddUpIsRefusedNamingTheFile) {
  ASSERT_EQ(ReadParadoxFile(File).Rows.size(), 200u);
  // 85 records of 24 bytes fit in a block after its 6-byte header (6 + 85 × 24 = 2046), so 200
  // records need three blocks.
  ASSERT_EQ(U16(0x0C), 3u) << "three blocks";
  const std::string Valid = Bytes;
  // The expected messages show the header offsets used: 0 record size, 2 header size, 4 file type,
  // 5 block size in KB, 6 record count, 0x0C block count, 0x10 last block and 0x21 field count. In
  // a block, offset 0 names the next block, 2 the one before it, and 4 holds its last record's
  // offset; "empty block" writes minus one record size there.
  const struct {
    const char* Name;
    std::function<void(ParadoxDamage&)> Damage;
    const char* Fault;
  } Cases[] = {
      {"record size 0", [](ParadoxDamage& T) { T.Put16(0, 0); }, "its record size is 0"},
      {"block size", [](ParadoxDamage& T) { T.Bytes[5] = 5; }, "block size of 5 KB"},
      {"no fields", [](ParadoxDamage& T) { T.Put16(0x21, 0); }, "declares 0 fields"},
      {"too many fields", [](ParadoxDamage& T) { T.Put16(0x21, 300); }, "declares 300 fields"},
      {"file type", [](ParadoxDamage& T) { T.Bytes[4] = 1; }, "not a Paradox data table"},
      {"header beyond the file", [](ParadoxDamage& T) { T.Put16(2, 0xFFFF); }, "header size of 65535 bytes"},
      {"unknown field type", [](ParadoxDamage& T) { T.Bytes[0x78] = 0x30; }, "field 1 has type 48"},
      {"encrypted", [](ParadoxDamage& T) { T.Bytes[0x5C] = 7; }, "encrypted"},
      {"encrypted in the first header", [](ParadoxDamage& T) { T.Bytes[0x27] = 4; }, "encrypted"},
      {"names without end",
       [](ParadoxDamage& T) {
         const long Names = 0x78 + 2 * 4 + 4 + 4 * 4 + 261;  // after field types, pointers and table name
         // Overwrites everything from the start of the field names to the end of the header, so no
         // name ends inside the header.
         std::fill(T.Bytes.begin() + Names, T.Bytes.begin() + static_cast<long>(T.HeaderSize), 'x');
       },
       "runs past the end of the header"},
      {"blocks missing", [](ParadoxDamage& T) { T.Bytes.resize(T.Block(3)); }, "counts 3 blocks of 2048 bytes"},
      {"chain loops", [](ParadoxDamage& T) { T.Put16(T.Block(2), 1); }, "returns to block 1"},
      {"block leads to itself", [](ParadoxDamage& T) { T.Put16(T.Block(1), 1); }, "returns to block 1"},
      {"chain broken backwards", [](ParadoxDamage& T) { T.Put16(T.Block(2) + 2, 3); }, "block 2 names block 3 as the one before it"},
      {"chain leaves the file", [](ParadoxDamage& T) { T.Put16(T.Block(2), 40); }, "leads to block 40"},
      {"block overfull", [](ParadoxDamage& T) { T.Put16(T.Block(1) + 4, 0x6200); }, "offset of its last record"},
      {"empty block", [](ParadoxDamage& T) { T.Put16(T.Block(1) + 4, 0x10000 - T.U16(0)); }, "offset of its last record"},
      {"count differs", [](ParadoxDamage& T) { T.Put16(6, 99); }, "counts 99 records, but its blocks hold 200"},
      {"last block", [](ParadoxDamage& T) { T.Put16(0x10, 2); }, "names block 2 as the last"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from the valid bytes, so faults never build up across cases.
    Bytes = Valid;
    C.Damage(*this);
    const std::string Message = Error();
    EXPECT_NE(Message.find("Cannot read the Paradox table " + File.string() + ": "), std::string::npos) << Message;
    EXPECT_NE(Message.find(C.Fault), std::string::npos) << Message;
  }
}

TEST_F(ParadoxDamage, ImpossibleDatesAndTimesAreDamagedRows) {
  // The hour cases lie just outside a day: -3600000 milliseconds is one hour before midnight, and
  // 90000000 is 25 hours.
  const std::string Valid = Bytes;
  // Offsets in the record: CustNo 0 (8 bytes), Born 8, At 12, Stamp 16.
  const struct {
    const char* Name;
    std::function<void(ParadoxDamage&)> Damage;
    const char* Fault;
  } Cases[] = {
      {"year 1492878", [](ParadoxDamage& T) { T.PutLong(8, 545000000); }, "field Born holds day 545000000"},
      {"day 0", [](ParadoxDamage& T) { T.PutLong(8, -3); }, "field Born holds day -3"},
      {"negative hours", [](ParadoxDamage& T) { T.PutLong(12, -3600000); }, "field At holds -3600000 milliseconds"},
      {"hour 25", [](ParadoxDamage& T) { T.PutLong(12, 90000000); }, "field At holds 90000000 milliseconds"},
      {"timestamp out of range", [](ParadoxDamage& T) { T.PutDouble(16, 1e300); }, "field Stamp holds a timestamp outside"},
      {"timestamp before day 1", [](ParadoxDamage& T) { T.PutDouble(16, -5e18); }, "field Stamp holds a timestamp outside"},
      {"timestamp not a number", [](ParadoxDamage& T) { T.PutDouble(16, std::nan("")); }, "field Stamp holds a timestamp outside"},
      {"number not a number", [](ParadoxDamage& T) { T.PutDouble(0, HUGE_VAL); }, "field CustNo holds no number"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes = Valid;
    C.Damage(*this);
    const std::string Message = Error();
    // The message must join the file, the record number counted from 1 and the fault, so a bad
    // value is reported as a damaged row of a readable file.
    EXPECT_NE(Message.find("Cannot read the Paradox table " + File.string() + ": record 1 is damaged: " + C.Fault),
              std::string::npos)
        << Message;
  }
  Bytes = Valid;
  PutDouble(16, 63840000000000.0);  // a plausible timestamp still reads
  Dir.Write("t.db", Bytes);
  EXPECT_EQ(ReadParadoxFile(File).Rows[0][3], "2024/01/03 21:20:00");
}

// Files found by probing and fuzzing, which once kept pxlib busy for minutes in its open call,
// carried a timestamp out of range or made pxlib lose memory: each is refused at once, naming the
// file, and pxlib prints nothing.
TEST(Paradox, CraftedFilesAreRefusedQuietly) {
  int Files = 0;
  // The count checked after the loop makes a missing or added crafted file fail the test instead
  // of going unseen.
  for (const auto& Entry : std::filesystem::directory_iterator(QF_PARADOX_CRAFTED_DIR)) {
    SCOPED_TRACE(Entry.path().filename().string());
    ++Files;
    ::testing::internal::CaptureStderr();
    const std::string Message = MessageOf([&] { ReadParadoxFile(Entry.path()); });
    const std::string Printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(Message.find("Cannot read the Paradox table " + Entry.path().string() + ": "), std::string::npos)
        << Message;
    EXPECT_EQ(Printed, "");
    // A decimal value whose stored number of decimals is not the field's (pxlib lost memory over
    // it) is a damaged row.
    if (Entry.path().filename() == "bcd-decimals.db") {
      EXPECT_NE(Message.find("decimals in a field of"), std::string::npos) << Message;
    }
  }
  EXPECT_EQ(Files, 5);
}

}  // namespace
