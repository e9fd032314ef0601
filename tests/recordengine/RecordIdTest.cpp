// A record's id is never handed out twice in a table's life: not after another program deleted
// the record with the largest id, not in a table made by an earlier version (upgraded in place
// when opened), and not while several programs post and delete at once.
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/recordengine/KeyCodec.h"
#include "tests/recordengine/EngineFixture.h"

using namespace qf;

namespace {

// A plain SQLite connection to the data file, as another program (or an earlier version of this
// one) has it open.
class TPlainConnection {
 public:
  explicit TPlainConnection(const std::string& File) { sqlite3_open(File.c_str(), &FDb); }
  ~TPlainConnection() { sqlite3_close(FDb); }
  TPlainConnection(const TPlainConnection&) = delete;
  TPlainConnection& operator=(const TPlainConnection&) = delete;

  int Exec(const std::string& Sql) { return sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, nullptr); }
  // The first column of the first row as text ("" when there is none).
  std::string Text(const std::string& Sql) {
    sqlite3_stmt* S = Prepare(Sql);
    std::string R = Step(S);
    sqlite3_finalize(S);
    return R;
  }
  sqlite3_stmt* Prepare(const std::string& Sql) {
    sqlite3_stmt* S = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(FDb, Sql.c_str(), -1, &S, nullptr), SQLITE_OK) << sqlite3_errmsg(FDb);
    return S;
  }
  // Runs S once more: its first column of the first row, or the error.
  std::string Step(sqlite3_stmt* S) {
    sqlite3_reset(S);
    const int Rc = sqlite3_step(S);
    if (Rc == SQLITE_DONE) return "";
    if (Rc != SQLITE_ROW) return std::string("error: ") + sqlite3_errmsg(FDb);
    const auto* P = reinterpret_cast<const char*>(sqlite3_column_text(S, 0));
    std::string R = P ? P : "";
    sqlite3_reset(S);  // ends the read, as a program does between its statements
    return R;
  }
  // A record as the engine's earlier version wrote it, with its id, version and key.
  void AddRecord(int64_t Rid, int64_t Version, const std::string& CustNo, const std::string& Company) {
    sqlite3_stmt* S = Prepare(
        "INSERT INTO customer (qf_id, qf_ver, qf_key, CustNo, Company, City) VALUES (?1, ?2, ?3, ?4, ?5, "
        "'')");
    const std::string Key = EncodeKey({CustNo});
    sqlite3_bind_int64(S, 1, Rid);
    sqlite3_bind_int64(S, 2, Version);
    sqlite3_bind_blob(S, 3, Key.data(), static_cast<int>(Key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(S, 4, CustNo.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(S, 5, Company.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(S), SQLITE_DONE) << sqlite3_errmsg(FDb);
    sqlite3_finalize(S);
  }

 private:
  sqlite3* FDb = nullptr;
};

// Ids of the stored records in id order, each as id:CustNo.
constexpr const char* StoredIds =
    "SELECT group_concat(qf_id || ':' || CustNo, ',') FROM (SELECT qf_id, CustNo FROM customer ORDER BY "
    "qf_id)";

}  // namespace

TEST_F(RecordEngine, ARecordPostedWithoutMovingAfterAnotherUserDeletedTheLastOneKeepsTheViewsWhole) {
  // Once with the store as it is, and once with a store that hands the freed id out again (as
  // tables of an earlier version did): the view must not hold that id twice either way.
  const struct {
    const char* Name;
    const char* Tamper;  // run on the file after the delete, or nullptr
    const char* Ids;     // the stored ids at the end, or nullptr
  } Cases[] = {
      {"new ids", nullptr, "1:10,2:20,4:40"},
      {"the freed id again", "UPDATE sqlite_sequence SET seq = 2 WHERE name = 'customer'", nullptr},
  };
  int Round = 0;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Table = "customer" + std::to_string(++Round);
    Dir.Write(Table + ".SFD", std::string(CustomerSchema) + "data " + Table + ".sqlite\n");
    auto A = NewEngine("A", Table + ".SFD");
    A->Open();
    for (const char* K : {"10", "20", "30"}) Add(*A, K, std::string("Co") + K);
    auto B = NewEngine("B", Table + ".SFD");
    B->Open();
    B->Last();
    B->Delete();  // 30, the record with the largest id
    TPlainConnection File(Dir.File(Table + ".sqlite"));
    if (C.Tamper) {
      ASSERT_EQ(File.Exec(C.Tamper), SQLITE_OK);
    }
    Add(*A, "40", "Co40");  // A has not moved since, so its view still holds 30
    A->First();
    B->First();
    EXPECT_EQ(Column(*A), "10,20,40");
    EXPECT_EQ(Column(*A, "Company"), "Co10,Co20,Co40");
    EXPECT_EQ(Column(*B), "10,20,40");
    if (C.Ids) {
      EXPECT_EQ(File.Text(StoredIds), C.Ids);
    }
    A->Last();
    A->Delete();
    B->Next();
    EXPECT_EQ(Column(*B), "10,20");
  }
}

TEST_F(RecordEngine, ATableOfAnEarlierVersionIsUpgradedInPlaceAndNeverReusesAnId) {
  // The file as an earlier version left it: ids as SQLite's plain row id; record 50 (id 5) was
  // posted and deleted again, so its id lives on only in the change log.
  TPlainConnection Earlier(Dir.File("customer.sqlite"));
  ASSERT_EQ(Earlier.Exec(
                "PRAGMA journal_mode=WAL;"
                "CREATE TABLE qf_tables (name TEXT PRIMARY KEY, fields TEXT NOT NULL, keys TEXT NOT NULL, "
                "sizes TEXT NOT NULL DEFAULT '');"
                "INSERT INTO qf_tables VALUES ('customer', 'CustNo, Company, City', 'CustNo', '8, 40, 20');"
                "CREATE TABLE \"customer\" (qf_id INTEGER PRIMARY KEY, qf_ver INTEGER NOT NULL, qf_key BLOB "
                "NOT NULL, \"CustNo\" TEXT NOT NULL DEFAULT '', \"Company\" TEXT NOT NULL DEFAULT '', "
                "\"City\" TEXT NOT NULL DEFAULT '');"
                "CREATE UNIQUE INDEX \"qf_key_customer\" ON \"customer\" (qf_key);"
                "CREATE TABLE \"qf_log_customer\" (seq INTEGER PRIMARY KEY, rid INTEGER NOT NULL, origin "
                "INTEGER NOT NULL, oldkey BLOB);"
                "INSERT INTO qf_log_customer (seq, rid, origin) VALUES (1, 1, 7), (2, 2, 7), (3, 3, 7), "
                "(4, 4, 7), (5, 5, 7), (6, 5, 7), (7, 2, 7)"),
            SQLITE_OK);
  Earlier.AddRecord(1, 1, "10", "Co10");
  Earlier.AddRecord(2, 7, "20", "Co20");
  Earlier.AddRecord(3, 3, "30", "Co30");
  Earlier.AddRecord(4, 4, "40", "Co40");
  // Statements the earlier program prepared while the table had its old form.
  sqlite3_stmt* Read = Earlier.Prepare(StoredIds);
  sqlite3_stmt* Write =
      Earlier.Prepare("INSERT INTO customer (qf_ver, qf_key, CustNo) VALUES (99, ?1, '70') RETURNING qf_id");
  const std::string Key70 = EncodeKey({"70"});
  sqlite3_bind_blob(Write, 1, Key70.data(), static_cast<int>(Key70.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(Earlier.Step(Read), "1:10,2:20,3:30,4:40");
  const std::string Records =
      "SELECT group_concat(qf_id || '/' || qf_ver || '/' || hex(qf_key), ',') FROM (SELECT * FROM customer "
      "ORDER BY "
      "qf_id)";
  const std::string Before = Earlier.Text(Records);

  auto E = OpenEngine();
  EXPECT_EQ(Column(*E), "10,20,30,40");
  EXPECT_EQ(Column(*E, "Company"), "Co10,Co20,Co30,Co40");
  TPlainConnection File(Dir.File("customer.sqlite"));
  EXPECT_EQ(File.Text(Records), Before) << "ids, versions and keys are kept";
  EXPECT_EQ(File.Text("SELECT count(*) FROM qf_log_customer"), "7") << "the change log is kept";
  EXPECT_EQ(File.Text("SELECT count(*) FROM sqlite_master WHERE name = 'qf_key_customer'"), "1");
  EXPECT_EQ(File.Text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'qf_upgrade%'"), "0");
  EXPECT_EQ(File.Text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Earlier.Step(Read), "1:10,2:20,3:30,4:40") << "the earlier program's statements still work";

  // A version read before the upgrade still guards against overwriting another user's change.
  E->GotoRecNo(2);
  E->Edit();
  E->SetFieldValue("Company", "changed");
  E->Post();

  E->Last();
  E->Delete();  // 40, the largest id stored
  Add(*E, "60", "Co60");
  EXPECT_EQ(File.Text("SELECT qf_id FROM customer WHERE CustNo = '60'"), "6")
      << "neither the id of 40 nor that of 50, deleted before the upgrade, is handed out again";
  EXPECT_EQ(Earlier.Step(Write), "7") << "the earlier program's inserts get new ids too";
  sqlite3_finalize(Read);
  sqlite3_finalize(Write);
  E->First();
  auto Other = OpenEngine();
  EXPECT_EQ(Column(*Other), "10,20,30,60,70");
  EXPECT_EQ(Column(*Other, "Company"), "Co10,changed,Co30,Co60,");
}

TEST_F(RecordEngine, ProgramsPostingAndDeletingAtRandomKeepTheirViewsEqualToTheTable) {
  OpenEngine()->Close();  // create the table
  using TClock = std::chrono::steady_clock;
  constexpr int Programs = 3;
  const TClock::time_point StopWriting = TClock::now() + std::chrono::seconds(4);
  // By then every program has stopped writing; each compares its view with the table.
  const TClock::time_point Compare = StopWriting + std::chrono::milliseconds(500);
  const std::string Schema = Dir.File("customer.SFD");

  // Posts new records (keys that rise over time, so the last record is mostly the newest) and
  // deletes the last one or one anywhere, moving only now and then, so a post often follows
  // another program's delete of the record with the largest id without a move in between.
  auto Run = [&](int Program) -> std::string {
    std::mt19937 Rng(static_cast<unsigned>(Program * 7919 + getpid()));
    auto E = CoFileDataSet::Create();
    E->SetSchemaFileName(Schema);
    E->Open();
    E->SetEngineOptionB(true);
    for (int I = 0; TClock::now() < StopWriting; ++I) {
      try {
        const int32_t Count = E->GetRecordCount().ToInteger();
        switch (Rng() % 6) {
          case 0:
          case 1:
          case 2:
            Add(*E, std::to_string(1000000 + I * 10 + Program), "by " + std::to_string(Program));
            break;
          case 3:
            if (Count == 0) break;
            E->GotoRecNo(Count);
            E->Delete();
            break;
          case 4:
            if (Count == 0) break;
            E->GotoRecNo(1 + static_cast<int32_t>(Rng() % static_cast<unsigned>(Count)));
            E->Delete();
            break;
          default:
            E->Next();
        }
      } catch (const EEngineError& Error) {
        // Another program holding the write lock longer than the wait is a refusal to retry.
        if (Error.Message().find("is busy") == std::string::npos) return Error.Message();
        E->Cancel();
      }
    }
    std::this_thread::sleep_until(Compare);
    E->First();
    auto Table = CoFileDataSet::Create();
    Table->SetSchemaFileName(Schema);
    Table->Open();
    if (Column(*E) != Column(*Table)) return "the view differs from the table";
    if (Column(*E, "Company") != Column(*Table, "Company"))
      return "the view's values differ from the table's";
    return "";
  };

  std::vector<std::pair<pid_t, int>> Children;
  for (int Program = 0; Program < Programs; ++Program) {
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Child = fork();
    if (Child == 0) {
      close(Pipe[0]);
      std::string Fault;
      try {
        CoInitialize();
        Fault = Run(Program);
      } catch (const std::exception& Error) {
        Fault = Error.what();
      }
      if (!Fault.empty() && write(Pipe[1], Fault.data(), Fault.size()) < 0) Fault.clear();
      _exit(Fault.empty() ? 0 : 1);
    }
    close(Pipe[1]);
    Children.emplace_back(Child, Pipe[0]);
  }
  for (auto [Child, Report] : Children) {
    std::string Fault;
    char Buf[512];
    for (ssize_t N; (N = read(Report, Buf, sizeof Buf)) > 0;) Fault.append(Buf, static_cast<size_t>(N));
    close(Report);
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "a program failed: " << Fault;
  }
  EXPECT_EQ(TPlainConnection(Dir.File("customer.sqlite")).Text("PRAGMA integrity_check"), "ok");
}
