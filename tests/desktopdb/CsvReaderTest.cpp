/*
 * Checks the CSV reader through ParseCsv, OpenCsvFile and ReadCsvFile with table-driven cases.
 * Each case gives either a text with the header and rows it must yield, or words that its
 * EDesktopDbError message must contain. A refused case must name the file given to the parser and,
 * where the fault has one, the line on which the faulty record starts. Messages are matched by
 * substring, so a reworded message is found by searching for the case's text.
 */
#include <gtest/gtest.h>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "tests/desktopdb/TempFolder.h"

using namespace qf;

namespace {

using namespace std::string_literals;
using TRows = std::vector<std::vector<std::string>>;

// Name labels the case in failure traces; Header and Rows are compared whole against the parsed
// TTableData, so both the order and the count of fields matter.
struct TCsvCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Header;
  TRows Rows;
};

TEST(CsvReader, ParsesRfc4180Text) {
  const TCsvCase Cases[] = {
      {"plain LF", "a,b\n1,2\n3,4\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
      {"CRLF and no final line end", "a,b\r\n1,2\r\n3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
      {"quoted comma, doubled quote, empty quoted",
       "a,b,c\n\"x, y\",\"say \"\"hi\"\"\",\"\"\n",
       {"a", "b", "c"},
       {{"x, y", "say \"hi\"", ""}}},
      {"line breaks inside quotes are kept as written",
       "a,b\n\"one\ntwo\",\"three\r\nfour\"\n5,6\n",
       {"a", "b"},
       {{"one\ntwo", "three\r\nfour"}, {"5", "6"}}},
      {"empty fields, trailing comma", "a,b,c\n,,\n1,,\n", {"a", "b", "c"}, {{"", "", ""}, {"1", "", ""}}},
      {"byte order mark and UTF-8",
       "\xEF\xBB\xBF名稱,City\n晨光文具,Taipei\n",
       {"名稱", "City"},
       {{"晨光文具", "Taipei"}}},
      {"empty lines skipped", "a\n\n1\r\n\r\n2\n\n", {"a"}, {{"1"}, {"2"}}},
      {"spaces kept", "a,b\n  x , y \n", {"a", "b"}, {{"  x ", " y "}}},
      {"header only", "CustNo,Company\n", {"CustNo", "Company"}, {}},
  };
  // SCOPED_TRACE names the case in every failure, since the loop folds all cases into one test.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTableData D = ParseCsv(C.Text, "t.csv");
    EXPECT_EQ(D.FieldNames, C.Header);
    EXPECT_EQ(D.Rows, C.Rows);
  }
}

TEST(CsvReader, RefusesMalformedTextNamingFileAndLine) {
  // Texts holding a NUL are std::string literals with the s suffix, because a plain char literal
  // would end at the NUL and the parser would never see the rest.
  const std::pair<std::string, std::string> Cases[] = {
      {"a,b\n1,\"open\n2,3\n", "t.csv:2: a quoted field is not closed"},
      {"a,b\n\"x\"y,2\n", "t.csv:2: unexpected text after the closing quote"},
      {"a,b\n5\" disk,2\n", "t.csv:2: a quote inside an unquoted field"},
      // the quoted line break makes the short record start on line 4
      {"a,b\n\"1\n1\",2\n3\n", "t.csv:4: the record has 1 fields, the header has 2"},
      {"a,b\n1,2,3\n", "t.csv:2: the record has 3 fields, the header has 2"},
      {"a\nok\n\xC3(\n", "t.csv:3: the text is not valid UTF-8"},
      {"a\n\xED\xA0\x80\n", "t.csv:2: the text is not valid UTF-8"},  // a UTF-16 surrogate
      {"", "t.csv: the file is empty"},
      {"\n\n", "t.csv: the file is empty"},
      // a NUL character anywhere, named by its line and column
      {"a,b\n1,2\n3,4\n5,x\0y\n"s, "t.csv:4: column 2 (b) holds a NUL character, which no field can hold"},
      {"a,b\n1,\"x\r\ny\0\"\n"s, "t.csv:3: column 2 (b) holds a NUL character"},  // inside quotes
      {"a,b\n\0,\xC3(\n"s, "t.csv:2: column 1 (a) holds a NUL character"},        // the first fault
      {"a,b\n1,2,\0\n"s, "t.csv:2: column 3 holds a NUL character"},              // past the header
      {"\na,b\0c\n1,2\n"s,
       "t.csv:2: column 2 of the header holds a NUL character, which no field name can hold"},
      // a field name given twice, letter case aside
      {"CustNo,City,Company,City\n1,2,3,4\n",
       "t.csv:1: the field name \"City\" in column 4 repeats \"City\" of column 2; field names must differ "
       "in more "
       "than letter case"},
      {"\r\n\"a\nb\",B,\"A\nB\"\n",
       "t.csv:2: the field name \"A\nB\" in column 3 repeats \"a\nb\" of column 1"},
      {"x,,\n1,2,3\n", "t.csv:1: the field name \"\" in column 3 repeats \"\" of column 2"},
  };
  // Only EDesktopDbError is caught, so any other exception type ends the test with an error; find
  // lets the message carry more text than the expected part.
  for (const auto& [Text, Message] : Cases) {
    SCOPED_TRACE(Text);
    try {
      ParseCsv(Text, "t.csv");
      ADD_FAILURE() << "accepted";
    } catch (const EDesktopDbError& E) {
      EXPECT_NE(E.Message().find(Message), std::string::npos) << E.Message();
    }
  }
}

// OpenCsvFile must check the header on opening, before any row is read. The match starts at the
// line number so the temporary path does not matter, and the check ignores letter case, so COMPANY
// repeats Company.
TEST(CsvReader, RefusesARepeatedFieldNameWhenOpenedBeforeAnyRow) {
  TTempFolder Dir;
  const auto File = Dir.Write("t.csv", "Company,City,COMPANY\n1,2,3\n");
  try {
    OpenCsvFile(File);
    ADD_FAILURE() << "opened";
  } catch (const EDesktopDbError& E) {
    EXPECT_NE(E.Message().find(":1: the field name \"COMPANY\" in column 3 repeats \"Company\" of column 1"),
              std::string::npos)
        << E.Message();
  }
}

// A missing file's message must hold the full path it was asked for; FAIL catches a read that
// returns instead of throwing.
TEST(CsvReader, MissingFileIsNamed) {
  TTempFolder Dir;
  try {
    ReadCsvFile(Dir.Path() / "nothere.csv");
    FAIL();
  } catch (const EDesktopDbError& E) {
    EXPECT_NE(E.Message().find((Dir.Path() / "nothere.csv").string()), std::string::npos) << E.Message();
  }
}

}  // namespace
