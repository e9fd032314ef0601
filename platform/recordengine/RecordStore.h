// TRecordStore: one table of a schema in its SQLite file, shared by every engine that opens it.
//
// The SQLite table holds, per record, a stable id (qf_id), a version (qf_ver), the encoded key
// (qf_key, unique; see KeyCodec.h) and one TEXT column per schema field, named after the field.
// A change log (qf_log_<table>) gets one entry per post or delete, in the same transaction: a
// sequence number, the record id, the writer's origin and the key before the change. A record's
// version is the sequence number of its last change, so a version is never reused, not even by a
// record that gets the id of a deleted one. Engines read the log to learn what other users
// changed; the oldest entries are dropped once the log is long, and an engine that fell behind
// that far reloads everything.
//
// Every write is one transaction (BEGIN IMMEDIATE ... COMMIT) in WAL mode, synchronous FULL unless
// relaxed, so a write that returned survives a crash and a failed one leaves nothing behind.
// The store is owned by one engine; it keeps no record data of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recordengine/Schema.h"
#include "platform/recordengine/Sqlite.h"

struct TLogEntry {
  int64_t Rid = 0;
  bool HasOldKey = false;  // false for a record inserted by that change
  std::string OldKey;
};

enum class TWriteOutcome { Done, Changed, Missing, DuplicateKey };

struct TWriteResult {
  TWriteOutcome Outcome = TWriteOutcome::Done;
  int64_t Rid = 0;
  int64_t Version = 0;      // the record's new version (= LogSeq)
  int64_t LogSeq = 0;       // this write's log entry
  int64_t PriorLogSeq = 0;  // the last entry before it
};

// Row columns: 0 id, 1 version, 2 key, 3 + i field i.
using TRowVisitor = std::function<void(const TSqliteStatement& Row)>;

class TRecordStore {
 public:
  static constexpr int FirstFieldColumn = 3;
  static constexpr size_t IdBatch = 64;  // ids per ReadRowIds query

  TRecordStore(const TSchema& Schema, bool RelaxedDurability);
  ~TRecordStore();

  // FULL (every commit synced) or NORMAL (a commit may be lost on power failure, not on a crash).
  void SetRelaxedDurability(bool Relaxed);
  // About the number of records (at least it, unless ids lie far apart), cheap to get.
  int64_t RecordCountHint();

  // In one snapshot: Each(id, key) for every record in key order; returns the log position.
  int64_t ReadAllKeys(const std::function<void(int64_t Rid, std::string_view Key)>& Each);
  void ReadKeyRange(std::string_view Low, std::string_view High, const TRowVisitor& Visit);
  // Up to IdBatch ids.
  void ReadRowIds(const int64_t* Rids, size_t Count, const TRowVisitor& Visit);
  void ReadAllRows(const TRowVisitor& Visit);
  bool ReadRow(int64_t Rid, const TRowVisitor& Visit);
  // The stored version, or 0 when the record is gone.
  int64_t ReadVersion(int64_t Rid);

  TWriteResult Insert(std::string_view Key, const std::vector<std::string>& Fields);
  TWriteResult Update(int64_t Rid, int64_t Version, std::string_view OldKey, std::string_view NewKey,
                      const std::vector<std::string>& Fields);
  TWriteResult Delete(int64_t Rid, int64_t Version, std::string_view OldKey);
  // Adds many records in one transaction: Next fills the fields of the next record (in schema
  // order) and returns false when there are no more. One log entry (id 0) tells other engines to
  // reload. A duplicate or empty key refuses the whole import. Returns the number added.
  int64_t Import(const std::function<bool(std::vector<std::string>& Fields)>& Next);

  // Changes written by other engines after Position, oldest first; NewPosition is the newest
  // entry of anyone. False when entries after Position were already dropped from the log, or
  // when an import changed too much to list.
  bool ReadChanges(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition);

  // False when no other program's change can have reached the log unseen: nothing was written
  // here and no other store of this process committed to the file since the last ReadChanges,
  // and that look at the file is younger than LookInterval. A program stepping through many
  // records thus reads the log about once per interval, and a person's every move reads it.
  static constexpr std::chrono::milliseconds LookInterval{1};
  bool MayHaveChanges() const;

  // SQLite's own check of the file ("ok" when sound).
  std::string IntegrityCheck();

 private:
  void CreateOrCheckTables();
  // Refuses a schema whose fields are shorter than values already stored in them (measured only
  // for fields that shrank since the sizes recorded in StoredSizes, or when none are recorded).
  void CheckStoredLengths(size_t StoredFields, const std::string& StoredSizes);
  int64_t BeginLogEntry();
  // ReadChanges without the shortcut.
  bool ReadLog(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition);
  void FinishLogEntry(int64_t Seq, int64_t Rid, std::string_view OldKey, bool HasOldKey);
  int64_t ExistingVersion(int64_t Rid);

  const TSchema& FSchema;
  std::unique_ptr<TSqliteDb> FDb;
  int64_t FOrigin = 0;
  struct TStatements;
  std::unique_ptr<TStatements> FSql;
  // What the last complete ReadChanges saw: the data version, and the position it reached
  // (from which the next read starts when the engine took everything in).
  int64_t FSeenDataVersion = -1;
  int64_t FSeenFrom = -1;
  int64_t FSeenPosition = 0;
  bool FWroteSinceChanges = true;
  std::shared_ptr<std::atomic<uint64_t>> FCommits;
  uint64_t FSeenCommits = 0;
  std::chrono::steady_clock::time_point FLastLook;
};
