#include <gtest/gtest.h>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "platform/desktopdb/tools/ParadoxWriter.h"
#include "tests/desktopdb/TempFolder.h"

namespace {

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

}  // namespace
