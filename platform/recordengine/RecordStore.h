// TRecordStore: where one table of a schema is kept, shared by every engine that opens it. The
// schema's data line chooses the storage (OpenRecordStore): a SQLite file or :memory: (SqliteStore.h)
// or a table on a PostgreSQL server (PgStore.h). Both hold the same things by their own means:
//
// - per record a stable id, a version, the encoded key (unique; see KeyCodec.h) and one text value
//   per schema field;
// - a change log with one entry per post or delete, written in the write's own transaction: a
//   sequence number, the record id, the writer's origin and the key before the change. A record's
//   version is the sequence number of its last change, so a version is never reused. Log entries
//   become visible in sequence order (writers take turns), so a reader that has seen entry N has
//   seen every entry before it. Engines read the log to learn what other users changed; the
//   oldest entries are dropped once the log is long, and an engine that fell behind that far
//   reloads everything.
//
// Every write is one transaction: a write that returned is stored, a failed one leaves nothing
// behind. A store is owned by one engine and keeps no record data of its own.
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

namespace qf {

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

// One stored record as a store reads it. Columns: 0 id, 1 version, 2 key, 3 + i field i. The
// views are valid while the visitor runs.
class TStoredRow {
 public:
  virtual int64_t Int(int Col) const = 0;
  virtual std::string_view Text(int Col) const = 0;
  virtual std::string_view Blob(int Col) const = 0;

 protected:
  ~TStoredRow() = default;
};

using TRowVisitor = std::function<void(const TStoredRow& Row)>;

class TRecordStore {
 public:
  static constexpr int FirstFieldColumn = 3;
  static constexpr size_t IdBatch = 64;  // ids per ReadRowIds query

  virtual ~TRecordStore() = default;

  // Every commit durable before it returns, or (relaxed) a commit may be lost on power failure
  // (on a server: when the server fails), never on a crash of the program.
  virtual void SetRelaxedDurability(bool Relaxed) = 0;
  // About the number of records (at least it, unless ids lie far apart), cheap to get.
  virtual int64_t RecordCountHint() = 0;

  // In one snapshot: Each(id, key) for every record in key order; returns the log position.
  virtual int64_t ReadAllKeys(const std::function<void(int64_t Rid, std::string_view Key)>& Each) = 0;
  // A large table's ids and keys may also be kept in a compact copy beside it, so that opening it
  // reads a few megabytes rather than its whole key index. ReadKeySnapshot hands the kept copy to
  // Each, in key order, and returns the log position it shows, when the store keeps one that is
  // at most MaxBehind entries behind the log and every entry after it is still in the log; the
  // reader then takes in the log from that position on, as it does for other users' changes.
  // Otherwise (also for a copy found unsound while it was read, after Each ran for some records)
  // it returns -1, and the reader reads the keys anew. KeepKeySnapshot keeps the Count records
  // that At gives (the I-th in key order), as they were at Position, in place of an older copy; a
  // store that keeps none, a small table, a read-only file or a busy one keeps nothing. Both leave
  // the table's records as they are.
  virtual int64_t ReadKeySnapshot(int64_t MaxBehind, const std::function<void(int64_t Rid, std::string_view Key)>& Each) {
    (void)MaxBehind;
    (void)Each;
    return -1;
  }
  using TKeyAt = std::function<void(size_t I, int64_t& Rid, std::string_view& Key)>;
  virtual void KeepKeySnapshot(int64_t Position, size_t Count, const TKeyAt& At) {
    (void)Position;
    (void)Count;
    (void)At;
  }
  virtual void ReadKeyRange(std::string_view Low, std::string_view High, const TRowVisitor& Visit) = 0;
  // Up to IdBatch ids.
  virtual void ReadRowIds(const int64_t* Rids, size_t Count, const TRowVisitor& Visit) = 0;
  virtual void ReadAllRows(const TRowVisitor& Visit) = 0;
  virtual bool ReadRow(int64_t Rid, const TRowVisitor& Visit) = 0;
  // Each(id) for every record, ordered by the text of field Field as bytes (code points), then by
  // key: the order of a field-ordered view. The storage keeps an index on (field, key) for it,
  // made on first use; where it cannot make one (a read-only file, missing rights) it sorts.
  virtual void ReadFieldOrder(int Field, const std::function<void(int64_t Rid)>& Each) = 0;
  // Each(id, key) for at most Limit records whose field Field lies from Low (inclusive) to High
  // (exclusive; empty: no end) as bytes, through the same index. False when more records lay there.
  virtual bool ReadFieldRange(int Field, std::string_view Low, std::string_view High, size_t Limit,
                              const std::function<void(int64_t Rid, std::string_view Key)>& Each) = 0;
  // The stored version, or 0 when the record is gone.
  virtual int64_t ReadVersion(int64_t Rid) = 0;

  virtual TWriteResult Insert(std::string_view Key, const std::vector<std::string>& Fields) = 0;
  // Refused (Changed, or Missing when the record is gone) unless the stored version is Version.
  virtual TWriteResult Update(int64_t Rid, int64_t Version, std::string_view OldKey, std::string_view NewKey,
                              const std::vector<std::string>& Fields) = 0;
  virtual TWriteResult Delete(int64_t Rid, int64_t Version, std::string_view OldKey) = 0;
  // Adds many records in one transaction: Next fills the fields of the next record (in schema
  // order) and returns false when there are no more. One log entry (id 0) tells other engines to
  // reload. A duplicate or empty key refuses the whole import. Returns the number added.
  virtual int64_t Import(const std::function<bool(std::vector<std::string>& Fields)>& Next) = 0;

  // Changes written by other engines after Position, oldest first; NewPosition is the newest
  // entry of anyone. False when entries after Position were already dropped from the log, or
  // when an import changed too much to list.
  virtual bool ReadChanges(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition) = 0;
  // False when no other program's change can have reached the log unseen since the last
  // ReadChanges. Moves ask this first: a store may answer false while its last look is younger
  // than LookInterval, so a program stepping through many records reads the log about once per
  // interval while every move a person makes reads it. True means "read the log".
  static constexpr std::chrono::milliseconds LookInterval{1};
  virtual bool MayHaveChanges() const { return true; }
  // For a program that shows other programs' changes as they happen: a cheap look, reading no
  // records, whether another program may have changed the table since the last ReadChanges
  // (true until the next one), and a descriptor that turns readable when that becomes true
  // (OthersChanged empties it), or -1 when the storage must be asked on a timer.
  virtual bool OthersChanged() = 0;
  virtual int ChangeSignal() const { return -1; }

  // The storage's own check of its data ("ok" when sound).
  virtual std::string IntegrityCheck() = 0;
};

// One count per table of the commits made through the stores of this process (Location names
// the table): another store of the process sees at once that a change may be waiting in the log.
std::shared_ptr<std::atomic<uint64_t>> ProcessCommitCount(const std::string& Location);

// How a store records a table's schema beside it: the field names, the key field names and the
// field sizes, each a list separated by ", ".
struct TTableShape {
  std::string Fields, Keys, Sizes;
  static TTableShape Of(const TSchema& Schema);
  size_t FieldCount() const;
  // The same fields and keys (names compared without letter case).
  bool SameAs(const TTableShape& Want) const;
  // The same keys, and Want's fields begin with these: fields were added at the end.
  bool GrowsInto(const TTableShape& Want) const;
};

// The stored key of an imported record (RecordNo counts from 1), into Key; a record with an
// empty key field is refused.
void ImportKey(const TSchema& Schema, const std::vector<std::string>& Fields, int64_t RecordNo, std::string& Key);

// A schema must not shrink a field below the values stored in it. StoredSizes is the comma list
// of the sizes the table was last opened with; a table from before they were kept has none, and
// then every stored field is measured once. A store measures the longest value of each field in
// Measure and hands the lengths, in that order, to Check.
class TShrinkCheck {
 public:
  TShrinkCheck(const TSchema& Schema, size_t StoredFields, const std::string& StoredSizes);
  std::vector<size_t> Measure;
  // Raises EEngineError for the first field whose longest value does not fit; Where names what
  // holds the values ("the data file ...").
  void Check(const std::vector<int64_t>& Longest, const std::string& Where) const;

 private:
  const TSchema& FSchema;
  std::vector<int> FBefore;
};

// The store the schema's data line names, opened (and its tables created or checked).
std::unique_ptr<TRecordStore> OpenRecordStore(const TSchema& Schema, bool RelaxedDurability);

}  // namespace qf
