/*
 * Generates repeatable customer records and writes them twice: into our table through the record
 * store's import, with a schema file beside it, and into a peer table built directly with the
 * SQLite C API. CreateBenchData writes the schema, imports, then checkpoints both files so that
 * each is complete on disk. TBenchFolder either reuses a kept folder whose "records" marker
 * matches the count or generates the data anew. MakeCustomer depends only on its index, so
 * TimePosts can rebuild each new record once for the engine and once for the peer. ReadRecord and
 * ReadWindows time reads through the engine interface.
 */
#include "bench/BenchData.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/BenchTiming.h"
#include "engine/FileDataSet.h"
#include "platform/recordengine/RecordStore.h"

using namespace qf;

namespace {

// The sizes of these arrays must match the Pick arguments below: 7 cities, 5 countries and 19
// words. Pick(16) reaches only the first 16 words, so addresses and contacts never use the last
// three entries.
const char* const Cities[] = {"台北市", "台中市", "高雄市", "Kapaa Kauai", "Freeport", "Christiansted", "Los Angeles"};
const char* const Countries[] = {"Taiwan", "US", "Bahamas", "Fiji", "Belize"};
const char* const Words[] = {"Dive", "Shoppe", "Unisco", "Sight", "Diver", "Cayman", "Underwater", "Tom", "Sawyer",
                             "Blue", "Jack", "Aqua", "Center", "Makai", "SCUBA", "Ltd", "潛水", "用品", "公司"};

// ROW and DONE count as success, so results of sqlite3_step pass through the same check; anything
// else throws with the connection's message.
void Check(int Rc, sqlite3* Db, const char* What) {
  if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW)
    throw std::runtime_error(std::string(What) + ": " + sqlite3_errmsg(Db));
}

void WritePeer(const std::string& File, int64_t Records) {
  sqlite3* Db = nullptr;
  Check(sqlite3_open(File.c_str(), &Db), Db, "open peer");
  Check(sqlite3_exec(Db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), Db, "wal");
  std::string Create = "CREATE TABLE customer (";
  std::string Insert = "INSERT INTO customer VALUES (";
  const auto& Names = CustomerFields();
  for (size_t I = 0; I < Names.size(); ++I) {
    // The first field becomes the primary key. With two fields this gives "CustNo TEXT NOT NULL
    // PRIMARY KEY, Company TEXT NOT NULL", and the insert gets one "?" per field.
    Create += (I ? ", " : "") + Names[I] + (I == 0 ? " TEXT NOT NULL PRIMARY KEY" : " TEXT NOT NULL");
    Insert += I ? ", ?" : "?";
  }
  Check(sqlite3_exec(Db, (Create + ")").c_str(), nullptr, nullptr, nullptr), Db, "create peer");
  // All rows go into one transaction, so the whole import commits once.
  Check(sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr), Db, "begin");
  sqlite3_stmt* Stmt = nullptr;
  Check(sqlite3_prepare_v2(Db, (Insert + ")").c_str(), -1, &Stmt, nullptr), Db, "prepare peer");
  std::vector<std::string> Fields(Names.size());
  for (int64_t R = 0; R < Records; ++R) {
    MakeCustomer(R, Fields);
    for (size_t I = 0; I < Fields.size(); ++I)
      sqlite3_bind_text(Stmt, static_cast<int>(I + 1), Fields[I].data(), static_cast<int>(Fields[I].size()), SQLITE_STATIC);
    Check(sqlite3_step(Stmt), Db, "insert peer");
    sqlite3_reset(Stmt);
  }
  sqlite3_finalize(Stmt);
  Check(sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr), Db, "commit");
  // The truncating checkpoint folds the WAL into the main file, so its size is measured whole.
  Check(sqlite3_wal_checkpoint_v2(Db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr), Db, "checkpoint");
  sqlite3_close(Db);
}

TBenchData DataIn(const std::string& Folder, int64_t Records) {
  TBenchData D;
  D.Folder = Folder;
  D.SchemaFile = Folder + "/customer.SFD";
  D.OurFile = Folder + "/customer.sqlite";
  D.PeerFile = Folder + "/peer.sqlite";
  D.Keys.reserve(static_cast<size_t>(Records));
  // The same formula as CustNo in MakeCustomer, so Keys[I] is the key of record I. For example, I
  // = 3 gives "10000150".
  for (int64_t I = 0; I < Records; ++I) D.Keys.push_back(std::to_string(10000000 + 50 * I));
  return D;
}

}  // namespace

const std::vector<std::string>& CustomerFields() {
  static const std::vector<std::string> Names = {"CustNo", "Company", "Addr1",   "Addr2",   "City",
                                                 "State",  "Zip",     "Country", "Phone",   "FAX",
                                                 "TaxRate", "Contact", "LastInvoiceDate"};
  return Names;
}

void MakeCustomer(int64_t I, std::vector<std::string>& F) {
  uint64_t X = static_cast<uint64_t>(I) * 0x9E3779B97F4A7C15ull + 12345;
  auto Pick = [&X](uint64_t N) {
    X ^= X >> 29;
    X *= 0xBF58476D1CE4E5B9ull;
    X ^= X >> 32;
    return X % N;
  };
  F.resize(13);
  F[0] = std::to_string(10000000 + 50 * I);
  F[1] = std::string(Words[Pick(19)]) + " " + Words[Pick(19)] + " " + Words[Pick(19)] + " " + std::to_string(I % 1000);
  F[2] = std::to_string(1 + Pick(9999)) + " " + Words[Pick(16)] + " Street";
  // About one record in four gets a suite; the others get an empty Addr2.
  F[3] = Pick(4) == 0 ? "Suite " + std::to_string(100 + Pick(900)) : std::string();
  F[4] = Cities[Pick(7)];
  F[5] = Pick(2) ? "HI" : "Grand Cayman";
  F[6] = std::to_string(10000 + Pick(89999));
  F[7] = Countries[Pick(5)];
  F[8] = "808-555-" + std::to_string(1000 + Pick(8999));
  F[9] = "808-555-" + std::to_string(1000 + Pick(8999));
  // For example, picks 7 and 5 give "7.5"; the fraction is not zero-padded.
  F[10] = std::to_string(Pick(10)) + "." + std::to_string(Pick(100));
  F[11] = std::string(Words[Pick(16)]) + " " + Words[Pick(16)];
  // Months run 01 to 09 and days 10 to 19, e.g. "1994-03-17 12:00:00".
  F[12] = "199" + std::to_string(Pick(10)) + "-0" + std::to_string(1 + Pick(9)) + "-1" + std::to_string(Pick(10)) +
          " 12:00:00";
}

void MakeNewCustomer(int64_t I, uint32_t Seed, std::vector<std::string>& F, int Slot) {
  MakeCustomer(I, F);
  // Seed 3 with Slot 25 gives 10000175, which lies between the generated keys 10000150 and
  // 10000200. Seeds at or above Records fall beyond the last generated key.
  F[0] = std::to_string(10000000 + 50 * static_cast<int64_t>(Seed) + Slot);
}

TBenchData CreateBenchData(const std::string& Folder, int64_t Records) {
  TBenchData D = DataIn(Folder, Records);
  {
    std::ofstream Out(D.SchemaFile);
    Out << "table customer\n";
    // The sizes follow CustomerFields' order; the first field is written as the key.
    const int Sizes[] = {8, 40, 40, 40, 20, 20, 10, 20, 15, 15, 8, 30, 20};
    for (size_t I = 0; I < 13; ++I) Out << "field " << CustomerFields()[I] << " " << Sizes[I] << (I == 0 ? " key\n" : "\n");
  }
  // The scope above closes the stream first, so the schema is complete on disk before it is
  // loaded.
  const TSchema Schema = LoadSchemaFile(D.SchemaFile);
  {
    const auto StoreOwner = OpenRecordStore(Schema, true);
    TRecordStore& Store = *StoreOwner;
    int64_t Next = 0;
    // The callback fills Fields with record Next and returns false once Records rows have been
    // given.
    Store.Import([&](std::vector<std::string>& Fields) {
      if (Next == Records) return false;
      MakeCustomer(Next++, Fields);
      return true;
    });
  }
  {
    // Fold the write-ahead log into the file, so both files are measured whole.
    sqlite3* Db = nullptr;
    sqlite3_open(D.OurFile.c_str(), &Db);
    sqlite3_wal_checkpoint_v2(Db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(Db);
  }
  WritePeer(D.PeerFile, Records);
  return D;
}

TBenchFolder::TBenchFolder(int64_t Records) {
  namespace fs = std::filesystem;
  const char* Keep = std::getenv("QF_BENCH_DATA");
  if (Keep != nullptr && *Keep != '\0') {
    FKept = true;
    const fs::path Marker = fs::path(Keep) / "records";
    std::ifstream In(Marker);
    int64_t Made = -1;
    // The marker is written only after generation finishes, so an interrupted run leaves no marker
    // and the next run regenerates. A different count wipes the folder.
    if (In >> Made && Made == Records) {
      std::fprintf(stderr, "reading the %lld records kept in %s\n", static_cast<long long>(Records), Keep);
      FData = DataIn(Keep, Records);
      return;
    }
    fs::remove_all(Keep);
    fs::create_directories(Keep);
    std::fprintf(stderr, "generating %lld records in %s (kept) ...\n", static_cast<long long>(Records), Keep);
    FData = CreateBenchData(Keep, Records);
    std::ofstream(Marker) << Records << "\n";
    return;
  }
  // mkdtemp replaces the trailing XXXXXX in place, through the string's writable buffer.
  std::string Folder = (fs::temp_directory_path() / "qf_bench_XXXXXX").string();
  if (mkdtemp(Folder.data()) == nullptr) throw std::runtime_error("no temporary folder for the benchmark");
  std::fprintf(stderr, "generating %lld records in %s ...\n", static_cast<long long>(Records), Folder.c_str());
  FData = CreateBenchData(Folder, Records);
}

TBenchFolder::~TBenchFolder() {
  // A kept folder is never removed; QF_BENCH_KEEP also keeps a temporary one.
  if (!FKept && std::getenv("QF_BENCH_KEEP") == nullptr) std::filesystem::remove_all(FData.Folder);
}

std::string BenchName(const char* Name, int64_t Records) {
  return std::string(Name) + (Records >= 10000000 ? "_10m" : "_1m");
}

TPostTimes TimePosts(IFileDataSet& Engine, const std::function<void(const std::vector<std::string>&)>& PeerInsert,
                     int64_t Records, std::mt19937& Rng, int Slot) {
  const char* PostsEnv = std::getenv("QF_BENCH_POSTS");  // fewer posts for a quick run
  // At least 4 posts, so each of the four blocks gets one. A non-numeric value gives 0 and then 4.
  const int Posts = PostsEnv ? std::max(4, std::atoi(PostsEnv)) : 10000;
  constexpr int Blocks = 4;
  std::vector<uint32_t> Seeds(static_cast<size_t>(Posts));
  // Seeds are drawn below Records and deduplicated so that no key repeats. Any shortfall is filled
  // with Records, Records + 1, and so on, and the shuffle then restores a random order.
  for (uint32_t& S : Seeds) S = static_cast<uint32_t>(Rng() % static_cast<uint32_t>(Records));
  std::sort(Seeds.begin(), Seeds.end());
  Seeds.erase(std::unique(Seeds.begin(), Seeds.end()), Seeds.end());
  while (Seeds.size() < static_cast<size_t>(Posts)) Seeds.push_back(static_cast<uint32_t>(Records + Seeds.size()));
  std::shuffle(Seeds.begin(), Seeds.end(), Rng);
  std::vector<std::string> Fields;
  // The names are converted once, outside the timed loops.
  const std::vector<TEngineValue> Names(CustomerFields().begin(), CustomerFields().end());
  TPostTimes Times;
  for (int B = 0; B < Blocks; ++B) {
    // For example, Posts = 10 splits into blocks 0-2, 2-5, 5-7 and 7-10.
    const int From = B * Posts / Blocks, To = (B + 1) * Posts / Blocks;
    auto T = bench::TClock::now();
    for (int I = From; I < To; ++I) {
      MakeNewCustomer(I, Seeds[static_cast<size_t>(I)], Fields, Slot);
      Engine.Insert();
      for (size_t F = 0; F < Names.size(); ++F) Engine.SetFieldValue(Names[F], Fields[F]);
      Engine.Post();
    }
    Times.Ours += bench::MsSince(T);
    T = bench::TClock::now();
    for (int I = From; I < To; ++I) {
      MakeNewCustomer(I, Seeds[static_cast<size_t>(I)], Fields, Slot);
      PeerInsert(Fields);
    }
    Times.Peer += bench::MsSince(T);
  }
  return Times;
}

size_t ReadRecord(IFileDataSet& E) {
  static const std::vector<TEngineValue> Names(CustomerFields().begin(), CustomerFields().end());
  size_t Bytes = 0;
  for (const TEngineValue& N : Names) Bytes += E.GetFieldValue(N).StringPtr()->size();
  return Bytes;
}

double ReadWindows(IFileDataSet& E, const std::vector<int32_t>& Windows) {
  size_t Bytes = 0;
  const auto T = bench::TClock::now();
  for (int32_t P : Windows) {
    E.GotoRecNo(P);
    // Nine steps back from P, then ten reads, cover the records P-9 through P; the jump itself is
    // inside the timing.
    for (int I = 0; I < 9; ++I) E.StepPrior();
    for (int I = 0; I < 10; ++I) {
      Bytes += ReadRecord(E);
      E.StepNext();
    }
  }
  // The bytes are counted so that the reads are not optimised away.
  return bench::MsSince(T) + static_cast<double>(Bytes) * 0.0;
}
