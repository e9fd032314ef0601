/*
 * Checks ReadSqliteTable against a small SQLite file that each test builds fresh in a temporary
 * folder. Column names and rows come back as strings, and tables and views are found by name
 * whatever its case or quoting. Failures raise EDesktopDbError naming the table, the file and the
 * cause. SetUp fills the file through the raw sqlite3 API, so the reader is tested against data it
 * did not write itself.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "tests/desktopdb/TempFolder.h"

using namespace qf;

namespace {

// Runs a script of several statements on File and closes the connection each call. The error text
// is copied before sqlite3_free so the assertion below can still print it.
void Exec(const std::filesystem::path& File, const char* Sql) {
  sqlite3* Db = nullptr;
  ASSERT_EQ(sqlite3_open(File.c_str(), &Db), SQLITE_OK);
  char* Error = nullptr;
  int Rc = sqlite3_exec(Db, Sql, nullptr, nullptr, &Error);
  std::string Message = Error != nullptr ? Error : "";
  sqlite3_free(Error);
  sqlite3_close(Db);
  ASSERT_EQ(Rc, SQLITE_OK) << Message;
}

class SqliteReader : public ::testing::Test {
 protected:
  void SetUp() override {
    File = Dir.Path() / "shop.sqlite";
    // Keys inserted out of order: rows must come in the order they were added, not by key.
    Exec(File,
         "CREATE TABLE shop(CustNo INTEGER, Company TEXT, TaxRate REAL, Photo BLOB, Note);"
         "INSERT INTO shop VALUES(4502, '青山茶行', 8.5, x'00FF', NULL);"
         "INSERT INTO shop VALUES(1318, 'Tamarack', 5.0, NULL, 7);"
         "INSERT INTO shop(CustNo) VALUES(2000);"
         "CREATE TABLE \"we\"\"ird\"(x); INSERT INTO \"we\"\"ird\" VALUES('quoted');"
         "CREATE VIEW rich AS SELECT Company FROM shop WHERE TaxRate > 6;"
         "CREATE TABLE empty(a, b);");
  }
  TTempFolder Dir;
  std::filesystem::path File;
};

TEST_F(SqliteReader, ReadsRowsInInsertionOrderAsText) {
  TTableData D = ReadSqliteTable(File, "shop");
  EXPECT_EQ(D.FieldNames, (std::vector<std::string>{"CustNo", "Company", "TaxRate", "Photo", "Note"}));
  // The REAL 5.0 reads as "5", a blob as hex, null as "".
  std::vector<std::vector<std::string>> Expected = {
      {"4502", "青山茶行", "8.5", "00FF", ""},
      {"1318", "Tamarack", "5", "", "7"},
      {"2000", "", "", "", ""},
  };
  EXPECT_EQ(D.Rows, Expected);
}

TEST_F(SqliteReader, FindsTablesAndViewsByAnyNameSafely) {
  EXPECT_EQ(ReadSqliteTable(File, "SHOP").Rows.size(), 3u);
  // The table was created as "we""ird", so the name given here is the unquoted form holding a
  // single double quote.
  EXPECT_EQ(ReadSqliteTable(File, "we\"ird").Rows, (std::vector<std::vector<std::string>>{{"quoted"}}));
  // rich is a view, and only the first shop row has a TaxRate above 6 (8.5; 5.0 and NULL fail), so
  // it yields one company.
  EXPECT_EQ(ReadSqliteTable(File, "rich").Rows, (std::vector<std::vector<std::string>>{{"青山茶行"}}));
  TTableData Empty = ReadSqliteTable(File, "empty");
  EXPECT_EQ(Empty.FieldNames, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(Empty.Rows.empty());
}

TEST_F(SqliteReader, ErrorsNameTheTableAndTheFile) {
  // 4096 bytes of 'j' make a file that SQLite cannot take for a database.
  auto Junk = Dir.Write("junk.sqlite", std::string(4096, 'j'));
  const std::pair<std::pair<std::filesystem::path, std::string>, std::string> Cases[] = {
      {{File, "nothere"}, "no such table"},
      {{File, "shop; DROP TABLE shop"}, "no such table"},
      {{Dir.Path() / "missing.sqlite", "missing"}, "file not found"},
      {{Junk, "junk"}, "not a database"},
  };
  // Each case must throw, and the message must hold the table name, the file path and the cause
  // text.
  for (const auto& [Where, Fault] : Cases) {
    try {
      ReadSqliteTable(Where.first, Where.second);
      ADD_FAILURE() << Where.second;
    } catch (const EDesktopDbError& E) {
      EXPECT_NE(E.Message().find("table '" + Where.second + "'"), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find(Where.first.string()), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find(Fault), std::string::npos) << E.Message();
    }
  }
  // The second case's name carried a DROP statement; shop still holding three rows shows that
  // statement was not run.
  EXPECT_EQ(ReadSqliteTable(File, "shop").Rows.size(), 3u);
}

}  // namespace
