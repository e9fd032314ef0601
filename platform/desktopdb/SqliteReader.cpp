#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

struct TDbCloser {
  void operator()(sqlite3* Db) const { sqlite3_close_v2(Db); }
};
struct TStmtCloser {
  void operator()(sqlite3_stmt* Stmt) const { sqlite3_finalize(Stmt); }
};
using TDb = std::unique_ptr<sqlite3, TDbCloser>;
using TStmt = std::unique_ptr<sqlite3_stmt, TStmtCloser>;

// An identifier in double quotes with embedded quotes doubled: safe for any table name, and
// only ever used for a name that the database's own schema lists.
std::string QuoteIdentifier(const std::string& Name) {
  std::string Q = "\"";
  for (char C : Name) {
    Q += C;
    if (C == '"') Q += '"';
  }
  return Q + "\"";
}

std::string ValueText(sqlite3_stmt* Stmt, int Col) {
  switch (sqlite3_column_type(Stmt, Col)) {
    case SQLITE_NULL:
      return "";
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_column_int64(Stmt, Col));
    case SQLITE_FLOAT:
      return FormatNumber(sqlite3_column_double(Stmt, Col));
    case SQLITE_BLOB: {
      static const char Digits[] = "0123456789ABCDEF";
      const auto* P = static_cast<const unsigned char*>(sqlite3_column_blob(Stmt, Col));
      int N = sqlite3_column_bytes(Stmt, Col);
      std::string S;
      for (int I = 0; I < N; ++I) {
        S += Digits[P[I] >> 4];
        S += Digits[P[I] & 15];
      }
      return S;
    }
    default: {
      const auto* P = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Col));
      return P != nullptr ? std::string(P, static_cast<size_t>(sqlite3_column_bytes(Stmt, Col)))
                          : std::string();
    }
  }
}

class TSqliteReader : public TTableReader {
 public:
  TSqliteReader(const std::filesystem::path& File, const std::string& Table)
      : FWhere(Tr("table '%1' of the SQLite database %2", {Table, File.string()})) {
    std::error_code Ec;
    if (std::filesystem::is_directory(File, Ec)) Fail("it is a folder, not a file");
    if (!std::filesystem::is_regular_file(File, Ec)) Fail("file not found");
    if (Table.empty() || Table.find('\0') != std::string::npos) Fail("the table name is not valid");

    sqlite3* Raw = nullptr;
    int Rc = sqlite3_open_v2(File.c_str(), &Raw, SQLITE_OPEN_READONLY, nullptr);
    FDb.reset(Raw);
    if (Rc != SQLITE_OK) Fail(Raw != nullptr ? sqlite3_errmsg(Raw) : "cannot open the file");

    // Look the name up first, so that only names the schema really holds reach the query text.
    TStmt Lookup =
        Prepare("SELECT name, type FROM sqlite_schema WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE");
    if (!Lookup) Fail(sqlite3_errmsg(FDb.get()));
    sqlite3_bind_text(Lookup.get(), 1, Table.c_str(), -1, SQLITE_TRANSIENT);
    Rc = sqlite3_step(Lookup.get());
    if (Rc == SQLITE_DONE) Fail("no such table");
    if (Rc != SQLITE_ROW) Fail(sqlite3_errmsg(FDb.get()));
    const std::string Name = reinterpret_cast<const char*>(sqlite3_column_text(Lookup.get(), 0));
    const bool View = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(Lookup.get(), 1))) == "view";

    // Rowid order is the order in which rows were added; views and WITHOUT ROWID tables have no
    // rowid and come in their own order. (SQLite accepts "ORDER BY rowid" on a view, but sorts
    // the whole view for it.) Rows are stepped through one at a time, never sorted or gathered,
    // so a view without end costs no more memory than a short one.
    if (!View) FSelect = Prepare("SELECT * FROM " + QuoteIdentifier(Name) + " ORDER BY rowid");
    if (!FSelect) FSelect = Prepare("SELECT * FROM " + QuoteIdentifier(Name));
    if (!FSelect) Fail(sqlite3_errmsg(FDb.get()));
    const int Cols = sqlite3_column_count(FSelect.get());
    for (int C = 0; C < Cols; ++C) FFieldNames.emplace_back(sqlite3_column_name(FSelect.get(), C));
  }

  bool Next(std::vector<std::string>& Row) override {
    if (FDone) return false;
    const int Rc = sqlite3_step(FSelect.get());
    if (Rc == SQLITE_DONE) {
      FDone = true;
      return false;
    }
    if (Rc != SQLITE_ROW) Fail(sqlite3_errmsg(FDb.get()));
    const int Cols = static_cast<int>(FFieldNames.size());
    Row.clear();
    Row.reserve(static_cast<size_t>(Cols));
    for (int C = 0; C < Cols; ++C) Row.push_back(ValueText(FSelect.get(), C));
    return true;
  }

  void Rewind() override {
    sqlite3_reset(FSelect.get());
    FDone = false;
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const {
    throw EDesktopDbError(Tr("Cannot read the %1: %2", {FWhere, What}));
  }
  TStmt Prepare(const std::string& Sql) {
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(FDb.get(), Sql.c_str(), -1, &S, nullptr);
    return TStmt(S);
  }

  std::string FWhere;
  TDb FDb;
  TStmt FSelect;  // declared after the connection, so finalized before it closes
  bool FDone = false;
};

}  // namespace

std::unique_ptr<TTableReader> OpenSqliteTable(const std::filesystem::path& File, const std::string& Table) {
  CheckNoNulInPath(File);
  return std::make_unique<TSqliteReader>(File, Table);
}

TTableData ReadSqliteTable(const std::filesystem::path& File, const std::string& Table) {
  auto Reader = OpenSqliteTable(File, Table);
  return ReadAllRows(*Reader);
}

}  // namespace qf
