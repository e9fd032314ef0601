// Two engines on one table: change detection, resync, refused overwrites.
#include <thread>

#include "platform/recordengine/RecordStore.h"
#include "tests/recordengine/EngineFixture.h"

using namespace qf;

// A adds four records before B opens, so B starts with all four and no changes waiting. The trace
// starts empty in each test.
class RecordEngineShared : public RecordEngine {
 protected:
  void SetUp() override {
    RecordEngine::SetUp();
    A = OpenEngine("A");
    for (const char* K : {"10", "20", "30", "40"}) Add(*A, K, std::string("Co") + K);
    B = OpenEngine("B");
    TakeTrace();
  }
  // RecNo counts positions in E's own view, so what it points at depends on what that view has
  // taken in.
  static void Change(IFileDataSet& E, int32_t RecNo, const char* Field, const char* Value) {
    E.GotoRecNo(RecNo);
    E.Edit();
    E.SetFieldValue(Field, Value);
    E.Post();
  }
  // The count is read once, then that many steps run, and the count is returned.
  static int32_t Resync(IFileDataSet& E) {
    const int32_t N = E.GetResyncCount().ToInteger();
    for (int32_t I = 0; I < N; ++I) E.ResyncStep();
    return N;
  }
  TComPtr<IFileDataSet> A, B;
};

TEST_F(RecordEngineShared, ResyncBringsInOtherUsersChangesAndKeepsTheCursorOnItsRecord) {
  B->GotoRecNo(3);  // "30"
  Add(*A, "05", "New");
  Change(*A, 2, "Company", "Changed");  // "10" (after "05")
  A->GotoRecNo(5);                      // "40"
  A->Delete();
  TakeTrace();
  EXPECT_EQ(Column(*B), "10,20,30,40") << "nothing changes before a resync";
  // B has three changes waiting: one insert, one edit and one delete.
  EXPECT_EQ(B->GetResyncCount().ToInteger(), 3);
  EXPECT_EQ(B->GetResyncCount().ToInteger(), 3) << "asking again counts the same changes";
  B->ResyncStep();
  B->ResyncStep();
  // The first two steps send no notification.
  EXPECT_EQ(TakeTrace(), "");
  B->ResyncStep();
  EXPECT_EQ(TakeTrace(), "BV;") << "the view-reset handler runs once, after the last step";
  B->ResyncStep();  // nothing left
  EXPECT_EQ(Column(*B), "05,10,20,30");
  EXPECT_EQ(Column(*B, "Company"), "New,Changed,Co20,Co30");
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "30");
  // "30" moved from position 3 to 4: "05" came in before it and "40" was removed after it.
  EXPECT_EQ(B->GetRecNo().ToInteger(), 4);
  EXPECT_EQ(Resync(*B), 0);
  EXPECT_EQ(Resync(*A), 0) << "an engine is not told about its own writes";
}

TEST_F(RecordEngineShared, ResyncFollowsAKeyChangeAndADeletedCurrentRecord) {
  B->GotoRecNo(2);  // "20"
  // A key change counts as one change for B, not as a delete followed by an insert.
  Change(*A, 2, "CustNo", "35");
  EXPECT_EQ(Resync(*B), 1);
  EXPECT_EQ(Column(*B), "10,30,35,40");
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "35") << "the cursor follows its record";
  A->GotoRecNo(3);  // "35"
  A->Delete();
  Resync(*B);
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "40") << "then stands on the record that took its place";
  // Key moves that pass through each other's keys.
  Change(*A, 1, "CustNo", "99");  // 10 -> 99
  A->Last();
  Change(*A, A->GetRecNo().ToInteger(), "CustNo", "98");  // 99 -> 98
  A->First();
  Change(*A, 1, "CustNo", "99");  // 30 -> 99
  Resync(*B);
  // After all of A's key moves, B's view matches A's in both keys and companies.
  EXPECT_EQ(Column(*B), Column(*A));
  EXPECT_EQ(Column(*B, "Company"), Column(*A, "Company"));
}

TEST_F(RecordEngineShared, WhatThisEngineWritesBetweenTheStepsOfATakeInIsWhatItShowsAfterward) {
  // A step reads the other records of the take-in ahead; this engine then edits one and deletes
  // another before the steps that bring them up to date.
  ASSERT_EQ(Column(*B, "Company"), "Co10,Co20,Co30,Co40");
  // A renames all four companies to A10 through A40, which gives B four changes waiting.
  for (int32_t R = 1; R <= 4; ++R) Change(*A, R, "Company", ("A" + std::to_string(10 * R)).c_str());
  ASSERT_EQ(B->GetResyncCount().ToInteger(), 4);
  B->ResyncStep();
  B->GotoRecNo(4);  // "40", changed by A
  B->Edit();
  B->SetFieldValue("Company", "B40");
  // A changed record "40" after B read it, so B's first Post is refused. The Cancel and a new Edit
  // then let B's value through.
  EXPECT_THROW(B->Post(), EEngineError);
  B->Cancel();
  B->Edit();
  B->SetFieldValue("Company", "B40");
  B->Post();
  // B wrote "40" itself, so the step for A's change must not put A40 back.
  B->ResyncStep();
  B->GotoRecNo(3);  // "30", changed by A
  // The first Delete is refused because A changed record "30". The refusal reads the record again,
  // so the second Delete goes through.
  EXPECT_THROW(B->Delete(), EEngineError);
  B->Delete();
  B->ResyncStep();
  B->ResyncStep();
  EXPECT_EQ(Column(*B), "10,20,40");
  EXPECT_EQ(Column(*B, "Company"), "A10,A20,B40");
  // A newly opened engine shows that the file holds the same values as B's view.
  const TComPtr<IFileDataSet> Fresh = OpenEngine("C");
  EXPECT_EQ(Column(*Fresh, "Company"), "A10,A20,B40");
}

TEST_F(RecordEngineShared, APostOverARecordAnotherUserChangedIsRefused) {
  B->GotoRecNo(1);
  B->Edit();
  B->SetFieldValue("Company", "B's change");
  Change(*A, 1, "Company", "A's change");
  TakeTrace();
  EXPECT_EQ(ErrorOf([&] { B->Post(); }),
            "Record CustNo = 10 was changed by another user after you began editing it; your changes were not saved. "
            "Cancel, then edit the record again to start from the other user's values");
  // The entries are B's before-post handler, still in Edit, and then a view reset that brought
  // record 10 up to date.
  EXPECT_EQ(TakeTrace(), "BB:Edit;BV;") << "the record was brought up to date";
  // The refused post stays in Edit with B's value still pending.
  EXPECT_EQ(B->GetState().ToString(), "Edit");
  B->Cancel();
  EXPECT_EQ(B->GetFieldValue("Company").ToString(), "A's change");
  B->Edit();
  B->SetFieldValue("Company", "B's change");
  // The edit now starts from A's value, so the post is accepted.
  B->Post();
  auto C = OpenEngine();
  // C's cursor starts on record 10.
  EXPECT_EQ(C->GetFieldValue("Company").ToString(), "B's change");
}

TEST_F(RecordEngineShared, ChangesAreDetectedAndStaleDeletesRefused) {
  B->GotoRecNo(2);
  EXPECT_TRUE(B->IsRecordChanged() == false);
  Change(*A, 2, "City", "台北市");
  EXPECT_TRUE(B->IsRecordChanged() == true);
  EXPECT_NE(ErrorOf([&] { B->Delete(); }).find("Record CustNo = 20 was changed by another user after you last read it; it was not deleted"),
            std::string::npos);
  EXPECT_TRUE(B->IsRecordChanged() == false) << "the refusal brought the record up to date";
  EXPECT_EQ(B->GetFieldValue("City").ToString(), "台北市");
  B->Delete();
  // B's delete is the single change waiting for A.
  EXPECT_EQ(Resync(*A), 1);
  EXPECT_EQ(Column(*A), "10,30,40");
  // A record deleted by another user: reported changed, and deleting it again just drops it.
  A->GotoRecNo(1);
  B->GotoRecNo(1);
  A->Delete();
  EXPECT_TRUE(B->IsRecordChanged() == true);
  // Record "10" is already gone from the file, so B's Delete only drops it from B's view.
  B->Delete();
  EXPECT_EQ(Column(*B), "30,40");
  // Both insert the same key: the second is refused.
  Add(*A, "50");
  B->Insert();
  B->SetFieldValue("CustNo", "50");
  // Both engines began an insert of key "50", and only the first post is kept.
  EXPECT_NE(ErrorOf([&] { B->Post(); }).find("A record with key CustNo = 50 already exists"), std::string::npos);
  B->Cancel();
}

TEST_F(RecordEngineShared, GotoFilteredPositionReloadsTheRecordItMovesTo) {
  EXPECT_EQ(Column(*B, "Company"), "Co10,Co20,Co30,Co40");  // read before A changes one
  Change(*A, 3, "Company", "Fresh");
  B->GotoRecNo(3);
  // GotoRecNo shows the value B read earlier, without reading the record again.
  EXPECT_EQ(B->GetFieldValue("Company").ToString(), "Co30");
  TakeTrace();
  // GotoFilteredPosition reads the record again and resets the view once.
  B->GotoFilteredPosition(3);
  EXPECT_EQ(TakeTrace(), "BV;");
  EXPECT_EQ(B->GetFieldValue("Company").ToString(), "Fresh");
  B->GotoFilteredPosition(3);
  EXPECT_EQ(TakeTrace(), "") << "nothing new: no notification";
  // The logged change still counts as one step even though the view already shows it.
  EXPECT_EQ(Resync(*B), 1);  // the logged change is already in the view
  EXPECT_EQ(Column(*B, "Company"), "Co10,Co20,Fresh,Co40");
}

TEST_F(RecordEngineShared, SetFilteredAndMovesFollowOtherUsersUnlessOptionAHoldsTheView) {
  Add(*A, "15");
  // SetFiltered brings in A's insert of "15".
  B->SetFiltered(false);
  EXPECT_EQ(Column(*B), "10,15,20,30,40");
  B->SetEngineOptionA(true);
  Add(*A, "25");
  B->Next();
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 5) << "option A holds the view: moves do not look at other users";
  B->SetEngineOptionA(false);
  B->Next();
  // With option A off, the move takes in A's insert of "25".
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 6);
  EXPECT_EQ(Resync(*B), 0);
}

TEST_F(RecordEngineShared, TwoProcessesShareTheTable) {
  B->GotoRecNo(4);
  // The child builds its own engine after the fork and touches nothing of the parent's.
  const pid_t Child = fork();
  if (Child == 0) {
    // A process of its own: no engine of the parent is used here.
    int Code = 0;
    try {
      CoInitialize();
      auto C = CoFileDataSet::Create();
      C->SetSchemaFileName(Dir.File("customer.SFD"));
      C->Open();
      Add(*C, "35", "from the child");
      C->First();
      // The child's First lands on "10", the lowest key.
      C->Delete();
    } catch (...) {
      Code = 1;
    }
    _exit(Code);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  // B has two changes waiting: the child's insert of "35" and its delete of "10".
  EXPECT_EQ(Resync(*B), 2);
  EXPECT_EQ(Column(*B), "20,30,35,40");
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "40");
}

TEST_F(RecordEngineShared, MovesSeeAnotherProgramsPostAndInThisProcessEveryPost) {
  // Within this process every post shows at the next move; another process's post shows at the
  // first move that comes a look interval after the last look at the file.
  B->First();
  const pid_t Child = fork();
  if (Child == 0) {
    int Code = 0;
    try {
      CoInitialize();
      auto C = CoFileDataSet::Create();
      C->SetSchemaFileName(Dir.File("customer.SFD"));
      C->Open();
      Add(*C, "35", "from the child");
    } catch (...) {
      Code = 1;
    }
    _exit(Code);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  // Waiting two look intervals puts B's next move past the interval.
  std::this_thread::sleep_for(2 * TRecordStore::LookInterval);
  B->Next();
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 5);
  EXPECT_EQ(Column(*B), "10,20,30,35,40");
  EXPECT_EQ(Resync(*B), 0) << "the move took everything in";
  Add(*A, "45");
  B->Next();
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 6) << "a post in this process shows at once";
}

TEST_F(RecordEngineShared, AnImportMakesOtherEnginesReloadEverything) {
  B->GotoRecNo(3);  // "30"
  {
    const TSchema Schema = LoadSchemaFile(Dir.File("customer.SFD"));
    const auto StoreOwner = OpenRecordStore(Schema, false);
    TRecordStore& Store = *StoreOwner;
    int Left = 3;
    // Left counts down, so the rows have keys "3", "2" and "1".
    EXPECT_EQ(Store.Import([&](std::vector<std::string>& F) {
      if (Left == 0) return false;
      F = {std::to_string(Left--), "imported", ""};
      return true;
    }),
              3);
    int Once = 1;
    EXPECT_NE(ErrorOf([&] {
                Store.Import([&](std::vector<std::string>& F) {
                  F = {"2", "again", ""};
                  // Once-- > 0 is true only on the first call, so the import gives a single
                  // record, "2", whose key is already stored.
                  return Once-- > 0;
                });
              }).find("Import refused: record 1 repeats a key of another record"),
              std::string::npos);
  }
  // After an import, a single step reloads B's whole view.
  EXPECT_EQ(B->GetResyncCount().ToInteger(), 1) << "one step reloads the whole view";
  B->ResyncStep();
  EXPECT_EQ(TakeTrace(), "BV;");
  EXPECT_EQ(Column(*B), "1,2,3,10,20,30,40");
  // After the reload the cursor is back on "30".
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "30");
}

TEST_F(RecordEngineShared, ARecordMovedBeforeThisEngineReadItIsBroughtUpToDateWhenEdited) {
  Change(*A, 2, "CustNo", "25");  // B has the key 20 but has not read the record yet
  B->GotoRecNo(2);
  // B has the key 20 in its view, but it has not read the record, so it shows only the key and an
  // empty Company.
  EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), "20") << "only its key is known";
  EXPECT_EQ(B->GetFieldValue("Company").ToString(), "");
  EXPECT_TRUE(B->IsRecordChanged() == true);
  TakeTrace();
  // Edit is refused and the view is reset, which brings in the key change.
  EXPECT_NE(ErrorOf([&] { B->Edit(); }).find("Record CustNo = 20 was changed or deleted by another user"), std::string::npos);
  EXPECT_EQ(TakeTrace(), "BV;");
  EXPECT_EQ(B->GetState().ToString(), "Browse");
  EXPECT_EQ(Column(*B), "10,25,30,40");
  // The cursor followed the record to its new key 25, whose company is still Co20.
  EXPECT_EQ(B->GetFieldValue("Company").ToString(), "Co20");
  B->Edit();
  B->Cancel();
}

// A record being edited while another user's import makes this view reload everything: the
// reload gives every record a new slot, and the post must find the record again by its id. The
// edited record stands near the end of a large table that shrinks, so its old slot lies beyond
// the reloaded table.
namespace {

// The count is read once, and that many steps follow.
void ResyncAll(IFileDataSet& E) {
  for (int32_t N = E.GetResyncCount().ToInteger(); N > 0; --N) E.ResyncStep();
}

}  // namespace

TEST_F(RecordEngine, APendingRecordIsFoundAgainAfterTheViewReloads) {
  // After the 1060 deletes, 40 of the 1100 records remain and the edited record moves to position
  // 30 (1090 minus 1060). Its old slot, 1090, lies far beyond the reloaded table.
  constexpr int Records = 1100, Dropped = 1060, Edited = 1090;
  const struct {
    const char* Name;
    const char* NewKey;  // nullptr: the key stays
    void (*Reload)(IFileDataSet& B);
    bool InBeforePost;   // the reload runs inside the before-post handler
    bool OtherDeletes;   // the other user also deleted the edited record
  } Cases[] = {
      {"resync", nullptr, &ResyncAll, false, false},
      {"resync, new key", "5001", &ResyncAll, false, false},
      {"filter in the before-post handler, new key", "5001", +[](IFileDataSet& B) { B.SetFiltered(false); }, true, false},
      {"move that follows others", nullptr, +[](IFileDataSet& B) { B.Next(); }, false, false},
      {"resync in the before-post handler, record gone", nullptr, &ResyncAll, true, true},
  };
  int Round = 0;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case gets a table of its own, t1 to t5, so no records carry over between cases.
    const std::string Schema = "t" + std::to_string(++Round) + ".SFD";
    Dir.Write(Schema, "table t" + std::to_string(Round) + "\nfield CustNo 8 key\nfield Company 40\nfield City 20\n");
    const TSchema Parsed = LoadSchemaFile(Dir.File(Schema));
    auto Import = [&](int From, int To) {
      const auto StoreOwner = OpenRecordStore(Parsed, true);
      TRecordStore& Store = *StoreOwner;
      Store.Import([&](std::vector<std::string>& F) {
        if (From > To) return false;
        F = {std::to_string(From), "Co" + std::to_string(From), ""};
        ++From;
        return true;
      });
    };
    Import(1, Records);
    auto A = NewEngine("A", Schema);
    auto B = NewEngine("B", Schema);
    A->Open();
    B->Open();
    A->SetEngineOptionB(true);
    B->GotoRecNo(Edited);
    const std::string Key = B->GetFieldValue("CustNo").ToString();
    B->Edit();
    B->SetFieldValue("Company", "B's change");
    if (C.NewKey) B->SetFieldValue("CustNo", C.NewKey);

    A->First();
    // Each Delete leaves the cursor on the next record, so repeating it at the first record
    // removes a run of 1060 records from the front.
    for (int I = 0; I < Dropped; ++I) A->Delete();
    if (C.OtherDeletes) {
      // The edited record should now stand at position 30 in A's view. The assert checks that it
      // does.
      A->GotoRecNo(Edited - Dropped);
      ASSERT_EQ(A->GetFieldValue("CustNo").ToString(), Key);
      A->Delete();
    }
    // Importing the single key 5000 makes B reload everything while its edit is pending.
    Import(5000, 5000);  // an import: other engines reload everything
    if (C.InBeforePost) {
      IFileDataSet* Raw = B.Get();
      // This handler runs alongside the fixture's, so the reload happens during B's Post.
      B->RegisterBeforePostHandler([Raw, &C] { C.Reload(*Raw); });
    } else {
      C.Reload(*B);
    }
    // Whichever reload ran, B is still editing.
    EXPECT_EQ(B->GetState().ToString(), "Edit");

    auto Stored = NewEngine("", Schema);
    if (C.OtherDeletes) {
      EXPECT_EQ(ErrorOf([&] { B->Post(); }), "Record CustNo = " + Key +
                                                 " was deleted by another user after you began editing it; your "
                                                 "changes were not saved");
      // The refused post leaves B in Edit until the Cancel.
      EXPECT_EQ(B->GetState().ToString(), "Edit");
      B->Cancel();
      Stored->Open();
    } else {
      B->Post();
      Stored->Open();
      EXPECT_EQ(B->GetFieldValue("CustNo").ToString(), C.NewKey ? C.NewKey : Key);
      EXPECT_EQ(B->GetFieldValue("Company").ToString(), "B's change");
    }
    EXPECT_EQ(B->GetRecordCount().ToInteger(), Stored->GetRecordCount().ToInteger());
    // Comparing with a newly opened engine shows that B's view holds exactly what the file holds.
    EXPECT_EQ(Column(*B), Column(*Stored)) << "the view holds exactly the stored records";
    EXPECT_EQ(Column(*B, "Company"), Column(*Stored, "Company"));
    ResyncAll(*A);
    // After a full resync, A shows the same companies as the file.
    EXPECT_EQ(Column(*A, "Company"), Column(*Stored, "Company"));
  }
}
