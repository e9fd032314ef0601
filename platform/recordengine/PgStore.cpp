#include "platform/recordengine/PgStore.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/FileDataSet.h"
#include "platform/recordengine/PgConnection.h"

namespace qf {

// Reads the notices of one store while its engine is idle: a thread that wakes every TickMs
// (or to stop, by a pipe) and, when notices wait on the connection's socket and the engine is
// not using the connection, drains them, a bounded number of reads a tick. A tick rather than a
// wake for every byte on the socket: the answers to the engine's own requests arrive there too,
// and a wake for each would cost the engine's reads their speed. So the server holds back at
// most a tick's notices for this session, and the watcher never waits for the engine.
class TPgNoticeWatcher {
 public:
  static constexpr int TickMs = 100;
  static constexpr int ReadsPerTick = 64;

  explicit TPgNoticeWatcher(TPgStore& Store) : FStore(Store) {
    if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0)
      throw EEngineError("The record engine cannot watch for notices: no pipe");
    FThread = std::thread([this] { Run(); });
  }
  ~TPgNoticeWatcher() {
    const char Stop = 1;
    while (write(FWake[1], &Stop, 1) < 0 && errno == EINTR) {
    }
    FThread.join();
    close(FWake[0]);
    close(FWake[1]);
  }
  TPgNoticeWatcher(const TPgNoticeWatcher&) = delete;
  TPgNoticeWatcher& operator=(const TPgNoticeWatcher&) = delete;

 private:
  void Run() {
    for (;;) {
      pollfd Wake{FWake[0], POLLIN, 0};
      const int Ready = poll(&Wake, 1, TickMs);
      if (Ready < 0 && errno != EINTR) return;
      if (Ready > 0) return;
      for (int Reads = 0; Reads < ReadsPerTick && Waiting(); ++Reads)
        if (!FStore.DrainNotices()) break;
    }
  }
  bool Waiting() const {
    pollfd P{FStore.NoticeSocket(), POLLIN, 0};
    return P.fd >= 0 && poll(&P, 1, 0) > 0;
  }

  TPgStore& FStore;
  int FWake[2] = {-1, -1};
  std::thread FThread;
};

TPgLimits& TPgStore::Limits() {
  static TPgLimits L;
  return L;
}

TPgStore::TPgStore(const TSchema& Schema, bool RelaxedDurability)
    : FSchema(Schema), FCommits(ProcessCommitCount(Schema.ServerConnection() + '\n' + Schema.TableName)) {
  CheckNames();
  FDb = std::make_unique<TPgConnection>(Schema, Limits());
  FTable = FDb->Quote(Schema.TableName);
  FLog = FDb->Quote("qf_log_" + Schema.TableName);
  FSequence = FDb->Quote("qf_seq_" + Schema.TableName);
  FLogMaxSql = "SELECT coalesce(max(seq), 0) FROM " + FLog;
  CreateOrCheckTables();
  FColumns = "qf_id, qf_ver, qf_key";
  for (const std::string& C : FColumnNames) FColumns += ", " + C;
  FSelect = "SELECT " + FColumns + " FROM " + FTable;
  CreateOrCheckWriteFunctions();
  // Each call answers its function's (qf_seq, qf_rid, qf_outcome) as one record value.
  const std::string Out = "SELECT ";
  FInsertCall = Out + FDb->Quote("qf_ins_" + Schema.TableName) + "($1, $2, $3, $4)";
  FUpdateCall = Out + FDb->Quote("qf_upd_" + Schema.TableName) + "($1, $2, $3, $4, $5, $6, $7)";
  FDeleteCall = Out + FDb->Quote("qf_del_" + Schema.TableName) + "($1, $2, $3, $4, $5)";
  SetRelaxedDurability(RelaxedDurability);
  FDb->Setting("SET lock_timeout = " + std::to_string(BusyWaitMs));
  // Reads the log, so it waits for a lock no longer than every later read.
  CheckLogNumbers();
  FChannelName = "qf_log_" + Schema.TableName;
  FDb->Setting("LISTEN " + FLog);

  NewOrigin();
  FChangeSignal = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (FChangeSignal < 0) throw EEngineError("The record engine cannot watch for notices: no event descriptor");
  FDb->SetOtherNoticeHandler([this] { NoteOthersChanged(); });
  FWatcher = std::make_unique<TPgNoticeWatcher>(*this);
}

void TPgStore::NewOrigin() {
  std::random_device Rd;
  FOrigin = static_cast<int64_t>((uint64_t{Rd()} << 31) ^ Rd()) & 0x3FFFFFFFFFFFFFFF;
  if (FOrigin == 0) FOrigin = 1;
  FOwnSeq = 0;
}

TPgStore::~TPgStore() {
  FWatcher.reset();
  if (FChangeSignal >= 0) close(FChangeSignal);
}

void TPgStore::SetRelaxedDurability(bool Relaxed) {
  FDb->Setting(Relaxed ? "SET synchronous_commit = off" : "SET synchronous_commit = on");
}
int64_t TPgStore::RecordCountHint() {
  // The largest id, read from the end of its index, is at least the number of records and 0
  // only for an empty table; ids far apart (written by another tool, or a long history of
  // deletes) give way to the server's estimate of the count, made when it last analyzed the
  // table. Counting the records would read the whole table.
  const TPgResult R = FDb->Run("qf_counthint",
                               "SELECT coalesce((SELECT max(qf_id) FROM " + FTable +
                                   "), 0), (SELECT reltuples::bigint FROM pg_class WHERE oid = $1::regclass)",
                               TPgParams().Text(FTable));
  const int64_t MaxId = R.Int(0, 0);
  const int64_t Estimate = R.IsNull(0, 1) ? -1 : R.Int(0, 1);
  if (MaxId == 0 || Estimate < 0) return MaxId;
  return std::max<int64_t>(1, std::min(MaxId, 2 * Estimate + 65536));
}
int64_t TPgStore::LogMax() { return FDb->Run("qf_logmax", FLogMaxSql, TPgParams()).Int(0, 0); }

void TPgStore::ForEachRow(const std::string& Sql, const TRowVisitor& Visit) {
  FDb->Exec("DECLARE qf_rows NO SCROLL CURSOR FOR " + Sql);
  const std::string Fetch = "FETCH FORWARD " + std::to_string(CursorBatch) + " FROM qf_rows";
  // The next batch is asked for before this one is visited, so that the server reads it while
  // the engine takes this one in. A batch still on its way when a visit throws is dropped by the
  // connection before its next request.
  FDb->Send(Fetch);
  for (;;) {
    const TPgResult R = FDb->Receive();
    const bool More = R.Rows() == CursorBatch;
    if (More) FDb->Send(Fetch);
    for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
    if (!More) break;
  }
  FDb->Exec("CLOSE qf_rows");
}

int64_t TPgStore::ReadAllKeys(const std::function<void(int64_t, std::string_view)>& Each) {
  // The server reads the table straight through rather than along the key's index: such a read
  // goes through a small ring of the server's buffers, so an Open does not push out the pages
  // that every user's reads keep in its cache, and it reads no page twice. The keys are put in
  // order here, as the server orders bytea (bytes, then length). Each key is kept in one buffer,
  // with its first 8 bytes beside its id, which decide most comparisons.
  struct TEntry {
    uint64_t Prefix;
    int64_t Rid;
    size_t At;
    size_t Size;
  };
  std::vector<TEntry> Entries;
  std::string Keys;
  int64_t Position = 0;
  {
    TPgTransaction Tx(*FDb, PgSnapshot);
    Position = LogMax();
    ForEachRow("SELECT qf_id, qf_key FROM " + FTable, [&](const TStoredRow& Row) {
      const std::string_view Key = Row.Blob(1);
      uint64_t Prefix = 0;
      for (size_t I = 0; I < 8; ++I)
        Prefix = (Prefix << 8) | (I < Key.size() ? static_cast<unsigned char>(Key[I]) : 0u);
      Entries.push_back({Prefix, Row.Int(0), Keys.size(), Key.size()});
      Keys.append(Key);
    });
    Tx.Commit();
  }
  auto KeyOf = [&](const TEntry& E) { return std::string_view(Keys.data() + E.At, E.Size); };
  auto Before = [&](const TEntry& A, const TEntry& B) {
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
    return KeyOf(A) < KeyOf(B);
  };
  if (!std::is_sorted(Entries.begin(), Entries.end(), Before)) std::sort(Entries.begin(), Entries.end(), Before);
  for (const TEntry& E : Entries) Each(E.Rid, KeyOf(E));
  return Position;
}

void TPgStore::ReadKeyRange(std::string_view Low, std::string_view High, const TRowVisitor& Visit) {
  // A prepared statement is planned once for every pair of keys only when its plan for any keys
  // looks no dearer than one for these keys; otherwise the server plans it anew for every call,
  // and planning costs more than reading a window of records. For any keys the server expects a
  // range to hold a two-hundredth of the table, so a limit that is a parameter (or none) makes
  // the plan for any keys look dear, the more so the larger the table. With a fixed limit of
  // SmallRange rows it does not: one plan serves every window. A range that holds more is read
  // again whole, with a limit that never cuts (a limit that is there for the planner).
  constexpr int SmallRange = 64;
  const TPgResult R = FDb->Run("qf_range_small",
                               FSelect + " WHERE qf_key BETWEEN $1 AND $2 ORDER BY qf_key LIMIT " +
                                   std::to_string(SmallRange),
                               TPgParams().Bytes(Low).Bytes(High));
  if (R.Rows() < SmallRange) {
    for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
    return;
  }
  const TPgResult All =
      FDb->Run("qf_range", FSelect + " WHERE qf_key BETWEEN $1 AND $2 ORDER BY qf_key LIMIT $3",
               TPgParams().Bytes(Low).Bytes(High).Int(INT64_MAX));
  for (int I = 0; I < All.Rows(); ++I) Visit(TPgRow(All, I));
}

void TPgStore::ReadRowIds(const int64_t* Rids, size_t Count, const TRowVisitor& Visit) {
  if (Count == 0) return;
  std::vector<std::string> Ids(Count, std::string(8, '\0'));
  std::vector<std::string_view> Elements;
  for (size_t I = 0; I < Count; ++I) {
    PgPutInt8(Ids[I].data(), Rids[I]);
    Elements.push_back(Ids[I]);
  }
  const TPgResult R =
      FDb->Run("qf_ids", FSelect + " WHERE qf_id = ANY($1)", TPgParams().Array(PgInt8Type, Elements));
  for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
}

void TPgStore::ReadAllRows(const TRowVisitor& Visit) {
  TPgTransaction Tx(*FDb, PgSnapshot);
  ForEachRow(FSelect + " ORDER BY qf_key", Visit);
  Tx.Commit();
}

bool TPgStore::ReadRow(int64_t Rid, const TRowVisitor& Visit) {
  const TPgResult R = FDb->Run("qf_row", FSelect + " WHERE qf_id = $1", TPgParams().Int(Rid));
  if (R.Rows() == 0) return false;
  Visit(TPgRow(R, 0));
  return true;
}

std::string TPgStore::MakeFieldIndex(int Field) {
  const auto F = static_cast<size_t>(Field);
  // "C" compares bytes, as the view does (the database keeps UTF-8, so: code points).
  const std::string Order = FColumnNames[F] + " COLLATE \"C\", qf_key";
  if (FFieldIndexMade.size() <= F) FFieldIndexMade.resize(FSchema.Fields.size(), false);
  if (FFieldIndexMade[F]) return Order;
  // The server's names are short; the index is named after the table and field by a hash.
  const std::string Id = FSchema.TableName + "." + FSchema.Fields[F].Name;
  uint64_t Hash = 1469598103934665603ull;
  for (char C : Id) Hash = (Hash ^ static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(C)))) * 1099511628211ull;
  char Name[32];
  std::snprintf(Name, sizeof Name, "qf_ord_%016llx", static_cast<unsigned long long>(Hash));
  try {
    // The id rides in the index, so the order is read from the index alone.
    FDb->Exec("CREATE INDEX IF NOT EXISTS " + std::string(Name) + " ON " + FTable + " (" + Order + ") INCLUDE (qf_id)");
    FFieldIndexMade[F] = true;
  } catch (const EEngineError&) {
    // No right to make it, or the table is busy: the server sorts without it this time.
  }
  return Order;
}

void TPgStore::ReadFieldOrder(int Field, const std::function<void(int64_t)>& Each) {
  const std::string Order = MakeFieldIndex(Field);
  TPgTransaction Tx(*FDb, PgSnapshot);
  ForEachRow("SELECT qf_id FROM " + FTable + " ORDER BY " + Order, [&](const TStoredRow& Row) { Each(Row.Int(0)); });
  Tx.Commit();
}

bool TPgStore::ReadFieldRange(int Field, std::string_view Low, std::string_view High, size_t Limit,
                              const std::function<void(int64_t, std::string_view)>& Each) {
  const std::string Order = MakeFieldIndex(Field);
  const std::string Column = FColumnNames[static_cast<size_t>(Field)] + " COLLATE \"C\"";
  const std::string Sql = "SELECT qf_id, qf_ver, qf_key FROM " + FTable + " WHERE " + Column + " >= $1 AND ($2 = '' OR " +
                          Column + " < $2) ORDER BY " + Order + " LIMIT $3";
  const TPgResult R = FDb->Run(Sql, TPgParams().Text(Low).Text(High).Int(static_cast<int64_t>(Limit) + 1));
  for (int I = 0; I < R.Rows() && static_cast<size_t>(I) < Limit; ++I) {
    const TPgRow Row(R, I);
    Each(Row.Int(0), Row.Blob(2));
  }
  return static_cast<size_t>(R.Rows()) <= Limit;
}

int64_t TPgStore::ReadVersion(int64_t Rid) {
  const TPgResult R =
      FDb->Run("qf_version", "SELECT qf_ver FROM " + FTable + " WHERE qf_id = $1", TPgParams().Int(Rid));
  return R.Rows() ? R.Int(0, 0) : 0;
}
bool TPgStore::MayHaveChanges() const {
  if (FWroteSinceChanges || FNoticed || FCommits->load() != FSeenCommits) return true;
  TakeNotices();
  // A notice reaches this connection a moment after the other connection's commit returned, so
  // a look older than LookInterval reads the log anyway: a move a person makes sees every post
  // that committed before it, while a program stepping fast sees another one's post as soon as
  // its notice is in.
  return FNoticed || std::chrono::steady_clock::now() - FLastLook >= LookInterval;
}

bool TPgStore::TakeNotices(bool Wait) const {
  bool Other = false;  // not our own writes
  const TPgConnection::TNoticeRead Read = FDb->TakeNotices(Wait, Other);
  // A connection found broken: the next read reports the fault.
  if (Other || Read == TPgConnection::TNoticeRead::Broken) NoteOthersChanged();
  return Read == TPgConnection::TNoticeRead::Read;
}

void TPgStore::NoteOthersChanged() const {
  FNoticed = true;
  const uint64_t One = 1;
  // A full counter (never, in practice) already signals.
  while (write(FChangeSignal, &One, sizeof One) < 0 && errno == EINTR) {
  }
}

bool TPgStore::OthersChanged() {
  uint64_t Count = 0;
  while (read(FChangeSignal, &Count, sizeof Count) < 0 && errno == EINTR) {
  }
  return FNoticed || FCommits->load() != FSeenCommits;
}

int TPgStore::NoticeSocket() const { return FDb->Socket(); }

bool TPgStore::DrainNotices() { return TakeNotices(false); }

bool TPgStore::ReadChanges(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition) {
  Out.clear();
  // Notices that came before this read are answered by it; later ones make the next move read.
  TakeNotices();
  const bool Wrote = std::exchange(FWroteSinceChanges, false);
  const bool Noticed = FNoticed.exchange(false);
  FSeenCommits = FCommits->load();
  try {
    const bool Complete = ReadLog(Position, Out, NewPosition);
    FLastLook = std::chrono::steady_clock::now();
    return Complete;
  } catch (...) {
    FWroteSinceChanges = Wrote;
    FNoticed = Noticed;
    throw;
  }
}

bool TPgStore::ReadLog(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition) {
  // Mostly nothing is new: one statement tells, without a transaction around it.
  NewPosition = LogMax();
  if (NewPosition <= Position) return true;
  TPgTransaction Tx(*FDb, PgSnapshot);
  NewPosition = LogMax();
  const TPgResult Min = FDb->Run("qf_logmin", "SELECT min(seq) FROM " + FLog, TPgParams());
  if (!Min.IsNull(0, 0) && Min.Int(0, 0) > Position + 1) return false;
  const TPgResult R = FDb->Run(
      "qf_logread", "SELECT rid, oldkey FROM " + FLog + " WHERE seq > $1 AND origin <> $2 ORDER BY seq",
      TPgParams().Int(Position).Int(FOrigin));
  Tx.Commit();
  for (int I = 0; I < R.Rows(); ++I) {
    TLogEntry E;
    E.Rid = R.Int(I, 0);
    if (E.Rid == 0) return false;  // an import: reload
    E.HasOldKey = !R.IsNull(I, 1);
    if (E.HasOldKey) E.OldKey = std::string(R.Bytes(I, 1));
    Out.push_back(std::move(E));
  }
  return true;
}

std::string TPgStore::IntegrityCheck() {
  // The server keeps its own tables sound; what the engine adds is that every record's version
  // has its entry in the log or is older than the log reaches.
  const TPgResult R = FDb->Run("SELECT count(*) FROM " + FTable +
                                   " t WHERE t.qf_ver > (SELECT coalesce(max(seq), 0) FROM " + FLog + ")",
                               TPgParams());
  return R.Int(0, 0) == 0
             ? "ok"
             : FDb->Server() + ": " + std::to_string(R.Int(0, 0)) + " records are newer than the change log";
}

}  // namespace qf
