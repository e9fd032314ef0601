// TPgStore: the record store as a table on a PostgreSQL server, reached through libpq.
//
// The schema's data line names the server as its users already name it: "postgresql:" and a
// libpq connection string ("host=db.office port=5432 dbname=office"), a service of the user's
// service file ("service=customers"), or a postgresql:// address. A password is never taken from a
// schema file (password and sslpassword are refused in every form, with any value); libpq finds it
// in the user's password file, service file or environment. Messages name the server by host,
// port and database, never by the connection text.
//
// Tables live in the connection's current schema (the first of its search_path):
//   <table>           qf_id bigserial primary key, qf_ver bigint, qf_key bytea UNIQUE (the
//                     server keeps keys unique), one text column per field, named after it;
//   qf_log_<table>    the change log: seq (primary key), rid, origin, oldkey;
//   qf_tables         which fields, key and sizes each table was last opened with;
//   qf_ins_<table>, qf_upd_<table>, qf_del_<table>
//                     the server-side functions of a post and a delete, (re)created at Open
//                     when missing or different.
// Every write is one transaction that first takes the log table's SHARE ROW EXCLUSIVE lock (it
// lets readers through and makes writers take turns), so log entries commit in sequence order
// and a reader's snapshot never holds entry N without every entry before it. A post or delete is
// one call of its function in autocommit, one round trip: it takes the lock, numbers the entry,
// writes the record and the entry and notifies. An update or delete names the version it read
// and changes nothing when the stored one moved. A lock held by someone else for longer than
// BusyWaitMs makes the write fail as busy, as on SQLite. Statements that run again and again are
// prepared once per connection (and again after it was made anew).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Schema.h"

class TPgConnection;
class TPgParams;

class TPgStore final : public TRecordStore {
 public:
  static constexpr int BusyWaitMs = 500;
  // How long the statements that check and create the tables at Open wait for a lock (another
  // program creating a table or changing its fields), in force from a connection's first
  // statement; the later ones wait BusyWaitMs.
  static constexpr int OpenWaitMs = 5000;
  // How long a write whose connection broke during its commit waits for the server to say
  // whether it was stored.
  static constexpr int InDoubtWaitMs = 30000;

  TPgStore(const TSchema& Schema, bool RelaxedDurability);
  ~TPgStore() override;

  // synchronous_commit on, or off: a commit that returned may be lost if the server fails.
  void SetRelaxedDurability(bool Relaxed) override;
  int64_t RecordCountHint() override;

  int64_t ReadAllKeys(const std::function<void(int64_t Rid, std::string_view Key)>& Each) override;
  void ReadKeyRange(std::string_view Low, std::string_view High, const TRowVisitor& Visit) override;
  void ReadRowIds(const int64_t* Rids, size_t Count, const TRowVisitor& Visit) override;
  void ReadAllRows(const TRowVisitor& Visit) override;
  bool ReadRow(int64_t Rid, const TRowVisitor& Visit) override;
  int64_t ReadVersion(int64_t Rid) override;

  TWriteResult Insert(std::string_view Key, const std::vector<std::string>& Fields) override;
  TWriteResult Update(int64_t Rid, int64_t Version, std::string_view OldKey, std::string_view NewKey,
                      const std::vector<std::string>& Fields) override;
  TWriteResult Delete(int64_t Rid, int64_t Version, std::string_view OldKey) override;
  int64_t Import(const std::function<bool(std::vector<std::string>& Fields)>& Next) override;

  bool ReadChanges(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition) override;
  // From the notices the server has already sent, without asking it: true after a write of this
  // store, or when another connection wrote to the table since the last ReadChanges.
  bool MayHaveChanges() const override;

  std::string IntegrityCheck() override;

 private:
  void CheckNames() const;
  void CreateOrCheckTables();
  // The sequence that numbers the log entries, made with the table or for a table made without it.
  void CreateSequence();
  void CheckStoredLengths(size_t StoredFields, const std::string& StoredSizes);
  // The server-side functions that make each post and delete one statement.
  void CreateOrCheckWriteFunctions();
  void NewOrigin();
  // A post or delete: one call of its server function, in autocommit (R holds what the caller
  // knows of the result already).
  TWriteResult Write(const char* Name, const std::string& Sql, const TPgParams& Params, TWriteResult R);
  // After a write whose connection broke before its outcome came back: connects again and reads
  // the log. Returns the write's own entry (Seq set) if the server stored it and throws if not,
  // so a write is never both and never silently lost. When it cannot tell, it throws saying that
  // the outcome is unknown and takes a new origin, so that no later write takes this one's entry
  // for its own.
  TLogEntry SettleBrokenWrite(int64_t& Seq);
  // In the import's transaction: takes the writers' lock and returns the number of its log entry.
  int64_t BeginLogEntry();
  void FinishLogEntry(int64_t Seq, int64_t Rid, std::string_view OldKey, bool HasOldKey);
  int64_t LogMax();
  bool ReadLog(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition);
  // Reads what the server sent without waiting and notes notices of other connections' writes.
  void TakeNotices() const;
  // Runs a query in batches through a cursor, in the transaction that must be open.
  void ForEachRow(const std::string& Sql, const TRowVisitor& Visit);

  const TSchema& FSchema;
  std::unique_ptr<TPgConnection> FDb;
  int64_t FOrigin = 0;
  int64_t FOwnSeq = 0;  // the log entry of this origin's last write, 0 before the first
  // Quoted names and the statements built from them.
  std::string FTable, FLog, FSequence, FColumns, FSelect, FLogMaxSql;
  std::string FInsertCall, FUpdateCall, FDeleteCall;
  // Every write notifies the channel named after the log table; every store listens to it.
  std::string FChannelName;
  bool FWroteSinceChanges = true;
  mutable bool FNoticed = true;  // true until the first ReadChanges
  // Commits of every store of this process on this table, as on SQLite: engines of one program
  // see each other's posts at once, without waiting for the notice.
  std::shared_ptr<std::atomic<uint64_t>> FCommits;
  uint64_t FSeenCommits = 0;
  std::chrono::steady_clock::time_point FLastLook;
};
