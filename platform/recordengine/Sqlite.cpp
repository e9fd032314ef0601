/*
 * Wraps the SQLite C API. TSqliteDb owns one connection, and TSqliteStatement owns one prepared
 * statement and reports its failures through the connection it was prepared on. The transaction
 * classes open a transaction when created and end it when their scope ends. Each failure becomes
 * an EEngineError that carries the file's path; busy and locked results, judged by their primary
 * code, get the "try again" message, and unique or primary-key violations in Step become
 * ESqliteConstraint, so a caller can treat a duplicate key as an outcome. A statement holds a
 * pointer to its TSqliteDb, so the connection must outlive every statement prepared on it.
 */
#include "platform/recordengine/Sqlite.h"

#include <sqlite3.h>

#include <utility>

#include "engine/FileDataSet.h"

namespace qf {

TSqliteDb::TSqliteDb(const std::string& Path) : FPath(Path) {
  // NOMUTEX leaves the connection without SQLite's own locking, so a connection and its statements
  // are used by one thread at a time.
  const int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(Path.c_str(), &FDb, Flags, nullptr) != SQLITE_OK) {
    // A failed open may still return a handle that carries the message and must be closed; a null
    // handle means memory ran out.
    const std::string Msg = FDb ? sqlite3_errmsg(FDb) : "out of memory";
    sqlite3_close(FDb);
    FDb = nullptr;
    throw EEngineError("The data file " + Path + " cannot be opened: " + Msg);
  }
  // Extended codes let Step tell SQLITE_CONSTRAINT_UNIQUE apart; the primary code is recovered
  // with & 0xFF.
  sqlite3_extended_result_codes(FDb, 1);
  // Other users of this engine hold the write lock only for one post or delete, a few
  // milliseconds; waiting that long covers them. Whoever holds it longer (an import, another
  // program) gets a prompt "busy" instead of a window frozen until the lock is let go.
  sqlite3_busy_timeout(FDb, BusyWaitMs);
}

TSqliteDb::~TSqliteDb() { sqlite3_close_v2(FDb); }

void TSqliteDb::Fail(const std::string& Doing) const {
  throw EEngineError("The data file " + FPath + " could not be " + Doing + ": " + sqlite3_errmsg(FDb));
}

void TSqliteDb::FailBusy() const {
  throw EEngineError("The data file " + FPath +
                     " is busy: another user or program is writing to it. Nothing was changed; try again in a "
                     "moment");
}

void TSqliteDb::Exec(const std::string& Sql) {
  char* Err = nullptr;
  const int Rc = sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &Err);
  if (Rc != SQLITE_OK) {
    // The message is copied before sqlite3_free releases Err.
    const std::string Msg = Err ? Err : sqlite3_errmsg(FDb);
    sqlite3_free(Err);
    // Extended busy codes such as SQLITE_BUSY_SNAPSHOT count as busy too, because only the low
    // byte is compared.
    if ((Rc & 0xFF) == SQLITE_BUSY || (Rc & 0xFF) == SQLITE_LOCKED) FailBusy();
    throw EEngineError("The data file " + FPath + " could not be used: " + Msg);
  }
}

int64_t TSqliteDb::LastInsertRowId() const { return sqlite3_last_insert_rowid(FDb); }

int TSqliteDb::Changes() const { return sqlite3_changes(FDb); }

TSqliteStatement::TSqliteStatement(TSqliteDb& Db, const std::string& Sql) : FDb(&Db) {
  if (sqlite3_prepare_v3(Db.Handle(), Sql.c_str(), static_cast<int>(Sql.size()), SQLITE_PREPARE_PERSISTENT, &FStmt,
                         nullptr) != SQLITE_OK)
    Db.Fail("read (preparing a statement)");
}

TSqliteStatement::TSqliteStatement(TSqliteStatement&& Other) noexcept
    : FDb(Other.FDb), FStmt(std::exchange(Other.FStmt, nullptr)) {}

// Swapping hands the old statement to Other, which finalizes it; "S = TSqliteStatement()" uses
// this to finalize S at once.
TSqliteStatement& TSqliteStatement::operator=(TSqliteStatement&& Other) noexcept {
  std::swap(FDb, Other.FDb);
  std::swap(FStmt, Other.FStmt);
  return *this;
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(FStmt); }

TSqliteStatement& TSqliteStatement::Bind(int Index, int64_t Value) {
  if (sqlite3_bind_int64(FStmt, Index, Value) != SQLITE_OK) FDb->Fail("used (binding a value)");
  return *this;
}

TSqliteStatement& TSqliteStatement::BindText(int Index, std::string_view Value) {
  // SQLITE_STATIC makes SQLite use Value's bytes without copying them, so they must stay valid
  // until the parameter is rebound or cleared, as Reset does.
  if (sqlite3_bind_text64(FStmt, Index, Value.data(), Value.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
    FDb->Fail("used (binding a value)");
  return *this;
}

TSqliteStatement& TSqliteStatement::BindBlob(int Index, std::string_view Value) {
  if (sqlite3_bind_blob64(FStmt, Index, Value.data(), Value.size(), SQLITE_STATIC) != SQLITE_OK)
    FDb->Fail("used (binding a value)");
  return *this;
}

TSqliteStatement& TSqliteStatement::BindNull(int Index) {
  if (sqlite3_bind_null(FStmt, Index) != SQLITE_OK) FDb->Fail("used (binding a value)");
  return *this;
}

bool TSqliteStatement::Step() {
  const int Rc = sqlite3_step(FStmt);
  if (Rc == SQLITE_ROW) return true;
  if (Rc == SQLITE_DONE) return false;
  const int Primary = Rc & 0xFF;
  // The reset frees the statement for its next use and releases what it holds.
  sqlite3_reset(FStmt);
  // Only unique and primary-key violations are compared with the full extended code; others, such
  // as NOT NULL, reach Fail.
  if (Rc == SQLITE_CONSTRAINT_UNIQUE || Rc == SQLITE_CONSTRAINT_PRIMARYKEY) throw ESqliteConstraint{};
  if (Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED) FDb->FailBusy();
  FDb->Fail("used");
}

void TSqliteStatement::Reset() {
  sqlite3_reset(FStmt);
  // Clearing the bindings leaves no value, and no pointer to bytes bound with SQLITE_STATIC, over
  // from the previous use.
  sqlite3_clear_bindings(FStmt);
}

int64_t TSqliteStatement::Int(int Col) const { return sqlite3_column_int64(FStmt, Col); }

bool TSqliteStatement::IsNull(int Col) const { return sqlite3_column_type(FStmt, Col) == SQLITE_NULL; }

std::string_view TSqliteStatement::Text(int Col) const {
  const auto* P = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Col));
  // SQL NULL gives an empty view; the bytes belong to SQLite and last only until the next Step or
  // Reset.
  return P ? std::string_view(P, static_cast<size_t>(sqlite3_column_bytes(FStmt, Col))) : std::string_view();
}

std::string_view TSqliteStatement::Blob(int Col) const {
  const auto* P = static_cast<const char*>(sqlite3_column_blob(FStmt, Col));
  return P ? std::string_view(P, static_cast<size_t>(sqlite3_column_bytes(FStmt, Col))) : std::string_view();
}

// IMMEDIATE takes the write lock at once, so a busy file fails here, before anything is written.
TWriteTransaction::TWriteTransaction(TSqliteDb& Db) : FDb(Db) { FDb.Exec("BEGIN IMMEDIATE"); }

TWriteTransaction::~TWriteTransaction() {
  // The result is ignored, so the destructor never throws.
  if (!FDone) sqlite3_exec(FDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TWriteTransaction::Commit() {
  FDb.Exec("COMMIT");
  // FDone is set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
  FDone = true;
}

TReadTransaction::TReadTransaction(TSqliteDb& Db) : FDb(Db) { FDb.Exec("BEGIN"); }

// The result is ignored; a read changes nothing that needs committing.
TReadTransaction::~TReadTransaction() { sqlite3_exec(FDb.Handle(), "COMMIT", nullptr, nullptr, nullptr); }

// Doubles every double quote inside the name, then wraps it: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view Name) {
  std::string Quoted = "\"";
  for (char C : Name) {
    if (C == '"') Quoted += '"';  // never happens for checked identifiers; kept for safety
    Quoted += C;
  }
  return Quoted + "\"";
}

}  // namespace qf
