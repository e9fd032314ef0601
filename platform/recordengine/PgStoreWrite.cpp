// The PostgreSQL store's writes: a post or delete as one call of its server function, an import,
// and the settling of a write whose connection broke before its outcome came back.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileDataSet.h"
#include "platform/recordengine/KeyCodec.h"
#include "platform/recordengine/PgConnection.h"
#include "platform/recordengine/PgStore.h"

namespace qf {

int64_t TPgStore::BeginLogEntry() {
  FDb->Exec("LOCK TABLE " + FLog + " IN SHARE ROW EXCLUSIVE MODE");
  return FDb->Run("SELECT nextval($1::regclass)", TPgParams().Text(FSequence)).Int(0, 0);
}

void TPgStore::FinishLogEntry(int64_t Seq, int64_t Rid, std::string_view OldKey, bool HasOldKey) {
  TPgParams P;
  P.Int(Seq).Int(Rid).Int(FOrigin);
  if (HasOldKey)
    P.Bytes(OldKey);
  else
    P.Null(PgByteaType);
  // The notice goes out when the write commits, to every engine listening for this table.
  P.Text(FChannelName);
  FDb->Run("INSERT INTO " + FLog + " (seq, rid, origin, oldkey) SELECT $1, $2, $3, $4 FROM pg_notify($5, '')",
           P);
  if (Seq % 1024 == 0 && Seq > LogKeep)
    FDb->Run("DELETE FROM " + FLog + " WHERE seq <= $1", TPgParams().Int(Seq - LogKeep));
}

namespace {

// The call answers one value: the function's (qf_seq, qf_rid, qf_outcome) as a record, in binary
// form the number of its fields, then for each its type, its length (-1 for NULL) and its value.
// Read as one value, the function is not run as a table (a result set kept for the statement).
// A refused write leaves qf_rid NULL: 0. False for an answer of any other form.
bool ReadWriteAnswer(const TPgResult& Out, int64_t& Seq, int64_t& Rid, int64_t& Outcome) {
  if (Out.Rows() != 1 || Out.IsNull(0, 0)) return false;
  const std::string_view B = Out.Bytes(0, 0);
  auto Read4 = [&](size_t At) {
    uint32_t V = 0;
    for (size_t I = 0; I < 4; ++I) V = (V << 8) | static_cast<unsigned char>(B[At + I]);
    return V;
  };
  if (B.size() < 4 || Read4(0) != 3) return false;
  int64_t Values[3];
  size_t At = 4;
  for (int64_t& V : Values) {
    if (At + 8 > B.size()) return false;
    const uint32_t Length = Read4(At + 4);
    At += 8;
    if (Length == 0xFFFFFFFFu) {
      V = 0;
      continue;
    }
    if (Length != 8 || At + 8 > B.size()) return false;
    V = PgReadInt8(B.data() + At);
    At += 8;
  }
  Seq = Values[0];
  Rid = Values[1];
  Outcome = Values[2];
  return true;
}

}  // namespace

TWriteResult TPgStore::Write(const char* Name, const std::string& Sql, const TPgParams& Params,
                             TWriteResult R) {
  FDb->Prepare(Name, Sql, Params);
  FDb->ThrowIfLost();  // nothing was sent: the loss is reported like any other
  int64_t Seq = 0, Rid = R.Rid, Outcome = 0;
  bool Broken = false;
  try {
    const TPgResult Out = FDb->Execute(Name, Params);
    // The statement's transaction ended only when the server said so; a stream that broke first
    // leaves the commit in doubt.
    if (!FDb->Connected() || !ReadWriteAnswer(Out, Seq, Rid, Outcome)) Broken = true;
  } catch (const EPgUniqueViolation& V) {
    if (!IsKeyConstraint(V.Constraint)) NotAKeyClash(V);
    R.Outcome = TWriteOutcome::DuplicateKey;
    return R;
  } catch (const EEngineError&) {
    if (FDb->Connected()) throw;  // the server refused it: nothing was stored
    Broken = true;
  }
  if (Broken) {
    const TLogEntry Own = SettleBrokenWrite(Seq);
    Rid = Own.Rid;
  } else if (Outcome != 0) {
    R.Outcome = Outcome == 1 ? TWriteOutcome::Changed : TWriteOutcome::Missing;
    return R;
  }
  R.Rid = Rid;
  R.LogSeq = Seq;
  // Writers take turns, each numbering its entry after the last one; a failed write's gap before
  // it only costs the engine a read of the log.
  R.PriorLogSeq = Seq - 1;
  FOwnSeq = Seq;
  FWroteSinceChanges = true;
  FCommits->fetch_add(1);
  return R;
}

bool TPgStore::IsKeyConstraint(const std::string& Name) const {
  return std::find(FKeyIndexes.begin(), FKeyIndexes.end(), Name) != FKeyIndexes.end();
}

void TPgStore::NotAKeyClash(const EPgUniqueViolation& V) const {
  if (V.Table == "qf_log_" + FSchema.TableName)
    throw EEngineError(
        FDb->Server() +
        " refused the change: the number of its change-log entry is taken already, as "
        "after a restore of the table from a backup. Nothing was changed; close the table and open it "
        "again, which sets the numbering after the log");
  throw EEngineError(FDb->Server() + " refused the change: " + V.Words + ". Nothing was changed");
}

TLogEntry TPgStore::SettleBrokenWrite(int64_t& Seq) {
  // The connection broke after the write was sent: the server may have committed it or not, and
  // a request held up on its way (in a pooler, a proxy, a slow link) may still reach the old
  // session. So the old session is ended first, and only once the server has let it go does its
  // log say for good whether the write was stored. The write's entry is the first of this
  // store's origin after its last write, which was settled before.
  //
  // Every way out without a verdict takes a new origin: the write may still commit or be found
  // later, and under the old origin the next broken write would take its entry for its own. Under
  // the new one it is seen as another user's change.
  struct TNoVerdict {
    TPgStore& Store;
    bool Reached = false;
    ~TNoVerdict() {
      if (!Reached) Store.NewOrigin();
    }
  } Verdict{*this};
  auto Unknown = [&](const std::string& Why, const std::string& Then = "") {
    return EEngineError("The connection to " + FDb->Server("the") +
                        " broke while the change was being stored, and " + Why +
                        ", so the change may or may not have been stored; look at the record before you try "
                        "again" +
                        Then);
  };
  using TClock = std::chrono::steady_clock;
  const int LimitMs = Limits().InDoubtMs;
  const std::string Limit = PgSeconds(LimitMs);
  const TClock::time_point Deadline = TClock::now() + std::chrono::milliseconds(LimitMs);
  const TPgBackend Old = FDb->Backend();
  const TPgConnection::TCap Cap(*FDb, Deadline);  // no wait for the server outlasts the settle
  bool Ended = false;
  while (TClock::now() < Deadline) {
    NoteOthersChanged();  // notices to the old session are gone
    if (!FDb->Reconnect(Deadline)) {
      std::this_thread::sleep_for(
          std::min<TClock::duration>(std::chrono::milliseconds(100), Deadline - TClock::now()));
      continue;
    }
    std::string Refused;
    try {
      if (!Ended) Ended = EndBrokenSession(Old, Deadline, Refused);
      if (!Ended && Refused.empty()) break;  // the time ran out while the server ended it
      if (Ended) {
        // The server's own wait for the lock ends a little before the engine stops listening, so
        // that its answer still arrives on a connection the engine keeps.
        const auto Left =
            std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now()).count() - 200;
        if (Left <= 0) break;
        TPgTransaction Check(*FDb);
        FDb->Exec("SET LOCAL lock_timeout = " + std::to_string(Left));
        FDb->Exec("LOCK TABLE " + FLog + " IN SHARE ROW EXCLUSIVE MODE");
        const TPgResult Own =
            FDb->Run("SELECT seq, rid FROM " + FLog + " WHERE origin = $1 AND seq > $2 ORDER BY seq LIMIT 1",
                     TPgParams().Int(FOrigin).Int(FOwnSeq));
        Check.Commit();
        if (Own.Rows() == 1) {
          Seq = Own.Int(0, 0);
          TLogEntry E;
          E.Rid = Own.Int(0, 1);
          Verdict.Reached = true;
          return E;
        }
      }
    } catch (const EPgUniqueViolation&) {
      throw Unknown("the engine's look for it in the change log was refused");
    } catch (const EEngineError&) {
      if (!FDb->Connected()) continue;  // lost again: connect anew while there is time
      if (FDb->LastState() == "55P03")
        throw Unknown("another user or program held the change log locked until the engine's " + Limit +
                      " to look for it there ran out");
      throw Unknown("the engine's look for it in the change log failed (" + FDb->LastError() + ")");
    }
    if (!Refused.empty()) throw Unknown(Refused);
    Verdict.Reached = true;
    throw EEngineError("The connection to " + FDb->Server("the") +
                       " broke while the change was being stored, and the server did not store it. The "
                       "connection is back; post the change again");
  }
  throw Unknown(Ended ? "the engine could not look for it in the change log within " + Limit
                      : "the server could not be reached, or did not end the broken session, within " + Limit,
                "; close the table and open it again once the server can be reached");
}

bool TPgStore::EndBrokenSession(const TPgBackend& Old, std::chrono::steady_clock::time_point Until,
                                std::string& Refused) {
  if (Old.Pid == 0) {
    Refused = "the engine does not know which server process served the broken session, so it cannot end it";
    return false;
  }
  // The process is told apart from a later one with the same id by its start. A session of
  // another role whose statistics this user may not see shows no start: it may be the old one.
  const std::string Match =
      " FROM pg_stat_activity WHERE pid = $1 AND (backend_start IS NULL OR $2 = 0 OR "
      "(extract(epoch FROM backend_start) * 1000000)::bigint = $2)";
  try {
    FDb->Run("SELECT pg_terminate_backend(pid)" + Match, TPgParams().Int(Old.Pid).Int(Old.Started));
  } catch (const EEngineError&) {
    if (!FDb->Connected()) throw;
    Refused = "the server did not let the engine end the broken session (" + FDb->LastError() + ")";
    return false;
  }
  while (FDb->Run("SELECT 1" + Match, TPgParams().Int(Old.Pid).Int(Old.Started)).Rows() > 0) {
    if (std::chrono::steady_clock::now() >= Until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

std::string InsertSql(const std::string& Table, const std::vector<std::string>& Columns) {
  std::string Cols = "qf_ver, qf_key", Vals = "$1, $2";
  for (size_t I = 0; I < Columns.size(); ++I) {
    Cols += ", " + Columns[I];
    Vals += ", $" + std::to_string(I + 3);
  }
  return "INSERT INTO " + Table + " (" + Cols + ") VALUES (" + Vals + ") RETURNING qf_id";
}

std::vector<std::string_view> Views(const std::vector<std::string>& Fields) {
  return std::vector<std::string_view>(Fields.begin(), Fields.end());
}

}  // namespace

TWriteResult TPgStore::Insert(std::string_view Key, const std::vector<std::string>& Fields) {
  TPgParams P;
  P.Bytes(Key).Array(PgTextType, Views(Fields)).Int(FOrigin).Text(FChannelName);
  TWriteResult R = Write("qf_insert", FInsertCall, P, TWriteResult());
  R.Version = R.LogSeq;
  return R;
}

TWriteResult TPgStore::Update(int64_t Rid, int64_t Version, std::string_view OldKey, std::string_view NewKey,
                              const std::vector<std::string>& Fields) {
  TPgParams P;
  P.Int(Rid)
      .Int(Version)
      .Bytes(OldKey)
      .Bytes(NewKey)
      .Array(PgTextType, Views(Fields))
      .Int(FOrigin)
      .Text(FChannelName);
  TWriteResult R;
  R.Rid = Rid;
  R = Write("qf_update", FUpdateCall, P, R);
  R.Version = R.LogSeq;
  return R;
}

TWriteResult TPgStore::Delete(int64_t Rid, int64_t Version, std::string_view OldKey) {
  TPgParams P;
  P.Int(Rid).Int(Version).Bytes(OldKey).Int(FOrigin).Text(FChannelName);
  TWriteResult R;
  R.Rid = Rid;
  return Write("qf_delete", FDeleteCall, P, R);
}

int64_t TPgStore::Import(const std::function<bool(std::vector<std::string>&)>& Next) {
  TPgTransaction Tx(*FDb);
  int64_t Seq = BeginLogEntry();
  std::vector<std::string> Fields(FSchema.Fields.size());
  std::string Key;
  int64_t Count = 0;
  const std::string Sql = InsertSql(FTable, FColumnNames);
  while (Next(Fields)) {
    ImportKey(FSchema, Fields, Count + 1, Key);
    TPgParams P;
    P.Int(Seq).Bytes(Key);
    for (const std::string& F : Fields) P.Text(F);
    try {
      FDb->Run("qf_import", Sql, P);
    } catch (const EPgUniqueViolation& V) {
      if (!IsKeyConstraint(V.Constraint)) NotAKeyClash(V);
      throw EEngineError("Import refused: record " + std::to_string(Count + 1) +
                         " repeats a key of another record");
    }
    ++Count;
  }
  FinishLogEntry(Seq, 0, {}, false);
  try {
    Tx.Commit();
  } catch (const EEngineError&) {
    if (FDb->Connected()) throw;  // the server refused the commit: nothing was stored
    SettleBrokenWrite(Seq);
  }
  FOwnSeq = Seq;
  FWroteSinceChanges = true;
  FCommits->fetch_add(1);
  return Count;
}

}  // namespace qf
