// One connection of the PostgreSQL store to its server, and the pieces its statements are made
// of: parameters (always bound, always binary), results, a stored row, a transaction guard.
//
// TPgConnection is owned by one TPgStore. It connects with the engine's time limits (TPgLimits:
// connect, keepalives, user timeout, statement limit) and never waits for the server longer than
// they allow: every request is sent and its answer awaited on the socket against a deadline, and
// a server that does not answer in time is given up on as a lost connection. It knows the
// backend that serves it (process id and start time, read at connect), so that a broken session
// can be ended on the server before anyone looks at what it did.
//
// Every call takes the connection's lock, so the store's notice watcher may drain notices from
// another thread between the engine's requests; a request and its answer are never interleaved
// with anything else.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Schema.h"

namespace qf {

struct TPgLimits;

// Type ids of the parameters the store binds (all in binary form).
constexpr Oid PgInt8Type = 20, PgTextType = 25, PgByteaType = 17, PgInt8ArrayType = 1016,
              PgTextArrayType = 1009;

inline int64_t PgReadInt8(const char* P) {
  uint64_t V = 0;
  for (int I = 0; I < 8; ++I) V = (V << 8) | static_cast<unsigned char>(P[I]);
  return static_cast<int64_t>(V);
}

inline void PgPutInt8(char* P, int64_t Value) {
  auto V = static_cast<uint64_t>(Value);
  for (int I = 7; I >= 0; --I, V >>= 8) P[I] = static_cast<char>(V & 0xFF);
}

// libpq's messages end in a line break and may hold several lines: one line for ours.
std::string PgOneLine(const char* Message);
// "1 second", "12 seconds": a limit in milliseconds for a message, rounded up.
std::string PgSeconds(int Ms);

// Parameters of one statement, every one in binary form.
class TPgParams {
 public:
  TPgParams& Int(int64_t V) {
    std::string S(8, '\0');
    PgPutInt8(S.data(), V);
    return Own(std::move(S), PgInt8Type);
  }
  TPgParams& Text(std::string_view V) { return Add(V, PgTextType); }
  TPgParams& Bytes(std::string_view V) { return Add(V, PgByteaType); }
  TPgParams& Null(Oid Type) {
    FItems.push_back({std::string_view(), Type, true});
    return *this;
  }
  // A one-dimensional array in binary form: dimensions, flags, element type, then its length and
  // lower bound, then each element as length and value.
  TPgParams& Array(Oid ElementType, const std::vector<std::string_view>& Elements);
  TPgParams& Own(std::string V, Oid Type) {
    FOwned.push_back(std::make_unique<std::string>(std::move(V)));
    FItems.push_back({*FOwned.back(), Type, false});
    return *this;
  }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Fill(std::vector<Oid>& Types, std::vector<const char*>& Values, std::vector<int>& Lengths,
            std::vector<int>& Formats) const;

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
  int64_t Int(int Row, int Col) const { return PgReadInt8(PQgetvalue(FR, Row, Col)); }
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

// A unique constraint of the server refused a row: Constraint names it (an index's name), Words
// are the server's own.
struct EPgUniqueViolation {
  std::string Constraint, Table, Words;
};

// The server process that serves a session, told apart from a later one with the same process
// id by its start (microseconds since 1970; 0 when the server did not show it).
struct TPgBackend {
  int64_t Pid = 0;
  int64_t Started = 0;
};

class TPgConnection {
 public:
  using TClock = std::chrono::steady_clock;

  // Connects and refuses a database whose texts are not UTF-8; throws EEngineError.
  TPgConnection(const TSchema& Schema, const TPgLimits& Limits);
  ~TPgConnection();
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  // "The PostgreSQL server at host ..., port ..., database ... (named in <schema file>)", to begin
  // a message.
  std::string Server(const char* Article = "The") const { return Article + (" " + FServer); }

  void Exec(const std::string& Sql) { Run(Sql, TPgParams()); }
  TPgResult Run(const std::string& Sql, const TPgParams& Params);
  // A statement that runs again and again: prepared once per connection under its Name (the
  // types of the first call's parameters are its own), then only executed.
  TPgResult Run(const char* Name, const std::string& Sql, const TPgParams& Params);
  void Prepare(const char* Name, const std::string& Sql, const TPgParams& Params);
  TPgResult Execute(const char* Name, const TPgParams& Params);
  // A statement without parameters sent now and answered later by Receive, so that the caller
  // works on the last answer while the server makes the next one (a cursor's next batch). One at
  // a time, and nothing else is sent in between; an answer never received is read and dropped
  // before the next request is sent.
  void Send(const std::string& Sql);
  TPgResult Receive();

  // A session the server ended while it was idle shows only once its last words and the end of
  // the stream are read; until then a request would be sent into it. Reports such a loss as
  // every other call does, before anything is sent.
  void ThrowIfLost();

  [[noreturn]] void Fail(const TPgResult& R) const;

  std::string Quote(const std::string& Name) const {
    return Escaped(PQescapeIdentifier(FConn, Name.c_str(), Name.size()));
  }
  // A text as a literal of a statement, for the few statements that cannot take a parameter.
  std::string Literal(const std::string& Text) const {
    return Escaped(PQescapeLiteral(FConn, Text.c_str(), Text.size()));
  }

  bool Connected() const;

  // A setting of the session ("SET ..."), made now and again on every new connection.
  void Setting(const std::string& Sql);

  // Connects anew with the same parameters and settings, trying until Until at the latest;
  // false while the server cannot be reached.
  bool Reconnect(TClock::time_point Until);

  // No wait for the server (to connect, or for an answer) lasts beyond Until while the cap
  // lives; a wait cut short by it is a lost connection as any other.
  class TCap {
   public:
    TCap(TPgConnection& Db, TClock::time_point Until) : FDb(Db), FBefore(std::exchange(Db.FCap, Until)) {}
    ~TCap() { FDb.FCap = FBefore; }
    TCap(const TCap&) = delete;
    TCap& operator=(const TCap&) = delete;

   private:
    TPgConnection& FDb;
    TClock::time_point FBefore;
  };

  const TPgBackend& Backend() const { return FBackend; }

  // The socket notices arrive on (-1 while there is no connection), and the reading of them:
  // takes what the server has sent without waiting for it, and notes in Other whether a notice
  // came from another session. Without Wait it reads nothing while another thread uses the
  // connection (Busy). Both may be called from any thread.
  enum class TNoticeRead { Read, Busy, Broken };
  int Socket() const;
  TNoticeRead TakeNotices(bool Wait, bool& Other);
  // Called (under the connection's lock) when the answer to a request brought a notice from
  // another session along: libpq has taken it off the socket, so no wait on the socket sees it.
  void SetOtherNoticeHandler(std::function<void()> Handler) { FOnOtherNotice = std::move(Handler); }

  // The server's code of the error the last failed request reported ("55P03" for a lock that
  // was not granted in time), empty when the server gave none.
  const std::string& LastState() const { return FLastState; }
  // The server's own words for a request it refused, empty for a busy or lost connection.
  const std::string& LastError() const { return FLastError; }

 private:
  // Empties libpq's queue of notices; true when one came from another session.
  bool TakeQueuedNotices();
  // Takes over a text that libpq made for us.
  std::string Escaped(char* Made) const;
  // A new PGconn, connected by Until; nullptr and Why when it could not be.
  PGconn* Connect(TClock::time_point Until, std::string& Why) const;
  void SetUp();
  // Waits for the answer to the request just sent (Sent: what the send call returned).
  PGresult* Await(int Sent);
  // Reads and drops the answer to a statement sent but never received.
  void DropUnreceived();
  // Waits until the socket is ready for Events or the deadline; false at the deadline.
  bool WaitSocket(short Events, TClock::time_point Until) const;
  TClock::time_point AnswerDeadline() const;
  [[noreturn]] void Lost(const std::string& Why);

  const TSchema& FSchema;
  const TPgLimits& FLimits;
  std::string FConnInfo, FServer;
  PGconn* FConn = nullptr;
  std::vector<std::string> FSettings;
  std::vector<std::string> FPrepared;  // names of the statements this session has prepared
  int FSent = -1;                      // what the send call of a statement awaiting Receive returned
  TPgBackend FBackend;
  std::function<void()> FOnOtherNotice;
  TClock::time_point FCap = TClock::time_point::max();
  std::string FLostWhy;  // why the engine gave the connection up, when it did
  mutable std::recursive_mutex FLock;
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

// A snapshot for reading: every statement of it sees the same committed data.
inline const char* const PgSnapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY";

}  // namespace qf
