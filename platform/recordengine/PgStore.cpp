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
constexpr Oid Int8Type = 20, TextType = 25, ByteaType = 17, Int8ArrayType = 1016, TextArrayType = 1009;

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

}  // namespace

// Parameters of one statement, every one in binary form.
class TPgParams {
 public:
  TPgParams& Int(int64_t V) {
    std::string S(8, '\0');
    PutInt8(S.data(), V);
    return Own(std::move(S), Int8Type);
  }
  TPgParams& Text(std::string_view V) { return Add(V, TextType); }
  TPgParams& Bytes(std::string_view V) { return Add(V, ByteaType); }
  TPgParams& Null(Oid Type) {
    FItems.push_back({std::string_view(), Type, true});
    return *this;
  }
  // A one-dimensional array in binary form: dimensions, flags, element type, then its length and
  // lower bound, then each element as length and value.
  TPgParams& Array(Oid ElementType, const std::vector<std::string_view>& Elements) {
    size_t Size = 20;
    for (std::string_view E : Elements) Size += 4 + E.size();
    std::string A(Size, '\0');
    size_t At = 0;
    auto Put4 = [&](uint32_t V) {
      for (int I = 3; I >= 0; --I, V >>= 8) A[At + static_cast<size_t>(I)] = static_cast<char>(V & 0xFF);
      At += 4;
    };
    Put4(1);
    Put4(0);
    Put4(ElementType);
    Put4(static_cast<uint32_t>(Elements.size()));
    Put4(1);
    for (std::string_view E : Elements) {
      Put4(static_cast<uint32_t>(E.size()));
      if (!E.empty()) std::memcpy(A.data() + At, E.data(), E.size());
      At += E.size();
    }
    return Own(std::move(A), ElementType == Int8Type ? Int8ArrayType : TextArrayType);
  }
  TPgParams& Own(std::string V, Oid Type) {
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
  TPgParams& Add(std::string_view V, Oid Type) {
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

namespace {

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
  // In binary form a boolean is one byte, 1 for true.
  bool Bool(int Row, int Col) const {
    return PQgetlength(FR, Row, Col) == 1 && PQgetvalue(FR, Row, Col)[0] == 1;
  }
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

// Refuses a data line that libpq cannot read or that holds a password. libpq's own parse
// messages quote the text they stumbled on, and that may be the secret itself, so the refusal
// names the schema file and the kind of fault only.
void CheckConnectionText(const std::string& ConnInfo, const std::string& SchemaFile) {
  char* Err = nullptr;
  PQconninfoOption* Options = PQconninfoParse(ConnInfo.c_str(), &Err);
  PQfreemem(Err);
  if (!Options)
    throw EEngineError(
        "The data line of " + SchemaFile +
        " does not name a PostgreSQL server in a form libpq understands. Write \"postgresql:\" and, "
        "without a blank between, keyword=value pairs (host=db.office dbname=office), "
        "service=<name> or a //host/database address; look for unbalanced quotes or brackets and "
        "for a % that does not begin a two-digit hexadecimal code");
  // Every spelling counts: the value that wins may be empty ("password=secret password=") or
  // come from another part of an address (user:secret@host?password=), so a keyword that was
  // given at all, with any value, is refused.
  std::string Found;
  for (PQconninfoOption* O = Options; O->keyword; ++O)
    if (O->val && (std::strcmp(O->keyword, "password") == 0 || std::strcmp(O->keyword, "sslpassword") == 0) &&
        Found.empty())
      Found = O->keyword;
  PQconninfoFree(Options);
  if (Found == "password")
    throw EEngineError(
        "The data line of " + SchemaFile +
        " holds a password; a schema file must not. Remove it and keep the password in your "
        "password file (~/.pgpass), your service file or the environment, where libpq finds it");
  if (Found == "sslpassword")
    throw EEngineError(
        "The data line of " + SchemaFile +
        " holds a password (sslpassword, for the client key); a schema file must not. Remove it and "
        "keep it in your service file, or use a client key that needs none");
}

// "PostgreSQL server at host db.office, port 5432, database office (named in <schema file>)": the
// server as libpq reached for it, whatever the data line, a service file or the environment
// gave. Never the connection text itself, which may hold what a message must not show.
std::string ServerName(PGconn* Conn, const std::string& SchemaFile) {
  std::string Where;
  const std::pair<const char*, const char*> Parts[] = {
      {"host ", Conn ? PQhost(Conn) : nullptr},
      {"port ", Conn ? PQport(Conn) : nullptr},
      {"database ", Conn ? PQdb(Conn) : nullptr},
  };
  for (const auto& [Label, Value] : Parts)
    if (Value && *Value) Where += (Where.empty() ? " at " : ", ") + std::string(Label) + Value;
  return "PostgreSQL server" + Where + " (named in " + SchemaFile + ")";
}

}  // namespace

// One connection to the server, with the messages that name it.
class TPgConnection {
 public:
  TPgConnection(const TSchema& Schema) : FConnInfo(Schema.ServerConnection()) {
    CheckConnectionText(FConnInfo, Schema.FileName);
    FConn = PQconnectdb(FConnInfo.c_str());
    FServer = ServerName(FConn, Schema.FileName);
    if (!FConn) throw EEngineError(Server() + " cannot be reached: out of memory");
    if (PQstatus(FConn) != CONNECTION_OK) {
      const std::string Why = OneLine(PQerrorMessage(FConn));
      PQfinish(FConn);
      FConn = nullptr;
      throw EEngineError(Server() + " cannot be reached: " + Why);
    }
    // The server's notices ("already exists, skipping") are not for the user of a data set.
    PQsetNoticeProcessor(FConn, [](void*, const char*) {}, nullptr);
    // No statement waits without limit for a lock, not even the first: an Open that meets
    // another program's lock fails as busy instead of hanging (and of holding up every other
    // table's Open behind the lock that makes creation take turns).
    FSettings.push_back("SET lock_timeout = " + std::to_string(TPgStore::OpenWaitMs));
    SetUp();
  }
  ~TPgConnection() { PQfinish(FConn); }
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  // "The PostgreSQL server at host ..., port ..., database ... (named in <schema file>)", to begin
  // a message.
  std::string Server(const char* Article = "The") const { return Article + (" " + FServer); }

  void Exec(const std::string& Sql) { Run(Sql, TPgParams()); }

  TPgResult Run(const std::string& Sql, const TPgParams& Params) {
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

  // A statement that runs again and again: prepared once per connection under its Name (the
  // types of the first call's parameters are its own), then only executed.
  TPgResult Run(const char* Name, const std::string& Sql, const TPgParams& Params) {
    Prepare(Name, Sql, Params);
    return Execute(Name, Params);
  }
  void Prepare(const char* Name, const std::string& Sql, const TPgParams& Params) {
    for (const std::string& P : FPrepared)
      if (P == Name) return;
    std::vector<Oid> Types;
    std::vector<const char*> Values;
    std::vector<int> Lengths, Formats;
    Params.Fill(Types, Values, Lengths, Formats);
    const TPgResult R(PQprepare(FConn, Name, Sql.c_str(), Params.Count(), Types.data()));
    if (PQresultStatus(R.Get()) != PGRES_COMMAND_OK) Fail(R);
    FPrepared.emplace_back(Name);
  }
  TPgResult Execute(const char* Name, const TPgParams& Params) {
    std::vector<Oid> Types;
    std::vector<const char*> Values;
    std::vector<int> Lengths, Formats;
    Params.Fill(Types, Values, Lengths, Formats);
    TPgResult R(PQexecPrepared(FConn, Name, Params.Count(), Values.data(), Lengths.data(), Formats.data(), 1));
    const ExecStatusType S = PQresultStatus(R.Get());
    if (S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK) return R;
    Fail(R);
  }

  // A session the server ended while it was idle shows only once its last words and the end of
  // the stream are read; until then a request would be sent into it. Reports such a loss as
  // every other call does, before anything is sent.
  void ThrowIfLost() {
    for (int I = 0; I < 2 && Connected(); ++I) PQconsumeInput(FConn);
    if (!Connected()) Fail(TPgResult());
  }

  [[noreturn]] void Fail(const TPgResult& R) const {
    const char* State = R.Get() ? PQresultErrorField(R.Get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string Code = State ? State : "";
    FLastState = Code;
    FLastError.clear();
    if (Code == "23505") throw EPgUniqueViolation();
    if (PQstatus(FConn) != CONNECTION_OK)
      throw EEngineError("The connection to " + Server("the") + " was lost: " + OneLine(PQerrorMessage(FConn)) +
                         ". Close the table and open it again once the server can be reached");
    if (Code == "55P03")
      throw EEngineError(Server() +
                         " is busy: another user or program is writing to the table. Nothing was changed; try again "
                         "in a moment");
    const char* Message = R.Get() ? PQresultErrorMessage(R.Get()) : PQerrorMessage(FConn);
    FLastError = OneLine(Message);
    throw EEngineError(Server() + " refused a request of the record engine: " + FLastError);
  }

  std::string Quote(const std::string& Name) const {
    return Escaped(PQescapeIdentifier(FConn, Name.c_str(), Name.size()));
  }
  // A text as a literal of a statement, for the few statements that cannot take a parameter.
  std::string Literal(const std::string& Text) const {
    return Escaped(PQescapeLiteral(FConn, Text.c_str(), Text.size()));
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
    FPrepared.clear();  // they belonged to the old session
    if (!Connected()) return false;
    try {
      SetUp();
      return true;
    } catch (const EEngineError&) {
      return false;
    }
  }

  PGconn* Get() const { return FConn; }
  // The server's code of the error the last failed request reported ("55P03" for a lock that
  // was not granted in time), empty when the server gave none.
  const std::string& LastState() const { return FLastState; }
  // The server's own words for a request it refused, empty for a busy or lost connection.
  const std::string& LastError() const { return FLastError; }

 private:
  // Takes over a text that libpq made for us.
  std::string Escaped(char* Made) const {
    if (!Made) throw EEngineError(Server() + " cannot be used: " + OneLine(PQerrorMessage(FConn)));
    std::string R(Made);
    PQfreemem(Made);
    return R;
  }
  void SetUp() {
    PQsetClientEncoding(FConn, "UTF8");
    for (const std::string& S : FSettings) Exec(S);
  }

  std::string FConnInfo, FServer;
  PGconn* FConn = nullptr;
  std::vector<std::string> FSettings;
  std::vector<std::string> FPrepared;  // names of the statements this session has prepared
  mutable std::string FLastState, FLastError;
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
  FSequence = FDb->Quote("qf_seq_" + Schema.TableName);
  FColumns = "qf_id, qf_ver, qf_key";
  for (const TFieldDef& F : Schema.Fields) FColumns += ", " + FDb->Quote(F.Name);
  FSelect = "SELECT " + FColumns + " FROM " + FTable;
  FLogMaxSql = "SELECT coalesce(max(seq), 0) FROM " + FLog;
  CreateOrCheckTables();
  CreateOrCheckWriteFunctions();
  const std::string Out = "SELECT qf_seq, qf_rid, qf_outcome FROM ";
  FInsertCall = Out + FDb->Quote("qf_ins_" + Schema.TableName) + "($1, $2, $3, $4)";
  FUpdateCall = Out + FDb->Quote("qf_upd_" + Schema.TableName) + "($1, $2, $3, $4, $5, $6, $7)";
  FDeleteCall = Out + FDb->Quote("qf_del_" + Schema.TableName) + "($1, $2, $3, $4, $5)";
  SetRelaxedDurability(RelaxedDurability);
  FDb->Setting("SET lock_timeout = " + std::to_string(BusyWaitMs));
  FChannelName = "qf_log_" + Schema.TableName;
  FDb->Setting("LISTEN " + FLog);

  NewOrigin();
}

void TPgStore::NewOrigin() {
  std::random_device Rd;
  FOrigin = static_cast<int64_t>((uint64_t{Rd()} << 31) ^ Rd()) & 0x3FFFFFFFFFFFFFFF;
  if (FOrigin == 0) FOrigin = 1;
  FOwnSeq = 0;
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
  const TTableShape Want = TTableShape::Of(FSchema);
  const std::string& WantFields = Want.Fields;
  const std::string& WantKeys = Want.Keys;
  const std::string& WantSizes = Want.Sizes;

  // Table names are told apart without letter case, as on SQLite, so a schema moves between the
  // two storages unchanged.
  std::string HaveName, HaveFields, HaveKeys, HaveSizes;
  bool HaveSequence = false;
  auto ReadMeta = [&]() {
    if (Db.Run("SELECT 1 WHERE to_regclass('qf_tables') IS NOT NULL", TPgParams()).Rows() == 0) return false;
    TPgResult Meta = Db.Run("SELECT name, fields, keys, sizes, to_regclass($2) IS NOT NULL FROM qf_tables WHERE "
                            "lower(name) = lower($1)",
                            TPgParams().Text(FSchema.TableName).Text(FSequence));
    if (Meta.Rows() == 0) return false;
    HaveName = std::string(Meta.Bytes(0, 0));
    HaveFields = std::string(Meta.Bytes(0, 1));
    HaveKeys = std::string(Meta.Bytes(0, 2));
    HaveSizes = std::string(Meta.Bytes(0, 3));
    HaveSequence = Meta.Bool(0, 4);
    if (HaveName != FSchema.TableName)
      throw EEngineError(Db.Server() + " already holds table " + HaveName + "; table " + FSchema.TableName +
                         " of the schema " + FSchema.FileName +
                         " differs from it only in letter case, and table names must differ in more than that. "
                         "Spell it " + HaveName + " to use that table, or choose another name");
    return true;
  };
  // The usual case, a table that matches its schema, takes no lock.
  if (ReadMeta() && HaveSequence && TTableShape{HaveFields, HaveKeys, HaveSizes}.SameAs(Want) &&
      HaveSizes == WantSizes)
    return;

  TPgTransaction Tx(Db);
  Db.Run("SELECT pg_advisory_xact_lock($1)", TPgParams().Int(CreateLockKey));
  Db.Exec("CREATE TABLE IF NOT EXISTS qf_tables (name text PRIMARY KEY, fields text NOT NULL, keys text NOT NULL, "
          "sizes text NOT NULL DEFAULT '')");
  if (!ReadMeta()) {
    for (const std::string& Name :
         {FSchema.TableName, "qf_log_" + FSchema.TableName, "qf_seq_" + FSchema.TableName}) {
      // What holds the name, and the table it belongs to: an index's table or a sequence's owner.
      // The server names the engine's own indexes and sequences after their table
      // ("customer_pkey"), so a new table may meet one of those.
      TPgResult Clash = Db.Run(
          "SELECT c.relname, c.relkind, coalesce(t.relname, o.relname) FROM pg_class c "
          "LEFT JOIN pg_index i ON i.indexrelid = c.oid LEFT JOIN pg_class t ON t.oid = i.indrelid "
          "LEFT JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = c.oid "
          "AND d.deptype IN ('a', 'i') AND d.refclassid = 'pg_class'::regclass "
          "LEFT JOIN pg_class o ON o.oid = d.refobjid "
          "WHERE c.relnamespace = current_schema()::regnamespace AND lower(c.relname) = lower($1) LIMIT 1",
          TPgParams().Text(Name));
      if (Clash.Rows() == 0) continue;
      const std::string Found(Clash.Bytes(0, 0));
      const char Kind = Clash.Bytes(0, 1).empty() ? '?' : Clash.Bytes(0, 1)[0];
      const std::string What = Kind == 'r' || Kind == 'p' ? "a table"
                               : Kind == 'i' || Kind == 'I' ? "an index"
                               : Kind == 'S'              ? "a sequence"
                               : Kind == 'v' || Kind == 'm' ? "a view"
                                                            : "an object";
      const std::string Owner = Clash.IsNull(0, 2) ? std::string() : std::string(Clash.Bytes(0, 2));
      // The engine's own: a table in qf_tables, its change log and its log sequence, and what
      // belongs to them.
      std::string EngineTable;
      for (const std::string& Candidate : {Owner, Found}) {
        if (Candidate.empty() || !EngineTable.empty()) continue;
        TPgResult Made = Db.Run("SELECT name FROM qf_tables WHERE lower($1) IN (lower(name), "
                                "lower('qf_log_' || name), lower('qf_seq_' || name))",
                                TPgParams().Text(Candidate));
        if (Made.Rows() > 0) EngineTable = std::string(Made.Bytes(0, 0));
      }
      std::string Holder = What + " named " + Found;
      if (!Owner.empty()) Holder += " of table " + Owner;
      throw EEngineError(
          Db.Server() + " already holds " + Holder +
          (EngineTable.empty() ? std::string(", which the record engine did not create")
                               : ", which the record engine made for its table " + EngineTable) +
          "; the table " + FSchema.TableName + " needs the name " + Name +
          " (letter case aside) for itself. Choose another table name in " + FSchema.FileName);
    }
    std::string Create = "CREATE TABLE " + FTable + " (qf_id bigserial PRIMARY KEY, qf_ver bigint NOT NULL, " +
                         "qf_key bytea NOT NULL UNIQUE";
    for (const TFieldDef& F : FSchema.Fields) Create += ", " + Db.Quote(F.Name) + " text NOT NULL DEFAULT ''";
    Db.Exec(Create + ")");
    Db.Exec("CREATE TABLE " + FLog +
            " (seq bigint PRIMARY KEY, rid bigint NOT NULL, origin bigint NOT NULL, oldkey bytea)");
    CreateSequence();
    Db.Run("INSERT INTO qf_tables (name, fields, keys, sizes) VALUES ($1, $2, $3, $4)",
           TPgParams().Text(FSchema.TableName).Text(WantFields).Text(WantKeys).Text(WantSizes));
    Tx.Commit();
    return;
  }
  if (!HaveSequence) CreateSequence();
  // Fields may be added at the end of a schema; anything else needs a new table.
  if (!TTableShape{HaveFields, HaveKeys, HaveSizes}.GrowsInto(Want))
    throw EEngineError(Db.Server() + " holds table " + FSchema.TableName + " with fields " + HaveFields + " (key " +
                       HaveKeys + "), but the schema " + FSchema.FileName + " describes fields " + WantFields +
                       " (key " + WantKeys +
                       "). Fields may only be added at the end of the schema; otherwise use a new table");
  const size_t Known = TTableShape{HaveFields, HaveKeys, HaveSizes}.FieldCount();
  CheckStoredLengths(Known, HaveSizes);
  for (size_t I = Known; I < FSchema.Fields.size(); ++I)
    Db.Exec("ALTER TABLE " + FTable + " ADD COLUMN " + Db.Quote(FSchema.Fields[I].Name) + " text NOT NULL DEFAULT ''");
  Db.Run("UPDATE qf_tables SET fields = $1, sizes = $2 WHERE name = $3",
         TPgParams().Text(WantFields).Text(WantSizes).Text(FSchema.TableName));
  Tx.Commit();
}

void TPgStore::CreateSequence() {
  // One value at a time (no cache in the sessions), so that writers, which draw their numbers
  // while they hold the writers' lock, are numbered in the order they commit. A table made
  // before the log was numbered this way goes on after its newest log entry and version.
  FDb->Exec("CREATE SEQUENCE IF NOT EXISTS " + FSequence + " AS bigint CACHE 1");
  FDb->Exec("LOCK TABLE " + FLog + " IN SHARE ROW EXCLUSIVE MODE");
  FDb->Run("SELECT setval($1::regclass, greatest((SELECT max(seq) FROM " + FLog + "), (SELECT max(qf_ver) FROM " +
               FTable + "), 0) + 1, false)",
           TPgParams().Text(FSequence));
}

void TPgStore::CheckStoredLengths(size_t StoredFields, const std::string& StoredSizes) {
  const TShrinkCheck Shrink(FSchema, StoredFields, StoredSizes);
  if (Shrink.Measure.empty()) return;
  std::string Sql;
  for (size_t I : Shrink.Measure)
    Sql += (Sql.empty() ? "SELECT " : ", ") + std::string("coalesce(max(char_length(") +
           FDb->Quote(FSchema.Fields[I].Name) + ")), 0)::bigint";
  const TPgResult Longest = FDb->Run(Sql + " FROM " + FTable, TPgParams());
  std::vector<int64_t> Lengths;
  for (size_t K = 0; K < Shrink.Measure.size(); ++K) Lengths.push_back(Longest.Int(0, static_cast<int>(K)));
  Shrink.Check(Lengths, FDb->Server("the"));
}

int64_t TPgStore::RecordCountHint() {
  return FDb->Run("SELECT count(*) FROM " + FTable, TPgParams()).Int(0, 0);
}

int64_t TPgStore::LogMax() { return FDb->Run("qf_logmax", FLogMaxSql, TPgParams()).Int(0, 0); }

void TPgStore::ForEachRow(const std::string& Sql, const TRowVisitor& Visit) {
  FDb->Exec("DECLARE qf_rows NO SCROLL CURSOR FOR " + Sql);
  const std::string Fetch = "FETCH FORWARD " + std::to_string(CursorBatch) + " FROM qf_rows";
  for (;;) {
    const TPgResult R = FDb->Run(Fetch, TPgParams());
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
  // The limit that never cuts is there for the planner: a prepared range without one is planned
  // anew for every pair of keys (its plan for any keys looks dearer than one for these keys), and
  // planning costs more than reading a window of records. With it, one plan serves every range.
  const TPgResult R = FDb->Run("qf_range", FSelect + " WHERE qf_key BETWEEN $1 AND $2 ORDER BY qf_key LIMIT $3",
                               TPgParams().Bytes(Low).Bytes(High).Int(INT64_MAX));
  for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
}

void TPgStore::ReadRowIds(const int64_t* Rids, size_t Count, const TRowVisitor& Visit) {
  if (Count == 0) return;
  std::vector<std::string> Ids(Count, std::string(8, '\0'));
  std::vector<std::string_view> Elements;
  for (size_t I = 0; I < Count; ++I) {
    PutInt8(Ids[I].data(), Rids[I]);
    Elements.push_back(Ids[I]);
  }
  const TPgResult R = FDb->Run("qf_ids", FSelect + " WHERE qf_id = ANY($1)", TPgParams().Array(Int8Type, Elements));
  for (int I = 0; I < R.Rows(); ++I) Visit(TPgRow(R, I));
}

void TPgStore::ReadAllRows(const TRowVisitor& Visit) {
  TPgTransaction Tx(*FDb, Snapshot);
  ForEachRow(FSelect + " ORDER BY qf_key", Visit);
  Tx.Commit();
}

bool TPgStore::ReadRow(int64_t Rid, const TRowVisitor& Visit) {
  const TPgResult R = FDb->Run("qf_row", FSelect + " WHERE qf_id = $1", TPgParams().Int(Rid));
  if (R.Rows() == 0) return false;
  Visit(TPgRow(R, 0));
  return true;
}

int64_t TPgStore::ReadVersion(int64_t Rid) {
  const TPgResult R = FDb->Run("qf_version", "SELECT qf_ver FROM " + FTable + " WHERE qf_id = $1", TPgParams().Int(Rid));
  return R.Rows() ? R.Int(0, 0) : 0;
}

namespace {

// The server-side functions that make a post or delete one round trip. Each takes the writers'
// lock of the change log, writes the record, numbers its log entry from the table's sequence
// (which also gives the record its version), writes the entry and notifies the table's channel,
// all in the transaction of the one statement that calls it. A write that is refused draws no
// number; one that fails (a duplicate key) leaves a gap in the numbers. They answer (qf_seq,
// qf_rid, qf_outcome): outcome 0 stored as entry qf_seq, 1 refused because the stored version
// moved, 2 refused because the record is gone. A duplicate key raises the server's unique
// violation.
//
// Every value is an argument of the call; the bodies name the arguments by position and the
// columns by table alias, so no field name of a schema can be taken for one of them. A field
// missing from the call's array (an engine opened with the schema before fields were added at
// its end) is '' in a new record and keeps its value in an update.
struct TPgFunction {
  std::string Name;  // unquoted, as the catalogue holds it
  std::string Arguments;
  std::string Body;
};

std::vector<TPgFunction> WriteFunctions(const TSchema& Schema, const std::string& Table, const std::string& Log,
                                        const std::string& Sequence, TPgConnection& Db, int64_t Keep) {
  const std::string Head =
      "#variable_conflict use_variable\nBEGIN\n  LOCK TABLE " + Log + " IN SHARE ROW EXCLUSIVE MODE;\n";
  const std::string Next = "nextval(" + Db.Literal(Sequence) + "::regclass)";
  // The write is the CTE w, which yields the entry's number as seq and the record's id as rid.
  // Only a written record gets a log entry and a notice (which carries the entry's number).
  auto Write = [&](const std::string& W, const std::string& OldKey, const std::string& Origin,
                   const std::string& Channel) {
    return "  WITH w AS (" + W + ")\n  INSERT INTO " + Log + " (seq, rid, origin, oldkey) SELECT w.seq, w.rid, " +
           Origin + ", " + OldKey + " FROM w, LATERAL pg_notify(" + Channel +
           ", w.seq::text) RETURNING seq, rid INTO qf_seq, qf_rid;\n";
  };
  const std::string Refused = "  IF NOT FOUND THEN\n    qf_outcome := CASE WHEN EXISTS (SELECT 1 FROM " + Table +
                              " t WHERE t.qf_id = $1) THEN 1 ELSE 2 END;\n    qf_seq := 0;\n    RETURN;\n  END IF;\n";
  const std::string Tail = "  IF qf_seq % 1024 = 0 AND qf_seq > " + std::to_string(Keep) + " THEN\n    DELETE FROM " +
                           Log + " l WHERE l.seq <= qf_seq - " + std::to_string(Keep) +
                           ";\n  END IF;\n  qf_outcome := 0;\nEND\n";
  const std::string Out = "OUT qf_seq bigint, OUT qf_rid bigint, OUT qf_outcome bigint";
  std::string Cols, Vals, Set;
  for (size_t I = 0; I < Schema.Fields.size(); ++I) {
    const std::string Col = Db.Quote(Schema.Fields[I].Name), At = std::to_string(I + 1);
    Cols += ", " + Col;
    Vals += ", coalesce($2[" + At + "], '')";
    Set += ", " + Col + " = coalesce($5[" + At + "], t." + Col + ")";
  }
  const std::string& Name = Schema.TableName;
  return {
      {"qf_ins_" + Name, "bytea, text[], bigint, text, " + Out,
       Head +
           Write("INSERT INTO " + Table + " (qf_ver, qf_key" + Cols + ") VALUES (" + Next + ", $1" + Vals +
                     ") RETURNING qf_ver AS seq, qf_id AS rid",
                 "NULL", "$3", "$4") +
           Tail},
      {"qf_upd_" + Name, "bigint, bigint, bytea, bytea, text[], bigint, text, " + Out,
       Head +
           Write("UPDATE " + Table + " t SET qf_ver = " + Next + ", qf_key = $4" + Set +
                     " WHERE t.qf_id = $1 AND t.qf_ver = $2 RETURNING t.qf_ver AS seq, t.qf_id AS rid",
                 "$3", "$6", "$7") +
           Refused + Tail},
      {"qf_del_" + Name, "bigint, bigint, bytea, bigint, text, " + Out,
       Head +
           Write("DELETE FROM " + Table + " t WHERE t.qf_id = $1 AND t.qf_ver = $2 RETURNING " + Next +
                     " AS seq, t.qf_id AS rid",
                 "$3", "$4", "$5") +
           Refused + Tail},
  };
}

}  // namespace

void TPgStore::CreateOrCheckWriteFunctions() {
  TPgConnection& Db = *FDb;
  const std::vector<TPgFunction> Want = WriteFunctions(FSchema, FTable, FLog, FSequence, Db, LogKeep);
  std::vector<std::string_view> Names;
  for (const TPgFunction& F : Want) Names.push_back(F.Name);
  auto Current = [&]() {
    const TPgResult Have = Db.Run("SELECT proname, prosrc FROM pg_proc WHERE pronamespace = "
                                  "current_schema()::regnamespace AND proname = ANY($1)",
                                  TPgParams().Array(TextType, Names));
    size_t Same = 0;
    for (const TPgFunction& F : Want)
      for (int I = 0; I < Have.Rows(); ++I)
        if (Have.Bytes(I, 0) == F.Name && Have.Bytes(I, 1) == F.Body) {
          ++Same;
          break;
        }
    return Same == Want.size();
  };
  if (Current()) return;
  // Replaced in turns, so that two programs opening at once do not update the same entries.
  TPgTransaction Tx(Db);
  Db.Run("SELECT pg_advisory_xact_lock($1)", TPgParams().Int(CreateLockKey));
  if (!Current())
    for (const TPgFunction& F : Want) {
      std::string Tag = "$qf$";
      for (int N = 0; F.Body.find(Tag) != std::string::npos; ++N) Tag = "$qf" + std::to_string(N) + "$";
      Db.Exec("CREATE OR REPLACE FUNCTION " + Db.Quote(F.Name) + "(" + F.Arguments + ") LANGUAGE plpgsql AS " + Tag +
              F.Body + Tag);
    }
  Tx.Commit();
}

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
    P.Null(ByteaType);
  // The notice goes out when the write commits, to every engine listening for this table.
  P.Text(FChannelName);
  FDb->Run("INSERT INTO " + FLog + " (seq, rid, origin, oldkey) SELECT $1, $2, $3, $4 FROM pg_notify($5, '')", P);
  if (Seq % 1024 == 0 && Seq > LogKeep) FDb->Run("DELETE FROM " + FLog + " WHERE seq <= $1", TPgParams().Int(Seq - LogKeep));
}

TWriteResult TPgStore::Write(const char* Name, const std::string& Sql, const TPgParams& Params, TWriteResult R) {
  FDb->Prepare(Name, Sql, Params);
  FDb->ThrowIfLost();  // nothing was sent: the loss is reported like any other
  int64_t Seq = 0, Rid = R.Rid, Outcome = 0;
  bool Broken = false;
  try {
    const TPgResult Out = FDb->Execute(Name, Params);
    // The statement's transaction ended only when the server said so; a stream that broke first
    // leaves the commit in doubt.
    if (FDb->Connected() && Out.Rows() == 1) {
      Seq = Out.Int(0, 0);
      Rid = Out.Int(0, 1);
      Outcome = Out.Int(0, 2);
    } else {
      Broken = true;
    }
  } catch (const EPgUniqueViolation&) {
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

TLogEntry TPgStore::SettleBrokenWrite(int64_t& Seq) {
  // The connection broke after the write was sent: the server may have committed it or not. Its
  // log says which once our old session is over, which the writers' lock waits for. The write's
  // entry is the first of this store's origin after its last write, which was settled before.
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
      const TPgResult Own = FDb->Run("SELECT seq, rid FROM " + FLog + " WHERE origin = $1 AND seq > $2 ORDER BY seq LIMIT 1",
                                     TPgParams().Int(FOrigin).Int(FOwnSeq));
      Check.Commit();
      if (Own.Rows() == 1) {
        Seq = Own.Int(0, 0);
        TLogEntry E;
        E.Rid = Own.Int(0, 1);
        Verdict.Reached = true;
        return E;
      }
    } catch (const EPgUniqueViolation&) {
      throw Unknown("the engine's look for it in the change log was refused");
    } catch (const EEngineError&) {
      if (!FDb->Connected()) continue;  // lost again: connect anew while there is time
      if (FDb->LastState() == "55P03")
        throw Unknown("another user or program held the change log locked for " +
                      std::to_string(InDoubtWaitMs / 1000) +
                      " seconds while the engine waited to look for it there");
      throw Unknown("the engine's look for it in the change log failed (" + FDb->LastError() + ")");
    }
    Verdict.Reached = true;
    throw EEngineError("The connection to " + FDb->Server("the") +
                       " broke while the change was being stored, and the server did not store it. The "
                       "connection is back; post the change again");
  } while (std::chrono::steady_clock::now() < Deadline);
  throw Unknown("the server could not be reached for " + std::to_string(InDoubtWaitMs / 1000) +
                    " seconds to look for it in the change log",
                "; close the table and open it again once the server can be reached");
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

std::vector<std::string_view> Views(const std::vector<std::string>& Fields) {
  return std::vector<std::string_view>(Fields.begin(), Fields.end());
}

}  // namespace

TWriteResult TPgStore::Insert(std::string_view Key, const std::vector<std::string>& Fields) {
  TPgParams P;
  P.Bytes(Key).Array(TextType, Views(Fields)).Int(FOrigin).Text(FChannelName);
  TWriteResult R = Write("qf_insert", FInsertCall, P, TWriteResult());
  R.Version = R.LogSeq;
  return R;
}

TWriteResult TPgStore::Update(int64_t Rid, int64_t Version, std::string_view OldKey, std::string_view NewKey,
                              const std::vector<std::string>& Fields) {
  TPgParams P;
  P.Int(Rid).Int(Version).Bytes(OldKey).Bytes(NewKey).Array(TextType, Views(Fields)).Int(FOrigin).Text(FChannelName);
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
  const std::string Sql = InsertSql(FTable, FSchema, *FDb);
  while (Next(Fields)) {
    ImportKey(FSchema, Fields, Count + 1, Key);
    TPgParams P;
    P.Int(Seq).Bytes(Key);
    for (const std::string& F : Fields) P.Text(F);
    try {
      FDb->Run("qf_import", Sql, P);
    } catch (const EPgUniqueViolation&) {
      throw EEngineError("Import refused: record " + std::to_string(Count + 1) + " repeats a key of another record");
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
  const TPgResult Min = FDb->Run("qf_logmin", "SELECT min(seq) FROM " + FLog, TPgParams());
  if (!Min.IsNull(0, 0) && Min.Int(0, 0) > Position + 1) return false;
  const TPgResult R = FDb->Run("qf_logread", "SELECT rid, oldkey FROM " + FLog + " WHERE seq > $1 AND origin <> $2 ORDER BY seq",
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
  const TPgResult R = FDb->Run("SELECT count(*) FROM " + FTable + " t WHERE t.qf_ver > (SELECT coalesce(max(seq), 0) FROM " +
                                   FLog + ")",
                               TPgParams());
  return R.Int(0, 0) == 0 ? "ok" : FDb->Server() + ": " + std::to_string(R.Int(0, 0)) + " records are newer than the change log";
}
