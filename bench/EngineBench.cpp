// Benchmarks of the record engine against direct SQLite C API peers, on the same generated
// customer data (1,000,000 records unless a count is given as the first argument or in
// QF_BENCH_RECORDS). Prints one line per workload:
//   BENCH <name> ours_ms=<a> peer_ms=<b> ratio=<a/b>
//   BENCH rss_1m ours_mb=<peak resident MB with the table open and every record read>
//                peer_mb=<size of the SQLite file> ratio=<a/b>
// From ten million records on the lines end in _10m and only open_10m, window_10m and rss_10m run
// (rss_10m: resident MB with the table open and one window read, as a person first sees it; every
// record read would take several times the file). QF_BENCH_DATA=<folder> keeps the generated data
// there for the next run (see BenchData.h).
// Timed workloads take the median of three runs, except post_10k, which alternates ours and the
// peer in four blocks so disk noise falls on both (QF_BENCH_POSTS sets another number of posts).
// Progress goes to standard error.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "bench/BenchData.h"
#include "bench/BenchTiming.h"
#include "bench/PeerWorkloads.h"
#include "engine/FileDataSet.h"
#include "platform/recordengine/RecordEngine.h"

using namespace qf;

namespace {

using bench::Median3;
using bench::MsSince;
using bench::Print;
using bench::TClock;

TComPtr<IFileDataSet> OpenOurs(const TBenchData& D) {
  TComPtr<IFileDataSet> E = CoFileDataSet::Create();
  E->SetSchemaFileName(D.SchemaFile);
  E->Open();
  return E;
}

size_t ScanAll(IFileDataSet& E) {
  size_t Bytes = 0;
  E.First();
  while (true) {
    Bytes += ReadRecord(E);
    if (E.GetEof() == true) break;
    E.Next();
  }
  return Bytes;
}

long StatusKb(const char* Field) {
  std::ifstream In("/proc/self/status");
  std::string Line;
  while (std::getline(In, Line))
    if (Line.rfind(Field, 0) == 0) return std::atol(Line.c_str() + std::string(Field).size());
  return -1;
}

// Runs in a fresh process so nothing of the benchmark's own data counts.
int RssChild(const std::string& Schema, bool Scan) {
  CoInitialize();
  RegisterRecordEngine();
  TBenchData D;
  D.SchemaFile = Schema;
  auto E = OpenOurs(D);
  const long AfterOpen = StatusKb("VmRSS:");
  if (Scan) {
    ScanAll(*E);
  } else {
    E->GotoRecNo(E->GetRecordCount().ToInteger() / 2);
    for (int I = 0; I < 10; ++I, E->StepNext()) ReadRecord(*E);
  }
  std::printf("%ld %ld\n", AfterOpen, StatusKb("VmHWM:"));
  return 0;
}

void MeasureRss(const TBenchData& D, bool Scan, const std::string& Name) {
  const std::string Command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " +
                              (Scan ? "--rss-child" : "--rss-open-child") + " '" + D.SchemaFile + "'";
  FILE* Out = popen(Command.c_str(), "r");
  long AfterOpen = 0, Peak = 0;
  if (Out == nullptr || std::fscanf(Out, "%ld %ld", &AfterOpen, &Peak) != 2) {
    std::fprintf(stderr, "the memory measurement failed\n");
    if (Out) pclose(Out);
    return;
  }
  pclose(Out);
  const double FileMb = static_cast<double>(std::filesystem::file_size(D.OurFile)) / (1024.0 * 1024.0);
  const double PeakMb = static_cast<double>(Peak) / 1024.0;
  std::printf("# resident after Open, before any field is read: %.1f MB\n", static_cast<double>(AfterOpen) / 1024.0);
  std::printf("BENCH %s ours_mb=%.1f peer_mb=%.1f ratio=%.3f\n", Name.c_str(), PeakMb, FileMb, PeakMb / FileMb);
  std::fflush(stdout);
}

// A thousand windows of 10 records at random places: a jump, nine steps back, ten records read.
void TimeWindows(const TBenchData& D, int64_t Records, std::mt19937& Rng, const std::string& Name) {
  std::vector<int32_t> Windows(1000);
  for (int32_t& P : Windows) P = static_cast<int32_t>(10 + Rng() % static_cast<uint32_t>(Records - 9));
  const double WindowOurs = Median3([&] {
    auto E = OpenOurs(D);
    return ReadWindows(*E, Windows);
  });
  const double WindowPeer = Median3([&] {
    TPeer Peer(D.PeerFile);
    const auto T = TClock::now();
    for (int32_t P : Windows) Peer.Window(D.Keys[static_cast<size_t>(P - 10)]);
    return MsSince(T);
  });
  Print(Name.c_str(), WindowOurs, WindowPeer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--rss-child") return RssChild(argv[2], true);
  if (argc == 3 && std::string(argv[1]) == "--rss-open-child") return RssChild(argv[2], false);
  const int64_t Records = bench::RecordCount(argc, argv, 20);
  if (Records == 0) return 2;
  const bool Huge = Records >= 10000000;
  auto Name = [Records](const char* Base) { return BenchName(Base, Records); };

  const TBenchFolder Data(Records);
  const TBenchData& D = Data.Data();
  std::printf("# records: %lld; our file %.1f MB, peer file %.1f MB\n", static_cast<long long>(Records),
              static_cast<double>(std::filesystem::file_size(D.OurFile)) / 1048576.0,
              static_cast<double>(std::filesystem::file_size(D.PeerFile)) / 1048576.0);
  CoInitialize();
  RegisterRecordEngine();
  std::mt19937 Rng(2024);

  MeasureRss(D, !Huge, Name("rss"));

  {  // warm the operating system's cache for both files
    OpenOurs(D);
    TPeer(D.PeerFile).Scan();
  }

  const double OpenOursMs = Median3([&] {
    const auto T = TClock::now();
    auto E = OpenOurs(D);
    ReadRecord(*E);
    const double Ms = MsSince(T);
    return Ms;
  });
  const double OpenPeerMs = Median3([&] {
    const auto T = TClock::now();
    TPeer(D.PeerFile).ReadKeys(false);
    return MsSince(T);
  });
  Print(Name("open").c_str(), OpenOursMs, OpenPeerMs);
  if (Huge) {
    TimeWindows(D, Records, Rng, Name("window"));
    return 0;
  }

  {
    auto E = OpenOurs(D);
    TPeer Peer(D.PeerFile);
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
    Print(Name("filter").c_str(), FilterOurs, FilterPeer);

    const double DescOurs = Median3([&] {
      const auto T = TClock::now();
      E->SetOrderByDesc(true);
      const double Ms = MsSince(T);
      E->SetOrderByDesc(false);
      return Ms;
    });
    const double DescPeer = Median3([&] {
      const auto T = TClock::now();
      Peer.ReadKeys(true);
      return MsSince(T);
    });
    Print(Name("order_desc").c_str(), DescOurs, DescPeer);
  }

  const double ScanOurs = Median3([&] {
    auto E = OpenOurs(D);
    const auto T = TClock::now();
    ScanAll(*E);
    return MsSince(T);
  });
  const double ScanPeer = Median3([&] {
    TPeer Peer(D.PeerFile);
    const auto T = TClock::now();
    Peer.Scan();
    return MsSince(T);
  });
  Print(Name("scan").c_str(), ScanOurs, ScanPeer);

  TimeWindows(D, Records, Rng, Name("window"));

  {
    auto E = OpenOurs(D);
    TPeer Peer(D.PeerFile);
    const TPostTimes Times =
        TimePosts(*E, [&](const std::vector<std::string>& Fields) { Peer.Insert(Fields); }, Records, Rng);
    Print("post_10k", Times.Ours, Times.Peer);
  }

  return 0;
}
