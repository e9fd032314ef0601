#include "platform/recordengine/PgStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <chrono>
#include <random>
#include <thread>
#include <utility>

#include "engine/FileDataSet.h"
#include "platform/recordengine/KeyCodec.h"
#include "platform/toolkit/SysUtils.h"

namespace {

constexpr int64_t LogKeep = 100000;  // entries kept; older ones are dropped every 1024 writes
constexpr int CursorBatch = 10000;   // rows per FETCH of a whole-table read
constexpr size_t MaxIdentifier = 63;  // the server's longest name, in bytes
constexpr int64_t CreateLockKey = 0x71665F7461626C65;  // advisory lock that makes table creation take turns

// Type ids of the parameters the store binds (all in binary form).
constexpr Oid Int8Type = 20, TextType = 25, ByteaType = 17, Int8ArrayType = 1016;

std::string JoinNames(const std::vector<std::string>& Names) {
  std::string R;
  for (const std::string& N : Names) R += (R.empty() ? "" : ", ") + N;
  return R;
}

// libpq's messages end in a line break and may hold several lines: one line for ours.
std::string OneLine(const char* Message) {
  std::string R;
  for (const char* P = Message ? Message : ""; *P; ++P) {
    const char C = *P == '\n' || *P == '\t' || *P == '\r' ? ' ' : *P;
    if (C == ' ' && (R.empty() || R.back() == ' ')) continue;
    R += C;
  }
  while (!R.empty() && R.back() == ' ') R.pop_back();
  return R;
}

int64_t ReadInt8(const char* P) {
  uint64_t V = 0;
  for (int I = 0; I < 8; ++I) V = (V << 8) | static_cast<unsigned char>(P[I]);
  return static_cast<int64_t>(V);
}

void PutInt8(char* P, int64_t Value) {
  auto V = static_cast<uint64_t>(Value);
  for (int I = 7; I >= 0; --I, V >>= 8) P[I] = static_cast<char>(V & 0xFF);
}

// Parameters of one statement, every one in binary form.
class TParams {
 public:
  TParams& Int(int64_t V) {
    std::string S(8, '\0');
    PutInt8(S.data(), V);
    return Own(std::move(S), Int8Type);
  }
  TParams& Text(std::string_view V) { return Add(V, TextType); }
  TParams& Bytes(std::string_view V) { return Add(V, ByteaType); }
  TParams& Null(Oid Type) {
    FItems.push_back({std::string_view(), Type, true});
    return *this;
  }
  TParams& Own(std::string V, Oid Type) {
    FOwned.push_back(std::make_unique<std::string>(std::move(V)));
    FItems.push_back({*FOwned.back(), Type, false});
    return *this;
  }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Fill(std::vector<Oid>& Types, std::vector<const char*>& Values, std::vector<int>& Lengths,
            std::vector<int>& Formats) const {
    for (const TItem& I : FItems) {
      Types.push_back(I.Type);
      // libpq wants a pointer even for an empty value; a null pointer is SQL NULL.
      Values.push_back(I.Null ? nullptr : (I.Value.data() ? I.Value.data() : ""));
      Lengths.push_back(static_cast<int>(I.Value.size()));
      Formats.push_back(1);
    }
  }

 private:
  TParams& Add(std::string_view V, Oid Type) {
    FItems.push_back({V, Type, false});
    return *this;
  }
  struct TItem {
    std::string_view Value;
    Oid Type;
    bool Null;
  };
  std::vector<TItem> FItems;
  std::vector<std::unique_ptr<std::string>> FOwned;  // stable addresses
};

// A result; rows are read in binary form.
class TPgResult {
 public:
  explicit TPgResult(PGresult* R = nullptr) : FR(R) {}
  TPgResult(TPgResult&& O) noexcept : FR(std::exchange(O.FR, nullptr)) {}
  TPgResult& operator=(TPgResult&& O) noexcept {
    std::swap(FR, O.FR);
    return *this;
  }
  ~TPgResult() { PQclear(FR); }
  int Rows() const { return PQntuples(FR); }
  int64_t Affected() const { return std::atoll(PQcmdTuples(FR)); }
  int64_t Int(int Row, int Col) const { return ReadInt8(PQgetvalue(FR, Row, Col)); }
  bool IsNull(int Row, int Col) const { return PQgetisnull(FR, Row, Col) != 0; }
  std::string_view Bytes(int Row, int Col) const {
    return {PQgetvalue(FR, Row, Col), static_cast<size_t>(PQgetlength(FR, Row, Col))};
  }
  const PGresult* Get() const { return FR; }

 private:
  PGresult* FR;
};

class TPgRow final : public TStoredRow {
 public:
  TPgRow(const TPgResult& R, int Row) : FR(R), FRow(Row) {}
  int64_t Int(int Col) const override { return FR.Int(FRow, Col); }
  std::string_view Text(int Col) const override { return FR.Bytes(FRow, Col); }
  std::string_view Blob(int Col) const override { return FR.Bytes(FRow, Col); }

 private:
  const TPgResult& FR;
  int FRow;
};

// A key the server already holds.
struct EPgUniqueViolation {};

}  // namespace

// One connection to the server, with the messages that name it.
class TPgConnection {
 public:
  TPgConnection(const TSchema& Schema) : FConnInfo(Schema.ServerConnection()) {
    FServer = "PostgreSQL server \"" + FConnInfo + "\" (named in " + Schema.FileName + ")";
    char* Err = nullptr;
    PQconninfoOption* Options = PQconninfoParse(FConnInfo.c_str(), &Err);
    if (!Options) {
      const std::string Why = OneLine(Err ? Err : "out of memory");
      PQfreemem(Err);
      throw EEngineError("The data line of " + Schema.FileName + " does not name a PostgreSQL server in a form libpq "
                         "understands: " + Why);
    }
    bool HasPassword = false;
    for (PQconninfoOption* O = Options; O->keyword; ++O)
      if (std::strcmp(O->keyword, "password") == 0 && O->val && *O->val) HasPassword = true;
    PQconninfoFree(Options);
    if (HasPassword)
      throw EEngineError("The data line of " + Schema.FileName +
                         " holds a password; a schema file must not. Remove it and keep the password in your "
                         "password file (~/.pgpass), your service file or the environment, where libpq finds it");
    FConn = PQconnectdb(FConnInfo.c_str());
    if (!FConn) throw EEngineError(Server() + " cannot be reached: out of memory");
    if (PQstatus(FConn) != CONNECTION_OK) {
      const std::string Why = OneLine(PQerrorMessage(FConn));
      PQfinish(FConn);
      FConn = nullptr;
      throw EEngineError(Server() + " cannot be reached: " + Why);
    }
    // The server's notices ("already exists, skipping") are not for the user of a data set.
    PQsetNoticeProcessor(FConn, [](void*, const char*) {}, nullptr);
    SetUp();
  }
  ~TPgConnection() { PQfinish(FConn); }
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  // "The PostgreSQL server "<connection>" (named in <schema file>)", to begin a message.
  std::string Server(const char* Article = "The") const { return Article + (" " + FServer); }

  void Exec(const std::string& Sql) { Run(Sql, TParams()); }

  TPgResult Run(const std::string& Sql, const TParams& Params) {
    std::vector<Oid> Types;
    std::vector<const char*> Values;
    std::vector<int> Lengths, Formats;
    Params.Fill(Types, Values, Lengths, Formats);
    TPgResult R(PQexecParams(FConn, Sql.c_str(), Params.Count(), Types.data(), Values.data(), Lengths.data(),
                             Formats.data(), 1));
    const ExecStatusType S = PQresultStatus(R.Get());
    if (S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK) return R;
    Fail(R);
  }

  [[noreturn]] void Fail(const TPgResult& R) const {
    const char* State = R.Get() ? PQresultErrorField(R.Get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string Code = State ? State : "";
    if (Code == "23505") throw EPgUniqueViolation();
    if (PQstatus(FConn) != CONNECTION_OK)
      throw EEngineError("The connection to " + Server("the") + " was lost: " + OneLine(PQerrorMessage(FConn)) +
                         ". Close the table and open it again once the server can be reached");
    if (Code == "55P03")
      throw EEngineError(Server() +
                         " is busy: another user or program is writing to the table. Nothing was changed; try again "
                         "in a moment");
    const char* Message = R.Get() ? PQresultErrorMessage(R.Get()) : PQerrorMessage(FConn);
    throw EEngineError(Server() + " refused a request of the record engine: " + OneLine(Message));
  }

  std::string Quote(const std::string& Name) const {
    char* Q = PQescapeIdentifier(FConn, Name.c_str(), Name.size());
    if (!Q) throw EEngineError(Server() + " cannot be used: " + OneLine(PQerrorMessage(FConn)));
    std::string R(Q);
    PQfreemem(Q);
    return R;
  }

  bool InTransaction() const { return PQtransactionStatus(FConn) != PQTRANS_IDLE; }
  bool Connected() const { return PQstatus(FConn) == CONNECTION_OK; }

  // A setting of the session ("SET ..."), made now and again on every new connection.
  void Setting(const std::string& Sql) {
    for (std::string& S : FSettings)
      if (S.compare(0, S.find('='), Sql, 0, Sql.find('=')) == 0) {
        S = Sql;
        Exec(Sql);
        return;
      }
    FSettings.push_back(Sql);
    Exec(Sql);
  }

  // Connects again with the same parameters and settings; false while the server cannot be
  // reached.
  bool Reconnect() {
    PQreset(FConn);
    if (!Connected()) return false;
    try {
      SetUp();
      return true;
    } catch (const EEngineError&) {
      return false;
    }
  }

  PGconn* Get() const { return FConn; }

 private:
  void SetUp() {
    PQsetClientEncoding(FConn, "UTF8");
    for (const std::string& S : FSettings) Exec(S);
  }

  std::string FConnInfo, FServer;
  PGconn* FConn = nullptr;
  std::vector<std::string> FSettings;
};

// BEGIN on creation, ROLLBACK on destruction unless committed.
class TPgTransaction {
 public:
  TPgTransaction(TPgConnection& Db, const char* Begin = "BEGIN") : FDb(Db) { FDb.Exec(Begin); }
  ~TPgTransaction() {
    if (FDone) return;
    try {
      FDb.Exec("ROLLBACK");
    } catch (...) {
      // The connection is gone: the server rolls back by itself.
    }
  }
  void Commit() {
    FDone = true;
    FDb.Exec("COMMIT");
  }

 private:
  TPgConnection& FDb;
  bool FDone = false;
};

namespace {

const char* const Snapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY";

}  // namespace

TPgStore::TPgStore(const TSchema& Schema, bool RelaxedDurability)
    : FSchema(Schema), FCommits(ProcessCommitCount(Schema.ServerConnection() + '\n' + Schema.TableName)) {
  CheckNames();
  FDb = std::make_unique<TPgConnection>(Schema);
  FTable = FDb->Quote(Schema.TableName);
  FLog = FDb->Quote("qf_log_" + Schema.TableName);
  FColumns = "qf_id, qf_ver, qf_key";
  for (const TFieldDef& F : Schema.Fields) FColumns += ", " + FDb->Quote(F.Name);
  FSelect = "SELECT " + FColumns + " FROM " + FTable;
  CreateOrCheckTables();
  SetRelaxedDurability(RelaxedDurability);
  FDb->Setting("SET lock_timeout = " + std::to_string(BusyWaitMs));
  FChannelName = "qf_log_" + Schema.TableName;
  FDb->Setting("LISTEN " + FLog);

  std::random_device Rd;
  FOrigin = static_cast<int64_t>((uint64_t{Rd()} << 31) ^ Rd()) & 0x3FFFFFFFFFFFFFFF;
  if (FOrigin == 0) FOrigin = 1;
}

TPgStore::~TPgStore() = default;

void TPgStore::CheckNames() const {
  // The server cuts longer names short, which would let two tables share one change log.
  if (FSchema.TableName.size() + 7 > MaxIdentifier)
    throw EEngineError("Table name " + FSchema.TableName + " of the schema " + FSchema.FileName +
                       " is too long for a table on a PostgreSQL server: at most " +
                       std::to_string(MaxIdentifier - 7) + " characters");
  static const char* const SystemColumns[] = {"tableoid", "xmin", "xmax", "cmin", "cmax", "ctid"};
  for (const TFieldDef& F : FSchema.Fields) {
    if (F.Name.size() > MaxIdentifier)
      throw EEngineError("Field name " + F.Name + " of the schema " + FSchema.FileName +
                         " is too long for a table on a PostgreSQL server: at most " + std::to_string(MaxIdentifier) +
                         " characters");
    for (const char* S : SystemColumns)
      if (SameText(F.Name, S))
        throw EEngineError("Field name " + F.Name + " of the schema " + FSchema.FileName +
                           " is reserved on a PostgreSQL server (a system column); choose another name");
  }
}

void TPgStore::SetRelaxedDurability(bool Relaxed) {
  FDb->Setting(Relaxed ? "SET synchronous_commit = off" : "SET synchronous_commit = on");
}

void TPgStore::CreateOrCheckTables() {
  TPgConnection& Db = *FDb;
  std::vector<std::string> Names, Keys, Sizes;
  for (const TFieldDef& F : FSchema.Fields) {
    Names.push_back(F.Name);
    Sizes.push_back(std::to_string(F.Size));
    if (F.Key) Keys.push_back(F.Name);
  }
  const std::string WantFields = JoinNames(Names);
  const std::string WantKeys = JoinNames(Keys);
  const std::string WantSizes = JoinNames(Sizes);

  // Table names are told apart without letter case, as on SQLite, so a schema moves between the
  // two storages unchanged.
  std::string HaveName, HaveFields, HaveKeys, HaveSizes;
  auto ReadMeta = [&]() {
    if (Db.Run("SELECT 1 WHERE to_regclass('qf_tables') IS NOT NULL", TParams()).Rows() == 0) return false;
    TPgResult Meta = Db.Run("SELECT name, fields, keys, sizes FROM qf_tables WHERE lower(name) = lower($1)",
                            TParams().Text(FSchema.TableName));
    if (Meta.Rows() == 0) return false;
    HaveName = std::string(Meta.Bytes(0, 0));
    HaveFields = std::string(Meta.Bytes(0, 1));
    HaveKeys = std::string(Meta.Bytes(0, 2));
    HaveSizes = std::string(Meta.Bytes(0, 3));
    if (HaveName != FSchema.TableName)
      throw EEngineError(Db.Server() + " already holds table " + HaveName + "; table " + FSchema.TableName +
                         " of the schema " + FSchema.FileName +
                         " differs from it only in letter case, and table names must differ in more than that. "
                         "Spell it " + HaveName + " to use that table, or choose another name");
    return true;
  };
  auto CountFields = [&]() {
    size_t Known = 1;
    for (char C : HaveFields) Known += C == ',';
    return Known;
  };
  // The usual case, a table that matches its schema, takes no lock.
  if (ReadMeta() && SameText(HaveFields, WantFields) && SameText(HaveKeys, WantKeys) && HaveSizes == WantSizes) return;

  TPgTransaction Tx(Db);
  Db.Run("SELECT pg_advisory_xact_lock($1)", TParams().Int(CreateLockKey));
  Db.Exec("CREATE TABLE IF NOT EXISTS qf_tables (name text PRIMARY KEY, fields text NOT NULL, keys text NOT NULL, "
          "sizes text NOT NULL DEFAULT '')");
  if (!ReadMeta()) {
    for (const std::string& Name : {FSchema.TableName, "qf_log_" + FSchema.TableName})
      if (Db.Run("SELECT 1 FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND lower(relname) = "
                 "lower($1)",
                 TParams().Text(Name))
              .Rows() > 0)
        throw EEngineError(Db.Server() + " already holds a table or index named " + Name +
                           " (letter case aside) that the record engine did not create; choose another table name "
                           "in " + FSchema.FileName);
    std::string Create = "CREATE TABLE " + FTable + " (qf_id bigserial PRIMARY KEY, qf_ver bigint NOT NULL, " +
                         "qf_key bytea NOT NULL UNIQUE";
    for (const TFieldDef& F : FSchema.Fields) Create += ", " + Db.Quote(F.Name) + " text NOT NULL DEFAULT ''";
    Db.Exec(Create + ")");
    Db.Exec("CREATE TABLE " + FLog +
            " (seq bigint PRIMARY KEY, rid bigint NOT NULL, origin bigint NOT NULL, oldkey bytea)");
    Db.Run("INSERT INTO qf_tables (name, fields, keys, sizes) VALUES ($1, $2, $3, $4)",
           TParams().Text(FSchema.TableName).Text(WantFields).Text(WantKeys).Text(WantSizes));
    Tx.Commit();
    return;
  }
  // Fields may be added at the end of a schema; anything else needs a new table.
  const bool SameKeys = SameText(HaveKeys, WantKeys);
  const bool Prefix = HaveFields.size() <= WantFields.size() &&
                      SameText(HaveFields, WantFields.substr(0, HaveFields.size())) &&
                      (HaveFields.size() == WantFields.size() || WantFields.compare(HaveFields.size(), 2, ", ") == 0);
  if (!SameKeys || !Prefix)
    throw EEngineError(Db.Server() + " holds table " + FSchema.TableName + " with fields " + HaveFields + " (key " +
                       HaveKeys + "), but the schema " + FSchema.FileName + " describes fields " + WantFields +
                       " (key " + WantKeys +
                       "). Fields may only be added at the end of the schema; otherwise use a new table");
  const size_t Known = CountFields();
  CheckStoredLengths(Known, HaveSizes);
  for (size_t I = Known; I < FSchema.Fields.size(); ++I)
    Db.Exec("ALTER TABLE " + FTable + " ADD COLUMN " + Db.Quote(FSchema.Fields[I].Name) + " text NOT NULL DEFAULT ''");
  Db.Run("UPDATE qf_tables SET fields = $1, sizes = $2 WHERE name = $3",
         TParams().Text(WantFields).Text(WantSizes).Text(FSchema.TableName));
  Tx.Commit();
}

void TPgStore::CheckStoredLengths(size_t StoredFields, const std::string& StoredSizes) {
  std::vector<int> Before(StoredFields, 0);
  {
    size_t I = 0;
    for (size_t From = 0; !StoredSizes.empty() && I < StoredFields; ++I) {
      const size_t Comma = StoredSizes.find(',', From);
      Before[I] = std::atoi(StoredSizes.c_str() + From);
      if (Comma == std::string::npos) break;
      From = Comma + 1;
    }
  }
  std::vector<size_t> Measure;
  for (size_t I = 0; I < StoredFields && I < FSchema.Fields.size(); ++I)
    if (Before[I] <= 0 || FSchema.Fields[I].Size < Before[I]) Measure.push_back(I);
  if (Measure.empty()) return;
  std::string Sql;
  for (size_t I : Measure)
    Sql += (Sql.empty() ? "SELECT " : ", ") + std::string("coalesce(max(char_length(") +
           FDb->Quote(FSchema.Fields[I].Name) + ")), 0)::bigint";
  const TPgResult Longest = FDb->Run(Sql + " FROM " + FTable, TParams());
  for (size_t K = 0; K < Measure.size(); ++K) {
    const TFieldDef& F = FSchema.Fields[Measure[K]];
    const int64_t Chars = Longest.Int(0, static_cast<int>(K));
    if (Chars <= F.Size) continue;
    const std::string Was = Before[Measure[K]] > 0 ? " from " + std::to_string(Before[Measure[K]]) : std::string();
    throw EEngineError("Field " + F.Name + " of table " + FSchema.TableName + " cannot shrink" + Was + " to " +
                       std::to_string(F.Size) + " characters as the schema " + FSchema.FileName + " says: " +
                       FDb->Server("the") + " holds a value of " + std::to_string(Chars) +
                       " characters in it. Give the field at least " + std::to_string(Chars) +
                       " characters, or shorten those values first");
  }
}

int64_t TPgStore::RecordCountHint() {
  return FDb->Run("SELECT count(*) FROM " + FTable, TParams()).Int(0, 0);
}

int64_t TPgStore::LogMax() { return FDb->Run("SELECT coalesce(max(seq), 0) FROM " + FLog, TParams()).Int(0, 0); }

void TPgStore::ForEachRow(const std::string& Sql, const TRowVisitor& Visit) {
  FDb->Exec("DECLARE qf_rows NO SCROLL CURSOR FOR " + Sql);
  const std::string Fetch = "FETCH FORWARD " + std::to_string(CursorBatch) + " FROM qf_rows";
  for (;;) {
    const TPgResult R = FDb->Run(Fetch, TParams());
    for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
    if (R.Rows() < CursorBatch) break;
  }
  FDb->Exec("CLOSE qf_rows");
}

int64_t TPgStore::ReadAllKeys(const std::function<void(int64_t, std::string_view)>& Each) {
  TPgTransaction Tx(*FDb, Snapshot);
  const int64_t Position = LogMax();
  ForEachRow("SELECT qf_id, qf_ver, qf_key FROM " + FTable + " ORDER BY qf_key",
             [&](const TStoredRow& Row) { Each(Row.Int(0), Row.Blob(2)); });
  Tx.Commit();
  return Position;
}

void TPgStore::ReadKeyRange(std::string_view Low, std::string_view High, const TRowVisitor& Visit) {
  const TPgResult R =
      FDb->Run(FSelect + " WHERE qf_key BETWEEN $1 AND $2 ORDER BY qf_key", TParams().Bytes(Low).Bytes(High));
  for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
}

void TPgStore::ReadRowIds(const int64_t* Rids, size_t Count, const TRowVisitor& Visit) {
  if (Count == 0) return;
  // An int8[] in binary form: dimensions, flags, element type, then per dimension its length and
  // lower bound, then each element as length and value.
  std::string Array(20 + 12 * Count, '\0');
  auto Put4 = [&](size_t At, uint32_t V) {
    for (int I = 3; I >= 0; --I, V >>= 8) Array[At + static_cast<size_t>(I)] = static_cast<char>(V & 0xFF);
  };
  Put4(0, 1);
  Put4(4, 0);
  Put4(8, Int8Type);
  Put4(12, static_cast<uint32_t>(Count));
  Put4(16, 1);
  for (size_t I = 0; I < Count; ++I) {
    Put4(20 + 12 * I, 8);
    PutInt8(Array.data() + 24 + 12 * I, Rids[I]);
  }
  const TPgResult R = FDb->Run(FSelect + " WHERE qf_id = ANY($1)", TParams().Own(std::move(Array), Int8ArrayType));
  for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
}

void TPgStore::ReadAllRows(const TRowVisitor& Visit) {
  TPgTransaction Tx(*FDb, Snapshot);
  ForEachRow(FSelect + " ORDER BY qf_key", Visit);
  Tx.Commit();
}

bool TPgStore::ReadRow(int64_t Rid, const TRowVisitor& Visit) {
  const TPgResult R = FDb->Run(FSelect + " WHERE qf_id = $1", TParams().Int(Rid));
  if (R.Rows() == 0) return false;
  Visit(TPgRow(R, 0));
  return true;
}

int64_t TPgStore::ReadVersion(int64_t Rid) {
  const TPgResult R = FDb->Run("SELECT qf_ver FROM " + FTable + " WHERE qf_id = $1", TParams().Int(Rid));
  return R.Rows() ? R.Int(0, 0) : 0;
}

int64_t TPgStore::BeginLogEntry() {
  FDb->Exec("LOCK TABLE " + FLog + " IN SHARE ROW EXCLUSIVE MODE");
  return LogMax();
}

void TPgStore::FinishLogEntry(int64_t Seq, int64_t Rid, std::string_view OldKey, bool HasOldKey) {
  TParams P;
  P.Int(Seq).Int(Rid).Int(FOrigin);
  if (HasOldKey)
    P.Bytes(OldKey);
  else
    P.Null(ByteaType);
  // The notice goes out when the write commits, to every engine listening for this table.
  P.Text(FChannelName);
  FDb->Run("INSERT INTO " + FLog + " (seq, rid, origin, oldkey) SELECT $1, $2, $3, $4 FROM pg_notify($5, '')", P);
  FWroteSinceChanges = true;
  if (Seq % 1024 == 0 && Seq > LogKeep) FDb->Run("DELETE FROM " + FLog + " WHERE seq <= $1", TParams().Int(Seq - LogKeep));
}

void TPgStore::CommitWrite(TPgTransaction& Tx, int64_t Seq) {
  try {
    Tx.Commit();
    FCommits->fetch_add(1);
    return;
  } catch (const EEngineError&) {
    if (FDb->Connected()) throw;  // the server refused the commit: nothing was stored
  }
  // The connection broke after COMMIT was sent: the server may have committed or not. Its log
  // says which once our old session is over, which the writers' lock waits for.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InDoubtWaitMs);
  do {
    FNoticed = true;  // notices to the old session are gone
    if (!FDb->Reconnect()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    try {
      TPgTransaction Check(*FDb);
      FDb->Exec("SET LOCAL lock_timeout = " + std::to_string(InDoubtWaitMs));
      FDb->Exec("LOCK TABLE " + FLog + " IN SHARE ROW EXCLUSIVE MODE");
      const bool Stored =
          FDb->Run("SELECT 1 FROM " + FLog + " WHERE seq = $1 AND origin = $2", TParams().Int(Seq).Int(FOrigin)).Rows() > 0;
      Check.Commit();
      if (Stored) {
        FCommits->fetch_add(1);
        return;
      }
      throw EEngineError("The connection to " + FDb->Server("the") +
                         " broke while the change was being stored, and the server did not store it. The "
                         "connection is back; post the change again");
    } catch (const EPgUniqueViolation&) {
    } catch (const EEngineError&) {
      if (FDb->Connected()) throw;
    }
  } while (std::chrono::steady_clock::now() < Deadline);
  throw EEngineError("The connection to " + FDb->Server("the") +
                     " broke while the change was being stored, and the server cannot be reached to tell whether "
                     "it was stored. Close the table and open it again once the server can be reached, and look "
                     "at the record before you enter the change again");
}

namespace {

std::string InsertSql(const std::string& Table, const TSchema& Schema, TPgConnection& Db) {
  std::string Cols = "qf_ver, qf_key", Vals = "$1, $2";
  for (size_t I = 0; I < Schema.Fields.size(); ++I) {
    Cols += ", " + Db.Quote(Schema.Fields[I].Name);
    Vals += ", $" + std::to_string(I + 3);
  }
  return "INSERT INTO " + Table + " (" + Cols + ") VALUES (" + Vals + ") RETURNING qf_id";
}

}  // namespace

TWriteResult TPgStore::Insert(std::string_view Key, const std::vector<std::string>& Fields) {
  TPgTransaction Tx(*FDb);
  TWriteResult R;
  R.PriorLogSeq = BeginLogEntry();
  R.LogSeq = R.Version = R.PriorLogSeq + 1;
  TParams P;
  P.Int(R.Version).Bytes(Key);
  for (const std::string& F : Fields) P.Text(F);
  try {
    R.Rid = FDb->Run(InsertSql(FTable, FSchema, *FDb), P).Int(0, 0);
  } catch (const EPgUniqueViolation&) {
    R.Outcome = TWriteOutcome::DuplicateKey;
    return R;
  }
  FinishLogEntry(R.LogSeq, R.Rid, {}, false);
  CommitWrite(Tx, R.LogSeq);
  return R;
}

TWriteResult TPgStore::Update(int64_t Rid, int64_t Version, std::string_view OldKey, std::string_view NewKey,
                              const std::vector<std::string>& Fields) {
  TPgTransaction Tx(*FDb);
  TWriteResult R;
  R.Rid = Rid;
  R.PriorLogSeq = BeginLogEntry();
  R.LogSeq = R.Version = R.PriorLogSeq + 1;
  std::string Set = "qf_ver = $1, qf_key = $2";
  TParams P;
  P.Int(R.Version).Bytes(NewKey);
  for (size_t I = 0; I < Fields.size(); ++I) {
    Set += ", " + FDb->Quote(FSchema.Fields[I].Name) + " = $" + std::to_string(I + 3);
    P.Text(Fields[I]);
  }
  const std::string IdParam = "$" + std::to_string(Fields.size() + 3);
  const std::string VersionParam = "$" + std::to_string(Fields.size() + 4);
  P.Int(Rid).Int(Version);
  int64_t Changed;
  try {
    Changed = FDb->Run("UPDATE " + FTable + " SET " + Set + " WHERE qf_id = " + IdParam + " AND qf_ver = " +
                           VersionParam,
                       P)
                  .Affected();
  } catch (const EPgUniqueViolation&) {
    R.Outcome = TWriteOutcome::DuplicateKey;
    return R;
  }
  if (Changed == 0) {
    R.Outcome = ReadVersion(Rid) ? TWriteOutcome::Changed : TWriteOutcome::Missing;
    return R;
  }
  FinishLogEntry(R.LogSeq, Rid, OldKey, true);
  CommitWrite(Tx, R.LogSeq);
  return R;
}

TWriteResult TPgStore::Delete(int64_t Rid, int64_t Version, std::string_view OldKey) {
  TPgTransaction Tx(*FDb);
  TWriteResult R;
  R.Rid = Rid;
  R.PriorLogSeq = BeginLogEntry();
  R.LogSeq = R.PriorLogSeq + 1;
  const int64_t Changed =
      FDb->Run("DELETE FROM " + FTable + " WHERE qf_id = $1 AND qf_ver = $2", TParams().Int(Rid).Int(Version))
          .Affected();
  if (Changed == 0) {
    R.Outcome = ReadVersion(Rid) ? TWriteOutcome::Changed : TWriteOutcome::Missing;
    return R;
  }
  FinishLogEntry(R.LogSeq, Rid, OldKey, true);
  CommitWrite(Tx, R.LogSeq);
  return R;
}

int64_t TPgStore::Import(const std::function<bool(std::vector<std::string>&)>& Next) {
  TPgTransaction Tx(*FDb);
  const int64_t Seq = BeginLogEntry() + 1;
  std::vector<std::string> Fields(FSchema.Fields.size());
  std::string Key;
  int64_t Count = 0;
  const std::string Sql = InsertSql(FTable, FSchema, *FDb);
  while (Next(Fields)) {
    Key.clear();
    for (int F : FSchema.KeyFields) {
      const std::string& V = Fields[static_cast<size_t>(F)];
      if (Trim(V).empty())
        throw EEngineError("Import refused: record " + std::to_string(Count + 1) + " has an empty key field " +
                           FSchema.Fields[static_cast<size_t>(F)].Name);
      AppendKeyComponent(Key, V);
    }
    TParams P;
    P.Int(Seq).Bytes(Key);
    for (const std::string& F : Fields) P.Text(F);
    try {
      FDb->Run(Sql, P);
    } catch (const EPgUniqueViolation&) {
      throw EEngineError("Import refused: record " + std::to_string(Count + 1) + " repeats a key of another record");
    }
    ++Count;
  }
  FinishLogEntry(Seq, 0, {}, false);
  CommitWrite(Tx, Seq);
  return Count;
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

void TPgStore::TakeNotices() const {
  PGconn* C = FDb->Get();
  if (!PQconsumeInput(C)) {
    FNoticed = true;  // the next read reports the connection's fault
    return;
  }
  while (PGnotify* N = PQnotifies(C)) {
    if (N->be_pid != PQbackendPID(C)) FNoticed = true;  // not our own writes
    PQfreemem(N);
  }
}

bool TPgStore::ReadChanges(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition) {
  Out.clear();
  // Notices that came before this read are answered by it; later ones make the next move read.
  TakeNotices();
  const bool Wrote = std::exchange(FWroteSinceChanges, false);
  const bool Noticed = std::exchange(FNoticed, false);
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
  TPgTransaction Tx(*FDb, Snapshot);
  NewPosition = LogMax();
  const TPgResult Min = FDb->Run("SELECT min(seq) FROM " + FLog, TParams());
  if (!Min.IsNull(0, 0) && Min.Int(0, 0) > Position + 1) return false;
  const TPgResult R = FDb->Run("SELECT rid, oldkey FROM " + FLog + " WHERE seq > $1 AND origin <> $2 ORDER BY seq",
                               TParams().Int(Position).Int(FOrigin));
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
  const TPgResult R = FDb->Run("SELECT count(*) FROM " + FTable + " t WHERE t.qf_ver > (SELECT coalesce(max(seq), 0) FROM " +
                                   FLog + ")",
                               TParams());
  return R.Int(0, 0) == 0 ? "ok" : FDb->Server() + ": " + std::to_string(R.Int(0, 0)) + " records are newer than the change log";
}
