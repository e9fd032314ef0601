// The engine's text formats and value rules, checked without an engine.
#include <gtest/gtest.h>

#include <random>

#include "engine/FileDataSet.h"
#include "platform/recordengine/AccessRules.h"
#include "platform/recordengine/FilterCommand.h"
#include "platform/recordengine/KeyCodec.h"
#include "platform/recordengine/Schema.h"
#include "platform/recordengine/Utf8Text.h"
#include "platform/recordengine/ValueOrder.h"

using namespace qf;

namespace {

// Runs Fn and returns the message of the EEngineError it throws. A call that throws nothing
// returns "(no error)", so a case that wrongly succeeds fails its find() with readable output.
// Exceptions of any other type are not caught and fail the test as they are.
template <class F>
std::string ErrorOf(F&& Fn) {
  try {
    Fn();
  } catch (const EEngineError& E) {
    return E.Message();
  }
  return "(no error)";
}

// Reduces any comparison result to -1, 0 or 1, so comparers that return other magnitudes can be
// checked against the expected signs.
int Sign(int V) { return (V > 0) - (V < 0); }

}  // namespace

TEST(ValueOrder, NumbersCompareByValueOtherwiseAsText) {
  struct {
    const char* A;
    const char* B;
    int Expected;
  } const Cases[] = {
      {"9", "10", -1},     {"13", "013", 0},   {"-2", "-10", 1},   {"1.50", "1.5", 0},  {"0.05", "0.5", -1},
      {"-0", "0", 0},      {"12", "12.01", -1}, {"99999999999999999999", "99999999999999999998", 1},
      {"10", "1a", -1},    {"1a", "9", -1},    {" 9", "10", -1},     {"abc", "abd", -1}, {"", "0", -1},
      {"台北", "台中", 1}, {"A", "a", -1},
  };
  // Number texts compare by value and everything else by bytes. So "9" < "10" although '9' > '1',
  // while "1a" < "9" because "1a" is not a number and '1' < '9'.
  for (const auto& C : Cases) EXPECT_EQ(Sign(CompareValues(C.A, C.B)), C.Expected) << C.A << " vs " << C.B;
  // The accepted numbers have an optional leading minus, digits, and an optional fraction with
  // digits on both sides of the dot; a plus sign, an exponent or surrounding spaces make the text
  // non-numeric.
  for (const char* N : {"0", "-1", "007", "3.14", "-0.5"}) EXPECT_TRUE(IsNumberText(N)) << N;
  for (const char* T : {"", "-", "1.", ".5", "+1", "1e3", " 1", "1 ", "--1", "1.2.3"}) EXPECT_FALSE(IsNumberText(T)) << T;
}

TEST(KeyCodec, ByteOrderIsNumbersByValueThenTextsAndDecodesExactly) {
  // A reference order written independently of the encoding.
  auto Reference = [](const std::string& A, const std::string& B) {
    const bool NA = IsNumberText(A), NB = IsNumberText(B);
    // Every number text sorts before every non-number text. For example, "10" against "1a" gives
    // -1.
    if (NA != NB) return NA ? -1 : 1;
    if (NA) {
      if (const int C = CompareNumbers(A, B)) return Sign(C);
      if (A == B) return 0;
      // equal values: the canonical spelling first, then by text
    }
    // Non-numbers, and numbers that are equal in value but spelled differently, fall through to
    // plain byte order.
    return Sign(A.compare(B));
  };
  // A fixed seed makes the 400 random values identical on every run, so a failure can be repeated.
  std::mt19937 Rng(7);
  auto RandomValue = [&Rng]() {
    static const char* const Pieces[] = {"0", "00", "1", "9", "10", "-", ".", "5", "a", "Z", "台", "北", " ", "(NUL)"};  // 13: a NUL byte
    std::string V;
    // Each random value joins 1 to 5 pieces, mixing digits, minus, dot, letters, multibyte
    // characters, a space and NUL.
    const int N = 1 + static_cast<int>(Rng() % 5);
    for (int I = 0; I < N; ++I) {
      const size_t P = Rng() % 14;
      V += P == 13 ? std::string(1, '\0') : std::string(Pieces[P]);
    }
    return V;
  };
  std::vector<std::string> Values = {"7", "007", "7.0", "-0", "0", "-7", "-7.5", "-70", "0.001", "1e3", "a", "",
                                     std::string(300, '9'), std::string(239, '9'), std::string(240, '9')};
  // The 15 fixed values plus 400 random ones give 415 values, and every ordered pair is compared,
  // 172,225 comparisons in all.
  for (int I = 0; I < 400; ++I) Values.push_back(RandomValue());
  for (const std::string& A : Values) {
    std::string EA;
    AppendKeyComponent(EA, A);
    // The round trip through DecodeKey is checked for each value before its order is.
    ASSERT_EQ(DecodeKey(EA), std::vector<std::string>{A});
    for (const std::string& B : Values) {
      std::string EB;
      AppendKeyComponent(EB, B);
      // The encoded keys are compared as raw bytes, which is the order the codec is meant to give.
      const int Got = Sign(EA.compare(EB));
      // Canonical before other spellings of the same value: check that rule separately.
      if (IsNumberText(A) && IsNumberText(B) && CompareNumbers(A, B) == 0 && A != B) {
        // Reference would order "007" before "7" by bytes ('0' < '7'), but the encoding puts the
        // canonical "7" first. Such pairs are only required to encode differently here, and the
        // canonical-first rule is checked on its own below.
        ASSERT_NE(Got, 0);
        continue;
      }
      ASSERT_EQ(Got, Reference(A, B)) << "\"" << A << "\" vs \"" << B << "\"";
    }
  }
  EXPECT_LT(CompareKeyValues("7", "007"), 0) << "the canonical spelling comes first";
  // Composite keys order by their first component, then the next.
  EXPECT_LT(EncodeKey({"1", "zzz"}), EncodeKey({"2", "a"}));
  // A key is compared with a longer key that starts with the same components, cut to one byte past
  // the shorter key's length. The shorter key must still sort first.
  EXPECT_LT(EncodeKey({"a", "b"}), EncodeKey({"a", "b", "c"}).substr(0, EncodeKey({"a", "b"}).size() + 1));
  // DecodeKeyComponent picks one component by zero-based index, here the third one.
  EXPECT_EQ(DecodeKeyComponent(EncodeKey({"x", "0042", "台北"}), 2), "台北");
  EXPECT_THROW(DecodeKey("\x7f"), EEngineError);
}

TEST(Utf8Text, SlicesCountCharacters) {
  struct {
    const char* Text;
    size_t First, Last;
    const char* Expected;
  } const Cases[] = {{"1221", 1, 2, "12"}, {"5", 1, 2, "5"},           {"", 1, 2, ""},
                     {"台北市", 2, 3, "北市"}, {"台北市", 3, 9, "市"}, {"a台b", 2, 2, "台"},
                     {"abc", 4, 5, ""},     {"abc", 2, 1, ""}};
  // Positions count characters, not bytes, start at 1 and include both ends. A Last past the end
  // is clamped (3..9 of a three-character text gives its last character), while a First past the
  // end, or a First after Last, gives "".
  for (const auto& C : Cases) EXPECT_EQ(Utf8Slice(C.Text, C.First, C.Last), C.Expected) << C.Text;
  EXPECT_EQ(Utf8CharCount("台北市ab"), 5u);
  EXPECT_TRUE(IsValidUtf8("台北 ok"));
  // Each of these byte sequences must be rejected as invalid UTF-8.
  for (const char* Bad : {"\xC0\x80", "\xE5\x8F", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) EXPECT_FALSE(IsValidUtf8(Bad));
}

TEST(Schema, ParsesTheDocumentedFormat) {
  // The text mixes a byte order mark, a comment, CRLF and bare LF line ends, a blank line,
  // keywords in any case, and tabs and runs of spaces. The two fields marked key, in either case,
  // give KeyFields {0, 2}.
  const TSchema S = ParseSchema(
      "\xEF\xBB\xBF# customers\r\n"
      "TABLE customer\r\n"
      "\n"
      "field CustNo 8 key\n"
      "  Field   Company\t40\n"
      "field Region 20 KEY\n",
      "/data/app/customer.SFD");
  EXPECT_EQ(S.TableName, "customer");
  EXPECT_EQ(S.DataLocation, "/data/app/customer.sqlite") << "default: a SQLite file beside the schema";
  ASSERT_EQ(S.Fields.size(), 3u);
  EXPECT_EQ(S.Fields[1].Name, "Company");
  EXPECT_EQ(S.Fields[1].Size, 40);
  EXPECT_EQ(S.KeyFields, (std::vector<int>{0, 2}));
  // Field lookup ignores case.
  EXPECT_EQ(S.FieldIndex("custno"), 0);
  // A relative data path is resolved from the schema's folder: "/a/b/t.SFD" with "../db/x.sqlite"
  // gives "/a/db/x.sqlite".
  EXPECT_EQ(ParseSchema("table t\ndata ../db/x.sqlite\nfield k 1 key\n", "/a/b/t.SFD").DataLocation, "/a/db/x.sqlite");
  // ":memory:" is SQLite's name for a database held in memory.
  EXPECT_TRUE(ParseSchema("table t\ndata :memory:\nfield k 1 key\n", "/a/t.SFD").InMemory());
}

TEST(Schema, EveryMalformedLineIsNamedWithItsFault) {
  struct {
    const char* Text;
    const char* Expected;
  } const Cases[] = {
      {"table t\nfield k 8 key\nfield k 9\n", "s.SFD line 3: field \"k\" is declared twice"},
      {"table t\nfield K 8 key\nfield k 9\n", "s.SFD line 3: field \"k\" is declared twice"},
      {"table t\nfield k 0 key\n", "s.SFD line 2: size \"0\" of field k must be a whole number from 1 to 4000"},
      {"table t\nfield k 4001 key\n", "line 2: size \"4001\""},
      {"table t\nfield k eight key\n", "line 2: size \"eight\""},
      {"table t\nfield k 8 primary\n", "line 2: \"primary\" after the size of field k should be \"key\""},
      {"table t\nfield k\n", "line 2: write \"field <name> <size>\""},
      {"table t;drop\nfield k 8 key\n", "line 1: table name \"t;drop\" is not allowed"},
      {"table t\nfield \"k\" 8 key\n", "line 2: field name \"\"k\"\" is not allowed"},
      {"table t\nfield rowid 8 key\n", "line 2: field name \"rowid\" is reserved by SQLite"},
      {"table qf_x\nfield k 8 key\n", "line 1: table name \"qf_x\" is reserved"},
      {"table t\ntable u\n", "line 2: the table is named twice"},
      {"table t\nfield k 8 key\ndata a\ndata b\n", "line 4: the data location is given twice"},
      {"table t\ndata\nfield k 8 key\n", "line 2: write \"data <file>\""},
      {"tabel t\n", "line 1: unknown statement \"tabel\""},
      {"field k 8 key\n", "s.SFD: there is no \"table <name>\" line"},
      {"table t\n", "s.SFD: there is no \"field <name> <size>\" line"},
      {"table t\nfield k 8\n", "s.SFD: no field is marked \"key\""},
  };
  // Each expected text only has to appear within the message. Messages name the file by its base
  // name ("s.SFD" for "/x/s.SFD"), and the "K"/"k" case shows that duplicate field names are found
  // without regard to case.
  for (const auto& C : Cases) {
    const std::string Msg = ErrorOf([&] { ParseSchema(C.Text, "/x/s.SFD"); });
    EXPECT_NE(Msg.find(C.Expected), std::string::npos) << C.Text << "\n  gave: " << Msg;
  }
  EXPECT_NE(ErrorOf([] { LoadSchemaFile("/nonexistent/none.SFD"); }).find("/nonexistent/none.SFD cannot be opened"),
            std::string::npos);
  EXPECT_NE(ErrorOf([] { LoadSchemaFile(""); }).find("No schema file is set"), std::string::npos);
}

TEST(AccessRules, RightsPerUserWithDefault) {
  const TAccessRules R = ParseAccessRules(
      "# rights\n"
      "user Explorer: read\n"
      "USER Designer : insert, edit delete\n"
      "user Clerk: insert,edit\n"
      "user Auditor:delete ,read\n"
      "user 王小明: all\n"
      "default: insert\n",
      "/x/a.acc");
  // "read" adds no right bit, so a user with only read gets 0, and read beside delete still gives
  // just arDelete.
  EXPECT_EQ(R.RightsOf("Explorer"), 0u);
  // User names are matched without regard to case.
  EXPECT_EQ(R.RightsOf("designer"), unsigned{arInsert | arEdit | arDelete});
  EXPECT_EQ(R.RightsOf("Clerk"), unsigned{arInsert | arEdit}) << "commas alone separate rights";
  EXPECT_EQ(R.RightsOf("Auditor"), unsigned{arDelete});
  EXPECT_EQ(R.RightsOf("王小明"), unsigned{arAll});
  EXPECT_EQ(R.RightsOf("Someone"), unsigned{arInsert});
  // Without a default line, a user who is not listed gets no rights.
  EXPECT_EQ(ParseAccessRules("user A: all\n", "f").RightsOf("B"), 0u) << "no default line: no rights";
}

TEST(AccessRules, MalformedLinesAreNamed) {
  struct {
    const char* Text;
    const char* Expected;
  } const Cases[] = {
      {"user A read\n", "a.acc line 1: a rule is \"user <name>: <rights>\""},
      {"user A: read\nuser a: all\n", "a.acc line 2: user \"a\" is listed twice"},
      {"user A: write\n", "line 1: unknown right \"write\""},
      {"user A:\n", "line 1: no rights after the colon"},
      {"user A: insert,,edit\n", "line 1: a comma must stand between two rights"},
      {"user A: , edit\n", "line 1: a comma must stand between two rights"},
      {"user A: edit,\n", "line 1: a comma must stand between two rights"},
      {"user A: insert,write\n", "line 1: unknown right \"write\""},
      {"user : all\n", "line 1: the user name is missing"},
      {"admin: all\n", "line 1: a rule begins with \"user <name>:\" or \"default:\""},
      {"default: all\ndefault: read\n", "line 2: the default rights are given twice"},
  };
  // As with schemas, a substring match is enough, and the message carries the base name "a.acc".
  for (const auto& C : Cases) {
    const std::string Msg = ErrorOf([&] { ParseAccessRules(C.Text, "/x/a.acc"); });
    EXPECT_NE(Msg.find(C.Expected), std::string::npos) << C.Text << "\n  gave: " << Msg;
  }
}

TEST(FilterLine, ParsesTheDemoLines) {
  // A line has six comma-terminated parts: description, field, start and end character positions,
  // comparison code, and value.
  const TFilterCommand A = ParseFilterLine("過濾客戶開始條件,CustNo,1,2,>=,13,");
  EXPECT_EQ(A.Description, "過濾客戶開始條件");
  EXPECT_EQ(A.FieldName, "CustNo");
  EXPECT_EQ(A.Start, 1);
  EXPECT_EQ(A.End, 2);
  EXPECT_EQ(A.Op, TFilterOp::GreaterOrEqual);
  EXPECT_EQ(A.Value, "13");
  // Spaces around the parts and a trailing CRLF are trimmed.
  const TFilterCommand B = ParseFilterLine(" 結束 , CustNo , 1 , 2 , <= , 45 ,\r\n");
  EXPECT_EQ(B.Op, TFilterOp::LessOrEqual);
  EXPECT_EQ(B.Value, "45");
  EXPECT_EQ(ParseFilterLine(",City,1,2,=,,").Value, "") << "an empty value is allowed";
}

TEST(FilterLine, MatchesCharactersOfTheValue) {
  struct {
    const char* Line;
    const char* FieldValue;
    bool Expected;
  } const Cases[] = {
      {"d,CustNo,1,2,>=,13,", "1221", false}, {"d,CustNo,1,2,>=,13,", "1351", true},
      {"d,CustNo,1,2,<=,45,", "4510", true},  {"d,CustNo,1,2,<=,45,", "4610", false},
      {"d,CustNo,1,2,>=,13,", "5", false},    {"d,CustNo,1,2,<,13,", "1A", false},
      {"d,City,1,2,=,台北,", "台北市", true}, {"d,City,3,3,=,市,", "台北市", true},
      {"d,City,1,1,<>,台,", "高雄市", true},   {"d,City,1,2,>,台中,", "台北市", true},
      {"d,Zip,1,3,=,007,", "7", true},       {"d,Zip,1,3,<>,007,", "7.0", false},
      {"d,Zip,4,6,=,,", "123", true},
  };
  // Matches slices the field value by character position and compares the slice with
  // CompareValues. "1221" sliced 1..2 gives "12" < 13, so >= is false. "1A" is not a number and
  // 'A' > '3' in bytes, so < 13 is false. "7.0" equals 007 in value, so <> is false. Slicing 4..6
  // of "123" gives "", which equals an empty value.
  for (const auto& C : Cases) EXPECT_EQ(ParseFilterLine(C.Line).Matches(C.FieldValue), C.Expected) << C.Line << " on " << C.FieldValue;
}

TEST(FilterLine, MalformedLinesAreQuotedAndExplained) {
  struct {
    const char* Line;
    const char* Expected;
  } const Cases[] = {
      {"a,CustNo,1,2,>=,13", "\"a,CustNo,1,2,>=,13\" is refused: it must end with a comma"},
      {"a,CustNo,1,2,>=,", "it has 5 parts; a filter command has six"},
      {"a,CustNo,1,2,>=,13,x,", "it has 7 parts"},
      {"a,,1,2,>=,13,", "the field name (second part) is empty"},
      {"a,CustNo,0,2,>=,13,", "the start code \"0\" must be a character position"},
      {"a,CustNo,1,x,>=,13,", "the end code \"x\" must be a character position"},
      {"a,CustNo,3,2,>=,13,", "the end code 2 is before the start code 3"},
      {"a,CustNo,1,2,=>,13,", "the comparison code \"=>\" is not one of =, <>, <, <=, >, >="},
      {"a,CustNo,1,2,==,13,", "the comparison code \"==\""},
      {"", "it has 0 parts"},
      {"\xFF,CustNo,1,2,=,1,", "it is not valid UTF-8 text"},
  };
  for (const auto& C : Cases) {
    const std::string Msg = ErrorOf([&] { ParseFilterLine(C.Line); });
    EXPECT_NE(Msg.find(C.Expected), std::string::npos) << C.Line << "\n  gave: " << Msg;
    // rfind at position 0 tests that every message starts with the quoted filter-command prefix.
    EXPECT_EQ(Msg.rfind("Filter command \"", 0), 0u) << Msg;
  }
}
