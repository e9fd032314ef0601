// Thin owners of a SQLite connection and its prepared statements.
//
// Every failure becomes an EEngineError that names the data file and quotes SQLite's message; a
// lock held by another connection for longer than BusyWaitMs becomes a "busy, try again" error.
// Statements are prepared once and reset after each use; values always go through bound
// parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qf {

class TSqliteDb;

class TSqliteStatement {
 public:
  TSqliteStatement() = default;
  TSqliteStatement(TSqliteDb& Db, const std::string& Sql);
  TSqliteStatement(TSqliteStatement&& Other) noexcept;
  TSqliteStatement& operator=(TSqliteStatement&& Other) noexcept;
  ~TSqliteStatement();

  TSqliteStatement& Bind(int Index, int64_t Value);
  TSqliteStatement& BindText(int Index, std::string_view Value);
  TSqliteStatement& BindBlob(int Index, std::string_view Value);
  TSqliteStatement& BindNull(int Index);
  // True while a row is available; false when done. Failures throw; a constraint failure throws
  // ESqliteConstraint.
  bool Step();
  void Reset();

  int64_t Int(int Col) const;
  bool IsNull(int Col) const;
  std::string_view Text(int Col) const;
  std::string_view Blob(int Col) const;

 private:
  TSqliteDb* FDb = nullptr;
  sqlite3_stmt* FStmt = nullptr;
};

class TSqliteDb {
 public:
  // How long a statement waits for another connection's lock before it fails as busy.
  static constexpr int BusyWaitMs = 500;

  // Opens (creating when needed) the database at Path, or a private in-memory one for ":memory:".
  explicit TSqliteDb(const std::string& Path);
  ~TSqliteDb();
  TSqliteDb(const TSqliteDb&) = delete;
  TSqliteDb& operator=(const TSqliteDb&) = delete;

  void Exec(const std::string& Sql);
  int64_t LastInsertRowId() const;
  int Changes() const;
  const std::string& Path() const { return FPath; }
  sqlite3* Handle() const { return FDb; }
  [[noreturn]] void Fail(const std::string& Doing) const;
  // The table is locked by someone else: a message that says so and that trying again may work.
  [[noreturn]] void FailBusy() const;

 private:
  std::string FPath;
  sqlite3* FDb = nullptr;
};

// Resets a statement when the scope ends, so no read stays open and holds an old snapshot.
class TStatementScope {
 public:
  explicit TStatementScope(TSqliteStatement& S) : FStatement(S) { FStatement.Reset(); }
  ~TStatementScope() { FStatement.Reset(); }
  TStatementScope(const TStatementScope&) = delete;
  TStatementScope& operator=(const TStatementScope&) = delete;

 private:
  TSqliteStatement& FStatement;
};

// A write refused by a UNIQUE constraint.
struct ESqliteConstraint {};

// BEGIN IMMEDIATE on creation, ROLLBACK on destruction unless committed.
class TWriteTransaction {
 public:
  explicit TWriteTransaction(TSqliteDb& Db);
  ~TWriteTransaction();
  void Commit();

 private:
  TSqliteDb& FDb;
  bool FDone = false;
};

// BEGIN (deferred) for a consistent snapshot across several reads; ends on destruction.
class TReadTransaction {
 public:
  explicit TReadTransaction(TSqliteDb& Db);
  ~TReadTransaction();

 private:
  TSqliteDb& FDb;
};

// SQL text for an identifier that IsValidIdentifier accepted.
std::string QuoteIdentifier(std::string_view Name);

}  // namespace qf
