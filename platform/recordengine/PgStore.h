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
//
// No wait for the server is without limit (TPgLimits): connecting, each statement, and the look
// that settles a write whose connection broke. Before that look the broken session is ended on
// the server, so that a request still on its way cannot commit after the look.
//
// A thread of the store's own (TPgNoticeWatcher) reads the notices that arrive while the engine
// is idle, so that the server never holds them back for this connection; it only notes that
// another program wrote, and never touches the view. The store is split by what it does:
// PgStore.cpp (opening, reads, other users' changes, notices), PgStoreTables.cpp (the tables,
// sequence and functions that Open creates or checks), PgStoreWrite.cpp (posts, deletes, imports
// and the settling of broken writes), PgConnection (the connection to the server).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileDataSet.h"
#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Schema.h"

namespace qf {

class TPgConnection;
class TPgParams;
class TPgNoticeWatcher;
struct TPgBackend;
struct EPgUniqueViolation;

// How long the store waits for its server, in milliseconds, for every connection it makes.
// Programs keep the defaults; tests shorten them.
struct TPgLimits {
  int ConnectMs = 5000;            // to connect (libpq's connect_timeout as well)
  int StatementMs = 10000;         // the server cancels a statement of the engine after this long
  int AnswerGraceMs = 2000;        // the engine waits this much longer for an answer, then gives up
  int InDoubtMs = 10000;           // to settle a write whose connection broke during its commit
  int UserTimeoutMs = 10000;       // TCP: data the server does not acknowledge for this long
  int KeepaliveIdleMs = 5000;      // TCP keepalives on an idle connection: the first probe
  int KeepaliveIntervalMs = 2000;  // and the next ones,
  int KeepaliveCount = 3;          // this many before the connection counts as broken
};

class TPgStore final : public TRecordStore {
 public:
  static constexpr int BusyWaitMs = 500;
  // How long the statements that check and create the tables at Open wait for a lock (another
  // program creating a table or changing its fields), in force from a connection's first
  // statement; the later ones wait BusyWaitMs.
  static constexpr int OpenWaitMs = 5000;
  // The limits every store of the process uses from its next connection on.
  static TPgLimits& Limits();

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
  void ReadFieldOrder(int Field, const std::function<void(int64_t Rid)>& Each) override;
  bool ReadFieldRange(int Field, std::string_view Low, std::string_view High, size_t Limit,
                      const std::function<void(int64_t Rid, std::string_view Key)>& Each) override;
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
  // The notices tell; the watcher signals the descriptor when one of another program arrives.
  bool OthersChanged() override;
  int ChangeSignal() const override { return FChangeSignal; }

  std::string IntegrityCheck() override;

  // The socket the server's notices arrive on (-1 while there is none), and the reading of
  // what arrived there, without waiting for the server or for a request of the engine in
  // progress (false when it read nothing for that, or the connection is broken). A notice of
  // another program's write makes the next move read the change log; the view never moves here.
  // Both may be called from any thread: the store's watcher calls them while the engine is idle,
  // and a program's event loop may as well.
  int NoticeSocket() const;
  bool DrainNotices();

 private:
  static constexpr int64_t LogKeep = 100000;   // entries kept; older ones are dropped every 1024 writes
  static constexpr int CursorBatch = 10000;    // rows per FETCH of a whole-table read
  static constexpr size_t MaxIdentifier = 63;  // the server's longest name, in bytes
  static constexpr int64_t CreateLockKey = 0x71665F7461626C65;  // makes table creation take turns
  // The longest stored key the server's unique index holds: its entries take at most 2704 bytes
  // (an 8 kB page), of which the entry's header and the value's length take 12.
  static constexpr size_t MaxKeyBytesStored = 2692;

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
  // Reads what the server sent without waiting for it and notes notices of other connections'
  // writes; without Wait, only when no other thread uses the connection. True when it read.
  bool TakeNotices(bool Wait = true) const;
  // Another program may have written: the next ReadChanges reads the log, and ChangeSignal tells.
  void NoteOthersChanged() const;
  // Repairs a log-number sequence that fell behind the log (a restore from a backup).
  void CheckLogNumbers();
  // After a broken write: ends the session it was sent in (Old), so that nothing still on its
  // way can commit, and waits until the server has let it go, by Until. False when time ran
  // out, or (Refused says why) when the server does not let the engine end it.
  bool EndBrokenSession(const TPgBackend& Old, std::chrono::steady_clock::time_point Until,
                        std::string& Refused);
  // A unique constraint that refused a write: a duplicate key when it is the key's, a clash of
  // log numbers, or any other constraint someone added, in the server's words.
  [[noreturn]] void NotAKeyClash(const EPgUniqueViolation& V) const;
  bool IsKeyConstraint(const std::string& Name) const;
  // Runs a query in batches through a cursor, in the transaction that must be open.
  void ForEachRow(const std::string& Sql, const TRowVisitor& Visit);
  // Makes the server's index of a field order once per store; returns its ORDER BY text.
  std::string MakeFieldIndex(int Field);

  const TSchema& FSchema;
  std::unique_ptr<TPgConnection> FDb;
  std::unique_ptr<TPgNoticeWatcher> FWatcher;  // stopped before FDb goes
  int64_t FOrigin = 0;
  int64_t FOwnSeq = 0;  // the log entry of this origin's last write, 0 before the first
  // Quoted names and the statements built from them. The columns are named as the table holds
  // them, which may differ in letter case from this schema's field names.
  std::string FTable, FLog, FSequence, FColumns, FSelect, FLogMaxSql;
  std::vector<std::string> FColumnNames;  // quoted, in field order
  std::vector<std::string> FKeyIndexes;   // the unique indexes of the key, as the server names them
  std::string FInsertCall, FUpdateCall, FDeleteCall;
  // Every write notifies the channel named after the log table; every store listens to it.
  std::string FChannelName;
  bool FWroteSinceChanges = true;
  mutable std::atomic<bool> FNoticed{true};  // true until the first ReadChanges
  int FChangeSignal = -1;                     // an event descriptor, written by NoteOthersChanged
  // Commits of every store of this process on this table, as on SQLite: engines of one program
  // see each other's posts at once, without waiting for the notice.
  std::shared_ptr<std::atomic<uint64_t>> FCommits;
  uint64_t FSeenCommits = 0;
  std::chrono::steady_clock::time_point FLastLook;
  std::vector<bool> FFieldIndexMade;
};

}  // namespace qf
