/*
 * Exercises TTable, which opens a table file in the folder a database name resolves to and steps
 * through its rows, across CSV, Paradox and SQLite files. It also covers the alias registry, the
 * CSV parser and loading from a stored form. Helpers write Sample in each format, build a TTable
 * named Table1, read every row through Open, Eof and Next, and catch the error Open raises. The
 * fixture registers TESTDB for its temporary folder in SetUp and removes it in TearDown, so each
 * test sees TESTDB as a fresh, empty folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "platform/desktopdb/Table.h"
#include "platform/desktopdb/tools/ParadoxWriter.h"
#include "platform/toolkit/FormReader.h"
#include "platform/toolkit/FormWriter.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/desktopdb/TempFolder.h"

using namespace qf;

namespace {

using namespace std::string_literals;

// Three rows that cover a non-ASCII company, a comma that CSV must quote, and an empty TaxRate
// that the SQLite branch stores as NULL.
const TTableData Sample{
    {"CustNo", "Company", "TaxRate"},
    {{"1318", "Tamarack Outfitters", "8.5"}, {"2056", "港都海產", "5"}, {"4611", "Blue, Heron", ""}}};

// Writes Data as Name in the format its extension names ("book.sqlite:t" writes table t).
void WriteTable(const TTempFolder& Dir, const std::string& Name, const TTableData& Data) {
  // The extension is taken from the part before any colon, so book.sqlite3:t gives .sqlite3 and
  // falls to the SQLite branch.
  std::string Ext = std::filesystem::path(Name.substr(0, Name.find(':'))).extension().string();
  if (Ext == ".csv") {
    std::string Text;
    auto Line = [&](const std::vector<std::string>& Values) {
      for (size_t I = 0; I < Values.size(); ++I) {
        // Values holding a comma, double quote or newline are wrapped in quotes; in Sample only
        // "Blue, Heron" needs it.
        bool Quote = Values[I].find_first_of(",\"\n") != std::string::npos;
        Text += (I ? "," : "") + (Quote ? "\"" + Values[I] + "\"" : Values[I]);
      }
      Text += "\r\n";
    };
    Line(Data.FieldNames);
    for (const auto& R : Data.Rows) Line(R);
    Dir.Write(Name, Text);
  } else if (Ext == ".db") {
    // The layout lists Sample's three columns, so this branch writes only data shaped like Sample.
    WriteParadoxTable(Dir.Path() / Name, ParseParadoxLayout("CustNo:N,Company:A40,TaxRate:N"), Data, 950);
  } else {
    size_t Colon = Name.find(':');
    std::string File = Name.substr(0, Colon);
    // Without a colon the table takes the file stem as its name: t.sqlite writes table t, and
    // T.DB3 writes table T.
    std::string Table =
        Colon == std::string::npos ? std::filesystem::path(File).stem().string() : Name.substr(Colon + 1);
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open((Dir.Path() / File).c_str(), &Db), SQLITE_OK);
    // Column types are fixed to Sample's. Values go into the SQL text as they are, with R[1] put
    // in single quotes and an empty R[2] written as NULL.
    std::string Sql = "CREATE TABLE " + Table + "(CustNo INTEGER, Company TEXT, TaxRate REAL);";
    for (const auto& R : Data.Rows)
      Sql += "INSERT INTO " + Table + " VALUES(" + R[0] + ",'" + R[1] + "'," +
             (R[2].empty() ? "NULL" : R[2]) + ");";
    EXPECT_EQ(sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(Db);
  }
}

std::unique_ptr<TTable> MakeTable(const std::string& Database, const std::string& Table) {
  // The name Table1 is the prefix that the error checks below expect at the start of messages.
  auto T = std::make_unique<TTable>(nullptr);
  T->SetName("Table1");
  T->SetDatabaseName(Database);
  T->SetTableName(Table);
  return T;
}

std::vector<std::vector<std::string>> ReadAll(TTable& T) {
  std::vector<std::vector<std::string>> Rows;
  // Open puts the cursor on record 1, and Eof turns true when Next is called on the last row, so
  // each row is collected once and an empty table yields none.
  for (T.Open(); !T.Eof(); T.Next()) {
    Rows.emplace_back();
    for (int I = 0; I < T.FieldCount(); ++I)
      Rows.back().push_back(T.FieldByName(T.Fields(I).FieldName()).AsString());
  }
  return Rows;
}

// Returns the text of the EDesktopDbError that Open raises. If Open succeeds it returns
// "(opened)", so a failed expectation shows that rather than an empty string.
std::string OpenError(TTable& T) {
  try {
    T.Open();
  } catch (const EDesktopDbError& E) {
    return E.Message();
  }
  return "(opened)";
}

class Table : public ::testing::Test {
 protected:
  void SetUp() override { TDatabaseAliases::Register("TESTDB", Dir.Path()); }
  void TearDown() override { TDatabaseAliases::Unregister("TESTDB"); }
  TTempFolder Dir;
};

TEST_F(Table, EveryFormatReadsTheSameRows) {
  // The alias is given in lower case and T.DB3 in upper case, so these cases need alias and
  // extension matching to ignore case.
  for (std::string Name : {"t.csv", "t.db", "t.sqlite", "book.sqlite3:t", "T.DB3"}) {
    SCOPED_TRACE(Name);
    WriteTable(Dir, Name, Sample);
    auto T = MakeTable("testdb", Name);
    EXPECT_EQ(ReadAll(*T), Sample.Rows);
    EXPECT_EQ(T->RecordCount(), 3);
    EXPECT_EQ(T->Fields(1).FieldName(), "Company");
  }
}

TEST_F(Table, NextStopsOnTheLastRowAndFirstGoesBack) {
  WriteTable(Dir, "t.csv", Sample);
  auto T = MakeTable("TESTDB", "t.csv");
  EXPECT_TRUE(T->Eof());  // closed
  T->Open();
  EXPECT_EQ(T->RecNo(), 1);
  EXPECT_FALSE(T->Eof());
  T->Next();
  T->Next();
  EXPECT_FALSE(T->Eof());
  T->Next();
  // Eof turns true on the Next past the third row, yet RecNo stays 3 and the fields still show
  // that row.
  EXPECT_TRUE(T->Eof());
  EXPECT_EQ(T->RecNo(), 3);
  EXPECT_EQ(T->FieldByName("company").AsString(), "Blue, Heron");
  T->First();
  EXPECT_FALSE(T->Eof());
  EXPECT_EQ(T->FieldByName("CUSTNO").AsString(), "1318");
  T->Close();
  EXPECT_FALSE(T->Active());
  EXPECT_TRUE(T->Eof());
}

TEST_F(Table, EmptyTableIsAtEofAtOnce) {
  TTableData Empty{Sample.FieldNames, {}};
  for (std::string Name : {"e.csv", "e.db", "e.sqlite"}) {
    SCOPED_TRACE(Name);
    WriteTable(Dir, Name, Empty);
    auto T = MakeTable("TESTDB", Name);
    T->Open();
    EXPECT_TRUE(T->Eof());
    EXPECT_EQ(T->RecordCount(), 0);
    // An empty table opens with its header's fields, but at RecNo 0 with blank values.
    EXPECT_EQ(T->RecNo(), 0);
    EXPECT_EQ(T->FieldCount(), 3);
    EXPECT_EQ(T->FieldByName("Company").AsString(), "");
    T->Next();
    EXPECT_TRUE(T->Eof());
  }
}

TEST_F(Table, OpenFailuresNameTheComponentAndTheFileAndLeaveItClosed) {
  // notes.txt exists but has an extension that no reader takes.
  Dir.Write("notes.txt", "x");
  // A NUL character past two good rows: Open reads every row before it hands out the first.
  Dir.Write("nul.csv", "CustNo,Company\n1,a\n2,b\n3,c\0\n"s);
  // The names differ only in case, and the error reports company in column 3 as a repeat of
  // Company.
  Dir.Write("twice.csv", "CustNo,Company,company\n1,a,b\n");
  WriteTable(Dir, "t.csv", Sample);
  const struct {
    std::string Database;
    std::string Table;
    std::string Message;
  } Cases[] = {
      {"TESTDB", "nothere.db",
       "Table1: Cannot read the Paradox table " + (Dir.Path() / "nothere.db").string()},
      {"TESTDB", "nothere.csv",
       "Table1: Cannot open the table file " + (Dir.Path() / "nothere.csv").string()},
      {"TESTDB", "notes.txt", "Table1: Table name 'notes.txt' has no known extension"},
      {"TESTDB", "", "Table1: No table name given"},
      {"TESTDB", "x.sqlite:", "names no table after the colon"},
      // table names never leave the database folder
      {"TESTDB", "../t.csv", "must be a plain file name inside the database folder"},
      {"TESTDB", "sub/t.csv", "must be a plain file name"},
      {"TESTDB", "/etc/t.csv", "must be a plain file name"},
      {"TESTDB", "..\\t.csv", "must be a plain file name"},
      {"TESTDB", "..", "must be a plain file name"},
      {"TESTDB", "../x.sqlite:t", "must be a plain file name"},
      // nor does an unregistered database name
      {"../TESTDB", "t.csv",
       "Database name '../TESTDB' is neither a registered alias nor a plain folder name"},
      {"/tmp", "t.csv", "is neither a registered alias nor a plain folder name"},
      {"..", "t.csv", "is neither a registered alias"},
      {"TESTDB", "nul.csv",
       "Table1: " + (Dir.Path() / "nul.csv").string() + ":4: column 2 (Company) holds a NUL character"},
      {"TESTDB", "twice.csv",
       "Table1: " + (Dir.Path() / "twice.csv").string() +
           ":1: the field name \"company\" in column 3 repeats"},
      // a NUL character would end the name early, at a file that exists
      {"TESTDB", "t.csv\0.db"s,
       "Table1: Table name 't.csv' is followed by a NUL character, which a file name cannot hold"},
      {"TESTDB", "t.sqlite:t\0x"s, "Table name 't.sqlite:t' is followed by a NUL character"},
      {"TESTDB\0x"s, "t.csv", "Table1: Database name 'TESTDB' is followed by a NUL character"},
  };
  // Each case opens a fresh table and matches only a fragment of the message. Every case must
  // leave the table inactive.
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Database) + " / " + C.Table);
    auto T = MakeTable(C.Database, C.Table);
    std::string Message = OpenError(*T);
    EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
    EXPECT_FALSE(T->Active());
  }
}

TEST_F(Table, FieldLookupAndMisuseRaiseClearErrors) {
  WriteTable(Dir, "t.csv", Sample);
  auto T = MakeTable("TESTDB", "t.csv");
  auto Raises = [](const std::function<void()>& Action, const std::string& Part) {
    try {
      Action();
      ADD_FAILURE() << "no error, expected: " << Part;
    } catch (const Exception& E) {
      EXPECT_NE(E.Message().find(Part), std::string::npos) << E.Message();
    }
  };
  Raises([&] { T->FieldByName("CustNo"); }, "Table1: Cannot perform this operation on a closed table");
  Raises([&] { T->Next(); }, "closed table");
  Raises([&] { T->RecordCount(); }, "closed table");
  T->Open();
  Raises([&] { T->FieldByName("Nope"); }, "Table1: Field 'Nope' not found in table t.csv");
  EXPECT_EQ(T->FindField("Nope"), nullptr);
  Raises([&] { T->Fields(3); }, "out of bounds");
  Raises([&] { T->SetTableName("u.csv"); }, "Cannot change TableName while the table is open");
  Raises([&] { T->SetDatabaseName("Other"); }, "Cannot change DatabaseName");
  T->SetTableName("t.csv");  // unchanged: allowed
  T->Close();
  T->SetTableName("u.csv");
  EXPECT_EQ(T->TableName(), "u.csv");
}

TEST_F(Table, AliasesResolveRegisteredFoldersAndOtherwiseTheWorkingDirectory) {
  EXPECT_EQ(TDatabaseAliases::Resolve("testdb"), Dir.Path());
  EXPECT_TRUE(TDatabaseAliases::IsRegistered("TestDb"));

  // As the demo does: an unregistered DBDEMOS is the folder of that name where the program runs.
  std::filesystem::create_directory(Dir.Path() / "DBDEMOS");
  // Name has no colon and ends in .csv, so the CSV branch writes it into the subfolder.
  WriteTable(Dir, "DBDEMOS/c.csv", Sample);
  auto Saved = std::filesystem::current_path();
  // The working directory is switched so that an unregistered name resolves under it. EXPECT does
  // not return on failure, so the restore below always runs.
  std::filesystem::current_path(Dir.Path());
  EXPECT_EQ(TDatabaseAliases::Resolve("DBDEMOS"), Dir.Path() / "DBDEMOS");
  // An empty database name resolves to the working directory itself.
  EXPECT_EQ(TDatabaseAliases::Resolve(""), Dir.Path());
  auto T = MakeTable("DBDEMOS", "c.csv");
  EXPECT_EQ(T->TableFile(), Dir.Path() / "DBDEMOS" / "c.csv");
  EXPECT_EQ(ReadAll(*T), Sample.Rows);
  std::filesystem::current_path(Saved);

  // The alias is registered, resolved and unregistered in three different cases, and each call
  // matches it.
  TDatabaseAliases::Register("Remote", "/srv/data");
  EXPECT_EQ(TDatabaseAliases::Resolve("REMOTE"), std::filesystem::path("/srv/data"));
  TDatabaseAliases::Unregister("remote");
  EXPECT_FALSE(TDatabaseAliases::IsRegistered("Remote"));
  // An alias name that is only a space is refused.
  EXPECT_THROW(TDatabaseAliases::Register(" ", "/x"), EDesktopDbError);
  const std::pair<std::function<void()>, std::string> Refused[] = {
      {[&] { TDatabaseAliases::Register("Cut", Dir.Path().string() + "\0/elsewhere"s); },
       "Database alias 'Cut' cannot stand for the folder " + Dir.Path().string() +
           ": its name is followed by a NUL character, which a folder name cannot hold"},
      {[] { TDatabaseAliases::Register("Cut\0x"s, "/srv/data"); },
       "Database alias 'Cut' is followed by a NUL character, which an alias cannot hold"},
  };
  // Each registration must throw this exact message, and Cut must stay unregistered afterwards.
  for (const auto& [Register, Message] : Refused) {
    SCOPED_TRACE(Message);
    try {
      Register();
      ADD_FAILURE() << "registered";
    } catch (const EDesktopDbError& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
  EXPECT_FALSE(TDatabaseAliases::IsRegistered("Cut"));
}

TEST_F(Table, EveryReaderRefusesAFileNameHoldingANulCharacter) {
  // The text before the NUL names a table that opens: cut short, the name would be accepted.
  const std::pair<std::string, std::function<void(const std::filesystem::path&)>> Readers[] = {
      {"t.csv", [](const std::filesystem::path& F) { OpenCsvFile(F); }},
      {"t.db", [](const std::filesystem::path& F) { OpenParadoxFile(F); }},
      {"t.sqlite", [](const std::filesystem::path& F) { OpenSqliteTable(F, "t"); }},
  };
  // The real file is written first, so the name cut at the NUL would open; the reader must refuse
  // the full name.
  for (const auto& [Name, Open] : Readers) {
    SCOPED_TRACE(Name);
    WriteTable(Dir, Name, Sample);
    const std::string File = (Dir.Path() / Name).string();
    try {
      Open(File + "\0.bak"s);
      ADD_FAILURE() << "opened";
    } catch (const EDesktopDbError& E) {
      EXPECT_EQ(E.Message(), "Cannot open the table file " + File +
                                 ": its name is followed by a NUL character, which a file name cannot hold");
    }
  }
}

TEST_F(Table, StoredFormCreatesItAndOpensItOnlyOnceLoaded) {
  // Registers the classes so the form reader can create TTable from its class name.
  RegisterDesktopDbClasses();
  ASSERT_EQ(FindClass("TTable"), &TTable::StaticClass());
  WriteTable(Dir, "t.csv", Sample);
  // Active comes before the names here, so opening must wait for the end of the load.
  std::unique_ptr<TComponent> C(ReadComponent(
      "object Table1: TTable\n  Active = True\n  DatabaseName = 'TESTDB'\n  TableName = 't.csv'\nend\n",
      nullptr, "table.frm"));
  // A reference dynamic_cast throws std::bad_cast if ReadComponent built some other class.
  auto& T = dynamic_cast<TTable&>(*C);
  EXPECT_TRUE(T.Active());
  EXPECT_EQ(T.FieldByName("Company").AsString(), "Tamarack Outfitters");

  // Published in the order DatabaseName, TableName, Active; an inactive table stores no Active.
  T.Close();
  // While the table is closed, the written form keeps DatabaseName before TableName and leaves
  // Active out.
  std::string Text = WriteRootComponent(&T);
  EXPECT_LT(Text.find("DatabaseName = 'TESTDB'"), Text.find("TableName = 't.csv'")) << Text;
  EXPECT_EQ(Text.find("Active"), std::string::npos) << Text;
  T.Open();
  Text = WriteRootComponent(&T);
  ASSERT_NE(Text.find("Active = True"), std::string::npos) << Text;
  // Once open, Active is written after TableName, so reading the form back sets the names before
  // the table opens.
  EXPECT_GT(Text.find("Active = True"), Text.find("TableName")) << Text;
}

TEST_F(Table, AFolderNamedAsATableGetsTheReadersOwnError) {
  for (std::string Name : {"t.csv", "t.db", "t.sqlite"}) {
    SCOPED_TRACE(Name);
    // A folder carries the table's name, and each reader must report that it is a folder.
    std::filesystem::create_directory(Dir.Path() / Name);
    auto T = MakeTable("TESTDB", Name);
    const std::string Message = OpenError(*T);
    EXPECT_NE(Message.find("Table1: Cannot "), std::string::npos) << Message;
    EXPECT_NE(Message.find((Dir.Path() / Name).string() + ": it is a folder, not a file"), std::string::npos)
        << Message;
    EXPECT_FALSE(T->Active());
  }
}

// A view that never ends is read a row at a time as Next asks, never gathered.
TEST_F(Table, ASqliteViewWithoutEndIsReadAsItGoes) {
  sqlite3* Db = nullptr;
  // The recursive view yields rows without end, so an Open that gathered every row would never
  // return.
  ASSERT_EQ(sqlite3_open((Dir.Path() / "n.sqlite").c_str(), &Db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(Db,
                         "CREATE VIEW numbers AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                         "SELECT x AS CustNo, 'row ' || x AS Company FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(Db);
  auto T = MakeTable("TESTDB", "n.sqlite:numbers");
  T->Open();
  // 4999 Next calls from record 1 land on record 5000.
  for (int I = 1; I < 5000; ++I) T->Next();
  EXPECT_FALSE(T->Eof());
  EXPECT_EQ(T->RecNo(), 5000);
  EXPECT_EQ(T->FieldByName("Company").AsString(), "row 5000");
  // After moving forward 4999 rows, First still lands on the view's first row.
  T->First();
  EXPECT_EQ(T->FieldByName("CustNo").AsString(), "1");
}

// Files are read through once at Open: a damaged row anywhere fails Open, before any row is used.
TEST_F(Table, ADamagedRowAnywhereInAFileFailsOpen) {
  std::string Csv = "CustNo,Company\r\n";
  for (int I = 1; I <= 500; ++I) Csv += std::to_string(I) + ",Co\r\n";
  Dir.Write("bad.csv", Csv + "501,Co,extra\r\n");
  auto T = MakeTable("TESTDB", "bad.csv");
  const std::string Message = OpenError(*T);
  EXPECT_NE(Message.find("bad.csv:502: the record has 3 fields, the header has 2"), std::string::npos) << Message;
  EXPECT_FALSE(T->Active());
}

TEST(CsvStream, LinesAreCountedAcrossTheReadersBufferAndHugeRecordsRefused) {
  // A quoted CR LF split by the 64 KB buffer still counts as one line end.
  std::string Text = "a,b\n\"" + std::string(65536 - 5 - 1, 'x') + "\r\n\",1\n";
  ASSERT_EQ(Text[65535], '\r');
  Text += "2\n";
  try {
    ParseCsv(Text, "t.csv");
    ADD_FAILURE() << "accepted";
  } catch (const EDesktopDbError& E) {
    EXPECT_NE(E.Message().find("t.csv:4: the record has 1 fields"), std::string::npos) << E.Message();
  }
  const std::string Open = "a\n\"" + std::string(MaxCsvRecordBytes, 'y');
  try {
    ParseCsv(Open, "t.csv");
    ADD_FAILURE() << "accepted";
  } catch (const EDesktopDbError& E) {
    EXPECT_NE(E.Message().find("t.csv:2: a record is longer than 16 MB; is a quote left open?"), std::string::npos)
        << E.Message();
  }
}

}  // namespace
