// What the data file can hold or do that the engine must answer with an error of its own, or
// simply cope with: ids of any size, a lock held by another program, table names that SQLite
// does not tell apart, fields shrunk below their values, keys too long to quote.
#include <sqlite3.h>

#include "tests/recordengine/EngineFixture.h"

using namespace qf;

namespace {

// A plain SQLite connection to the fixture's data file, as another program would open it.
class TOtherProgram {
 public:
  explicit TOtherProgram(const std::string& File) { sqlite3_open(File.c_str(), &FDb); }
  ~TOtherProgram() { sqlite3_close(FDb); }
  int Exec(const std::string& Sql) { return sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  sqlite3* FDb = nullptr;
};

}  // namespace

TEST_F(RecordEngine, RecordsWithHugeIdsOpenAndChangeLikeAnyOther) {
  {
    auto E = OpenEngine();
    for (const char* K : {"10", "20", "30"}) Add(*E, K, std::string("Co") + K);
  }
  // Ids as another tool may write them: near the top of the range, and one below zero.
  TOtherProgram Other(Dir.File("customer.sqlite"));
  ASSERT_EQ(Other.Exec("UPDATE customer SET qf_id = 9000000000000000000 + qf_id WHERE qf_id > 1;"
                       "UPDATE customer SET qf_id = -5 WHERE qf_id = 1"),
            SQLITE_OK);
  auto E = OpenEngine();
  EXPECT_EQ(Column(*E, "Company"), "Co10,Co20,Co30");
  E->GotoRecNo(3);
  E->Edit();
  E->SetFieldValue("Company", "changed");
  E->Post();
  E->First();
  E->Delete();
  Add(*E, "40");
  auto Again = OpenEngine();
  EXPECT_EQ(Column(*Again), "20,30,40");
  EXPECT_EQ(Column(*Again, "Company"), "Co20,changed,");
}

TEST_F(RecordEngine, AWriteMeetingAnotherProgramsLockIsReportedAsBusyAndCanBeRetried) {
  auto E = OpenEngine();
  Add(*E, "10", "before");
  TOtherProgram Other(Dir.File("customer.sqlite"));
  ASSERT_EQ(Other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock
  E->Edit();
  E->SetFieldValue("Company", "after");
  const std::string Busy = ErrorOf([&] { E->Post(); });
  EXPECT_NE(Busy.find(Dir.File("customer.sqlite") + " is busy: another user or program is writing to it"),
            std::string::npos)
      << Busy;
  EXPECT_NE(Busy.find("try again"), std::string::npos) << Busy;
  EXPECT_EQ(E->GetState().ToString(), "Edit") << "the pending record is kept for the retry";
  ASSERT_EQ(Other.Exec("ROLLBACK"), SQLITE_OK);
  E->Post();
  EXPECT_EQ(Column(*OpenEngine(), "Company"), "after");
}

TEST_F(RecordEngine, TableNamesDifferingOnlyInLetterCaseCannotShareADataFile) {
  Dir.Write("lower.SFD", "table customer\ndata shared.sqlite\nfield CustNo 8 key\nfield Company 40\nfield City 20\n");
  Dir.Write("upper.SFD", "table Customer\ndata shared.sqlite\nfield CustNo 8 key\nfield Company 40\nfield City 20\n");
  auto Lower = NewEngine("", "lower.SFD");
  Lower->Open();
  Add(*Lower, "1");
  auto Upper = NewEngine("", "upper.SFD");
  EXPECT_EQ(ErrorOf([&] { Upper->Open(); }),
            "The data file " + Dir.File("shared.sqlite") + " already holds table customer; table Customer of the schema " +
                Dir.File("upper.SFD") +
                " differs from it only in letter case, and table names in one data file must differ in more than that. "
                "Spell it customer to use that table, or choose another name");
  EXPECT_TRUE(Upper->GetActive() == false);
  EXPECT_EQ(Column(*Lower), "1");
}

TEST_F(RecordEngine, ASchemaCannotShrinkAFieldBelowTheValuesItHolds) {
  const std::string Long(35, 'x');
  {
    auto E = OpenEngine();
    Add(*E, "1", Long);
    Add(*E, "2", "short");
  }
  auto WithCompany = [&](int Size) {
    Dir.Write("customer.SFD", "table customer\nfield CustNo 8 key\nfield Company " + std::to_string(Size) +
                                  "\nfield City 20\n");
  };
  WithCompany(20);
  auto E = NewEngine();
  EXPECT_EQ(ErrorOf([&] { E->Open(); }),
            "Field Company of table customer cannot shrink from 40 to 20 characters as the schema " +
                Dir.File("customer.SFD") + " says: the data file " + Dir.File("customer.sqlite") +
                " holds a value of 35 characters in it. Give the field at least 35 characters, or shorten those values "
                "first");
  EXPECT_TRUE(E->GetActive() == false);
  WithCompany(35);  // the longest value fits exactly
  E->Open();
  EXPECT_EQ(Column(*E, "Company"), Long + ",short");
  E->Edit();
  E->SetFieldValue("Company", "now short");
  E->Post();
  E->Close();
  WithCompany(20);  // nothing longer is left
  E->Open();
  EXPECT_EQ(E->GetFieldSize("Company").ToInteger(), 20);
}

TEST_F(RecordEngine, ErrorsQuoteAtMostTheFirst64CharactersOfAKey) {
  Dir.Write("long.SFD", "table t\nfield Code 300 key\nfield Part 10 key\nfield City 20\n");
  auto E = NewEngine("", "long.SFD");
  E->Open();
  std::string Code;
  for (int I = 0; I < 30; ++I) Code += "台北市" + std::to_string(I % 10);  // 120 characters
  for (int Round = 0; Round < 2; ++Round) {
    E->Insert();
    E->SetFieldValue("Code", Code);
    E->SetFieldValue("Part", "A");
    if (Round == 0) E->Post();
  }
  std::string First64;
  for (int I = 0; I < 16; ++I) First64 += "台北市" + std::to_string(I % 10);
  EXPECT_EQ(ErrorOf([&] { E->Post(); }),
            "A record with key Code = " + First64 + "... already exists; key values must be unique. Nothing was saved");
  E->SetFieldValue("Code", "short");
  E->SetFieldValue("Part", "B");
  E->Post();
}
