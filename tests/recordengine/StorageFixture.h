// The fixtures of the storage tests: the engine's schema on either storage (a SQLite file beside
// the schema, or a fresh schema of the throw-away PostgreSQL cluster for each test), and the
// helpers of the tests that only a server has.
#pragma once

#include <libpq-fe.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>

#include "platform/recordengine/PgStore.h"
#include "tests/recordengine/EngineFixture.h"
#include "tests/recordengine/PgProxy.h"
#include "tests/support/PgTestServer.h"

using namespace qf;

enum class TStorage { Sqlite, Postgres };

inline void PrintTo(TStorage S, std::ostream* Out) {
  *Out << (S == TStorage::Sqlite ? "SQLite file" : "PostgreSQL server");
}

inline std::string StorageName(const ::testing::TestParamInfo<TStorage>& Info) {
  return Info.param == TStorage::Sqlite ? "Sqlite" : "Postgres";
}

// The fixture's schema on either storage.
class StorageFixture : public RecordEngine {
 protected:
  void SetUpStorage(TStorage Storage) {
    if (Storage == TStorage::Postgres) {
      try {
        TPgTestServer& Server = TPgTestServer::Server();
        // Each test gets tables of its own: a fresh schema first on the connection's search path.
        static int Round = 0;
        FSchemaName = "t" + std::to_string(getpid()) + "_" + std::to_string(++Round);
        Server.Exec("CREATE SCHEMA " + FSchemaName);
        FDataLine = "data postgresql:" + Server.ConnInfo(FSchemaName) + "\n";
      } catch (const std::exception& E) {
        FAIL() << E.what();
      }
    }
    WriteSchema(CustomerSchema);
  }
  // Writes a schema file from a schema text whose first line is its table line.
  void WriteSchema(const std::string& Text, const std::string& Name = "customer.SFD") {
    const size_t FirstLine = Text.find('\n') + 1;
    Dir.Write(Name, Text.substr(0, FirstLine) + FDataLine + Text.substr(FirstLine));
  }
  static int32_t Resync(IFileDataSet& E) {
    const int32_t N = E.GetResyncCount().ToInteger();
    for (int32_t I = 0; I < N; ++I) E.ResyncStep();
    return N;
  }
  static void Change(IFileDataSet& E, int32_t RecNo, const char* Field, const char* Value) {
    E.GotoRecNo(RecNo);
    E.Edit();
    E.SetFieldValue(Field, Value);
    E.Post();
  }

  std::string FDataLine;  // empty for the SQLite file beside the schema
  std::string FSchemaName;
};

class PgEngine : public StorageFixture {
 protected:
  void SetUp() override { SetUpStorage(TStorage::Postgres); }
  void TearDown() override { TPgStore::Limits() = FSavedLimits; }

  // The server's socket file, which a proxy passes connections on to.
  static std::string ServerSocket() {
    return TPgTestServer::Server().Folder() + "/.s.PGSQL." + std::to_string(TPgTestServer::Port);
  }
  // The fixture's schema, reaching the server through Proxy (Extra: more of the data line).
  void WriteSchemaThrough(const TPgProxy& Proxy, const std::string& Extra = "") {
    std::string Line = TPgTestServer::Server().ConnInfo(FSchemaName);
    Line.replace(0, Line.find(' '), "host=" + Proxy.Folder());
    Dir.Write("customer.SFD",
              "table customer\ndata postgresql:" + Line + Extra + "\n" +
                  std::string(CustomerSchema).substr(std::string(CustomerSchema).find('\n') + 1));
  }
  // A record whose Company is "die" ends its server session inside its commit, before the commit
  // holds.
  void EndSessionInCommitOfDie() const {
    TPgTestServer::Server().Exec(
        "CREATE FUNCTION " + FSchemaName +
        ".die() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(1); RETURN NULL; END $$; "
        "CREATE CONSTRAINT TRIGGER die AFTER INSERT ON " +
        FSchemaName +
        ".customer DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (NEW.\"Company\" = 'die') EXECUTE "
        "FUNCTION " +
        FSchemaName + ".die()");
  }
  // Short limits for the waits a test provokes; the defaults come back after the test.
  static void ShortLimits(int ConnectMs, int StatementMs, int GraceMs, int InDoubtMs) {
    TPgLimits& L = TPgStore::Limits();
    L.ConnectMs = ConnectMs;
    L.StatementMs = StatementMs;
    L.AnswerGraceMs = GraceMs;
    L.InDoubtMs = InDoubtMs;
  }
  static double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }

  TPgLimits FSavedLimits = TPgStore::Limits();

  // A connection of the test's own to the fixture's schema, as the superuser.
  PGconn* Connect() const {
    PGconn* C = PQconnectdb(TPgTestServer::Server().ConnInfo(FSchemaName).c_str());
    EXPECT_EQ(PQstatus(C), CONNECTION_OK) << PQerrorMessage(C);
    return C;
  }
  // Asks Sql (one boolean) again and again until it is true; false after ten seconds.
  static bool WaitFor(PGconn* C, const std::string& Sql) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < Until) {
      PGresult* R = PQexec(C, Sql.c_str());
      const bool Yes =
          PQresultStatus(R) == PGRES_TUPLES_OK && PQntuples(R) == 1 && PQgetvalue(R, 0, 0)[0] == 't';
      PQclear(R);
      if (Yes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Cuts, on this process's side, every connection it has to the test server except Keep's: the
  // server goes on with what it was doing and finds nobody to answer.
  static void CutConnections(std::initializer_list<PGconn*> Keep) {
    const std::string Socket = ServerSocket();
    for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      const int Fd = std::atoi(Entry.path().filename().c_str());
      sockaddr_un Peer{};
      socklen_t Length = sizeof Peer;
      if (getpeername(Fd, reinterpret_cast<sockaddr*>(&Peer), &Length) != 0 || Peer.sun_family != AF_UNIX ||
          Socket != Peer.sun_path)
        continue;
      if (std::none_of(Keep.begin(), Keep.end(), [&](PGconn* C) { return PQsocket(C) == Fd; }))
        shutdown(Fd, SHUT_RDWR);
    }
  }
};
