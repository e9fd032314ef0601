// The benchmark's data: generated customer records, written once into our table (through the
// record store's import) and once into a peer table, a plain SQLite table of the same 13 TEXT
// columns with a unique key, as an application using SQLite directly would make it.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qf {
struct IFileDataSet;
}  // namespace qf

struct TBenchData {
  std::string Folder;
  std::string SchemaFile;  // ours: schema beside customer.sqlite
  std::string OurFile;
  std::string PeerFile;
  std::vector<std::string> Keys;  // every CustNo, in key order
};

// The demo's 13 customer fields, in order.
const std::vector<std::string>& CustomerFields();
// Record I of the generated data (CustNo = 10000000 + 50 * I: eight digits, key order = I).
void MakeCustomer(int64_t I, std::vector<std::string>& Fields);
// A record whose key lies between generated ones, for posting: CustNo = 10000000 + 50 * Seed +
// Slot, so that rounds of posts with different slots (1 to 49) never repeat a key.
void MakeNewCustomer(int64_t I, uint32_t Seed, std::vector<std::string>& Fields, int Slot = 25);
TBenchData CreateBenchData(const std::string& Folder, int64_t Records);

// The data a benchmark runs on: generated in a new temporary folder, removed again by
// TBenchFolder's destructor, or, when QF_BENCH_DATA names a folder, generated there once and kept:
// a later run on the same record count reads it again (ten million records take minutes to make).
// A kept folder is the benchmark's own: what a run changed in it (a field's index) the benchmark
// puts back itself.
class TBenchFolder {
 public:
  explicit TBenchFolder(int64_t Records);
  ~TBenchFolder();
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  const TBenchData& Data() const { return FData; }
  bool Kept() const { return FKept; }

 private:
  TBenchData FData;
  bool FKept = false;
};

// Reads every field of the current record, as a grid row shows it; gives the bytes read.
size_t ReadRecord(qf::IFileDataSet& E);
// For each window start: a jump there, nine steps back and ten records read, as the grid reads a
// window. Gives the milliseconds of all of them.
double ReadWindows(qf::IFileDataSet& E, const std::vector<int32_t>& Windows);

// The name of a benchmark line for the record count: "open_1m", or "open_10m" from ten million
// records on.
std::string BenchName(const char* Name, int64_t Records);

// post_10k: QF_BENCH_POSTS (default 10,000) new customers, at keys spread over the table, posted
// through the engine (Insert, the 13 fields, Post) and through PeerInsert, in four alternating
// blocks so that both sides meet the same table sizes. Gives the milliseconds of ours and the peer.
// A later round in the same tables takes another Slot.
struct TPostTimes {
  double Ours = 0;
  double Peer = 0;
};
TPostTimes TimePosts(qf::IFileDataSet& Engine, const std::function<void(const std::vector<std::string>&)>& PeerInsert,
                     int64_t Records, std::mt19937& Rng, int Slot = 25);
