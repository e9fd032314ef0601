#include "platform/recordengine/PgConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "engine/FileDataSet.h"
#include "platform/recordengine/PgStore.h"

namespace qf {

std::string PgOneLine(const char* Message) {
  std::string R;
  for (const char* P = Message ? Message : ""; *P; ++P) {
    const char C = *P == '\n' || *P == '\t' || *P == '\r' ? ' ' : *P;
    if (C == ' ' && (R.empty() || R.back() == ' ')) continue;
    R += C;
  }
  while (!R.empty() && R.back() == ' ') R.pop_back();
  return R;
}

std::string PgSeconds(int Ms) {
  const int S = (Ms + 999) / 1000;
  return std::to_string(S) + (S == 1 ? " second" : " seconds");
}

TPgParams& TPgParams::Array(Oid ElementType, const std::vector<std::string_view>& Elements) {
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
  return Own(std::move(A), ElementType == PgInt8Type ? PgInt8ArrayType : PgTextArrayType);
}

void TPgParams::Fill(std::vector<Oid>& Types, std::vector<const char*>& Values, std::vector<int>& Lengths,
                     std::vector<int>& Formats) const {
  for (const TItem& I : FItems) {
    Types.push_back(I.Type);
    // libpq wants a pointer even for an empty value; a null pointer is SQL NULL.
    Values.push_back(I.Null ? nullptr : (I.Value.data() ? I.Value.data() : ""));
    Lengths.push_back(static_cast<int>(I.Value.size()));
    Formats.push_back(1);
  }
}

namespace {

// True for a text that libpq would read as a connection string or address (it holds a "=" or
// begins with a "postgresql://" or "postgres://" address), or that only looks like one: the
// name of a database never does, and such a text may hold what a message must not show.
bool ReadsAsConnectionText(std::string_view Text) {
  auto Begins = [&](std::string_view Prefix) {
    return Text.size() >= Prefix.size() &&
           std::equal(Prefix.begin(), Prefix.end(), Text.begin(),
                      [](char P, char C) { return std::tolower(static_cast<unsigned char>(C)) == P; });
  };
  return Text.find('=') != std::string_view::npos || Begins("postgresql://") || Begins("postgres://");
}

// Refuses a data line that libpq cannot read, that holds a password, or whose database name is
// a connection text of its own. libpq reads the data line only: a connection text given as its
// database name (dbname=postgresql://..., dbname='host=... password=...', ?dbname=... in an
// address) is sent to the server whole as the name of a database, and the server's refusal
// quotes it. Such a text is looked into as deep as it nests, so that a password in it gets the
// password's refusal. libpq's own parse messages quote the text they stumbled on, and that may
// be the secret itself, so the refusal names the schema file and the kind of fault only.
void CheckConnectionText(const std::string& ConnInfo, const std::string& SchemaFile) {
  const std::string Line = "The data line of " + SchemaFile;
  // Every level is shorter than the one that holds it. A line nested deeper than this is refused
  // as nested without a look further in.
  constexpr int MaxLevels = 8;
  std::string Text = ConnInfo;
  int Level = 0;
  bool Unreadable = false;
  std::string Found;
  for (; Level < MaxLevels; ++Level) {
    char* Err = nullptr;
    PQconninfoOption* Options = PQconninfoParse(Text.c_str(), &Err);
    PQfreemem(Err);
    if (!Options) {
      Unreadable = true;
      break;
    }
    // Every spelling counts: the value that wins may be empty ("password=secret password=") or
    // come from another part of an address (user:secret@host?password=), so a keyword that was
    // given at all, with any value, is refused.
    std::string Database;
    bool HasDatabase = false;
    for (PQconninfoOption* O = Options; O->keyword; ++O) {
      if (!O->val) continue;
      if ((std::strcmp(O->keyword, "password") == 0 || std::strcmp(O->keyword, "sslpassword") == 0) &&
          Found.empty())
        Found = O->keyword;
      if (std::strcmp(O->keyword, "dbname") == 0) {
        Database = O->val;
        HasDatabase = true;
      }
    }
    PQconninfoFree(Options);
    if (!Found.empty() || !HasDatabase || !ReadsAsConnectionText(Database)) break;
    Text = std::move(Database);
  }
  if (Found == "password")
    throw EEngineError(
        Line +
        " holds a password; a schema file must not. Remove it and keep the password in your "
        "password file (~/.pgpass), your service file or the environment, where libpq finds it");
  if (Found == "sslpassword")
    throw EEngineError(
        Line +
        " holds a password (sslpassword, for the client key); a schema file must not. Remove it and "
        "keep it in your service file, or use a client key that needs none");
  if (Unreadable && Level == 0)
    throw EEngineError(
        Line +
        " does not name a PostgreSQL server in a form libpq understands. Write \"postgresql:\" and, "
        "without a blank between, keyword=value pairs (host=db.office dbname=office), "
        "service=<name> or a //host/database address; look for unbalanced quotes or brackets and "
        "for a % that does not begin a two-digit hexadecimal code");
  if (Level > 0)
    throw EEngineError(
        Line +
        " gives a connection text as the name of the database (dbname=, or the database of an "
        "address); libpq does not read it but sends it whole to the server as a name. Write its "
        "keywords on the data line itself and give dbname the name of the database alone");
}

// What a message shows of the database name libpq went with: the name, unless it reads as a
// connection text (a service file or PGDATABASE may give one; the data line may not).
const char* const HiddenDatabase = "(not shown: the name reads as a connection text)";

// "PostgreSQL server at host db.office, port 5432, database office (named in <schema file>)": the
// server as libpq reached for it, whatever the data line, a service file or the environment
// gave. Never the connection text itself, which may hold what a message must not show.
std::string ServerName(PGconn* Conn, const std::string& SchemaFile) {
  const char* Database = Conn ? PQdb(Conn) : nullptr;
  if (Database && ReadsAsConnectionText(Database)) Database = HiddenDatabase;
  std::string Where;
  const std::pair<const char*, const char*> Parts[] = {
      {"host ", Conn ? PQhost(Conn) : nullptr},
      {"port ", Conn ? PQport(Conn) : nullptr},
      {"database ", Database},
  };
  for (const auto& [Label, Value] : Parts)
    if (Value && *Value) Where += (Where.empty() ? " at " : ", ") + std::string(Label) + Value;
  return "PostgreSQL server" + Where + " (named in " + SchemaFile + ")";
}

// libpq's words on a failed connection, without the database name where that must not be shown:
// the server quotes the name it was sent (cut to its 63 bytes) when it refuses it.
std::string ConnectFailure(PGconn* Conn) {
  std::string Why = PgOneLine(PQerrorMessage(Conn));
  const char* Database = PQdb(Conn);
  if (!Database || !ReadsAsConnectionText(Database)) return Why;
  const std::string Name(Database);
  for (const std::string& Quoted : {PgOneLine(Name.c_str()), PgOneLine(Name.substr(0, 63).c_str())})
    for (size_t At = Quoted.empty() ? std::string::npos : Why.find(Quoted); At != std::string::npos;
         At = Why.find(Quoted, At + std::strlen(HiddenDatabase)))
      Why.replace(At, Quoted.size(), HiddenDatabase);
  return Why;
}

std::string Seconds(int Ms) { return std::to_string((Ms + 999) / 1000); }

}  // namespace

TPgConnection::TPgConnection(const TSchema& Schema, const TPgLimits& Limits)
    : FSchema(Schema), FLimits(Limits), FConnInfo(Schema.ServerConnection()) {
  CheckConnectionText(FConnInfo, Schema.FileName);
  std::string Why;
  FConn = Connect(TClock::now() + std::chrono::milliseconds(FLimits.ConnectMs), Why);
  FServer = ServerName(FConn, Schema.FileName);
  if (!FConn) throw EEngineError(Server() + " cannot be reached: out of memory");
  if (!Why.empty()) {
    PQfinish(FConn);
    FConn = nullptr;
    throw EEngineError(Server() + " cannot be reached: " + Why);
  }
  // A database that keeps its texts in another encoding (or in none, SQL_ASCII) would store
  // and count characters differently from the schema's sizes.
  const char* Reported = PQparameterStatus(FConn, "server_encoding");
  const std::string Encoding = Reported ? Reported : "(unknown)";
  if (Encoding != "UTF8") {
    PQfinish(FConn);
    FConn = nullptr;
    throw EEngineError(Server() + " keeps the texts of its database in the encoding " + Encoding +
                       "; the record engine needs a database in UTF8, where every character is stored and "
                       "counted as itself. Use a database created with ENCODING 'UTF8'");
  }
  // No statement waits without limit, not even the first: an Open that meets another program's
  // lock fails as busy instead of hanging (and of holding up every other table's Open behind the
  // lock that makes creation take turns); a statement the server works on for too long is
  // cancelled there. The engine's writes rely on each statement seeing what committed before it,
  // whatever the database's default isolation.
  FSettings.push_back("SET lock_timeout = " + std::to_string(TPgStore::OpenWaitMs));
  FSettings.push_back("SET statement_timeout = " + std::to_string(FLimits.StatementMs));
  FSettings.push_back("SET default_transaction_isolation = 'read committed'");
  try {
    SetUp();
  } catch (...) {
    // No destructor runs for an object whose constructor failed.
    PQfinish(FConn);
    FConn = nullptr;
    throw;
  }
}

TPgConnection::~TPgConnection() { PQfinish(FConn); }

PGconn* TPgConnection::Connect(TClock::time_point Until, std::string& Why) const {
  // The engine's limits come after the data line, so they hold whatever it says.
  const std::string ConnectTimeout = std::to_string(std::max(2, (FLimits.ConnectMs + 999) / 1000));
  const std::string UserTimeout = std::to_string(FLimits.UserTimeoutMs);
  const std::string Idle = Seconds(FLimits.KeepaliveIdleMs), Interval = Seconds(FLimits.KeepaliveIntervalMs);
  const std::string Count = std::to_string(FLimits.KeepaliveCount);
  const char* const Keys[] = {"dbname",           "connect_timeout",     "keepalives",
                              "keepalives_idle",  "keepalives_interval", "keepalives_count",
                              "tcp_user_timeout", "client_encoding",     nullptr};
  const char* const Values[] = {
      FConnInfo.c_str(), ConnectTimeout.c_str(), "1",    Idle.c_str(), Interval.c_str(),
      Count.c_str(),     UserTimeout.c_str(),    "UTF8", nullptr};
  PGconn* C = PQconnectStartParams(Keys, Values, 1);
  if (!C) return nullptr;
  PostgresPollingStatusType State = PGRES_POLLING_WRITING;
  while (PQstatus(C) != CONNECTION_BAD && State != PGRES_POLLING_FAILED) {
    if (State == PGRES_POLLING_OK) return C;
    pollfd P{PQsocket(C), static_cast<short>(State == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Until - TClock::now()).count();
    int Ready = 0;
    if (Left > 0) {
      Ready = poll(&P, 1, static_cast<int>(std::min<int64_t>(Left, 1 << 30)));
      if (Ready < 0 && errno == EINTR) continue;
    }
    if (Ready <= 0) {
      Why = "the server did not answer within " + PgSeconds(FLimits.ConnectMs);
      return C;
    }
    State = PQconnectPoll(C);
  }
  Why = ConnectFailure(C);
  return C;
}

void TPgConnection::SetUp() {
  // The server's notices ("already exists, skipping") are not for the user of a data set.
  PQsetNoticeProcessor(
      FConn, [](void*, const char*) {}, nullptr);
  for (const std::string& S : FSettings) Exec(S);
  // The start shows only to a user with the rights of the session's login role (a session that
  // works as another role may lack them); without it the process id alone names the backend.
  const TPgResult Me = Run(
      "SELECT pg_backend_pid()::bigint, (SELECT (extract(epoch FROM backend_start) * 1000000)::bigint FROM "
      "pg_stat_activity WHERE pid = pg_backend_pid())",
      TPgParams());
  FBackend = {Me.Int(0, 0), Me.IsNull(0, 1) ? 0 : Me.Int(0, 1)};
}

bool TPgConnection::Connected() const {
  std::lock_guard Hold(FLock);
  return PQstatus(FConn) == CONNECTION_OK;
}

int TPgConnection::Socket() const {
  std::lock_guard Hold(FLock);
  return PQstatus(FConn) == CONNECTION_OK ? PQsocket(FConn) : -1;
}

TPgConnection::TNoticeRead TPgConnection::TakeNotices(bool Wait, bool& Other) {
  std::unique_lock Hold(FLock, std::defer_lock);
  if (Wait)
    Hold.lock();
  else if (!Hold.try_lock())
    return TNoticeRead::Busy;
  if (!FConn || !PQconsumeInput(FConn)) return TNoticeRead::Broken;
  if (TakeQueuedNotices()) Other = true;
  return TNoticeRead::Read;
}

bool TPgConnection::TakeQueuedNotices() {
  const int Own = PQbackendPID(FConn);
  bool Other = false;
  while (PGnotify* N = PQnotifies(FConn)) {
    if (N->be_pid != Own) Other = true;
    PQfreemem(N);
  }
  return Other;
}

TPgConnection::TClock::time_point TPgConnection::AnswerDeadline() const {
  return std::min(FCap,
                  TClock::now() + std::chrono::milliseconds(FLimits.StatementMs + FLimits.AnswerGraceMs));
}

bool TPgConnection::WaitSocket(short Events, TClock::time_point Until) const {
  for (;;) {
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Until - TClock::now()).count();
    if (Left <= 0) return false;
    pollfd P{PQsocket(FConn), Events, 0};
    const int Ready = poll(&P, 1, static_cast<int>(std::min<int64_t>(Left, 1 << 30)));
    if (Ready > 0) return true;
    if (Ready < 0 && errno != EINTR) return true;  // let libpq find the fault
  }
}

PGresult* TPgConnection::Await(int Sent) {
  if (!Sent) return nullptr;
  const TClock::time_point Until = AnswerDeadline();
  auto GiveUp = [&] {
    // The server may be stopped or out of reach: the session is given up, and a write sent in
    // it is left to the look that settles it.
    FLostWhy =
        FCap <= Until && TClock::now() >= FCap
            ? "the server did not answer in the time left"
            : "the server did not answer within " + PgSeconds(FLimits.StatementMs + FLimits.AnswerGraceMs);
    shutdown(PQsocket(FConn), SHUT_RDWR);
  };
  for (int Flushed = PQflush(FConn); Flushed > 0; Flushed = PQflush(FConn)) {
    if (!WaitSocket(POLLIN | POLLOUT, Until)) GiveUp();
    if (!PQconsumeInput(FConn)) break;
  }
  PGresult* Last = nullptr;
  for (;;) {
    while (PQisBusy(FConn)) {
      if (!WaitSocket(POLLIN, Until)) GiveUp();
      if (!PQconsumeInput(FConn)) break;
    }
    PGresult* R = PQgetResult(FConn);
    if (!R) {
      if (TakeQueuedNotices() && FOnOtherNotice) FOnOtherNotice();
      break;
    }
    // The first error is the answer; otherwise the last result.
    if (Last && PQresultStatus(Last) == PGRES_FATAL_ERROR) {
      PQclear(R);
    } else {
      PQclear(Last);
      Last = R;
    }
  }
  return Last;
}

void TPgConnection::Send(const std::string& Sql) {
  std::lock_guard Hold(FLock);
  DropUnreceived();
  FSent = PQsendQueryParams(FConn, Sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1);
}

TPgResult TPgConnection::Receive() {
  std::lock_guard Hold(FLock);
  const int Sent = std::exchange(FSent, -1);
  TPgResult R(Await(Sent < 0 ? 0 : Sent));
  const ExecStatusType S = PQresultStatus(R.Get());
  if (R.Get() && (S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK)) return R;
  Fail(R);
}

void TPgConnection::DropUnreceived() {
  if (FSent < 0) return;
  PQclear(Await(std::exchange(FSent, -1)));
}

TPgResult TPgConnection::Run(const std::string& Sql, const TPgParams& Params) {
  std::lock_guard Hold(FLock);
  DropUnreceived();
  std::vector<Oid> Types;
  std::vector<const char*> Values;
  std::vector<int> Lengths, Formats;
  Params.Fill(Types, Values, Lengths, Formats);
  TPgResult R(Await(PQsendQueryParams(FConn, Sql.c_str(), Params.Count(), Types.data(), Values.data(),
                                      Lengths.data(), Formats.data(), 1)));
  const ExecStatusType S = PQresultStatus(R.Get());
  if (R.Get() && (S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK)) return R;
  Fail(R);
}

TPgResult TPgConnection::Run(const char* Name, const std::string& Sql, const TPgParams& Params) {
  std::lock_guard Hold(FLock);
  Prepare(Name, Sql, Params);
  return Execute(Name, Params);
}

void TPgConnection::Prepare(const char* Name, const std::string& Sql, const TPgParams& Params) {
  std::lock_guard Hold(FLock);
  for (const std::string& P : FPrepared)
    if (P == Name) return;
  DropUnreceived();
  std::vector<Oid> Types;
  std::vector<const char*> Values;
  std::vector<int> Lengths, Formats;
  Params.Fill(Types, Values, Lengths, Formats);
  const TPgResult R(Await(PQsendPrepare(FConn, Name, Sql.c_str(), Params.Count(), Types.data())));
  if (!R.Get() || PQresultStatus(R.Get()) != PGRES_COMMAND_OK) Fail(R);
  FPrepared.emplace_back(Name);
}

TPgResult TPgConnection::Execute(const char* Name, const TPgParams& Params) {
  std::lock_guard Hold(FLock);
  DropUnreceived();
  std::vector<Oid> Types;
  std::vector<const char*> Values;
  std::vector<int> Lengths, Formats;
  Params.Fill(Types, Values, Lengths, Formats);
  TPgResult R(Await(
      PQsendQueryPrepared(FConn, Name, Params.Count(), Values.data(), Lengths.data(), Formats.data(), 1)));
  const ExecStatusType S = PQresultStatus(R.Get());
  if (R.Get() && (S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK)) return R;
  Fail(R);
}

void TPgConnection::ThrowIfLost() {
  std::lock_guard Hold(FLock);
  for (int I = 0; I < 2 && PQstatus(FConn) == CONNECTION_OK; ++I) PQconsumeInput(FConn);
  if (PQstatus(FConn) != CONNECTION_OK) Fail(TPgResult());
}

void TPgConnection::Fail(const TPgResult& R) const {
  const char* State = R.Get() ? PQresultErrorField(R.Get(), PG_DIAG_SQLSTATE) : nullptr;
  const std::string Code = State ? State : "";
  FLastState = Code;
  FLastError.clear();
  if (Code == "23505") {
    const char* Constraint = PQresultErrorField(R.Get(), PG_DIAG_CONSTRAINT_NAME);
    const char* Table = PQresultErrorField(R.Get(), PG_DIAG_TABLE_NAME);
    throw EPgUniqueViolation{Constraint ? Constraint : "", Table ? Table : "",
                             PgOneLine(PQresultErrorMessage(R.Get()))};
  }
  if (PQstatus(FConn) != CONNECTION_OK)
    throw EEngineError("The connection to " + Server("the") +
                       " was lost: " + (FLostWhy.empty() ? PgOneLine(PQerrorMessage(FConn)) : FLostWhy) +
                       ". Close the table and open it again once the server can be reached");
  if (Code == "55P03")
    throw EEngineError(
        Server() +
        " is busy: another user or program is writing to the table. Nothing was changed; try again "
        "in a moment");
  const char* Message = R.Get() ? PQresultErrorMessage(R.Get()) : PQerrorMessage(FConn);
  FLastError = PgOneLine(Message);
  if (Code == "57014" && FLastError.find("statement timeout") != std::string::npos)
    throw EEngineError(Server() + " did not finish a request of the record engine within " +
                       PgSeconds(FLimits.StatementMs) +
                       " and cancelled it. Nothing was changed; try again in a moment");
  throw EEngineError(Server() + " refused a request of the record engine: " + FLastError);
}

void TPgConnection::Setting(const std::string& Sql) {
  std::lock_guard Hold(FLock);
  for (std::string& S : FSettings)
    if (S.compare(0, S.find('='), Sql, 0, Sql.find('=')) == 0) {
      S = Sql;
      Exec(Sql);
      return;
    }
  FSettings.push_back(Sql);
  Exec(Sql);
}

bool TPgConnection::Reconnect(TClock::time_point Until) {
  std::lock_guard Hold(FLock);
  std::string Why;
  PGconn* C =
      Connect(std::min({Until, FCap, TClock::now() + std::chrono::milliseconds(FLimits.ConnectMs)}), Why);
  if (!C) return false;
  if (!Why.empty()) {
    PQfinish(C);
    return false;
  }
  PQfinish(FConn);
  FConn = C;
  FSent = -1;
  FPrepared.clear();  // they belonged to the old session
  FLostWhy.clear();
  try {
    SetUp();
    return true;
  } catch (const EEngineError&) {
    return false;
  }
}

std::string TPgConnection::Escaped(char* Made) const {
  if (!Made) throw EEngineError(Server() + " cannot be used: " + PgOneLine(PQerrorMessage(FConn)));
  std::string R(Made);
  PQfreemem(Made);
  return R;
}

}  // namespace qf
