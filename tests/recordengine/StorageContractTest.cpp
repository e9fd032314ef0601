// The engine's contract, run once per storage from one list of cases: a SQLite file beside the
// schema, and a table on a PostgreSQL server (a throw-away cluster that the run starts itself).
// The cases that only a server has (reaching it, passwords, its locks) follow the list.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/DbMethods.h"
#include "platform/recordengine/PgStore.h"
#include "platform/recordengine/RecordStore.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/recordengine/StorageFixture.h"

using namespace qf;

class EngineContract : public StorageFixture, public ::testing::WithParamInterface<TStorage> {
 protected:
  void SetUp() override { SetUpStorage(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Storages, EngineContract, ::testing::Values(TStorage::Sqlite, TStorage::Postgres),
                         StorageName);

TEST_P(EngineContract, RecordsAreStoredEditedAndDeletedAndSurviveReopening) {
  {
    auto E = OpenEngine();
    EXPECT_EQ(E->GetRecordCount().ToInteger(), 0);
    EXPECT_EQ(E->GetRecNo().ToInteger(), -1);
    Add(*E, "30", "Third", "");
    Add(*E, "2", "Second", "台北市");
    Add(*E, "100", "It's \"quoted\"; DROP TABLE customer; --", "x");
    EXPECT_EQ(Column(*E), "2,30,100");
    EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), "100") << "a posted record becomes current";
    Change(*E, 2, "Company", "Third, edited");
    Change(*E, 1, "CustNo", "40");  // a key change moves the record
    EXPECT_EQ(Column(*E), "30,40,100");
    E->GotoRecNo(3);
    E->Delete();
  }  // released without Close
  auto E = OpenEngine();
  EXPECT_EQ(E->GetRecordCount().ToInteger(), 2);
  EXPECT_EQ(Column(*E), "30,40");
  EXPECT_EQ(Column(*E, "Company"), "Third, edited,Second");
  EXPECT_EQ(Column(*E, "City"), ",台北市");
}

TEST_P(EngineContract, KeysAreUniqueAndARefusedPostKeepsThePendingRecord) {
  auto A = OpenEngine();
  auto B = OpenEngine();
  Add(*A, "1221", "Kauai Dive Shoppe");
  for (IFileDataSet* E : {A.Get(), B.Get()}) {
    E->Insert();
    E->SetFieldValue("CustNo", "1221");
    E->SetFieldValue("Company", "Copy");
    EXPECT_NE(ErrorOf([&] { E->Post(); }).find("A record with key CustNo = 1221 already exists"),
              std::string::npos)
        << "also for an engine that has not seen the other record yet";
    EXPECT_EQ(E->GetState().ToString(), "Insert");
    E->SetFieldValue("CustNo", E == A.Get() ? "01221" : "1222");  // another spelling is another key
    E->Post();
  }
  A->First();
  EXPECT_EQ(Column(*A), "1221,01221,1222");
  EXPECT_EQ(Column(*A, "Company"), "Kauai Dive Shoppe,Copy,Copy");
  A->GotoRecNo(2);
  A->Edit();
  A->SetFieldValue("CustNo", "1222");
  EXPECT_NE(ErrorOf([&] { A->Post(); }).find("already exists"), std::string::npos);
  EXPECT_EQ(A->GetState().ToString(), "Edit");
  A->Cancel();
  auto C = OpenEngine();
  EXPECT_EQ(Column(*C), "1221,01221,1222") << "a refused write left nothing behind";
}

TEST_P(EngineContract, AWriteOverARecordAnotherEngineChangedOrDeletedIsRefused) {
  auto A = OpenEngine("A");
  for (const char* K : {"10", "20", "30"}) Add(*A, K, std::string("Co") + K);
  auto B = OpenEngine("B");
  B->GotoRecNo(1);
  B->Edit();
  B->SetFieldValue("Company", "B's change");
  Change(*A, 1, "Company", "A's change");
  EXPECT_EQ(ErrorOf([&] { B->Post(); }),
            "Record CustNo = 10 was changed by another user after you began editing it; your changes were "
            "not saved. "
            "Cancel, then edit the record again to start from the other user's values");
  EXPECT_EQ(B->GetState().ToString(), "Edit");
  B->Cancel();
  EXPECT_EQ(B->GetFieldValue("Company").ToString(), "A's change");
  B->Edit();
  B->SetFieldValue("Company", "B's change");
  B->Post();

  B->GotoRecNo(2);
  Change(*A, 2, "City", "台北市");
  EXPECT_NE(ErrorOf([&] { B->Delete(); }).find("Record CustNo = 20 was changed by another user"),
            std::string::npos);
  EXPECT_EQ(B->GetFieldValue("City").ToString(), "台北市") << "the refusal brought the record up to date";
  A->GotoRecNo(3);
  A->Delete();
  B->GotoRecNo(3);
  B->Edit();
  B->SetFieldValue("Company", "lost?");
  EXPECT_NE(ErrorOf([&] { B->Post(); }), "(no error)")
      << "a record another engine deleted is not brought back";
  B->Cancel();
  auto C = OpenEngine();
  EXPECT_EQ(Column(*C), "10,20");
  EXPECT_EQ(Column(*C, "Company"), "B's change,Co20");
}

TEST_P(EngineContract, AnotherEnginesChangesAreSeenThroughTheChangeLog) {
  auto A = OpenEngine("A");
  for (const char* K : {"10", "20", "30", "40"}) Add(*A, K, std::string("Co") + K);
  auto B = OpenEngine("B");
  B->SetEngineOptionA(true);  // the view changes only when asked to
  B->GotoRecNo(3);            // "30"
  Add(*A, "05", "New");
  Change(*A, 2, "Company", "Changed");  // "10"
  A->GotoRecNo(5);                      // "40"
  A->Delete();
  EXPECT_EQ(Column(*B), "10,20,30,40");
  EXPECT_EQ(B->GetResyncCount().ToInteger(), 3);
  EXPECT_EQ(Resync(*B), 3);
  EXPECT_EQ(Column(*B), "05,10,20,30");
  EXPECT_EQ(Column(*B, "Company"), "New,Changed,Co20,Co30");
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "30") << "the cursor stays on its record";
  EXPECT_EQ(Resync(*A), 0) << "an engine is not told about its own writes";

  EXPECT_TRUE(B->IsRecordChanged() == false);
  Change(*A, 4, "City", "台北市");  // "30", under B's cursor
  EXPECT_TRUE(B->IsRecordChanged() == true);
  B->SetEngineOptionA(false);
  Add(*A, "50");
  B->Next();  // a move brings the whole view up to date
  EXPECT_EQ(Column(*B), "05,10,20,30,50");
  EXPECT_EQ(Column(*B, "City"), ",,,台北市,");
  EXPECT_TRUE(B->IsRecordChanged() == false);
}

// What a program that shows other programs' changes as they happen asks of the engine: a cheap
// look (and, on a server, a descriptor that wakes it), and marks of records that survive the
// changes once they are taken in.
TEST_P(EngineContract, AnEngineTellsOfOthersChangesAndItsBookmarksFollowThem) {
  auto A = OpenEngine("A");
  for (const char* K : {"10", "20", "30", "40"}) Add(*A, K, std::string("Co") + K);
  auto B = OpenEngine("B");
  const TComPtr<IOthersChanges> Tell = OthersChangesOf(B.Get());
  ASSERT_TRUE(Tell);
  const int Signal = Tell->ChangeSignal();
  EXPECT_EQ(Signal >= 0, GetParam() == TStorage::Postgres) << "a server wakes the program, a file is looked at";
  Resync(*B);
  EXPECT_FALSE(Tell->OthersChanged());
  Add(*B, "50");
  Resync(*B);
  EXPECT_FALSE(Tell->OthersChanged()) << "an engine's own writes, once looked at, are no news";

  std::vector<std::string> Marks;
  for (int32_t N = 2; N <= 4; ++N) {  // 20, 30, 40
    B->GotoRecNo(N);
    Marks.push_back(Tell->GetBookmark());
  }
  Add(*A, "05", "New");           // before them all
  Change(*A, 4, "CustNo", "45");  // 30 moves past 40
  A->GotoRecNo(4);                // 40
  A->Delete();
  if (Signal >= 0) {
    pollfd Ready{Signal, POLLIN, 0};
    EXPECT_EQ(poll(&Ready, 1, 5000), 1) << "the notice woke the descriptor";
  }
  EXPECT_TRUE(Tell->OthersChanged());
  EXPECT_TRUE(Tell->OthersChanged()) << "until the changes are taken in";
  EXPECT_EQ(Resync(*B), 3);
  EXPECT_FALSE(Tell->OthersChanged());
  EXPECT_EQ(Column(*B), "05,10,20,45,50");
  EXPECT_EQ(Tell->BookmarkRecNo(Marks[0]), 3);
  EXPECT_EQ(Tell->BookmarkRecNo(Marks[1]), 4) << "found by its id under its new key";
  EXPECT_EQ(Tell->BookmarkRecNo(Marks[2]), 0) << "deleted";
  EXPECT_EQ(Tell->BookmarkRecNo(""), 0);
}

TEST_P(EngineContract, TwoProcessesShareTheTable) {
  auto B = OpenEngine("B");
  for (const char* K : {"10", "20"}) Add(*B, K);
  B->SetEngineOptionA(true);
  const pid_t Child = fork();
  if (Child == 0) {
    // A process of its own with its own connection: no engine of the parent is used here.
    int Code = 0;
    try {
      CoInitialize();
      auto C = CoFileDataSet::Create();
      C->SetSchemaFileName(Dir.File("customer.SFD"));
      C->Open();
      Add(*C, "15", "from the child");
      C->First();
      C->Edit();
      C->SetFieldValue("Company", "edited by the child");
      C->Post();
    } catch (...) {
      Code = 1;
    }
    _exit(Code);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_EQ(Resync(*B), 2);
  EXPECT_EQ(Column(*B), "10,15,20");
  EXPECT_EQ(Column(*B, "Company"), "edited by the child,from the child,");
}

TEST_P(EngineContract, KeyOrderIsNumericForNumbersInBothDirections) {
  auto E = OpenEngine();
  for (const char* K : {"10", "9", "100", "A1", "B", "-5", "007", "7", "1.5", "台"}) Add(*E, K);
  EXPECT_EQ(Column(*E), "-5,1.5,7,007,9,10,100,A1,B,台");
  E->GotoRecNo(5);  // "9"
  E->SetOrderByDesc(true);
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), "9");
  EXPECT_EQ(Column(*E), "台,B,A1,100,10,9,007,7,1.5,-5");
  Add(*E, "50");
  E->Close();
  E->Open();
  EXPECT_EQ(Column(*E), "台,B,A1,100,50,10,9,007,7,1.5,-5");
}

TEST_P(EngineContract, TheSchemaMayGrowAtTheEndButNotChangeItsKeyOrShrinkBelowItsValues) {
  {
    auto E = OpenEngine();
    Add(*E, "1", std::string(35, 'x'), "台北市");
  }
  WriteSchema(std::string(CustomerSchema) + "field Phone 15\n");
  auto E = OpenEngine();
  EXPECT_EQ(E->GetFieldCount().ToInteger(), 4);
  EXPECT_EQ(Column(*E, "Phone"), "");
  EXPECT_EQ(Column(*E, "City"), "台北市");
  E->Close();
  WriteSchema("table customer\nfield CustNo 8\nfield Company 40 key\n");
  EXPECT_NE(ErrorOf([&] {
              E->Open();
            }).find("holds table customer with fields CustNo, Company, City, Phone (key CustNo)"),
            std::string::npos);
  WriteSchema("table customer\nfield CustNo 8 key\nfield Company 20\nfield City 20\nfield Phone 15\n");
  const std::string Shrink = ErrorOf([&] { E->Open(); });
  EXPECT_NE(Shrink.find("Field Company of table customer cannot shrink from 40 to 20 characters"),
            std::string::npos)
      << Shrink;
  EXPECT_NE(Shrink.find("holds a value of 35 characters in it"), std::string::npos) << Shrink;
  EXPECT_TRUE(E->GetActive() == false);
  WriteSchema("table customer\nfield CustNo 8 key\nfield Company 35\nfield City 3\nfield Phone 15\n");
  E->Open();  // the longest values fit exactly
  EXPECT_EQ(E->GetFieldSize("City").ToInteger(), 3);
}

TEST_P(EngineContract, AnEngineOpenedBeforeTheSchemaGrewLeavesTheAddedFieldsAlone) {
  auto Old = OpenEngine();
  Add(*Old, "1", "Co1");
  WriteSchema(std::string(CustomerSchema) + "field Phone 15\n");
  auto Grown = OpenEngine();
  Grown->Edit();
  Grown->SetFieldValue("Phone", "555-1234");
  Grown->Post();
  Old->First();  // sees the new version
  Old->Edit();
  Old->SetFieldValue("Company", "edited before the growth was seen");
  Old->Post();
  Add(*Old, "2", "Co2");
  Grown->First();
  EXPECT_EQ(Column(*Grown, "Phone"), "555-1234,");
  EXPECT_EQ(Column(*Grown, "Company"), "edited before the growth was seen,Co2");
}

TEST_P(EngineContract, ManyRecordsReadThroughEveryPathBelongToTheirRecords) {
  // More records than one batch of a whole-table read, imported by another program while an
  // engine has the table open.
  constexpr int Records = 12345;
  auto B = OpenEngine("B");
  Add(*B, "0", "before");
  {
    const TSchema Schema = LoadSchemaFile(Dir.File("customer.SFD"));
    const auto Store = OpenRecordStore(Schema, true);
    int Next = 1;
    EXPECT_EQ(Store->Import([&](std::vector<std::string>& F) {
      if (Next > Records) return false;
      F = {std::to_string(Next), "Co" + std::to_string(Next), Next % 7 == 0 ? "台北市" : "Kaohsiung"};
      ++Next;
      return true;
    }),
              Records);
  }
  EXPECT_EQ(B->GetResyncCount().ToInteger(), 1) << "an import makes other engines reload";
  B->ResyncStep();
  EXPECT_EQ(B->GetRecordCount().ToInteger(), Records + 1);
  auto E = OpenEngine();
  EXPECT_EQ(E->GetRecordCount().ToInteger(), Records + 1);
  for (int32_t RecNo : {Records + 1, 1, 5000, 10001, 10000, 2}) {  // jumps, and reads in both directions
    E->GotoRecNo(RecNo);
    const std::string Key = E->GetFieldValue("CustNo").ToString();
    EXPECT_EQ(Key, std::to_string(RecNo - 1));
    EXPECT_EQ(E->GetFieldValue("Company").ToString(), RecNo == 1 ? "before" : "Co" + Key);
  }
  // A filter on a field that is not a key reads every record's values; the view it leaves reads
  // records by their ids.
  E->AddFilterCommand("north,City,1,3,=,台北市,");
  E->SetFiltered(true);
  EXPECT_EQ(E->GetRecordCount().ToInteger(), Records / 7);
  E->GotoRecNo(Records / 7);
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), std::to_string(Records / 7 * 7));
  E->SetOrderByDesc(true);
  E->GotoRecNo(2);
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), std::to_string(Records / 7 * 7 - 7));
}

TEST_P(EngineContract, AccessRulesAndTriggersGuardEveryWrite) {
  Dir.Write("rights.acc", "user Explorer: read\nuser Clerk: insert\ndefault: all\n");
  struct TOwner : TPersistent {};
  TOwner Owner;
  TDbMethods Methods{&Owner};
  std::string AbortAt, Fired;
  for (int M : {trgBeforePost, trgAfterPost, trgBeforeDelete}) {
    auto* Item = static_cast<TDbProcItem*>(Methods.Add());
    Item->SetBeATrigger(true);
    Item->SetTriggerTime(static_cast<TCallTriggerTiming>(M));
    Item->SetProcDescrip(CallTriggerTimingInfo().NameOf(M).substr(3));
    Item->OnExecuteProc = [&](TDbProcItem* Sender, std::string User, bool& Abort) {
      Fired += Sender->ProcDescrip() + ":" + User + ";";
      Abort = Sender->ProcDescrip() == AbortAt;
    };
  }
  auto E = OpenEngine();
  Add(*E, "1");
  E->SetDbMethods(&Methods);
  E->SetAccessUser("Explorer");
  E->LoadAccessFile(Dir.File("rights.acc"));
  EXPECT_TRUE(E->GetDataReadOnly() == true);
  EXPECT_NE(ErrorOf([&] { E->Insert(); }).find("User \"Explorer\" may not insert records"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->Delete(); }).find("may not delete records"), std::string::npos);
  E->SetAccessUser("Clerk");
  Add(*E, "2");
  EXPECT_NE(ErrorOf([&] { E->Edit(); }).find("User \"Clerk\" may not edit records"), std::string::npos);
  EXPECT_EQ(Fired, "BeforePost:Clerk;AfterPost:Clerk;") << "triggers run with the access user as caller";
  E->SetAccessUser("Boss");
  AbortAt = "BeforePost";
  E->Insert();
  E->SetFieldValue("CustNo", "3");
  EXPECT_EQ(ErrorOf([&] { E->Post(); }),
            "Trigger \"BeforePost\" (BeforePost) stopped the post; nothing was changed");
  E->Cancel();
  AbortAt = "BeforeDelete";
  E->GotoRecNo(1);
  EXPECT_NE(ErrorOf([&] { E->Delete(); }).find("stopped the delete"), std::string::npos);
  AbortAt = "AfterPost";  // too late to undo
  Add(*E, "4");
  E->SetDbMethods(nullptr);
  auto Other = OpenEngine();
  EXPECT_EQ(Column(*Other), "1,2,4") << "only what the rules and triggers let through was stored";
}

TEST_P(EngineContract, APostIsRefusedWhenItsHandlerOrTriggerSwitchesToAUserWithoutTheRight) {
  Dir.Write("rights.acc", "user Explorer: read\nuser Clerk: insert\ndefault: all\n");
  struct TOwner : TPersistent {};
  TOwner Owner;
  TDbMethods Methods{&Owner};
  auto* Trigger = static_cast<TDbProcItem*>(Methods.Add());
  Trigger->SetBeATrigger(true);
  Trigger->SetTriggerTime(trgBeforePost);
  const struct {
    const char* Name;
    bool InTrigger;  // the switch happens in a before-post trigger, else in the before-post handler
    bool Inserting;
    const char* To;  // the user switched to
    const char* Error;
  } Cases[] = {
      {"handler, insert", false, true, "Explorer", "User \"Explorer\" may not insert records"},
      {"trigger, insert", true, true, "Explorer", "User \"Explorer\" may not insert records"},
      {"handler, edit", false, false, "Clerk", "User \"Clerk\" may not edit records"},
      {"trigger, edit", true, false, "Explorer", "User \"Explorer\" may not edit records"},
  };
  auto E = OpenEngine();
  Add(*E, "1", "stored");
  E->SetDbMethods(&Methods);
  E->LoadAccessFile(Dir.File("rights.acc"));
  IFileDataSet* Raw = E.Get();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    E->SetAccessUser("Boss");
    std::function<void()> Switch = [Raw, &C] { Raw->SetAccessUser(C.To); };
    Trigger->OnExecuteProc = [&](TDbProcItem*, std::string, bool&) {
      if (C.InTrigger) Switch();
    };
    E->RegisterBeforePostHandler([&] {
      if (!C.InTrigger) Switch();
    });
    if (C.Inserting) {
      E->Insert();
      E->SetFieldValue("CustNo", "2");
    } else {
      E->GotoRecNo(1);
      E->Edit();
    }
    E->SetFieldValue("Company", "switched");
    const std::string Error = ErrorOf([&] { E->Post(); });
    EXPECT_EQ(Error.rfind(C.Error, 0), 0u) << Error;
    EXPECT_EQ(E->GetState().ToString(), C.Inserting ? "Insert" : "Edit") << "the pending record is kept";
    E->Cancel();
  }
  E->RegisterBeforePostHandler(nullptr);
  E->SetDbMethods(nullptr);
  auto Other = OpenEngine();
  EXPECT_EQ(Column(*Other), "1");
  EXPECT_EQ(Column(*Other, "Company"), "stored") << "nothing was stored";
}

TEST_P(EngineContract, FiltersCountAndPositionFollowAnotherEnginesPosts) {
  auto A = OpenEngine("A");
  for (const char* K : {"1005", "1216", "2532", "4510", "4601", "9999", "5"})
    Add(*A, K, std::string("Co") + K);
  auto B = OpenEngine("B");
  ASSERT_TRUE(B->AddFilterCommand("from,CustNo,1,2,>=,13,") == true);
  ASSERT_TRUE(B->AddFilterCommand("to,CustNo,1,2,<=,45,") == true);
  B->SetFiltered(true);
  EXPECT_EQ(Column(*B), "2532,4510");
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 2);
  Add(*A, "3000", "new");
  Change(*A, 4, "Company", "changed");  // "2532"
  B->GotoFilteredPosition(2);           // takes the record's stored values
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "4510");
  B->First();  // a move brings the view up to date, filter applied
  EXPECT_EQ(Column(*B), "2532,3000,4510");
  EXPECT_EQ(Column(*B, "Company"), "changed,new,Co4510");
  B->GotoRecNo(3);
  EXPECT_EQ(B->GetRecNo().ToInteger(), 3);
  B->SetOrderByDesc(true);
  EXPECT_EQ(B->GetRecNo().ToInteger(), 1) << "the cursor stays on its record in the other order";
  EXPECT_EQ(Column(*B), "4510,3000,2532");
  B->SetFiltered(false);
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 8);
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "4510");
}

TEST_P(EngineContract, FieldNamesThatDifferOnlyInLetterCaseNameOneField) {
  auto A = OpenEngine("A");
  Add(*A, "1", "Co1", "Kaohsiung");
  // Another program spells the fields otherwise, and adds one (on SQLite, in the same file).
  WriteSchema(std::string("table customer\n") + (FDataLine.empty() ? "data customer.sqlite\n" : "") +
                  "field custno 8 key\nfield COMPANY 40\nfield city 20\nfield Phone 15\n",
              "other.SFD");
  auto B = NewEngine("B", "other.SFD");
  B->Open();
  EXPECT_EQ(Column(*B, "COMPANY"), "Co1");
  B->Edit();
  B->SetFieldValue("COMPANY", "by B");
  B->SetFieldValue("Phone", "555");
  B->Post();
  Add(*B, "2", "Co2 by B", "Taipei");
  A->First();
  EXPECT_EQ(Column(*A, "Company"), "by B,Co2 by B");
  Change(*A, 2, "City", "Kaohsiung");
  B->First();
  EXPECT_EQ(Column(*B, "city"), "Kaohsiung,Kaohsiung");
  EXPECT_EQ(Column(*B, "phone"), "555,");
  B->AddFilterCommand("north,CITY,1,9,=,Kaohsiung,");
  B->SetFiltered(true);
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 2);
  auto C = NewEngine("C", "other.SFD");
  C->Open();
  EXPECT_EQ(Column(*C, "Company"), "by B,Co2 by B");
}

// ---- Only on a server ---------------------------------------------------------------------------

TEST_F(PgEngine, AServerThatCannotBeReachedIsNamedWithTheCause) {
  const std::string Nowhere = "host=" + Dir.Path() + " port=5999 dbname=office connect_timeout=5";
  Dir.Write("customer.SFD", "table customer\ndata postgresql:" + Nowhere + "\nfield CustNo 8 key\n");
  auto E = NewEngine();
  const std::string Error = ErrorOf([&] { E->Open(); });
  EXPECT_EQ(
      Error.rfind("The PostgreSQL server at host " + Dir.Path() + ", port 5999, database office (named in " +
                      Dir.File("customer.SFD") + ") cannot be reached: ",
                  0),
      0u)
      << Error;
  EXPECT_EQ(Error.find("connect_timeout"), std::string::npos) << "the server is named, not the data line";
  EXPECT_NE(Error.find(Dir.Path() + "/.s.PGSQL.5999"), std::string::npos) << "libpq's cause: " << Error;
  EXPECT_TRUE(E->GetActive() == false);
  // The same engine opens once the data line names a server that runs.
  WriteSchema(CustomerSchema);
  E->Open();
  EXPECT_TRUE(E->GetActive() == true);
}

TEST_F(PgEngine, APasswordInTheDataLineIsRefusedInEveryFormAndNoSecretIsShown) {
  const char* const Password = " holds a password; a schema file must not";
  const char* const KeyPassword =
      " holds a password (sslpassword, for the client key); a schema file must not";
  const char* const Unreadable = " does not name a PostgreSQL server in a form libpq understands";
  const char* const Nested =
      " gives a connection text as the name of the database (dbname=, or the database of an address); libpq "
      "does not read it";
  const struct {
    const char* Line;  // after "postgresql:"
    const char* Error;
  } Cases[] = {
      {"host=srv7.lan password=secret dbname=office", Password},
      {"//clerk:secret@srv7.lan/office", Password},
      {"host=srv7.lan password=secret password= dbname=office", Password},  // the empty one wins
      {"host=srv7.lan password=", Password},
      {"//clerk:secret@srv7.lan/office?password=", Password},
      {"host=srv7.lan sslpassword=secret", KeyPassword},
      {"//srv7.lan/office?sslpassword=", KeyPassword},
      {"// clerk:secret@srv7.lan/office", Password},
      {" //clerk:secret@srv7.lan/office", Unreadable},  // a blank after "postgresql:"
      {"//clerk:se%ZZcret@srv7.lan/office", Unreadable},
      {"//[::1/office?password=secret", Unreadable},
      {"host='unclosed password=secret", Unreadable},
      // a connection text as the database name, which libpq would send to the server whole
      {"host=srv7.lan dbname=postgresql://clerk:secret@srv7.lan/office", Password},
      {"host=srv7.lan dbname='host=srv7.lan password=secret'", Password},
      {"//srv7.lan/?dbname=postgresql://clerk:secret@srv7.lan/office", Password},
      {"//srv7.lan/postgresql%3A%2F%2Fclerk:secret@srv7.lan%2Foffice", Password},
      {"dbname='dbname=\\'host=srv7.lan sslpassword=secret\\''", KeyPassword},  // two levels down
      {"dbname='dbname=\\'dbname=\\\\\\'password=\\\\\\'\\''", Password},       // three, empty value
      {"host=srv7.lan dbname='host=srv7.lan user=secret'", Nested},
      {"host=srv7.lan dbname=POSTGRESQL://clerk:secret@srv7.lan/office", Nested},  // libpq cannot read it
      {"host=srv7.lan dbname='host=srv7.lan password=\\'secret'", Nested},         // nor this
      {"//srv7.lan/?dbname=user%3Dsecret", Nested},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    Dir.Write("customer.SFD",
              std::string("table customer\ndata postgresql:") + C.Line + "\nfield CustNo 8 key\n");
    auto E = NewEngine();
    const std::string Error = ErrorOf([&] { E->Open(); });
    EXPECT_EQ(Error.rfind("The data line of " + Dir.File("customer.SFD") + C.Error, 0), 0u) << Error;
    EXPECT_EQ(Error.find("cret"), std::string::npos) << "the secret is not shown: " << Error;
    EXPECT_EQ(Error.find("srv7.lan"), std::string::npos) << "nor the data line: " << Error;
  }
}

TEST_F(PgEngine, ADatabaseNameThatReadsAsAConnectionTextIsNeverShown) {
  // The data line names no database; libpq takes it from the environment, where a data line's
  // refusal cannot reach. The second name is longer than the server quotes (63 bytes).
  std::string Line = TPgTestServer::Server().ConnInfo();
  Line.erase(Line.find(" dbname="), std::strlen(" dbname=postgres"));
  Dir.Write("customer.SFD", "table customer\ndata postgresql:" + Line + "\nfield CustNo 8 key\n");
  const char* const Saved = getenv("PGDATABASE");
  const std::string Before = Saved ? Saved : "";
  const std::string Hidden = "(not shown: the name reads as a connection text)";
  for (const std::string& Name :
       {std::string("host=srv7.lan password=secret"),
        "postgresql://clerk:secret@srv7.lan/office?application_name=" + std::string(40, 'x')}) {
    SCOPED_TRACE(Name);
    setenv("PGDATABASE", Name.c_str(), 1);
    auto E = NewEngine();
    const std::string Error = ErrorOf([&] { E->Open(); });
    EXPECT_NE(Error.find(", database " + Hidden + " (named in " + Dir.File("customer.SFD") +
                         ") cannot be reached: "),
              std::string::npos)
        << Error;
    EXPECT_NE(Error.find("database \"" + Hidden + "\" does not exist"), std::string::npos)
        << "the server's words, without the name: " << Error;
    EXPECT_EQ(Error.find("cret"), std::string::npos) << Error;
    EXPECT_EQ(Error.find("srv7"), std::string::npos) << Error;
  }
  if (Saved)
    setenv("PGDATABASE", Before.c_str(), 1);
  else
    unsetenv("PGDATABASE");
}

TEST_F(PgEngine, ATableNamedLikeAnObjectOnTheServerSaysWhatHoldsTheName) {
  OpenEngine()->Close();  // the engine's table customer, with its indexes and sequences
  TPgTestServer::Server().Exec("CREATE TABLE " + FSchemaName + ".other (id int PRIMARY KEY)");
  const struct {
    const char* Table;
    const char* Holder;
  } Cases[] = {
      {"customer_pkey",
       "an index named customer_pkey of table customer, which the record engine made for its table customer"},
      {"customer_qf_id_seq",
       "a sequence named customer_qf_id_seq of table customer, which the record engine made for its table "
       "customer"},
      {"OTHER_PKEY", "an index named other_pkey of table other, which the record engine did not create"},
      {"Other", "a table named other, which the record engine did not create"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Table);
    WriteSchema(std::string("table ") + C.Table + "\nfield CustNo 8 key\n", "clash.SFD");
    auto E = NewEngine("", "clash.SFD");
    const std::string Error = ErrorOf([&] { E->Open(); });
    const std::string Wanted =
        std::string(" already holds ") + C.Holder + "; the table " + C.Table + " needs the name " + C.Table +
        " (letter case aside) for itself. Choose another table name in " + Dir.File("clash.SFD");
    EXPECT_NE(Error.find(Wanted), std::string::npos) << Error;
  }
}

TEST_F(PgEngine, AWriteMeetingAnotherProgramsLockIsReportedAsBusyAndCanBeRetried) {
  auto E = OpenEngine();
  Add(*E, "10", "before");
  // Another program holds a write lock on the table inside an open transaction.
  PGconn* Other = PQconnectdb(TPgTestServer::Server().ConnInfo(FSchemaName).c_str());
  ASSERT_EQ(PQstatus(Other), CONNECTION_OK);
  PQclear(PQexec(Other, "BEGIN"));
  PGresult* Locked = PQexec(Other, "LOCK TABLE customer IN EXCLUSIVE MODE");
  ASSERT_EQ(PQresultStatus(Locked), PGRES_COMMAND_OK) << PQresultErrorMessage(Locked);
  PQclear(Locked);
  E->Edit();
  E->SetFieldValue("Company", "after");
  const std::string Busy = ErrorOf([&] { E->Post(); });
  EXPECT_NE(
      Busy.find("is busy: another user or program is writing to the table. Nothing was changed; try again"),
      std::string::npos)
      << Busy;
  EXPECT_EQ(E->GetState().ToString(), "Edit") << "the pending record is kept for the retry";
  PQclear(PQexec(Other, "ROLLBACK"));
  PQfinish(Other);
  E->Post();
  auto Again = OpenEngine();
  EXPECT_EQ(Again->GetFieldValue("Company").ToString(), "after");
}

TEST_F(PgEngine, TheServerItselfRefusesADuplicateOrMissingKey) {
  auto E = OpenEngine();
  Add(*E, "10");
  // What holds the semantics is the server's: a second row with the same key is refused there.
  TPgTestServer& Server = TPgTestServer::Server();
  EXPECT_THROW(Server.Exec("INSERT INTO " + FSchemaName +
                           ".customer (qf_ver, qf_key) SELECT 0, qf_key FROM " + FSchemaName + ".customer"),
               std::runtime_error);
  EXPECT_THROW(Server.Exec("UPDATE " + FSchemaName + ".customer SET qf_key = NULL"), std::runtime_error);
}

TEST_F(PgEngine, LogNumbersGoOnAfterAFailedPostAndAfterTheirSequenceWasMadeAgain) {
  TPgTestServer& Server = TPgTestServer::Server();
  auto Numbers = [&] {
    PGconn* C = PQconnectdb(Server.ConnInfo(FSchemaName).c_str());
    PGresult* R =
        PQexec(C, "SELECT string_agg(seq::text, ',' ORDER BY seq) FROM qf_log_customer WHERE rid <> 0");
    std::string Out = PQresultStatus(R) == PGRES_TUPLES_OK ? PQgetvalue(R, 0, 0) : PQresultErrorMessage(R);
    PQclear(R);
    PQfinish(C);
    return Out;
  };
  {
    auto A = OpenEngine("A");
    Add(*A, "10");
    Add(*A, "20");
  }
  // A table whose numbering sequence is missing (made by an earlier build, or dropped) gets one
  // that goes on after the newest entry and version.
  Server.Exec("DROP SEQUENCE " + FSchemaName + ".qf_seq_customer");
  auto A = OpenEngine("A");
  auto B = OpenEngine("B");
  Add(*A, "30");
  // A post the server refuses for its key has drawn a number: the next entry comes after a gap,
  // and another engine still sees it at its next move.
  A->Insert();
  A->SetFieldValue("CustNo", "20");
  EXPECT_FALSE(ErrorOf([&] { A->Post(); }).empty());
  A->Cancel();
  Add(*A, "40");
  EXPECT_EQ(Numbers(), "1,2,3,5");
  B->First();
  EXPECT_EQ(Column(*B), "10,20,30,40");
  Change(*B, 4, "Company", "by B");
  A->First();
  EXPECT_EQ(Column(*A, "Company"), ",,,by B");
}

TEST_F(PgEngine, ALostConnectionIsReportedAndTheNextOpenConnectsAgain) {
  auto E = OpenEngine();
  Add(*E, "10", "before");
  E->Edit();
  E->SetFieldValue("Company", "after");
  TPgTestServer::Server().Exec(
      "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
      "backend_type = 'client backend'");  // returns once the sessions have ended
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    const std::string Lost = ErrorOf([&] { E->Post(); });
    EXPECT_NE(Lost.find("The connection to the PostgreSQL server at host " +
                        TPgTestServer::Server().Folder() + ", port " + std::to_string(TPgTestServer::Port) +
                        ", database postgres (named in " + Dir.File("customer.SFD") + ") was lost: "),
              std::string::npos)
        << Lost;
    EXPECT_EQ(E->GetState().ToString(), "Edit") << "the pending record stays";
  }
  E->Cancel();
  E->Close();
  E->Open();
  EXPECT_EQ(E->GetFieldValue("Company").ToString(), "before") << "the failed post stored nothing";
  E->Edit();
  E->SetFieldValue("Company", "after");
  E->Post();
  auto Again = OpenEngine();
  EXPECT_EQ(Column(*Again, "Company"), "after");
}

TEST_F(PgEngine, APostWhoseCommitTheServerDidNotFinishIsReportedAsNotStoredAndCanBePostedAgain) {
  auto E = OpenEngine();
  // The server's session ends inside the commit of a record named "die", before the commit holds.
  EndSessionInCommitOfDie();
  E->Insert();
  E->SetFieldValue("CustNo", "10");
  E->SetFieldValue("Company", "die");
  const std::string Error = ErrorOf([&] { E->Post(); });
  EXPECT_NE(Error.find(
                "broke while the change was being stored, and the server did not store it. The connection is "
                "back; post the change again"),
            std::string::npos)
      << Error;
  EXPECT_EQ(E->GetState().ToString(), "Insert");
  E->SetFieldValue("Company", "lives");
  E->Post();  // on the connection the failed commit made again
  auto Again = OpenEngine();
  EXPECT_EQ(Column(*Again, "Company"), "lives");
}

TEST_F(PgEngine, PostsWhileTheServerEndsTheirSessionsAreStoredExactlyWhenAcknowledged) {
  auto E = OpenEngine();
  std::atomic<bool> Stop{false};
  std::atomic<int> Kills{0};
  // Another connection ends every other session at random moments, in the middle of the posts.
  std::thread Killer([&] {
    PGconn* C = PQconnectdb(TPgTestServer::Server().ConnInfo().c_str());
    std::minstd_rand Random(42);
    while (!Stop && PQstatus(C) == CONNECTION_OK) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + Random() % 30));
      PGresult* R =
          PQexec(C,
                 "SELECT count(*) FILTER (WHERE pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                 "pid <> pg_backend_pid() AND backend_type = 'client backend'");
      if (PQresultStatus(R) == PGRES_TUPLES_OK) Kills += std::atoi(PQgetvalue(R, 0, 0));
      PQclear(R);
    }
    PQfinish(C);
  });
  std::vector<int> Acknowledged, Failed;
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int Key = 1; (Kills < 40 || Key <= 200) && std::chrono::steady_clock::now() < Until; ++Key) {
    try {
      Add(*E, std::to_string(Key));
      Acknowledged.push_back(Key);
    } catch (const EEngineError&) {
      Failed.push_back(Key);
      E->Cancel();
      E->Close();
      while (std::chrono::steady_clock::now() < Until) try {
          E->Open();
          break;
        } catch (const EEngineError&) {
        }
    }
  }
  Stop = true;
  Killer.join();
  EXPECT_GE(Kills, 10);
  EXPECT_FALSE(Failed.empty()) << "some posts met an ended session";
  EXPECT_GT(Acknowledged.size(), Failed.size());
  auto Check = OpenEngine();
  std::string Want;
  std::sort(Acknowledged.begin(), Acknowledged.end());
  for (int Key : Acknowledged) Want += (Want.empty() ? "" : ",") + std::to_string(Key);
  EXPECT_EQ(Column(*Check), Want) << "every acknowledged post once, no failed one";
}

TEST_F(PgEngine, AWriteWhoseOutcomeStaysUnknownIsNeverTakenForALaterWrite) {
  ShortLimits(5000, 10000, 2000, 2000);
  TPgProxy Proxy(ServerSocket());
  WriteSchemaThrough(Proxy);
  auto E = OpenEngine();
  EndSessionInCommitOfDie();
  Add(*E, "10");
  // The post of "slow" is stored, but the proxy holds the server's answer and then cuts the
  // engine's side: the engine never hears so. Holder takes the writers' lock once the post has
  // committed, so the engine's look for the outcome waits behind it until it is cancelled or its
  // time runs out, and ends without an answer.
  const struct {
    const char* Ending;
    bool Cancel;
    const char* Warm;  // a post before, which prepares the post on the connection of the moment
    const char* Slow;  // the key of the stored post whose outcome stays unknown
    const char* Die;   // the key of the next post, which is not stored
    const char* Cause;
  } Cases[] = {
      {"the look is cancelled", true, "15", "20", "30",
       "the engine's look for it in the change log failed (ERROR: canceling statement due to user request)"},
      {"the lock is not granted in time", false, "35", "40", "50",
       "another user or program held the change log locked until the engine's 2 seconds to look for it there "
       "ran out"},
  };
  std::string Stored = "10";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Ending);
    PGconn* Watch = Connect();
    PGconn* Holder = Connect();
    const std::string HolderPid = std::to_string(PQbackendPID(Holder));
    const std::string WaitingForTheLog = "FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid <> " +
                                         HolderPid + " AND query LIKE 'LOCK TABLE%qf_log_customer%'";
    bool Staged = false;
    Add(*E, C.Warm);
    Proxy.Hold(false, true);
    std::thread Stage([&] {
      if (!WaitFor(Watch,
                   std::string("SELECT count(*) > 0 FROM customer WHERE \"CustNo\" = '") + C.Slow + "'"))
        return;
      PQclear(PQexec(Holder, "BEGIN"));
      PQclear(PQexec(Holder, "LOCK TABLE qf_log_customer IN SHARE ROW EXCLUSIVE MODE"));
      Proxy.CutClients();
      if (!WaitFor(Watch, "SELECT count(*) > 0 " + WaitingForTheLog)) return;
      if (C.Cancel) PQclear(PQexec(Watch, ("SELECT pg_cancel_backend(pid) " + WaitingForTheLog).c_str()));
      Staged = true;
    });
    E->Insert();
    E->SetFieldValue("CustNo", C.Slow);
    E->SetFieldValue("Company", "slow");
    const std::string Unknown = ErrorOf([&] { E->Post(); });
    Stage.join();
    PQclear(PQexec(Holder, "ROLLBACK"));
    PQfinish(Holder);
    PQfinish(Watch);
    ASSERT_TRUE(Staged) << Unknown;
    EXPECT_NE(Unknown.find(C.Cause), std::string::npos) << Unknown;
    EXPECT_NE(Unknown.find(
                  "so the change may or may not have been stored; look at the record before you try again"),
              std::string::npos)
        << Unknown;
    EXPECT_EQ(Unknown.find("Nothing was changed"), std::string::npos) << Unknown;
    EXPECT_EQ(E->GetState().ToString(), "Insert") << "the pending record stays";
    E->Cancel();
    // The next post never reaches its commit. Its look must not take the stored "slow" for its own.
    E->Insert();
    E->SetFieldValue("CustNo", C.Die);
    E->SetFieldValue("Company", "die");
    const std::string Lost = ErrorOf([&] { E->Post(); });
    EXPECT_NE(Lost.find("and the server did not store it"), std::string::npos) << Lost;
    E->Cancel();
    // The stored "slow" shows as another user's change, at its own key.
    Stored += std::string(",") + C.Warm + "," + C.Slow;
    E->First();
    EXPECT_EQ(Column(*E), Stored);
    auto Again = OpenEngine();
    EXPECT_EQ(Column(*Again), Stored);
  }
}

TEST_F(PgEngine, ARoleWithOnlyTheRightsToUseTheTablesOpensReadsAndWritesThem) {
  {
    auto Owner = OpenEngine();
    Add(*Owner, "10", "by the owner");
  }
  // A clerk who may use the tables and functions, but create nothing.
  TPgTestServer& Server = TPgTestServer::Server();
  const std::string Clerk = "clerk_" + FSchemaName;
  Server.Exec("CREATE ROLE " + Clerk + " LOGIN; GRANT USAGE ON SCHEMA " + FSchemaName + " TO " + Clerk +
              "; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + FSchemaName + " TO " +
              Clerk + "; GRANT USAGE ON ALL SEQUENCES IN SCHEMA " + FSchemaName + " TO " + Clerk +
              "; REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA " + FSchemaName + " FROM PUBLIC" +
              "; GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA " + FSchemaName + " TO " + Clerk);
  Dir.Write("customer.SFD",
            "table customer\ndata postgresql:" + Server.ConnInfo(FSchemaName) + " user=" + Clerk + "\n" +
                std::string(CustomerSchema).substr(std::string(CustomerSchema).find('\n') + 1));
  auto E = OpenEngine();
  EXPECT_EQ(Column(*E, "Company"), "by the owner");
  Add(*E, "20", "by the clerk");
  Change(*E, 1, "Company", "edited by the clerk");
  E->GotoRecNo(2);
  E->Delete();
  auto Again = OpenEngine();
  EXPECT_EQ(Column(*Again), "10");
  EXPECT_EQ(Column(*Again, "Company"), "edited by the clerk");
}

TEST_F(PgEngine, AnOpenBehindALockedChangeLogEndsSoonAndOtherTablesOpenMeanwhile) {
  OpenEngine()->Close();
  WriteSchema("table orders\nfield OrderNo 8 key\n", "orders.SFD");
  NewEngine("", "orders.SFD")->Open();
  const struct {
    const char* Table;
    const char* Sql;  // run before the log is locked
    std::chrono::milliseconds Limit;
  } Cases[] = {
      {"that matches its schema", "", std::chrono::milliseconds(3000)},
      // Open makes the sequence again, which needs the log's lock: it waits the documented time.
      {"whose log sequence is missing", "DROP SEQUENCE qf_seq_customer",
       std::chrono::milliseconds(TPgStore::OpenWaitMs + 3000)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Table);
    // Another program holds the change log of customer locked, its transaction left open.
    PGconn* Other = Connect();
    if (*C.Sql) PQclear(PQexec(Other, C.Sql));
    PQclear(PQexec(Other, "BEGIN"));
    PGresult* Locked = PQexec(Other, "LOCK TABLE qf_log_customer IN ACCESS EXCLUSIVE MODE");
    ASSERT_EQ(PQresultStatus(Locked), PGRES_COMMAND_OK) << PQresultErrorMessage(Locked);
    PQclear(Locked);
    // Each open runs on a thread of its own and notes how it ended; the lock goes once both
    // ended or fifteen seconds passed, whichever is first.
    struct TOpen {
      explicit TOpen(TComPtr<IFileDataSet> E) : Engine(std::move(E)) {}
      TComPtr<IFileDataSet> Engine;
      std::string Outcome = "(still waiting)";
      std::atomic<bool> Done{false};
      std::thread Thread;
    } Customer(NewEngine()), Orders(NewEngine("", "orders.SFD"));
    const auto Start = std::chrono::steady_clock::now();
    for (TOpen* O : {&Customer, &Orders})
      O->Thread = std::thread([O] {
        O->Outcome = ErrorOf([&] { O->Engine->Open(); });
        O->Done = true;
      });
    while (!(Customer.Done && Orders.Done) &&
           std::chrono::steady_clock::now() - Start < std::chrono::seconds(15))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto Waited = std::chrono::steady_clock::now() - Start;
    const bool Ended = Customer.Done && Orders.Done;
    PQclear(PQexec(Other, "ROLLBACK"));
    PQfinish(Other);
    Customer.Thread.join();
    Orders.Thread.join();
    EXPECT_TRUE(Ended) << "customer: " << Customer.Outcome << "; orders: " << Orders.Outcome;
    EXPECT_LT(Waited, C.Limit);
    EXPECT_EQ(Orders.Outcome, "(no error)") << "the other table opens as usual";
    // The locked table either opened or says the server is busy, and opens once the lock is gone.
    if (Customer.Outcome != "(no error)") {
      EXPECT_NE(Customer.Outcome.find(" is busy: another user or program is writing to the table"),
                std::string::npos)
          << Customer.Outcome;
      Customer.Engine->Open();
    }
    EXPECT_TRUE(Customer.Engine->GetActive() == true);
  }
}
