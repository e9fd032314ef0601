// TSqliteStore: the record store in a SQLite file (or a private :memory: database).
//
// The SQLite table holds, per record, a stable id (qf_id, AUTOINCREMENT: never handed out twice in
// the table's life), a version (qf_ver), the encoded key (qf_key, unique index) and one TEXT column
// per schema field, named after the field. The change log is the table qf_log_<table>; writers
// take turns through SQLite's write lock. A table made by an earlier version, whose ids could be
// handed out again, is upgraded in place when it is opened.
//
// Every write is one transaction (BEGIN IMMEDIATE ... COMMIT) in WAL mode, synchronous FULL unless
// relaxed, so a write that returned survives a crash and a failed one leaves nothing behind.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Schema.h"
#include "platform/recordengine/Sqlite.h"

namespace qf {

class TSqliteStore final : public TRecordStore {
 public:
  TSqliteStore(const TSchema& Schema, bool RelaxedDurability);
  ~TSqliteStore() override;

  // FULL (every commit synced) or NORMAL (a commit may be lost on power failure, not on a crash).
  void SetRelaxedDurability(bool Relaxed) override;
  int64_t RecordCountHint() override;

  int64_t ReadAllKeys(const std::function<void(int64_t Rid, std::string_view Key)>& Each) override;
  // The copy lives in the table qf_keys_<table>, in parts of up to SnapshotPart records, each key
  // written as the length it shares with the key before it and the rest, each id as the
  // difference from the id before it. Tables of fewer than SnapshotMinRecords records keep none:
  // their key index is read fast enough.
  static constexpr size_t SnapshotPart = 65536;
  static constexpr size_t SnapshotMinRecords = 100000;
  int64_t ReadKeySnapshot(int64_t MaxBehind, const std::function<void(int64_t Rid, std::string_view Key)>& Each) override;
  void KeepKeySnapshot(int64_t Position, size_t Count, const TKeyAt& At) override;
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
  // Nothing written here, no commit by another store of this process on the same file since the
  // last ReadChanges, and that look younger than LookInterval: nothing can be waiting.
  bool MayHaveChanges() const override;
  bool OthersChanged() override;

  // SQLite's own check of the file ("ok" when sound).
  std::string IntegrityCheck() override;

 private:
  void CreateOrCheckTables();
  // Gives a table made by an earlier version, whose largest id could be handed out again after
  // its record was deleted, ids that are never reused; one transaction, nothing else changes.
  void UpgradeToLastingIds();
  // Refuses a schema whose fields are shorter than values already stored in them (measured only
  // for fields that shrank since the sizes recorded in StoredSizes, or when none are recorded).
  void CheckStoredLengths(size_t StoredFields, const std::string& StoredSizes);
  int64_t BeginLogEntry();
  // The file's data version for this connection: it changes with every other connection's commit.
  int64_t DataVersion();
  // ReadChanges without the shortcut.
  bool ReadLog(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition);
  void FinishLogEntry(int64_t Seq, int64_t Rid, std::string_view OldKey, bool HasOldKey);
  int64_t ExistingVersion(int64_t Rid);
  // Makes the index of a field order once per store (the file keeps it), telling the engine's
  // progress handler while a new one is made.
  void MakeFieldIndex(int Field);
  bool IndexExists(const std::string& Name);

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
  std::vector<bool> FFieldIndexMade;
};

}  // namespace qf
