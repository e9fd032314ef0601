// A process posting records is killed at random moments; every post that returned survives and
// the file stays sound.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "tests/recordengine/EngineFixture.h"

using namespace qf;

namespace {

std::string CompanyFor(const std::string& Key) { return "Company of " + Key; }

// Posts records until killed; writes each key to Ack after its Post returned.
[[noreturn]] void PostForever(const std::string& Schema, int Round, int Ack) {
  int Code = 0;
  try {
    CoInitialize();
    auto E = CoFileDataSet::Create();
    E->SetSchemaFileName(Schema);
    E->Open();
    for (int I = 0;; ++I) {
      // Keys of different rounds stay apart while a round posts fewer than 100000 records; for
      // example, round 3's twelfth post (I = 11) gets the key "300011".
      const std::string Key = std::to_string(Round * 100000 + I);
      E->Insert();
      E->SetFieldValue("CustNo", Key);
      E->SetFieldValue("Company", CompanyFor(Key));
      E->SetFieldValue("City", "台北市");
      E->Post();
      const std::string Line = Key + "\n";
      // The key is written only after Post returned, so every key in the pipe is a post the engine
      // reported done. A short write ends the loop and exits with 0, which the parent then reports
      // as a writer that stopped on its own.
      if (write(Ack, Line.data(), Line.size()) != static_cast<ssize_t>(Line.size())) break;
    }
  } catch (...) {
    Code = 1;
  }
  // The child is a fork of the test process, so _exit ends it without running the exit handlers or
  // static destructors it inherited from the parent.
  _exit(Code);
}

}  // namespace

TEST_F(RecordEngine, KilledWritersLoseNoAcknowledgedPostAndLeaveASoundFile) {
  OpenEngine()->Close();  // create the table
  std::mt19937 Rng(std::random_device{}());
  std::set<std::string> Acknowledged;
  for (int Round = 1; Round <= 8; ++Round) {
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Child = fork();
    if (Child == 0) {
      close(Pipe[0]);
      PostForever(Dir.File("customer.SFD"), Round, Pipe[1]);
    }
    // The parent closes its copy of the write end so that the read loop below gets end-of-file
    // once the killed child's end is gone.
    close(Pipe[1]);
    // The child gets between 20 and 199 milliseconds, because Rng() % 180 is in the range 0 to
    // 179.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + Rng() % 180));
    kill(Child, SIGKILL);
    int Status = 0;
    waitpid(Child, &Status, 0);
    // A child that threw or failed a write exits with a code instead of being killed, and fails
    // here.
    ASSERT_TRUE(WIFSIGNALED(Status)) << "the writer stopped on its own (exit " << WEXITSTATUS(Status) << ")";
    std::string Acks;
    char Buf[4096];
    for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;) Acks.append(Buf, static_cast<size_t>(N));
    close(Pipe[0]);
    // Only text ended by '\n' counts as a key. A line cut short by the kill is dropped and is
    // never taken as acknowledged.
    for (size_t From = 0, End; (End = Acks.find('\n', From)) != std::string::npos; From = End + 1)
      Acknowledged.insert(Acks.substr(From, End - From));

    auto E = OpenEngine();
    std::set<std::string> Stored;
    for (int32_t I = 1; I <= E->GetRecordCount().ToInteger(); ++I) {
      E->GotoRecNo(I);
      const std::string Key = E->GetFieldValue("CustNo").ToString();
      ASSERT_EQ(E->GetFieldValue("Company").ToString(), CompanyFor(Key)) << "a record is stored whole or not at all";
      ASSERT_EQ(E->GetFieldValue("City").ToString(), "台北市");
      Stored.insert(Key);
    }
    // Acknowledged gathers keys over all rounds, so each kill must also leave every earlier
    // round's posts in place.
    for (const std::string& Key : Acknowledged) ASSERT_TRUE(Stored.count(Key)) << "post of " << Key << " was lost";
    // A kill can land after a Post stored its record but before its key was written. After Round
    // kills, at most Round stored keys may be missing from Acknowledged.
    EXPECT_LE(Stored.size(), Acknowledged.size() + static_cast<size_t>(Round)) << "at most one unacknowledged post per kill";
  }
  // With eight rounds, more than eight acknowledged posts shows that the kills did not all land
  // before the first post.
  EXPECT_GT(Acknowledged.size(), 8u);
  sqlite3* Db = nullptr;
  ASSERT_EQ(sqlite3_open(Dir.File("customer.sqlite").c_str(), &Db), SQLITE_OK);
  sqlite3_stmt* Check = nullptr;
  sqlite3_prepare_v2(Db, "PRAGMA integrity_check", -1, &Check, nullptr);
  ASSERT_EQ(sqlite3_step(Check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(Check, 0)), "ok");
  sqlite3_finalize(Check);
  sqlite3_close(Db);
}
