// Benchmarks of the record engine on a PostgreSQL server against a peer that does the same work
// with libpq directly, on the same server in the same run: a throw-away cluster that the program
// starts for itself (as the storage tests do) and removes at the end. The data are the generated
// customers of the other benchmarks (1,000,000 unless a count is given as the first argument or
// in QF_BENCH_RECORDS): ours in the engine's table, the peer's in a plain table of the same 13
// text columns with a unique key, as an application using libpq would make it. Prints one line
// per workload:
//   BENCH pg_<name> ours_ms=<a> peer_ms=<b> ratio=<a/b>
// Timed workloads take the median of three runs, except post_10k, which alternates ours and the
// peer in four blocks (QF_BENCH_POSTS sets another number of posts). Progress goes to standard
// error.
//
// The timed workloads run with the server's durable commits (fsync on, as a server in use runs),
// although the data are loaded without them. sort_switch_first_1m and sort_switch_1m order the
// view by a field (the first time making the server's index) and read the first window of 10,
// against the peer's ORDER BY field, key LIMIT 10 on an index of its own. post_10k then runs a second round without them:
// post_10k_fsync_off shows what the engine's writes cost the server's processor alone (the
// version, the change log entry, the writers' lock and the notice on top of the peer's insert).
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/BenchData.h"
#include "bench/BenchTiming.h"
#include "engine/FileDataSet.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/recordengine/RecordStore.h"
#include "tests/support/PgTestServer.h"

using namespace qf;

namespace {

using bench::Median3;
using bench::MsSince;
using bench::TClock;

// The server's workloads carry the prefix pg_.
void Print(const char* Name, double Ours, double Peer) { bench::Print(("pg_" + std::string(Name)).c_str(), Ours, Peer); }

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

// The peer: the same work through libpq on the peer table.
class TPgPeer {
 public:
  explicit TPgPeer(const std::string& ConnInfo) : FConn(PQconnectdb(ConnInfo.c_str())) {
    if (PQstatus(FConn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(FConn));
  }
  ~TPgPeer() { PQfinish(FConn); }
  TPgPeer(const TPgPeer&) = delete;
  TPgPeer& operator=(const TPgPeer&) = delete;

  void Exec(const std::string& Sql) { PQclear(Check(PQexec(FConn, Sql.c_str()))); }

  // Every id and key in key order, into memory.
  size_t ReadKeys() {
    PGresult* R = Check(PQexec(FConn, "SELECT id, \"CustNo\" FROM peer ORDER BY \"CustNo\""));
    const int N = PQntuples(R);
    std::vector<int64_t> Ids(static_cast<size_t>(N));
    std::vector<std::string> Keys(static_cast<size_t>(N));
    for (int I = 0; I < N; ++I) {
      Ids[static_cast<size_t>(I)] = std::atoll(PQgetvalue(R, I, 0));
      Keys[static_cast<size_t>(I)].assign(PQgetvalue(R, I, 1), static_cast<size_t>(PQgetlength(R, I, 1)));
    }
    PQclear(R);
    return Keys.size();
  }
  // The ids of the records whose CustNo characters 1-2 lie from 13 to 45.
  // The first ten records in the order of Field, then key, 13 columns copied out.
  size_t OrderedWindow(const std::string& Field) {
    std::string Cols;
    for (size_t I = 0; I < 13; ++I) Cols += (I ? ", " : "") + Quoted(CustomerFields()[I]);
    PGresult* R = Check(PQexec(FConn, ("SELECT " + Cols + " FROM peer ORDER BY " + Quoted(Field) +
                                       " COLLATE \"C\", \"CustNo\" LIMIT 10")
                                          .c_str()));
    size_t Bytes = 0;
    for (int Row = 0; Row < PQntuples(R); ++Row)
      for (int C = 0; C < 13; ++C) Bytes += static_cast<size_t>(PQgetlength(R, Row, C));
    PQclear(R);
    return Bytes;
  }
  size_t FilterIds() {
    PGresult* R = Check(PQexec(FConn,
                               "SELECT id FROM peer WHERE substr(\"CustNo\", 1, 2)::int >= 13 AND "
                               "substr(\"CustNo\", 1, 2)::int <= 45 ORDER BY \"CustNo\""));
    std::vector<int64_t> Ids;
    for (int I = 0; I < PQntuples(R); ++I) Ids.push_back(std::atoll(PQgetvalue(R, I, 0)));
    PQclear(R);
    return Ids.size();
  }
  // Ten records from Key on, 13 columns copied out.
  size_t Window(const std::string& Key) {
    if (!FPrepared) {
      PQclear(Check(PQprepare(FConn, "window", "SELECT * FROM peer WHERE \"CustNo\" >= $1 ORDER BY \"CustNo\" LIMIT 10",
                              1, nullptr)));
      std::string Cols, Vals;
      for (size_t I = 0; I < 13; ++I) {
        Cols += (I ? ", " : "") + Quoted(CustomerFields()[I]);
        Vals += (I ? ", $" : "$") + std::to_string(I + 1);
      }
      PQclear(Check(PQprepare(FConn, "insert", ("INSERT INTO peer (" + Cols + ") VALUES (" + Vals + ")").c_str(), 13,
                              nullptr)));
      FPrepared = true;
    }
    const char* Values[] = {Key.c_str()};
    PGresult* R = Check(PQexecPrepared(FConn, "window", 1, Values, nullptr, nullptr, 0));
    size_t Bytes = 0;
    std::string Copy;
    for (int Row = 0; Row < PQntuples(R); ++Row)
      for (int C = 1; C <= 13; ++C) {
        Copy.assign(PQgetvalue(R, Row, C), static_cast<size_t>(PQgetlength(R, Row, C)));
        Bytes += Copy.size();
      }
    PQclear(R);
    return Bytes;
  }
  // One transaction per record, like the engine's Post.
  void Insert(const std::vector<std::string>& Fields) {
    if (!FPrepared) Window("0");
    const char* Values[13];
    for (size_t I = 0; I < 13; ++I) Values[I] = Fields[I].c_str();
    PQclear(Check(PQexecPrepared(FConn, "insert", 13, Values, nullptr, nullptr, 0)));
  }
  // Loads the generated records through COPY.
  void Load(int64_t Records) {
    Exec("COPY peer (" + ColumnList() + ") FROM STDIN");
    std::vector<std::string> Fields;
    std::string Buffer;
    for (int64_t I = 0; I < Records; ++I) {
      MakeCustomer(I, Fields);
      for (size_t F = 0; F < 13; ++F) {
        if (F) Buffer += '\t';
        for (char C : Fields[F]) {
          if (C == '\\' || C == '\t' || C == '\n' || C == '\r') Buffer += '\\';
          Buffer += C == '\t' ? 't' : C == '\n' ? 'n' : C == '\r' ? 'r' : C;
        }
      }
      Buffer += '\n';
      if (Buffer.size() > (1 << 20) || I + 1 == Records) {
        if (PQputCopyData(FConn, Buffer.data(), static_cast<int>(Buffer.size())) != 1)
          throw std::runtime_error(PQerrorMessage(FConn));
        Buffer.clear();
      }
    }
    if (PQputCopyEnd(FConn, nullptr) != 1) throw std::runtime_error(PQerrorMessage(FConn));
    PQclear(Check(PQgetResult(FConn)));
  }
  static std::string ColumnList() {
    std::string Cols;
    for (size_t I = 0; I < 13; ++I) Cols += (I ? ", " : "") + Quoted(CustomerFields()[I]);
    return Cols;
  }

 private:
  PGresult* Check(PGresult* R) {
    const ExecStatusType S = PQresultStatus(R);
    if (S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK || S == PGRES_COPY_IN) return R;
    const std::string Message = R ? PQresultErrorMessage(R) : PQerrorMessage(FConn);
    PQclear(R);
    throw std::runtime_error("peer: " + Message);
  }

  PGconn* FConn;
  bool FPrepared = false;
};

TComPtr<IFileDataSet> OpenOurs(const std::string& Schema) {
  TComPtr<IFileDataSet> E = CoFileDataSet::Create();
  E->SetSchemaFileName(Schema);
  E->Open();
  return E;
}

// Turns the server's flushing of its log to disk on or off, and waits until the server has
// taken the setting; open connections take it before their next statement.
void SetFsync(const TPgTestServer& Server, bool On) {
  Server.Exec(std::string("ALTER SYSTEM SET fsync = ") + (On ? "on" : "off"));
  Server.Exec("SELECT pg_reload_conf()");
  for (int Try = 0; Try < 100; ++Try) {
    PGconn* C = PQconnectdb(Server.ConnInfo().c_str());
    PGresult* R = PQexec(C, "SHOW fsync");
    const bool Taken = PQresultStatus(R) == PGRES_TUPLES_OK && std::string(PQgetvalue(R, 0, 0)) == (On ? "on" : "off");
    PQclear(R);
    PQfinish(C);
    if (Taken) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the server did not take the setting fsync");
}

int Run(int64_t Records) {
  std::fprintf(stderr, "starting a throw-away PostgreSQL server ...\n");
  TPgTestServer& Server = TPgTestServer::Server();
  Server.Exec("CREATE SCHEMA bench");
  const std::string ConnInfo = Server.ConnInfo("bench");
  std::string Folder = (std::filesystem::temp_directory_path() / "qf_pgbench_XXXXXX").string();
  if (mkdtemp(Folder.data()) == nullptr) return 1;
  const std::string SchemaFile = Folder + "/customer.SFD";
  {
    std::ofstream Out(SchemaFile);
    Out << "table customer\ndata postgresql:" << ConnInfo << "\n";
    const int Sizes[] = {8, 40, 40, 40, 20, 20, 10, 20, 15, 15, 8, 30, 20};
    for (size_t I = 0; I < 13; ++I) Out << "field " << CustomerFields()[I] << " " << Sizes[I] << (I == 0 ? " key\n" : "\n");
  }
  CoInitialize();
  RegisterRecordEngine();

  std::fprintf(stderr, "loading %lld records twice ...\n", static_cast<long long>(Records));
  {
    const TSchema Schema = LoadSchemaFile(SchemaFile);
    const auto Store = OpenRecordStore(Schema, true);
    int64_t Next = 0;
    Store->Import([&](std::vector<std::string>& Fields) {
      if (Next == Records) return false;
      MakeCustomer(Next++, Fields);
      return true;
    });
  }
  TPgPeer Peer(ConnInfo);
  {
    std::string Create = "CREATE TABLE peer (id bigserial PRIMARY KEY";
    for (size_t I = 0; I < 13; ++I)
      Create += ", " + Quoted(CustomerFields()[I]) + " text NOT NULL" + (I == 0 ? " UNIQUE" : "");
    Peer.Exec(Create + ")");
    Peer.Load(Records);
    Peer.Exec("VACUUM ANALYZE peer");
    Peer.Exec("VACUUM ANALYZE customer");
  }
  SetFsync(Server, true);
  std::vector<std::string> Keys;
  Keys.reserve(static_cast<size_t>(Records));
  for (int64_t I = 0; I < Records; ++I) Keys.push_back(std::to_string(10000000 + 50 * I));
  std::printf("# records: %lld on a PostgreSQL server started for the run (%s), fsync on\n",
              static_cast<long long>(Records), Server.Folder().c_str());
  std::mt19937 Rng(2024);

  {  // warm the server's cache for both tables
    OpenOurs(SchemaFile);
    Peer.ReadKeys();
  }
  const double OpenOurs_ = Median3([&] {
    const auto T = TClock::now();
    auto E = OpenOurs(SchemaFile);
    ReadRecord(*E);
    return MsSince(T);
  });
  const double OpenPeer = Median3([&] {  // like the engine's Open, it connects first
    const auto T = TClock::now();
    TPgPeer(ConnInfo).ReadKeys();
    return MsSince(T);
  });
  Print("open_1m", OpenOurs_, OpenPeer);

  {
    auto E = OpenOurs(SchemaFile);
    int32_t Ours = 0;
    size_t Theirs = 0;
    const double FilterOurs = Median3([&] {
      const auto T = TClock::now();
      E->AddFilterCommand("過濾客戶開始條件,CustNo,1,2,>=,13,");
      E->AddFilterCommand("過濾客戶結束條件,CustNo,1,2,<=,45,");
      E->SetFiltered(true);
      Ours = E->GetRecordCount().ToInteger();
      const double Ms = MsSince(T);
      E->SetFiltered(false);
      E->ClearFilterCommands();
      return Ms;
    });
    const double FilterPeer = Median3([&] {
      const auto T = TClock::now();
      Theirs = Peer.FilterIds();
      return MsSince(T);
    });
    if (static_cast<size_t>(Ours) != Theirs) std::fprintf(stderr, "filter counts differ: %d vs %zu\n", Ours, Theirs);
    Print("filter_1m", FilterOurs, FilterPeer);
  }

  std::vector<int32_t> Windows(1000);
  for (int32_t& P : Windows) P = static_cast<int32_t>(10 + Rng() % static_cast<uint32_t>(Records - 9));
  const double WindowOurs = Median3([&] {
    auto E = OpenOurs(SchemaFile);
    return ReadWindows(*E, Windows);
  });
  const double WindowPeer = Median3([&] {
    const auto T = TClock::now();
    for (int32_t P : Windows) Peer.Window(Keys[static_cast<size_t>(P - 10)]);
    return MsSince(T);
  });
  Print("window_1m", WindowOurs, WindowPeer);

  {
    // A field order: the first one makes the server's index; then switches between two fields.
    auto E = OpenOurs(SchemaFile);
    const TComPtr<IFieldOrder> O = FieldOrderOf(E.Get());
    auto Window = [&] {
      for (int32_t R = 1; R <= 10; ++R) {
        E->GotoRecNo(R);
        ReadRecord(*E);
      }
    };
    auto T = TClock::now();
    O->SetViewOrder("Company", false);
    Window();
    const double FirstOurs = MsSince(T);
    T = TClock::now();
    Peer.Exec("CREATE INDEX peer_company ON peer (\"Company\" COLLATE \"C\", \"CustNo\")");
    Peer.OrderedWindow("Company");
    Print("sort_switch_first_1m", FirstOurs, MsSince(T));
    O->SetViewOrder("City", false);
    Peer.Exec("CREATE INDEX peer_city ON peer (\"City\" COLLATE \"C\", \"CustNo\")");
    bool ToCompany = true;
    const double SwitchOurs = Median3([&] {
      const auto S = TClock::now();
      O->SetViewOrder(ToCompany ? "Company" : "City", false);
      Window();
      ToCompany = !ToCompany;
      return MsSince(S);
    });
    ToCompany = true;
    const double SwitchPeer = Median3([&] {
      const auto S = TClock::now();
      Peer.OrderedWindow(ToCompany ? "Company" : "City");
      ToCompany = !ToCompany;
      return MsSince(S);
    });
    Print("sort_switch_1m", SwitchOurs, SwitchPeer);
  }

  {
    auto E = OpenOurs(SchemaFile);
    const TPostTimes Times =
        TimePosts(*E, [&](const std::vector<std::string>& Fields) { Peer.Insert(Fields); }, Records, Rng);
    Print("post_10k", Times.Ours, Times.Peer);
    SetFsync(Server, false);
    const TPostTimes Cpu =
        TimePosts(*E, [&](const std::vector<std::string>& Fields) { Peer.Insert(Fields); }, Records, Rng, 35);
    Print("post_10k_fsync_off", Cpu.Ours, Cpu.Peer);
  }
  std::filesystem::remove_all(Folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t Records = bench::RecordCount(argc, argv, 20);
  if (Records == 0) return 2;
  try {
    return Run(Records);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
}
