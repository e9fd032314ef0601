// Benchmarks of ordering the view by a field and finding by the beginning of a field (IFieldOrder),
// on the generated customer data (1,000,000 records unless a count is given as the first argument
// or in QF_BENCH_RECORDS), against peers on the same data in the same run. Prints:
//   BENCH sort_switch_first_1m    ours: the first order by Company (the store makes its index) and
//                                 the first window of 10 records; peer: SQLite CREATE INDEX on
//                                 (Company, CustNo) and SELECT ... ORDER BY Company, CustNo LIMIT 10
//   BENCH sort_switch_1m          ours: switching between the orders of Company and City (indexes
//                                 made) and reading the first window; peer: SQLite ORDER BY field,
//                                 key LIMIT 10 OFFSET 0
//   BENCH sort_switch_qt_1m       the same switch; peer: QSortFilterProxyModel::sort over a
//                                 QSqlTableModel holding every row, then the first 10 rows
//   BENCH order_memory_1m         resident memory a field order adds to a freshly opened table in
//                                 key order, in bytes per record (with SQLite's page cache)
//   BENCH find_prefix_1m          per typed key, a prefix of 1 to 6 characters of a company
//                                 name in lower case, FindPrefix on the ordering field; peer: SQLite
//                                 counting the records before the first LIKE match in the same order
//   BENCH find_prefix_other_1m    the same on Zip (five digits: the first find many, the last few)
//                                 while the view is ordered by Company
// From ten million records on the lines end in _10m; sort_switch_first is left out there (the
// indexes are made once, in a folder QF_BENCH_DATA keeps, see BenchData.h), and a
// QSortFilterProxyModel over every row does not fit in memory: sort_switch_qt_10m is estimated
// from the same model over the first 100,000 rows, its time and memory scaled to ten million
// (time as n log n), and printed as a comment; the peer of find_prefix counts for 12 keys only.
// Timed switches take the median of three runs; progress goes to standard error.
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/BenchData.h"
#include "bench/BenchTiming.h"
#include "engine/FileDataSet.h"
#include "platform/recordengine/RecordEngine.h"

using namespace qf;

namespace {

using bench::Median3;
using bench::MsSince;
using bench::Print;
using bench::TClock;

size_t ReadWindow(IFileDataSet& E) {
  static const std::vector<TEngineValue> Names(CustomerFields().begin(), CustomerFields().end());
  size_t Bytes = 0;
  for (int32_t R = 1; R <= 10; ++R) {
    E.GotoRecNo(R);
    for (const TEngineValue& N : Names) Bytes += E.GetFieldValue(N).StringPtr()->size();
  }
  return Bytes;
}

size_t PeerWindow(sqlite3* Db, const std::string& Field) {
  sqlite3_stmt* S = nullptr;
  sqlite3_prepare_v2(Db, ("SELECT * FROM customer ORDER BY " + Field + ", CustNo LIMIT 10 OFFSET 0").c_str(),
                     -1, &S, nullptr);
  size_t Bytes = 0;
  while (sqlite3_step(S) == SQLITE_ROW)
    for (int I = 0; I < 13; ++I) Bytes += static_cast<size_t>(sqlite3_column_bytes(S, I));
  sqlite3_finalize(S);
  return Bytes;
}

// The record number of the first record, in the order of Company and key, whose Field starts with
// Prefix (SQLite's LIKE ignores ASCII letter case only), or 0.
int64_t PeerFind(sqlite3* Db, const std::string& Field, const std::string& Prefix) {
  static sqlite3_stmt* Stmt[2] = {nullptr, nullptr};
  const int Which = Field == "Company" ? 0 : 1;
  if (Stmt[Which] == nullptr)
    sqlite3_prepare_v2(
        Db,
        ("SELECT count(*) + 1 FROM customer WHERE (Company, CustNo) < (SELECT Company, CustNo FROM "
         "customer WHERE " +
         Field + " LIKE ?1 ESCAPE '\\' ORDER BY Company, CustNo LIMIT 1)")
            .c_str(),
        -1, &Stmt[Which], nullptr);
  sqlite3_stmt* S = Stmt[Which];
  const std::string Pattern = Prefix + "%";
  sqlite3_bind_text(S, 1, Pattern.data(), static_cast<int>(Pattern.size()), SQLITE_TRANSIENT);
  int64_t N = 0;
  if (sqlite3_step(S) == SQLITE_ROW) N = sqlite3_column_int64(S, 0);
  sqlite3_reset(S);
  return N;
}

// The first Count characters of a UTF-8 text, ASCII letters in lower case.
std::string TypedPrefix(const std::string& Text, size_t Count) {
  std::string P;
  size_t Chars = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    const auto B = static_cast<unsigned char>(Text[I]);
    if ((B & 0xC0) != 0x80 && Chars++ == Count) break;
    P += static_cast<char>(B < 0x80 ? std::tolower(B) : B);
  }
  return P;
}

long ResidentKb() {
  std::ifstream In("/proc/self/status");
  std::string Line;
  while (std::getline(In, Line))
    if (Line.rfind("VmRSS:", 0) == 0) return std::atol(Line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t Records = bench::RecordCount(argc, argv, 1000);
  if (Records == 0) return 2;
  QCoreApplication App(argc, argv);
  CoInitialize();
  RegisterRecordEngine();
  const bool Huge = Records >= 10000000;
  auto Name = [Records](const char* Base) { return BenchName(Base, Records); };
  const TBenchFolder Data(Records);
  const TBenchData& D = Data.Data();

  TComPtr<IFileDataSet> E = CoFileDataSet::Create();
  E->SetSchemaFileName(D.SchemaFile);
  E->Open();
  TComPtr<IFieldOrder> O = FieldOrderOf(E.Get());
  sqlite3* Peer = nullptr;
  sqlite3_open(D.PeerFile.c_str(), &Peer);

  std::fprintf(stderr, "sort_switch_first ...\n");
  auto Start = TClock::now();
  O->SetViewOrder("Company", false);
  ReadWindow(*E);
  const double OursFirst = MsSince(Start);
  Start = TClock::now();
  sqlite3_exec(Peer, "CREATE INDEX IF NOT EXISTS peer_company ON customer (Company, CustNo)", nullptr, nullptr,
               nullptr);
  PeerWindow(Peer, "Company");
  // Kept data hold the indexes of an earlier run already.
  if (!Huge && !Data.Kept()) Print(Name("sort_switch_first").c_str(), OursFirst, MsSince(Start));

  O->SetViewOrder("City", false);
  sqlite3_exec(Peer, "CREATE INDEX IF NOT EXISTS peer_city ON customer (City, CustNo)", nullptr, nullptr, nullptr);
  std::fprintf(stderr, "sort_switch ...\n");
  bool ToCompany = true;
  const double OursSwitch = Median3([&] {
    const auto S = TClock::now();
    O->SetViewOrder(ToCompany ? "Company" : "City", false);
    ReadWindow(*E);
    ToCompany = !ToCompany;
    return MsSince(S);
  });
  ToCompany = true;
  const double PeerSwitch = Median3([&] {
    const auto S = TClock::now();
    PeerWindow(Peer, ToCompany ? "Company" : "City");
    ToCompany = !ToCompany;
    return MsSince(S);
  });
  Print(Name("sort_switch").c_str(), OursSwitch, PeerSwitch);

  {
    TComPtr<IFileDataSet> Fresh = CoFileDataSet::Create();
    Fresh->SetSchemaFileName(D.SchemaFile);
    Fresh->Open();
    malloc_trim(0);
    const long Before = ResidentKb();
    FieldOrderOf(Fresh.Get())->SetViewOrder("City", false);
    malloc_trim(0);
    const long After = ResidentKb();
    std::printf("BENCH %s bytes_per_record=%.2f\n", Name("order_memory").c_str(),
                static_cast<double>(After - Before) * 1024.0 / static_cast<double>(Records));
    std::fflush(stdout);
  }

  std::fprintf(stderr, "sort_switch_qt: loading a QSqlTableModel ...\n");
  {
    QSqlDatabase Db = QSqlDatabase::addDatabase("QSQLITE", "peer");
    Db.setDatabaseName(QString::fromStdString(D.PeerFile));
    Db.open();
    QSqlTableModel Model(nullptr, Db);
    Model.setTable("customer");
    // At ten million rows only the first hundred thousand, to scale from.
    if (Huge) Model.setFilter("rowid <= 100000");
    malloc_trim(0);
    const long Before = ResidentKb();
    const auto LoadStart = TClock::now();
    Model.select();
    while (Model.canFetchMore()) Model.fetchMore();
    QSortFilterProxyModel Proxy;
    Proxy.setSourceModel(&Model);
    Proxy.sort(4);  // City
    const double LoadMs = MsSince(LoadStart);
    const double LoadMb = static_cast<double>(ResidentKb() - Before) / 1024.0;
    const int Company = 1, City = 4;
    ToCompany = true;
    const double QtSwitch = Median3([&] {
      const auto S = TClock::now();
      Proxy.sort(ToCompany ? Company : City);
      size_t Bytes = 0;
      for (int R = 0; R < 10; ++R)
        for (int C = 0; C < 13; ++C) Bytes += static_cast<size_t>(Proxy.index(R, C).data().toString().size());
      ToCompany = !ToCompany;
      return MsSince(S);
    });
    O->SetViewOrder("City", false);
    ToCompany = true;
    const double OursAgain = Median3([&] {
      const auto S = TClock::now();
      O->SetViewOrder(ToCompany ? "Company" : "City", false);
      ReadWindow(*E);
      ToCompany = !ToCompany;
      return MsSince(S);
    });
    if (!Huge) {
      Print(Name("sort_switch_qt").c_str(), OursAgain, QtSwitch);
    } else {
      const double Rows = static_cast<double>(Model.rowCount());
      const double Scale = static_cast<double>(Records) / Rows;
      const double SortScale = Scale * std::log(static_cast<double>(Records)) / std::log(Rows);
      std::printf("# sort_switch_qt_10m not run: over %.0f rows the model took %.0f ms to load and sort and %.0f MB; "
                  "scaled to %lld rows: about %.0f s to load and sort, %.1f GB, and %.0f ms a switch (ours %.2f ms)\n",
                  Rows, LoadMs, LoadMb, static_cast<long long>(Records), LoadMs * SortScale / 1000.0,
                  LoadMb * Scale / 1024.0, QtSwitch * SortScale, OursAgain);
      std::fflush(stdout);
    }
  }
  QSqlDatabase::removeDatabase("peer");

  // Typed prefixes of 200 companies (and cities) spread over the table, 1 to 6 characters each.
  O->SetViewOrder("Company", false);
  for (const char* Field : {"Company", "Zip"}) {
    std::fprintf(stderr, "find_prefix on %s ...\n", Field);
    std::mt19937 Rng(11);
    std::vector<std::string> Typed;
    std::vector<std::string> Values;
    for (int I = 0; I < 200; ++I) {
      std::vector<std::string> F;
      MakeCustomer(static_cast<int64_t>(Rng() % static_cast<uint32_t>(Records)), F);
      Values.push_back(F[Field == std::string("Company") ? 1 : 6]);
    }
    for (const std::string& V : Values)
      for (size_t K = 1; K <= 6; ++K) Typed.push_back(TypedPrefix(V, K));
    size_t Misses = 0;
    auto S = TClock::now();
    for (const std::string& P : Typed) Misses += O->FindPrefix(Field, P, 1) == 0;
    const double Ours = MsSince(S) / static_cast<double>(Typed.size());
    // The peer counts through the table for each key: its first 30 companies are enough (at ten
    // million records, where a key counts through millions of records, the first 2).
    const size_t PeerKeys = std::min<size_t>(Typed.size(), (Huge ? 2 : 30) * 6);
    S = TClock::now();
    for (size_t I = 0; I < PeerKeys; ++I) Misses += PeerFind(Peer, Field, Typed[I]) == 0;
    const double PeerMs = MsSince(S) / static_cast<double>(PeerKeys);
    if (Misses != 0) std::fprintf(stderr, "  %zu prefixes found nothing\n", Misses);
    Print(Name(Field == std::string("Company") ? "find_prefix" : "find_prefix_other").c_str(), Ours, PeerMs);
  }
  sqlite3_close(Peer);
  E = nullptr;
  return 0;
}
