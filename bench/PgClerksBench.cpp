// Many clerks on one PostgreSQL server: N programs (separate processes, each with its own engine
// and connection) post and read at a brisk clerk's pace on one table with the live window on,
// and the run measures what each of them feels and what the server pays:
//
//   BENCH pg_clerks_<N> post_p50_ms=<a> post_p99_ms=<b> shown_p50_ms=<c> shown_p99_ms=<d>
//         server_cpu_s=<e> server_cpu_pct=<f> lost=<g> missed=<h>
//
// post: the time a clerk waits for Post (from the first attempt to the one that stored the
// record, a busy refusal and the clerk's retry included). shown: the time from the end of a post
// to the moment another program has the change in its view, where its window shows it (every
// other clerk measures every post). server_cpu: the processor seconds of the server (postmaster
// and every backend) over the posting period, and that as a share of the whole machine (every
// core). lost: posted records that are not in the table with their last value at the end, or
// records there that nobody posted. missed: changes that some clerk never took in, although it
// kept looking for a few seconds after the posting stopped.
//
// The table holds 10,000 generated customers and 4 records of each clerk's own. A clerk posts
// every 1 to 2 seconds: a third of the posts insert a new customer, the others edit one of its own
// 4 records; in between it moves (a step, a page of ten, or a jump) every 0.3 to 0.7 seconds and
// reads the window of ten records there, as the grid repaints it. Its live window works as the
// demo's data source does (controls/OthersChangesWatch): it waits on the engine's change signal
// and, when another program changed the table, takes the changes in (GetResyncCount and
// ResyncStep) and repaints its window, at most once every 250 ms; its own moves and posts take
// changes in as well. After each take-in the clerk looks at every other clerk's next post in its
// view: a post's number is written into the record's Contact field (an insert's number is in its
// key too), and which record each post goes to follows from the clerk and the number, so every
// program knows where to look without asking the server. Times are the machine's monotonic clock,
// which every process shares.
//
// The server is a throw-away cluster the program starts (as the storage tests do), with durable
// commits (fsync on, as a server in use runs) and room for the connections. The same binary is
// the coordinator and, started with --clerk, one clerk.
//
//   qf_pg_clerks_bench [seconds per round, default 60] [clerk counts, default 50 200]
#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchData.h"
#include "engine/FileDataSet.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/recordengine/RecordStore.h"
#include "tests/support/PgTestServer.h"

using namespace qf;

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int64_t FillerRecords = 10000;
constexpr int OwnRecords = 4;         // each clerk's records that its edits go to
constexpr int MaxPosts = 9990;        // an insert's number is the last four digits of its key
constexpr auto LookMs = 250ms;        // the live window's rest between two take-ins, as the demo's
constexpr auto GraceAfterPosts = 5s;  // clerks keep looking this long after the posting stops

int64_t Ns(TClock::time_point T) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(T.time_since_epoch()).count();
}

// Where clerk C's post number S goes: a new record (Insert) or an edit of its own record Own.
struct TAction {
  bool Insert;
  int Own;
};
TAction ActionOf(int Clerk, int Seq) {
  uint64_t X = static_cast<uint64_t>(Clerk) * 1000003u + static_cast<uint64_t>(Seq) + 0x9E3779B97F4A7C15ull;
  X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
  X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
  X ^= X >> 31;
  return TAction{X % 3 == 0, static_cast<int>((X >> 8) % OwnRecords)};
}
// Clerk C's keys: "2", the clerk in three digits, four more: the post number of an insert, or
// 9990 and on for its own records; all after the generated customers (10000000 and on).
std::string ClerkKey(int Clerk, int Number) {
  char Key[32];
  std::snprintf(Key, sizeof Key, "2%03d%04d", Clerk, Number);
  return Key;
}
std::string OwnKey(int Clerk, int Own) { return ClerkKey(Clerk, MaxPosts + Own); }

// ---- One clerk -------------------------------------------------------------------------------

// One post of a clerk, as the clerk writes it down and the coordinator reads it back: its number,
// whether it inserted, the clerk's own record it changed, when it started and ended, and the tries
// it took.
struct TClerkPost {
  int Seq;
  bool Insert;
  int Own;
  int64_t StartNs, EndNs;
  int Attempts;
};

struct TClerkArgs {
  std::string SchemaFile, OutFile;
  int Clerk = 0, Clerks = 0, ReadyFd = -1, GoFd = -1;
  int64_t PostingMs = 60000;
};

class TClerk {
 public:
  explicit TClerk(const TClerkArgs& A) : FArgs(A), FRng(static_cast<uint32_t>(7919 * A.Clerk + 17)) {}

  int Run() {
    Open();
    Locate();
    // Ready; then wait for the coordinator to let every clerk go at once (the pipe's end closes).
    const char One = 1;
    if (write(FArgs.ReadyFd, &One, 1) != 1) throw std::runtime_error("cannot tell the coordinator");
    close(FArgs.ReadyFd);
    char Byte;
    while (read(FArgs.GoFd, &Byte, 1) != 0) {
    }
    const TClock::time_point Go = TClock::now();
    const TClock::time_point EndPosting = Go + std::chrono::milliseconds(FArgs.PostingMs);
    const TClock::time_point Stop = EndPosting + GraceAfterPosts;
    rusage Before{};
    getrusage(RUSAGE_SELF, &Before);
    bool CpuTaken = false;
    rusage During{};

    TClock::time_point NextPost = Go + Between(0ms, 2000ms);
    TClock::time_point NextMove = Go + Between(300ms, 700ms);
    TClock::time_point LastShown = Go - 1h, LookAgain = TClock::time_point::max();
    const int Signal = FChanges->ChangeSignal();
    for (;;) {
      TClock::time_point Now = TClock::now();
      if (!CpuTaken && Now >= EndPosting) {
        getrusage(RUSAGE_SELF, &During);
        CpuTaken = true;
      }
      if (Now >= Stop) break;
      TClock::time_point Wake = std::min({Stop, NextMove, LookAgain, Now < EndPosting ? NextPost : Stop});
      if (!CpuTaken) Wake = std::min(Wake, EndPosting);
      const auto Wait = std::chrono::duration_cast<std::chrono::milliseconds>(Wake - Now).count();
      pollfd P{Signal, POLLIN, 0};
      const int Ready = poll(&P, Signal >= 0 ? 1 : 0, static_cast<int>(std::max<int64_t>(Wait, 0)));
      Now = TClock::now();
      if (Ready > 0 || Now >= LookAgain) {
        // The demo's watch: a look that reads no records, then a take-in when rested.
        LookAgain = TClock::time_point::max();
        if (FChanges->OthersChanged()) {
          if (Now - LastShown >= LookMs - LookMs / 5) {
            const int Count = FE->GetResyncCount().ToInteger();
            for (int I = 0; I < Count; ++I) FE->ResyncStep();
            ReadWindow();
            Look();
            LastShown = Now;
          } else {
            LookAgain = Now + LookMs;
          }
        }
      }
      if (Now >= NextMove) {
        Move();
        NextMove = TClock::now() + Between(300ms, 700ms);
      }
      if (Now < EndPosting && Now >= NextPost && FPosts.size() < MaxPosts) {
        Post(static_cast<int>(FPosts.size()) + 1);
        Look();
        NextPost = TClock::now() + Between(1000ms, 2000ms);
      }
    }
    // Whatever came last.
    const int Count = FE->GetResyncCount().ToInteger();
    for (int I = 0; I < Count; ++I) FE->ResyncStep();
    Look();
    Write(Before, CpuTaken ? During : Before);
    FE->Close();
    return 0;
  }

 private:
  std::chrono::milliseconds Between(std::chrono::milliseconds Low, std::chrono::milliseconds High) {
    return std::chrono::milliseconds(std::uniform_int_distribution<int64_t>(Low.count(), High.count())(FRng));
  }

  void Open() {
    CoInitialize();
    RegisterRecordEngine();
    // Many programs opening at once take turns at the table's checks; a clerk tries again.
    for (int Try = 0;; ++Try) {
      try {
        FE = CoFileDataSet::Create();
        FE->SetSchemaFileName(FArgs.SchemaFile);
        FE->SetEngineOptionA(false);  // moves take other programs' changes in, as the data set's do
        FE->SetEngineOptionB(false);  // posts wait for the disk, as the data set's do
        FE->Open();
        break;
      } catch (const EEngineError&) {
        if (Try == 10) throw;
        std::this_thread::sleep_for(Between(100ms, 500ms));
      }
    }
    FChanges = OthersChangesOf(FE.Get());
    if (!FChanges) throw std::runtime_error("the engine offers no live window");
  }

  // Bookmarks of every clerk's own records: before anyone posts they follow the generated ones.
  void Locate() {
    FMarks.assign(static_cast<size_t>(FArgs.Clerks), {});
    FNext.assign(static_cast<size_t>(FArgs.Clerks), 1);
    for (int C = 0; C < FArgs.Clerks; ++C)
      for (int K = 0; K < OwnRecords; ++K) {
        FE->GotoRecNo(static_cast<int32_t>(FillerRecords + C * OwnRecords + K + 1));
        if (FE->GetFieldValue("CustNo").ToString() != OwnKey(C, K))
          throw std::runtime_error("record " + OwnKey(C, K) + " is not where it was put");
        FMarks[static_cast<size_t>(C)][static_cast<size_t>(K)] = FChanges->GetBookmark();
      }
    FE->First();
  }

  void Post(int Seq) {
    const TAction A = ActionOf(FArgs.Clerk, Seq);
    if (A.Insert) {
      std::vector<std::string> Fields;
      MakeCustomer(FArgs.Clerk * 10000 + Seq, Fields);
      Fields[0] = ClerkKey(FArgs.Clerk, Seq);
      Fields[11] = std::to_string(Seq);
      FE->Insert();
      for (size_t F = 0; F < Fields.size(); ++F) FE->SetFieldValue(CustomerFields()[F], Fields[F]);
    } else {
      FE->GotoRecNo(FChanges->BookmarkRecNo(FMarks[static_cast<size_t>(FArgs.Clerk)][static_cast<size_t>(A.Own)]));
      FE->Edit();
      FE->SetFieldValue("Contact", std::to_string(Seq));
      FE->SetFieldValue("Phone", "555-" + std::to_string(1000 + Seq % 9000));
    }
    const TClock::time_point Start = TClock::now();
    int Attempts = 0;
    for (;;) {
      ++Attempts;
      try {
        FE->Post();
        break;
      } catch (const EEngineError& E) {
        // Busy: the clerk is told and saves again a moment later.
        if (Attempts == 1) FFirstError = E.what();
        ++FRefused;
        if (Attempts == 20) throw;
        std::this_thread::sleep_for(Between(200ms, 500ms));
      }
    }
    const TClock::time_point End = TClock::now();
    FPosts.push_back({Seq, A.Insert, A.Own, Ns(Start), Ns(End), Attempts});
  }

  // A move as a clerk makes one: a step, a page, or a jump; the moves take changes in.
  void Move() {
    const int Count = FE->GetRecordCount().ToInteger();
    const auto Kind = std::uniform_int_distribution<int>(0, 9)(FRng);
    if (Kind < 6) {
      if (Kind % 2 && FE->GetRecNo().ToInteger() > 1)
        FE->Prior();
      else
        FE->Next();
    } else if (Kind < 8) {
      for (int I = 0; I < 10; ++I) FE->Next();
    } else {
      FE->GotoRecNo(std::uniform_int_distribution<int>(1, std::max(Count - 1, 1))(FRng));
      FE->Next();
    }
    ReadWindow();
    Look();
  }

  // The grid's repaint: the ten records from the current one.
  void ReadWindow() {
    const int32_t At = FE->GetRecNo().ToInteger();
    if (At < 1) return;
    const int32_t Count = FE->GetRecordCount().ToInteger();
    const int32_t Start = std::max(1, std::min(At, Count - 9));
    for (int32_t R = Start; R < Start + 10 && R <= Count; ++R) {
      FE->GotoRecNo(R);
      for (const std::string& F : CustomerFields()) FWindowBytes += FE->GetFieldValue(F).ToString().size();
    }
    FE->GotoRecNo(At);
  }

  // Notes every other clerk's posts that this program's view holds now, in each clerk's order.
  void Look() {
    const int32_t At = FE->GetRecNo().ToInteger();
    const int64_t Now = Ns(TClock::now());
    for (int C = 0; C < FArgs.Clerks; ++C) {
      if (C == FArgs.Clerk) continue;
      auto& Marks = FMarks[static_cast<size_t>(C)];
      int& Seq = FNext[static_cast<size_t>(C)];
      while (Seq < MaxPosts) {
        const TAction A = ActionOf(C, Seq);
        bool Seen = false;
        if (A.Insert) {
          // A clerk's inserts lie just before its own records, in the order it posted them; later
          // ones may have come in with this one.
          const std::string Key = ClerkKey(C, Seq);
          for (int32_t At = FChanges->BookmarkRecNo(Marks[0]) - 1; At >= 1; --At) {
            FE->GotoRecNo(At);
            const std::string Here = FE->GetFieldValue("CustNo").ToString();
            Seen = Here == Key;
            if (Here <= Key || Here.compare(0, 4, Key, 0, 4) != 0) break;
          }
        } else {
          const int32_t Own = FChanges->BookmarkRecNo(Marks[static_cast<size_t>(A.Own)]);
          if (Own > 0) {
            FE->GotoRecNo(Own);
            Seen = std::atoll(FE->GetFieldValue("Contact").ToString().c_str()) >= Seq;
          }
        }
        if (!Seen) break;
        FSeen.push_back({C, Seq, Now});
        ++Seq;
      }
    }
    if (At > 0) FE->GotoRecNo(At);
  }

  void Write(const rusage& Before, const rusage& After) {
    std::ofstream Out(FArgs.OutFile);
    for (const TPost& P : FPosts)
      Out << "P " << P.Seq << ' ' << (P.Insert ? 'I' : 'E') << ' ' << P.Own << ' ' << P.StartNs << ' ' << P.EndNs << ' '
          << P.Attempts << '\n';
    for (const TSeen& S : FSeen) Out << "S " << S.Clerk << ' ' << S.Seq << ' ' << S.AtNs << '\n';
    for (int C = 0; C < FArgs.Clerks; ++C) Out << "M " << C << ' ' << FNext[static_cast<size_t>(C)] - 1 << '\n';
    auto Seconds = [](const timeval& T) { return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) / 1e6; };
    Out << "R " << (Seconds(After.ru_utime) - Seconds(Before.ru_utime)) + (Seconds(After.ru_stime) - Seconds(Before.ru_stime))
        << ' ' << FRefused << '\n';
    if (!FFirstError.empty()) {
      std::string Line = FFirstError;
      std::replace(Line.begin(), Line.end(), '\n', ' ');
      Out << "X " << Line << '\n';
    }
    if (!Out) throw std::runtime_error("cannot write " + FArgs.OutFile);
  }

  using TPost = TClerkPost;
  struct TSeen {
    int Clerk, Seq;
    int64_t AtNs;
  };

  TClerkArgs FArgs;
  std::mt19937 FRng;
  TComPtr<IFileDataSet> FE;
  TComPtr<IOthersChanges> FChanges;
  std::vector<std::array<std::string, OwnRecords>> FMarks;
  std::vector<int> FNext;  // each clerk's first post not yet seen
  std::vector<TPost> FPosts;
  std::vector<TSeen> FSeen;
  int FRefused = 0;
  std::string FFirstError;
  size_t FWindowBytes = 0;
};

// ---- The coordinator -------------------------------------------------------------------------


// Durable commits and room for every clerk: settings that take a restart (pg_ctl keeps the
// server's options).
bool Profiling() {
  const char* P = getenv("QF_CLERKS_PROFILE");
  return P && *P && std::string(P) != "0";
}

void PrepareServer(TPgTestServer& Server, int MaxClerks) {
  Server.Exec("ALTER SYSTEM SET fsync = on");
  Server.Exec("ALTER SYSTEM SET max_connections = " + std::to_string(MaxClerks + 30));
  if (Profiling()) Server.Exec("ALTER SYSTEM SET shared_preload_libraries = 'pg_stat_statements'");
  const std::string Data = Server.Folder() + "/data";
  if (Server.Run({Server.Bin("pg_ctl"), "-D", Data, "-l", Server.Folder() + "/server.log", "-m", "fast", "-w", "-t", "60",
                        "restart"}) != 0)
    throw std::runtime_error("the server did not restart with room for the clerks");
  if (Profiling()) Server.Exec("CREATE EXTENSION pg_stat_statements");
}

// With QF_CLERKS_PROFILE=1 the run says where the server's time goes: the statements that took
// most of it (pg_stat_statements), and what the clerks' backends were waiting for, sampled every
// 100 ms over the posting period.
class TProfile {
 public:
  explicit TProfile(const TPgTestServer& Server) {
    if (!Profiling()) return;
    FDb = PQconnectdb(Server.ConnInfo().c_str());
    if (PQstatus(FDb) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(FDb));
    PQclear(PQexec(FDb, "SELECT pg_stat_statements_reset()"));
  }
  ~TProfile() { PQfinish(FDb); }
  TProfile(const TProfile&) = delete;
  TProfile& operator=(const TProfile&) = delete;

  void WaitUntil(TClock::time_point Until) {
    while (FDb && TClock::now() + 100ms < Until) {
      std::this_thread::sleep_for(100ms);
      PGresult* R = PQexec(FDb,
                           "SELECT coalesce(wait_event_type || ':' || wait_event, 'running') FROM pg_stat_activity "
                           "WHERE backend_type = 'client backend' AND state = 'active' AND pid <> pg_backend_pid()");
      for (int I = 0; I < PQntuples(R); ++I) ++FWaits[PQgetvalue(R, I, 0)];
      ++FSamples;
      PQclear(R);
    }
    std::this_thread::sleep_until(Until);
  }

  void Print() {
    if (!FDb) return;
    std::printf("# busy backends per sample (of %d samples):", FSamples);
    for (const auto& [What, Count] : FWaits) std::printf(" %s=%.2f", What.c_str(), static_cast<double>(Count) / FSamples);
    std::printf("\n");
    PGresult* R = PQexec(FDb,
                         "SELECT calls, total_exec_time, left(regexp_replace(query, '\\s+', ' ', 'g'), 90) FROM "
                         "pg_stat_statements ORDER BY total_exec_time DESC LIMIT 12");
    for (int I = 0; I < PQntuples(R); ++I)
      std::printf("# server: %8s calls %9.0f ms  %s\n", PQgetvalue(R, I, 0), std::atof(PQgetvalue(R, I, 1)),
                  PQgetvalue(R, I, 2));
    PQclear(R);
  }

 private:
  PGconn* FDb = nullptr;
  std::map<std::string, int> FWaits;
  int FSamples = 0;
};

pid_t PostmasterOf(const TPgTestServer& Server) {
  std::ifstream In(Server.Folder() + "/data/postmaster.pid");
  long Pid = 0;
  In >> Pid;
  if (Pid <= 0) throw std::runtime_error("no postmaster.pid");
  return static_cast<pid_t>(Pid);
}

// The processor seconds of the postmaster and its children: those still running, and those it
// has already waited for (its children's times).
double ServerCpuSeconds(pid_t Postmaster) {
  const double Tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  double Total = 0;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
    const std::string Name = Entry.path().filename().string();
    if (Name.empty() || !std::isdigit(static_cast<unsigned char>(Name[0]))) continue;
    std::ifstream In(Entry.path() / "stat");
    std::string Stat;
    std::getline(In, Stat);
    const size_t Close = Stat.rfind(')');
    if (Close == std::string::npos) continue;
    std::istringstream Fields(Stat.substr(Close + 2));
    std::vector<std::string> F;
    for (std::string S; Fields >> S && F.size() < 15;) F.push_back(S);
    if (F.size() < 15) continue;  // F[0] is the state (field 3), F[1] the parent (field 4)
    const long Pid = std::atol(Name.c_str());
    const long Parent = std::atol(F[1].c_str());
    if (Pid != Postmaster && Parent != Postmaster) continue;
    double Ticks = std::atof(F[11].c_str()) + std::atof(F[12].c_str());  // utime, stime
    if (Pid == Postmaster) Ticks += std::atof(F[13].c_str()) + std::atof(F[14].c_str());  // cutime, cstime
    Total += Ticks / Tick;
  }
  return Total;
}

double Percentile(std::vector<double>& V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t I = static_cast<size_t>(std::ceil(P / 100.0 * static_cast<double>(V.size())));
  return V[std::min(V.size() - 1, I == 0 ? 0 : I - 1)];
}

std::string SelfPath() {
  std::error_code Ec;
  const auto P = std::filesystem::read_symlink("/proc/self/exe", Ec);
  if (Ec) throw std::runtime_error("cannot find this program's file");
  return P.string();
}

struct TClerkResult {
  using TPost = TClerkPost;
  std::vector<TPost> Posts;                         // in number order
  std::vector<std::array<int64_t, 3>> Seen;          // clerk, number, when
  std::vector<int> SeenUpTo;                         // per clerk
  double CpuS = 0;
  int Refused = 0;
  std::string Error;
};

TClerkResult ReadResult(const std::string& File, int Clerks) {
  TClerkResult R;
  R.SeenUpTo.assign(static_cast<size_t>(Clerks), 0);
  std::ifstream In(File);
  if (!In) throw std::runtime_error("a clerk left no results: " + File);
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream S(Line.substr(std::min<size_t>(2, Line.size())));
    switch (Line[0]) {
      case 'P': {
        TClerkResult::TPost P{};
        char Kind = 0;
        S >> P.Seq >> Kind >> P.Own >> P.StartNs >> P.EndNs >> P.Attempts;
        P.Insert = Kind == 'I';
        R.Posts.push_back(P);
        break;
      }
      case 'S': {
        std::array<int64_t, 3> A{};
        S >> A[0] >> A[1] >> A[2];
        R.Seen.push_back(A);
        break;
      }
      case 'M': {
        int C = 0, Up = 0;
        S >> C >> Up;
        if (C >= 0 && C < Clerks) R.SeenUpTo[static_cast<size_t>(C)] = Up;
        break;
      }
      case 'R': S >> R.CpuS >> R.Refused; break;
      case 'X': R.Error = Line.substr(2); break;
      default: break;
    }
  }
  return R;
}

// Every posted record in the table with its last value, and nothing else of the clerks there.
int64_t CountLost(const std::string& ConnInfo, int Clerks, const std::vector<TClerkResult>& Results) {
  std::map<std::string, std::string> Expected;  // key -> Contact
  for (int C = 0; C < Clerks; ++C) {
    for (int K = 0; K < OwnRecords; ++K) Expected[OwnKey(C, K)] = "0";
    for (const auto& P : Results[static_cast<size_t>(C)].Posts)
      Expected[P.Insert ? ClerkKey(C, P.Seq) : OwnKey(C, P.Own)] = std::to_string(P.Seq);
  }
  PGconn* Db = PQconnectdb(ConnInfo.c_str());
  if (PQstatus(Db) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(Db));
  PGresult* R = PQexec(Db, "SELECT \"CustNo\", \"Contact\" FROM customer");
  if (PQresultStatus(R) != PGRES_TUPLES_OK) {
    const std::string Message = PQresultErrorMessage(R);
    PQclear(R);
    PQfinish(Db);
    throw std::runtime_error("reading the table back: " + Message);
  }
  int64_t Lost = 0, Generated = 0;
  for (int I = 0; I < PQntuples(R); ++I) {
    const std::string Key = PQgetvalue(R, I, 0);
    const auto It = Expected.find(Key);
    if (It == Expected.end()) {
      if (Key[0] == '1') ++Generated;
      else ++Lost;  // a record nobody posted
      continue;
    }
    if (It->second != PQgetvalue(R, I, 1)) ++Lost;
    Expected.erase(It);
  }
  PQclear(R);
  PQfinish(Db);
  return Lost + static_cast<int64_t>(Expected.size()) + (FillerRecords - Generated);
}

void RunRound(TPgTestServer& Server, int Clerks, int64_t PostingMs) {
  const std::string SchemaName = "clerks" + std::to_string(Clerks);
  Server.Exec("CREATE SCHEMA " + SchemaName);
  const std::string ConnInfo = Server.ConnInfo(SchemaName);
  std::string Folder = (std::filesystem::temp_directory_path() / "qf_pgclerks_XXXXXX").string();
  if (mkdtemp(Folder.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string SchemaFile = Folder + "/customer.SFD";
  {
    std::ofstream Out(SchemaFile);
    Out << "table customer\ndata postgresql:" << ConnInfo << "\n";
    const int Sizes[] = {8, 40, 40, 40, 20, 20, 10, 20, 15, 15, 8, 30, 20};
    for (size_t I = 0; I < 13; ++I) Out << "field " << CustomerFields()[I] << " " << Sizes[I] << (I == 0 ? " key\n" : "\n");
  }
  {
    const TSchema Schema = LoadSchemaFile(SchemaFile);
    const auto Store = OpenRecordStore(Schema, true);
    int64_t Next = 0;
    Store->Import([&](std::vector<std::string>& Fields) {
      if (Next == FillerRecords + int64_t{Clerks} * OwnRecords) return false;
      if (Next < FillerRecords) {
        MakeCustomer(Next, Fields);
      } else {
        const int64_t Own = Next - FillerRecords;
        MakeCustomer(Next, Fields);
        Fields[0] = OwnKey(static_cast<int>(Own / OwnRecords), static_cast<int>(Own % OwnRecords));
        Fields[11] = "0";
      }
      ++Next;
      return true;
    });
  }
  Server.Exec("VACUUM ANALYZE " + SchemaName + ".customer");
  std::fprintf(stderr, "starting %d clerks ...\n", Clerks);

  int Ready[2], Go[2];
  if (pipe2(Ready, O_CLOEXEC) != 0 || pipe2(Go, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string Self = SelfPath();
  std::vector<pid_t> Pids;
  for (int C = 0; C < Clerks; ++C) {
    const pid_t Pid = fork();
    if (Pid < 0) throw std::runtime_error("fork failed");
    if (Pid == 0) {
      // The clerk keeps Ready's writing end and Go's reading end across exec.
      const int R = dup(Ready[1]), G = dup(Go[0]);
      std::vector<std::string> Args = {Self,
                                       "--clerk",
                                       SchemaFile,
                                       std::to_string(C),
                                       std::to_string(Clerks),
                                       std::to_string(PostingMs),
                                       std::to_string(R),
                                       std::to_string(G),
                                       Folder + "/clerk-" + std::to_string(C) + ".txt"};
      std::vector<char*> Argv;
      for (std::string& A : Args) Argv.push_back(A.data());
      Argv.push_back(nullptr);
      execv(Self.c_str(), Argv.data());
      _exit(127);
    }
    Pids.push_back(Pid);
  }
  close(Ready[1]);
  close(Go[0]);
  int Got = 0;
  char Buffer[256];
  while (Got < Clerks) {
    pollfd P{Ready[0], POLLIN, 0};
    if (poll(&P, 1, 300000) <= 0) throw std::runtime_error("the clerks did not get ready");
    const ssize_t N = read(Ready[0], Buffer, sizeof Buffer);
    if (N <= 0) throw std::runtime_error("a clerk ended before it was ready");
    Got += static_cast<int>(N);
  }
  close(Ready[0]);

  TProfile Profile(Server);
  const pid_t Postmaster = PostmasterOf(Server);
  const double CpuBefore = ServerCpuSeconds(Postmaster);
  const auto Start = TClock::now();
  close(Go[1]);  // go
  Profile.WaitUntil(Start + std::chrono::milliseconds(PostingMs));
  const double ServerCpu = ServerCpuSeconds(Postmaster) - CpuBefore;
  const double Wall = std::chrono::duration<double>(TClock::now() - Start).count();

  int Failed = 0;
  for (pid_t Pid : Pids) {
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) ++Failed;
  }
  if (Failed) throw std::runtime_error(std::to_string(Failed) + " clerks failed");

  std::vector<TClerkResult> Results;
  for (int C = 0; C < Clerks; ++C) Results.push_back(ReadResult(Folder + "/clerk-" + std::to_string(C) + ".txt", Clerks));

  std::vector<double> PostMs, ShownMs;
  int64_t Posts = 0, Refused = 0, Missed = 0, Phantom = 0;
  double ClerksCpu = 0;
  std::string FirstError;
  for (int C = 0; C < Clerks; ++C) {
    const TClerkResult& R = Results[static_cast<size_t>(C)];
    Posts += static_cast<int64_t>(R.Posts.size());
    Refused += R.Refused;
    ClerksCpu += R.CpuS;
    if (FirstError.empty()) FirstError = R.Error;
    for (const auto& P : R.Posts) PostMs.push_back(static_cast<double>(P.EndNs - P.StartNs) / 1e6);
  }
  for (int O = 0; O < Clerks; ++O) {
    const TClerkResult& R = Results[static_cast<size_t>(O)];
    for (const auto& S : R.Seen) {
      const auto& Posted = Results[static_cast<size_t>(S[0])].Posts;
      if (S[1] < 1 || S[1] > static_cast<int64_t>(Posted.size())) {
        ++Phantom;  // seen, but never posted
        continue;
      }
      ShownMs.push_back(static_cast<double>(S[2] - Posted[static_cast<size_t>(S[1] - 1)].EndNs) / 1e6);
    }
    for (int C = 0; C < Clerks; ++C)
      if (C != O)
        Missed += std::max<int64_t>(0, static_cast<int64_t>(Results[static_cast<size_t>(C)].Posts.size()) -
                                           R.SeenUpTo[static_cast<size_t>(C)]);
  }
  const int64_t Lost = CountLost(ConnInfo, Clerks, Results);
  const double PostP50 = Percentile(PostMs, 50), PostP99 = Percentile(PostMs, 99);
  const double PostMax = PostMs.empty() ? 0 : PostMs.back();
  const double ShownP50 = Percentile(ShownMs, 50), ShownP99 = Percentile(ShownMs, 99);
  const double ShownMax = ShownMs.empty() ? 0 : ShownMs.back();
  const double Cores = static_cast<double>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  std::printf("# %d clerks for %.0f s: %lld posts (%.1f/s), %lld refused and saved again, %zu changes shown of %lld to "
              "show; post max %.1f ms, shown max %.1f ms; clerks' processor %.1f s (%.0f%% of the machine)\n",
              Clerks, Wall, static_cast<long long>(Posts), static_cast<double>(Posts) / Wall,
              static_cast<long long>(Refused), ShownMs.size(), static_cast<long long>(Posts * (Clerks - 1)), PostMax,
              ShownMax, ClerksCpu, 100.0 * ClerksCpu / (Wall * Cores));
  if (!FirstError.empty()) std::printf("# a refusal: %s\n", FirstError.c_str());
  if (Phantom) std::printf("# %lld changes seen that were never posted\n", static_cast<long long>(Phantom));
  std::printf("BENCH pg_clerks_%d post_p50_ms=%.1f post_p99_ms=%.1f shown_p50_ms=%.1f shown_p99_ms=%.1f "
              "server_cpu_s=%.1f server_cpu_pct=%.0f lost=%lld missed=%lld\n",
              Clerks, PostP50, PostP99, ShownP50, ShownP99, ServerCpu, 100.0 * ServerCpu / (Wall * Cores),
              static_cast<long long>(Lost + Phantom), static_cast<long long>(Missed));
  Profile.Print();
  std::fflush(stdout);
  std::filesystem::remove_all(Folder);
}

int Coordinate(int64_t PostingMs, const std::vector<int>& Counts) {
  std::fprintf(stderr, "starting a throw-away PostgreSQL server ...\n");
  TPgTestServer& Server = TPgTestServer::Server();
  PrepareServer(Server, *std::max_element(Counts.begin(), Counts.end()));
  CoInitialize();
  RegisterRecordEngine();
  std::printf("# clerks on a PostgreSQL server started for the run (%s), fsync on, %lld generated customers, %ld cores\n",
              Server.Folder().c_str(), static_cast<long long>(FillerRecords), sysconf(_SC_NPROCESSORS_ONLN));
  for (int Clerks : Counts) RunRound(Server, Clerks, PostingMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 9 && std::string(argv[1]) == "--clerk") {
      TClerkArgs A;
      A.SchemaFile = argv[2];
      A.Clerk = std::atoi(argv[3]);
      A.Clerks = std::atoi(argv[4]);
      A.PostingMs = std::atoll(argv[5]);
      A.ReadyFd = std::atoi(argv[6]);
      A.GoFd = std::atoi(argv[7]);
      A.OutFile = argv[8];
      return TClerk(A).Run();
    }
    const double Seconds = argc > 1 ? std::atof(argv[1]) : 60;
    std::vector<int> Counts;
    for (int I = 2; I < argc; ++I) Counts.push_back(std::atoi(argv[I]));
    if (Counts.empty()) Counts = {50, 200};
    if (Seconds < 1 || std::any_of(Counts.begin(), Counts.end(), [](int N) { return N < 2 || N > 999; })) {
      std::fprintf(stderr, "usage: %s [seconds per round, default 60] [clerk counts from 2 to 999, default 50 200]\n",
                   argv[0]);
      return 2;
    }
    return Coordinate(static_cast<int64_t>(Seconds * 1000), Counts);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s%s\n", argc > 3 && std::string(argv[1]) == "--clerk" ? "clerk: " : "", E.what());
    return 1;
  }
}
