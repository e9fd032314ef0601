// Ordering the view by any field (IFieldOrder) and finding by the beginning of a field, on both
// storages: the order of each field and direction, moves in it, writes of this engine and of
// others finding their places, and FindPrefix with letter case ignored in several scripts.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/EngineProgress.h"
#include "tests/recordengine/StorageFixture.h"

using namespace qf;

namespace {

struct TRow {
  const char* CustNo;
  const char* Company;
  const char* City;
};

// Ties ("beta" twice), an empty value, and Latin, Greek, Cyrillic and Chinese text.
const TRow Rows[] = {
    {"1", "beta", "Oslo"}, {"2", "Alpha", "台北市"},  {"3", "beta", ""},
    {"9", "", "Αθήνα"},    {"10", "Ωmega", "Москва"}, {"11", "東京", "oslo"},
};

}  // namespace

class FieldOrder : public StorageFixture, public ::testing::WithParamInterface<TStorage> {
 protected:
  void SetUp() override { SetUpStorage(GetParam()); }

  TComPtr<IFileDataSet> OpenFilled(const std::string& Tag = "") {
    auto E = OpenEngine(Tag);
    for (const TRow& R : Rows) Add(*E, R.CustNo, R.Company, R.City);
    return E;
  }
  static TComPtr<IFieldOrder> OrderOf(IFileDataSet& E) {
    auto O = FieldOrderOf(&E);
    EXPECT_TRUE(O.Get() != nullptr);
    return O;
  }
  // The keys met by First and Next, then by Last and Prior (reversed back), joined with commas.
  static std::string Walk(IFileDataSet& E) {
    std::string Forward, Backward;
    E.First();
    for (int32_t I = 1; I <= E.GetRecordCount().ToInteger(); ++I, E.Next()) {
      EXPECT_EQ(E.GetRecNo().ToInteger(), I);
      Forward += (I > 1 ? "," : "") + E.GetFieldValue("CustNo").ToString();
    }
    E.Last();
    std::vector<std::string> Back;
    for (int32_t I = E.GetRecordCount().ToInteger(); I >= 1; --I, E.Prior()) {
      EXPECT_EQ(E.GetRecNo().ToInteger(), I);
      Back.insert(Back.begin(), E.GetFieldValue("CustNo").ToString());
    }
    for (size_t I = 0; I < Back.size(); ++I) Backward += (I ? "," : "") + Back[I];
    EXPECT_EQ(Forward, Backward) << "First/Next and Last/Prior agree";
    return Forward;
  }
};

INSTANTIATE_TEST_SUITE_P(Storages, FieldOrder, ::testing::Values(TStorage::Sqlite, TStorage::Postgres),
                         StorageName);

TEST_P(FieldOrder, EveryOrderWithAndWithoutAFilterAndTheCursorKeepsItsRecord) {
  struct TCase {
    const char* Field;
    bool Desc;
    bool Filtered;  // without the keys that begin with "1"
    const char* Keys;
  };
  const TCase Cases[] = {
      {"", false, false, "1,2,3,9,10,11"},
      {"", true, false, "11,10,9,3,2,1"},
      {"Company", false, false, "9,2,1,3,10,11"},  // "" < Alpha < beta(1) < beta(3) < Ωmega < 東京
      {"Company", true, false, "11,10,3,1,2,9"},   // ties by key, descending too
      {"City", false, false, "3,1,11,9,10,2"},     // code points: Latin, Greek, Cyrillic, CJK
      {"city", true, false, "2,10,9,11,1,3"},
      {"CustNo", false, false, "1,10,11,2,3,9"},  // a key field as text, not as numbers
      {"Company", false, true, "9,2,3"},
      {"Company", true, true, "3,2,9"},
      {"", true, true, "9,3,2"},
  };
  auto E = OpenFilled();
  E->AddFilterCommand("not 1x,CustNo,1,1,<>,1,");
  auto O = OrderOf(*E);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + (C.Desc ? " desc" : " asc") + (C.Filtered ? " filtered" : ""));
    E->SetFiltered(C.Filtered);
    E->GotoRecNo(2);
    const std::string Current = E->GetFieldValue("CustNo").ToString();
    TakeTrace();
    O->SetViewOrder(C.Field, C.Desc);
    EXPECT_EQ(TakeTrace(), "D;");
    EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), Current) << "the cursor stays on its record";
    EXPECT_EQ(O->GetViewOrderDescending(), C.Desc);
    EXPECT_TRUE(E->GetOrderByDesc() == C.Desc);
    EXPECT_EQ(Column(*E), C.Keys);
    EXPECT_EQ(Walk(*E), C.Keys);
    E->GotoRecNo(3);
    EXPECT_EQ(E->GetRecNo().ToInteger(), 3);
    E->GotoFilteredPosition(1);
    EXPECT_EQ(E->GetRecNo().ToInteger(), 1);
  }
  O->SetViewOrder("Company", false);
  EXPECT_EQ(O->GetViewOrderField(), "Company");
  E->SetFiltered(false);
  EXPECT_EQ(Column(*E), "9,2,1,3,10,11") << "a filter switched off keeps the field order";
  E->SetOrderByDesc(true);
  EXPECT_EQ(O->GetViewOrderField(), "");
  EXPECT_EQ(Column(*E), "11,10,9,3,2,1") << "SetOrderByDesc returns to key order";

  EXPECT_NE(ErrorOf([&] { O->SetViewOrder("Nope", false); }), "(no error)");
  E->Edit();
  EXPECT_NE(ErrorOf([&] { O->SetViewOrder("Company", false); }), "(no error)");
  E->Cancel();
  E->Close();
  EXPECT_NE(ErrorOf([&] { O->SetViewOrder("Company", false); }), "(no error)");
  E->Open();
  EXPECT_EQ(O->GetViewOrderField(), "") << "a table opens in key order";
}

TEST_P(FieldOrder, PostsDeletesAndOtherEnginesChangesTakeTheirPlacesInTheOrder) {
  for (const bool Desc : {false, true}) {
    SCOPED_TRACE(Desc ? "descending" : "ascending");
    auto A = OpenFilled("A");
    auto B = OpenEngine("B");
    B->SetEngineOptionA(true);
    OrderOf(*A)->SetViewOrder("Company", Desc);
    OrderOf(*B)->SetViewOrder("Company", Desc);
    auto Expect = [&](const std::string& Ascending) {
      if (!Desc) return Ascending;
      std::vector<std::string> Keys;
      for (size_t From = 0; From <= Ascending.size();) {
        const size_t Comma = std::min(Ascending.find(',', From), Ascending.size());
        Keys.insert(Keys.begin(), Ascending.substr(From, Comma - From));
        From = Comma + 1;
      }
      std::string Joined;
      for (size_t I = 0; I < Keys.size(); ++I) Joined += (I ? "," : "") + Keys[I];
      return Joined;
    };
    ASSERT_EQ(Column(*A), Expect("9,2,1,3,10,11"));

    // An edit that moves the record: the cursor goes with it.
    A->GotoRecNo(Desc ? 6 : 1);  // "9", empty Company
    A->Edit();
    A->SetFieldValue("Company", "beta");
    A->Post();
    EXPECT_EQ(Column(*A), Expect("2,1,3,9,10,11")) << "equal values stand in key order";
    EXPECT_EQ(A->GetFieldValue("CustNo").ToString(), "9");
    EXPECT_EQ(A->GetRecNo().ToInteger(), Desc ? 3 : 4);

    // Insert, then Post: the new record goes to its place and becomes current.
    A->Insert();
    A->SetFieldValue("CustNo", "20");
    A->SetFieldValue("Company", "Bravo");
    A->Post();
    EXPECT_EQ(Column(*A), Expect("2,20,1,3,9,10,11"));
    EXPECT_EQ(A->GetFieldValue("CustNo").ToString(), "20");
    EXPECT_EQ(A->GetRecNo().ToInteger(), Desc ? 6 : 2);

    A->GotoRecNo(Desc ? 2 : 6);  // "10"
    A->Delete();
    EXPECT_EQ(Column(*A), Expect("2,20,1,3,9,11"));

    // Another engine takes all of it in: the view it read before, then the changes.
    EXPECT_EQ(Column(*B), Expect("9,2,1,3,10,11"));
    B->GotoRecNo(Desc ? 4 : 3);  // "1"
    Resync(*B);
    EXPECT_EQ(Column(*B), Expect("2,20,1,3,9,11"));
    EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "1") << "the cursor stays on its record";
    Change(*A, Desc ? 6 : 1, "Company", "zulu");  // "2" moves to the end
    B->SetEngineOptionA(false);
    B->First();
    EXPECT_EQ(Column(*B), Expect("20,1,3,9,2,11"));
    EXPECT_EQ(Column(*B, "Company"), Column(*A, "Company"));
    A->Close();
    B->Close();
    // A table of its own for the other direction.
    WriteSchema("table customer_desc\n" +
                std::string(CustomerSchema).substr(std::string(CustomerSchema).find('\n') + 1));
  }
}

// Many records, so that a place is found by reading the values of the records compared with,
// a few at a time, in a view whose values were never read.
TEST_P(FieldOrder, PlacesAreFoundAmongRecordsNotReadYet) {
  auto A = OpenEngine("A");
  A->SetEngineOptionB(true);
  std::mt19937 Random(7);
  std::map<std::pair<std::string, int>, int> Expected;  // (Company, key) -> key
  for (int I = 1; I <= 1500; ++I) {
    const std::string Company = "c" + std::to_string(Random() % 400);
    Add(*A, std::to_string(I), Company);
    Expected[{Company, I}] = I;
  }
  auto B = OpenEngine("B");
  B->SetEngineOptionA(true);
  OrderOf(*B)->SetViewOrder("Company", false);
  Add(*A, "5000", "c2005");
  Expected[{"c2005", 5000}] = 5000;
  Change(*A, 700, "Company", "c0");  // key 700: the keys are numbers, in key order
  ASSERT_EQ(A->GetFieldValue("CustNo").ToString(), "700");
  std::erase_if(Expected, [](const auto& E) { return E.second == 700; });
  Expected[{"c0", 700}] = 700;
  A->GotoRecNo(1000);
  A->Delete();
  std::erase_if(Expected, [](const auto& E) { return E.second == 1000; });
  Resync(*B);
  // Numeric keys break ties by value, as (text, number) pairs sort.
  std::string WantKeys;
  for (const auto& [Place, Key] : Expected) WantKeys += (WantKeys.empty() ? "" : ",") + std::to_string(Key);
  EXPECT_EQ(Column(*B), WantKeys);

  // FindPrefix on another field, where the store names few records ("149") or many ("1").
  auto B2 = OpenEngine("C");
  auto O = OrderOf(*B2);
  O->SetViewOrder("Company", false);
  for (const std::string Prefix : {"1", "149", "1499", "77", "x"})
    for (const int32_t From : {1, 700, 1400}) {
      int32_t Want = 0, Pos = 0;
      for (const auto& [Place, Key] : Expected)
        if (++Pos >= From && std::to_string(Key).rfind(Prefix, 0) == 0) {
          Want = Pos;
          break;
        }
      EXPECT_EQ(O->FindPrefix("CustNo", Prefix, From), Want) << Prefix << " from " << From;
    }
}

TEST_P(FieldOrder, FindPrefixIgnoresLetterCaseInEveryScriptAndLeavesTheCursor) {
  auto E = OpenFilled();
  Add(*E, "12", "ALPINE", "MOSCOW");
  Add(*E, "13", "ωραίο", "台中");
  auto O = OrderOf(*E);
  O->SetViewOrder("Company", false);
  // "ALPINE" comes before "Alpha": bytes, "P" before "h".
  ASSERT_EQ(Column(*E), "9,12,2,1,3,10,13,11");
  struct TCase {
    const char* Field;
    const char* Prefix;
    int32_t From;
    int32_t Found;
  };
  const TCase Cases[] = {
      {"Company", "al", 1, 2},   {"Company", "alph", 1, 3}, {"Company", "ALPH", 3, 3},
      {"Company", "al", 4, 0},   {"Company", "BE", 1, 4},   {"Company", "Be", 5, 5},
      {"Company", "beta", 6, 0}, {"Company", "ΩM", 1, 6},   {"Company", "Ωραί", 1, 7},
      {"Company", "東", 1, 8},   {"Company", "東x", 1, 0},  {"Company", "zz", 1, 0},
      {"Company", "", 3, 3},     {"Company", "a", 0, 2},    {"Company", "a", 99, 0},
      {"City", "OSLO", 1, 4},    {"City", "oslo", 5, 8},    {"City", "мос", 1, 6},
      {"City", "АΘ", 1, 0},      {"City", "αθ", 1, 1},      {"City", "台", 1, 3},
      {"City", "台中", 1, 7},    {"City", "ΑΘΉΝΑ", 1, 1},   {"CustNo", "1", 3, 4},
      {"CustNo", "9", 1, 1},
  };
  E->GotoRecNo(5);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " \"" + C.Prefix + "\" from " + std::to_string(C.From));
    EXPECT_EQ(O->FindPrefix(C.Field, C.Prefix, C.From), C.Found);
  }
  EXPECT_EQ(E->GetRecNo().ToInteger(), 5) << "FindPrefix does not move the cursor";
  // The same in descending order and under a filter: record numbers of that view.
  O->SetViewOrder("Company", true);
  EXPECT_EQ(Column(*E), "11,13,10,3,1,2,12,9");
  EXPECT_EQ(O->FindPrefix("Company", "B", 1), 4);
  EXPECT_EQ(O->FindPrefix("Company", "al", 1), 6);
  EXPECT_EQ(O->FindPrefix("Company", "ALP", 7), 7);
  E->AddFilterCommand("not 1x,CustNo,1,1,<>,1,");
  E->SetFiltered(true);
  EXPECT_EQ(Column(*E), "3,2,9");
  EXPECT_EQ(O->FindPrefix("Company", "AL", 1), 2);
  EXPECT_EQ(O->FindPrefix("City", "台北", 1), 2);
  EXPECT_NE(ErrorOf([&] { O->FindPrefix("Nope", "a", 1); }), "(no error)");
}

class FieldOrderFile : public RecordEngine {};

// The index of a field order is made once, on first use, and stays in the data file for every
// later engine, whatever letter case names the field.
TEST_F(FieldOrderFile, TheIndexOfAFieldIsMadeOnceAndKeptInTheFile) {
  auto IndexNames = [this] {
    sqlite3* Db = nullptr;
    EXPECT_EQ(sqlite3_open(Dir.File("customer.sqlite").c_str(), &Db), SQLITE_OK);
    sqlite3_stmt* Q = nullptr;
    sqlite3_prepare_v2(Db, "SELECT name FROM sqlite_master WHERE name LIKE 'qf_ord_%' ORDER BY name", -1, &Q,
                       nullptr);
    std::string Names;
    while (sqlite3_step(Q) == SQLITE_ROW)
      Names +=
          (Names.empty() ? "" : ",") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(Q, 0)));
    sqlite3_finalize(Q);
    sqlite3_close(Db);
    return Names;
  };
  {
    auto E = OpenEngine();
    Add(*E, "1", "b");
    Add(*E, "2", "a");
    EXPECT_EQ(IndexNames(), "");
    FieldOrderOf(E.Get())->SetViewOrder("Company", false);
    EXPECT_EQ(Column(*E), "2,1");
  }
  auto E = OpenEngine();
  FieldOrderOf(E.Get())->SetViewOrder("COMPANY", true);
  EXPECT_EQ(Column(*E), "1,2");
  EXPECT_EQ(FieldOrderOf(E.Get())->FindPrefix("City", "x", 1), 0);
  EXPECT_EQ(IndexNames(), "qf_ord_customer__City,qf_ord_customer__Company");
}

// Making a field's index tells the program's progress handler how far it has come, from 0 to all
// the records, and only the first time: the file keeps the index.
TEST_P(FieldOrder, MakingAFieldsIndexTellsItsProgressOnce) {
  if (GetParam() != TStorage::Sqlite) GTEST_SKIP() << "the server makes its index without telling progress";
  auto A = OpenEngine("A");
  for (int I = 1; I <= 3000; ++I) Add(*A, std::to_string(I), "c" + std::to_string(I % 97));
  std::vector<TEngineProgress> Told;
  const TEngineProgressHandler Before =
      SetEngineProgressHandler([&](const TEngineProgress& P) { Told.push_back(P); });
  OrderOf(*A)->SetViewOrder("City", false);
  ASSERT_GE(Told.size(), 3u) << "the start, at least one step, and the end";
  EXPECT_EQ(Told.front().Done, 0);
  for (size_t I = 1; I < Told.size(); ++I) EXPECT_LE(Told[I - 1].Done, Told[I].Done);
  for (const TEngineProgress& P : Told) {
    EXPECT_EQ(P.Field, "City");
    EXPECT_EQ(P.Records, 3000);
    EXPECT_EQ(P.Total, 3000);
  }
  EXPECT_EQ(Told.back().Done, 3000);
  EXPECT_LT(Told[Told.size() - 2].Done, 3000) << "done only when it is";
  Told.clear();
  auto B = OpenEngine("B");
  OrderOf(*B)->SetViewOrder("City", true);
  EXPECT_TRUE(Told.empty()) << "the index was kept";
  SetEngineProgressHandler(Before);
}
