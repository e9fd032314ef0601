/*
 * Runs the SQLite side of the engine benchmarks on one open connection. The one-off queries
 * (ReadKeys, FilterIds, Scan) prepare a TStmt for each call. Insert and Window prepare their
 * statement on first use, keep it in FInsert or FWindow for later calls, and leave it to the
 * destructor to finalize. Each workload returns a count or a byte total taken from the copied
 * results.
 */
#include "bench/PeerWorkloads.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Owns one prepared statement: a failed prepare throws with SQLite's message, and the destructor
// finalizes it.
struct TStmt {
  sqlite3_stmt* S = nullptr;
  TStmt(sqlite3* Db, const char* Sql) {
    if (sqlite3_prepare_v2(Db, Sql, -1, &S, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(Db));
  }
  ~TStmt() { sqlite3_finalize(S); }
};

// Copies exactly the column's byte count. The text is fetched before the length so the length
// matches that text.
std::string Column(sqlite3_stmt* S, int I) {
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(S, I)), static_cast<size_t>(sqlite3_column_bytes(S, I)));
}

}  // namespace

TPeer::TPeer(const std::string& File) {
  if (sqlite3_open(File.c_str(), &FDb) != SQLITE_OK) throw std::runtime_error("cannot open " + File);
  // WAL with synchronous=FULL makes each commit in Insert durable, so it compares with the
  // engine's Post.
  sqlite3_exec(FDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

TPeer::~TPeer() {
  sqlite3_finalize(FInsert);
  sqlite3_finalize(FWindow);
  sqlite3_close(FDb);
}

size_t TPeer::ReadKeys(bool Descending) {
  // The descending order also reads rowid, so it collects ids as well as keys.
  TStmt Q(FDb, Descending ? "SELECT rowid, CustNo FROM customer ORDER BY CustNo DESC"
                          : "SELECT CustNo FROM customer ORDER BY CustNo");
  std::vector<std::string> Keys;
  std::vector<int64_t> Ids;
  while (sqlite3_step(Q.S) == SQLITE_ROW) {
    if (Descending) {
      Ids.push_back(sqlite3_column_int64(Q.S, 0));
      Keys.push_back(Column(Q.S, 1));
    } else {
      Keys.push_back(Column(Q.S, 0));
    }
  }
  return Keys.size();
}

size_t TPeer::FilterIds() {
  TStmt Q(FDb,
          "SELECT rowid FROM customer WHERE CAST(substr(CustNo, 1, 2) AS INTEGER) >= 13 "
          "AND CAST(substr(CustNo, 1, 2) AS INTEGER) <= 45 ORDER BY CustNo");
  std::vector<int64_t> Ids;
  while (sqlite3_step(Q.S) == SQLITE_ROW) Ids.push_back(sqlite3_column_int64(Q.S, 0));
  return Ids.size();
}

size_t TPeer::Scan() {
  TStmt Q(FDb, "SELECT * FROM customer ORDER BY CustNo");
  size_t Bytes = 0;
  while (sqlite3_step(Q.S) == SQLITE_ROW)
    for (int I = 0; I < 13; ++I) Bytes += Column(Q.S, I).size();
  return Bytes;
}

void TPeer::Insert(const std::vector<std::string>& Fields) {
  if (FInsert == nullptr)
    sqlite3_prepare_v2(FDb, "INSERT INTO customer VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &FInsert, nullptr);
  sqlite3_stmt* Stmt = FInsert;
  // Each record gets its own transaction. BEGIN IMMEDIATE takes the write lock before the insert
  // runs.
  sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (size_t I = 0; I < Fields.size(); ++I)
    sqlite3_bind_text(Stmt, static_cast<int>(I + 1), Fields[I].data(), static_cast<int>(Fields[I].size()), SQLITE_STATIC);
  if (sqlite3_step(Stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(FDb));
  sqlite3_reset(Stmt);
  sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
}

size_t TPeer::Window(const std::string& Key) {
  if (FWindow == nullptr)
    sqlite3_prepare_v2(FDb, "SELECT * FROM customer WHERE CustNo >= ?1 ORDER BY CustNo LIMIT 10", -1, &FWindow, nullptr);
  sqlite3_stmt* Stmt = FWindow;
  // Key is bound without a copy and must outlive the steps. The reset afterwards lets the next
  // call rebind it.
  sqlite3_bind_text(Stmt, 1, Key.data(), static_cast<int>(Key.size()), SQLITE_STATIC);
  size_t Bytes = 0;
  while (sqlite3_step(Stmt) == SQLITE_ROW)
    for (int I = 0; I < 13; ++I) Bytes += Column(Stmt, I).size();
  sqlite3_reset(Stmt);
  return Bytes;
}
