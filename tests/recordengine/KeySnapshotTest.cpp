// The compact copy of a large table's keys that an open reads instead of the key index: whatever
// happened to the table since the copy was kept, an open shows exactly the stored records.
#include <algorithm>
#include <set>

#include "platform/recordengine/KeyCodec.h"
#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Sqlite.h"
#include "platform/recordengine/SqliteStore.h"
#include "tests/recordengine/EngineFixture.h"

using namespace qf;

namespace {

constexpr int Records = static_cast<int>(TSqliteStore::SnapshotMinRecords) + 20000;

std::string KeyOf(int I) { return std::to_string(10000000 + 3 * I); }

}  // namespace

class KeySnapshot : public RecordEngine {
 protected:
  void SetUp() override {
    RecordEngine::SetUp();
    Import(Records, 0);
  }
  // Count records from Keys[From] on, through the store's import, as a tool fills a table.
  void Import(int Count, int From) {
    const auto Store = OpenStore();
    int I = From;
    Store->Import([&](std::vector<std::string>& F) {
      if (I == From + Count) return false;
      F = {KeyOf(I), "Co" + std::to_string(I), ""};
      Stored.insert(KeyOf(I++));
      return true;
    });
  }
  std::unique_ptr<TRecordStore> OpenStore() {
    Schema = LoadSchemaFile(Dir.File("customer.SFD"));
    return OpenRecordStore(Schema, true);
  }
  void Sql(const std::string& Statement) { TSqliteDb(Dir.File("customer.sqlite")).Exec(Statement); }
  // What a fresh open must show: every stored key, in order (all have eight digits).
  std::string Expected() const {
    std::string R;
    for (const std::string& K : Stored) R += (R.empty() ? "" : ",") + K;
    return R;
  }
  // The keys the store's copy holds and its position, or -1.
  int64_t Copy(int64_t MaxBehind, size_t* Count = nullptr) {
    const auto Store = OpenStore();
    size_t N = 0;
    const int64_t Position = Store->ReadKeySnapshot(MaxBehind, [&](int64_t, std::string_view) { ++N; });
    if (Count) *Count = N;
    return Position;
  }

  TSchema Schema;
  std::set<std::string> Stored;
};

TEST_F(KeySnapshot, AnOpenShowsTheStoredRecordsWhateverChangedSinceTheCopy) {
  ASSERT_EQ(Copy(1000000), -1) << "no copy before the first open";
  {
    auto First = OpenEngine();  // reads the key index and keeps the copy
    EXPECT_EQ(First->GetRecordCount().ToInteger(), Records);
  }
  size_t Count = 0;
  const int64_t Kept = Copy(0, &Count);
  ASSERT_GT(Kept, 0);
  EXPECT_EQ(Count, static_cast<size_t>(Records));

  // Another user inserts, deletes and renames a key; the copy stays where it was.
  auto W = OpenEngine("W");
  Add(*W, "10000001", "new");
  Stored.insert("10000001");
  W->GotoRecNo(5);
  Stored.erase(W->GetFieldValue("CustNo").ToString());
  W->Delete();
  W->GotoRecNo(70000);
  Stored.erase(W->GetFieldValue("CustNo").ToString());
  W->Edit();
  W->SetFieldValue("CustNo", "99999999");
  W->Post();
  Stored.insert("99999999");
  EXPECT_EQ(Copy(3), Kept) << "three changes behind";
  EXPECT_EQ(Copy(2), -1) << "too far behind for this reader";

  auto E = OpenEngine();
  EXPECT_EQ(E->GetRecordCount().ToInteger(), Records);
  EXPECT_EQ(Column(*E), Expected());
  E->Last();
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), "99999999");
  EXPECT_EQ(E->GetRecNo().ToInteger(), Records);

  // An import since the copy: the open reads everything anew.
  Import(3, Records);
  auto AfterImport = OpenEngine();
  EXPECT_EQ(Column(*AfterImport), Expected());
}

TEST_F(KeySnapshot, AnUnsoundOrOutdatedCopyIsNotReadAndAnOpenKeepsANewOne) {
  OpenEngine();
  const int64_t Kept = Copy(0);
  ASSERT_GT(Kept, 0);
  auto W = OpenEngine("W");
  for (const char* K : {"10000001", "10000002"}) {
    Add(*W, K);
    Stored.insert(K);
  }
  struct TCase {
    const char* Name;
    std::string Damage;
  };
  const std::string Keys = "qf_keys_customer";
  const TCase Cases[] = {
      {"a part cut short", "UPDATE " + Keys + " SET body = substr(body, 1, length(body) - 7) WHERE part = 1"},
      {"a part missing", "DELETE FROM " + Keys + " WHERE part = 0"},
      {"keys out of order", "UPDATE " + Keys + " SET part = part + 10; UPDATE " + Keys + " SET part = 11 - part"},
      {"parts of two positions", "UPDATE " + Keys + " SET position = position - 1 WHERE part = 1"},
      {"the log after it dropped", "DELETE FROM qf_log_customer WHERE seq <= " + std::to_string(Kept + 1)},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A sound copy at the kept position, then the damage.
    Sql("DELETE FROM " + Keys);
    const auto Store = OpenStore();
    std::vector<std::string> Old(Stored.begin(), Stored.end());
    Old.erase(std::remove(Old.begin(), Old.end(), "10000001"), Old.end());
    Old.erase(std::remove(Old.begin(), Old.end(), "10000002"), Old.end());
    std::vector<std::string> Encoded;
    for (const std::string& K : Old) Encoded.push_back(EncodeKey({K}));
    Store->KeepKeySnapshot(Kept, Encoded.size(), [&](size_t I, int64_t& Rid, std::string_view& Key) {
      Rid = static_cast<int64_t>(I) + 1;
      Key = Encoded[I];
    });
    ASSERT_EQ(Copy(10), Kept);
    Sql(C.Damage);
    EXPECT_EQ(Copy(10), -1);

    auto E = OpenEngine();
    EXPECT_EQ(E->GetRecordCount().ToInteger(), static_cast<int32_t>(Stored.size()));
    EXPECT_EQ(Column(*E), Expected());
    EXPECT_GT(Copy(0), Kept) << "the open kept a new copy";
  }
}

TEST_F(KeySnapshot, ASmallTableKeepsNoCopy) {
  Sql("DELETE FROM customer WHERE qf_id > 10");
  OpenEngine();
  EXPECT_EQ(Copy(1000000), -1);
}
