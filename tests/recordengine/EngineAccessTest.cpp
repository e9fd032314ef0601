// Access files, the read-only flag, triggers at their eight moments, and bulk import.
#include <memory>

#include "engine/DbMethods.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/recordengine/EngineFixture.h"

using namespace qf;

TEST_F(RecordEngine, AnAccessFileGrantsEachUserNoMoreThanItSays) {
  // Each "user Name: right" line gives a named user one right. The default line covers every user
  // the file does not name.
  Dir.Write("rights.acc",
            "user Explorer: read\n"
            "user Clerk: insert\n"
            "default: all\n");
  auto E = OpenEngine();
  EXPECT_TRUE(E->GetDataReadOnly() == false) << "no access file: every right";
  Add(*E, "1");
  // The user is set before any file is loaded. The rights apply from LoadAccessFile on, and after
  // the load Explorer, who may only read, is reported read-only.
  E->SetAccessUser("Explorer");
  EXPECT_EQ(E->GetAccessUser().ToString(), "Explorer");
  E->LoadAccessFile(Dir.File("rights.acc"));
  EXPECT_TRUE(E->GetDataReadOnly() == true);
  // The refusal names the user, the refused step and the path of the access file that denied it.
  EXPECT_EQ(ErrorOf([&] { E->Insert(); }),
            "User \"Explorer\" may not insert records (access file " + Dir.File("rights.acc") + ")");
  EXPECT_NE(ErrorOf([&] { E->Edit(); }).find("may not edit records"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->Delete(); }).find("may not delete records"), std::string::npos);
  // None of the three refused steps left Browse.
  EXPECT_EQ(E->GetState().ToString(), "Browse");

  E->SetAccessUser("Clerk");
  // Changing the user checks the loaded file again without reading it a second time. Clerk may
  // insert, so the data is not read-only, yet Clerk still may not edit.
  EXPECT_TRUE(E->GetDataReadOnly() == false);
  Add(*E, "2");
  EXPECT_NE(ErrorOf([&] { E->Edit(); }).find("User \"Clerk\" may not edit records"), std::string::npos);
  // "anyone" is not named in the file, so the default line gives all rights and Edit is allowed.
  E->SetAccessUser("anyone");
  E->Edit();
  E->Cancel();

  E->SetAccessUser("Explorer");
  // rfind with position 0 checks that the message begins with this text. The same message then
  // goes on to say what the user may still do.
  EXPECT_EQ(ErrorOf([&] { E->LoadAccessFile(Dir.File("missing.acc")); }).rfind("The access file " + Dir.File("missing.acc") + " cannot be opened", 0), 0u);
  EXPECT_NE(ErrorOf([&] { E->LoadAccessFile(Dir.File("missing.acc")); }).find("user \"Explorer\" may only read until an access file is loaded"),
            std::string::npos);
  E->SetAccessUser("anyone");
  // After a failed load, the rights of the file loaded earlier no longer apply. Even a user that
  // file allowed everything is now read-only.
  EXPECT_TRUE(E->GetDataReadOnly() == true) << "without a readable access file nobody may write";
  // Later refusals name the file that could not be loaded.
  EXPECT_NE(ErrorOf([&] { E->Insert(); }).find("(access file " + Dir.File("missing.acc") + ")"), std::string::npos);
  Dir.Write("broken.acc", "user X: fly\n");
  // A bad line is reported with its file and line number, the unknown word and the list of valid
  // rights. The message then says the current user may only read.
  EXPECT_EQ(ErrorOf([&] { E->LoadAccessFile(Dir.File("broken.acc")); }),
            Dir.File("broken.acc") + " line 1: unknown right \"fly\"; the rights are read, insert, edit, delete and all; "
                                     "user \"anyone\" may only read until an access file is loaded");
  EXPECT_NE(ErrorOf([&] { E->LoadAccessFile(""); }).find("No access file is given"), std::string::npos);
  // Only the records "1" and "2" exist, so none of the refused steps changed the table.
  EXPECT_EQ(E->GetRecordCount().ToInteger(), 2);
}

TEST_F(RecordEngine, AFileNameHoldingANulCharacterIsRefusedNotCutShort) {
  // The text before the NUL names a file that opens: cut short, the name would be accepted.
  Dir.Write("rights.acc", "default: all\n");
  // std::string keeps the NUL and the ".bak" after it. A C file call would see only the text
  // before the NUL, which names a file that exists.
  const std::string Cut = std::string(1, '\0') + ".bak";
  auto E = NewEngine();
  E->SetSchemaFileName(Dir.File("customer.SFD") + Cut);
  // The message quotes only the part of the name before the NUL.
  EXPECT_EQ(ErrorOf([&] { E->Open(); }),
            "The schema file name \"" + Dir.File("customer.SFD") +
                "\" is followed by a NUL character, which a file name cannot hold");
  // A refused Open leaves the engine closed. The same engine then opens once it is given a clean
  // name.
  EXPECT_TRUE(E->GetActive() == false);
  E->SetSchemaFileName(Dir.File("customer.SFD"));
  E->Open();
  E->SetAccessUser("Clerk");
  EXPECT_EQ(
      ErrorOf([&] { E->LoadAccessFile(Dir.File("rights.acc") + Cut); }),
      "The access file name \"" + Dir.File("rights.acc") +
          "\" is followed by a NUL character, which a file name cannot hold; user \"Clerk\" may only read "
          "until an access file is loaded");
  // After a refused load, an Insert refusal says no access file could be loaded, since there is no
  // file name to quote.
  EXPECT_EQ(ErrorOf([&] { E->Insert(); }),
            "User \"Clerk\" may not insert records (no access file could be loaded)");
}

TEST_F(RecordEngine, TheReadOnlyFlagRefusesEveryWrite) {
  auto E = OpenEngine();
  Add(*E, "1");
  E->SetDataReadOnly(true);
  EXPECT_TRUE(E->GetDataReadOnly() == true);
  // The unary + turns each captureless lambda into a plain function pointer, so the braced list
  // has a single element type.
  for (auto Write : {+[](IFileDataSet& X) { X.Insert(); }, +[](IFileDataSet& X) { X.Edit(); },
                     +[](IFileDataSet& X) { X.Delete(); }})
    EXPECT_NE(ErrorOf([&] { Write(*E); }).find("The data is read-only"), std::string::npos);
  E->SetDataReadOnly(false);
  // The edit begins while the data is writable. The flag set during the edit must still stop the
  // Post.
  E->Edit();
  E->SetDataReadOnly(true);
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("The data is read-only"), std::string::npos) << "checked again at Post";
}

namespace {

// One trigger is added for each timing from trgBeforeInsert to trgAfterPost. Each one appends
// "T:<description>:<user>;" to the shared trace and aborts when its description equals AbortAt.
struct TTriggerSet {
  struct TOwner : TPersistent {};
  TOwner Owner;
  // Members are built in the order they are declared, so Owner exists before Methods is given its
  // address.
  TDbMethods Methods{&Owner};
  std::string AbortAt;  // the moment whose trigger sets AbortNextStep

  TTriggerSet(std::string& Trace) {
    // This loop assumes the timings from trgBeforeInsert to trgAfterPost are consecutive values.
    for (int M = trgBeforeInsert; M <= trgAfterPost; ++M) {
      auto* Item = static_cast<TDbProcItem*>(Methods.Add());
      Item->SetBeATrigger(true);
      Item->SetTriggerTime(static_cast<TCallTriggerTiming>(M));
      // The description is the timing's name without its first three characters. The traces expect
      // descriptions such as "BeforeInsert".
      Item->SetProcDescrip(CallTriggerTimingInfo().NameOf(M).substr(3));
      // AbortAt is read through this each time a trigger runs, so a test can change it between
      // steps. Trace is held by reference and must outlive the set.
      Item->OnExecuteProc = [this, &Trace](TDbProcItem* Sender, std::string CallUser, bool& Abort) {
        Trace += "T:" + Sender->ProcDescrip() + ":" + CallUser + ";";
        if (Sender->ProcDescrip() == AbortAt) Abort = true;
      };
    }
    // Neither a procedure nor a disabled trigger is run.
    auto* Proc = static_cast<TDbProcItem*>(Methods.Add());
    // This item is given a timing but is never marked a trigger, so it stays a procedure.
    Proc->SetTriggerTime(trgAfterPost);
    Proc->OnExecuteProc = [&Trace](TDbProcItem*, std::string, bool&) { Trace += "procedure;"; };
    auto* Disabled = static_cast<TDbProcItem*>(Methods.Add());
    Disabled->SetBeATrigger(true);
    Disabled->OnExecuteProc = [&Trace](TDbProcItem*, std::string, bool&) { Trace += "disabled;"; };
  }
};

}  // namespace

TEST_F(RecordEngine, TriggersRunAtTheirMomentsWithTheAccessUser) {
  // The triggers write into the fixture's Trace, so their entries and the engine's notifications
  // interleave in one string in the order they ran.
  TTriggerSet Triggers(Trace);
  auto E = OpenEngine();
  E->SetDbMethods(&Triggers.Methods);
  E->SetAccessUser("Designer");
  // This drops the entries Open produced.
  TakeTrace();
  E->Insert();
  // The order is: the before-trigger, then the state change, then the data change, and last the
  // after-trigger.
  EXPECT_EQ(TakeTrace(), "T:BeforeInsert:Designer;S:Insert;D;T:AfterInsert:Designer;");
  E->SetFieldValue("CustNo", "1");
  E->Post();
  EXPECT_EQ(TakeTrace(), "B:Insert;T:BeforePost:Designer;S:Browse;D;T:AfterPost:Designer;");
  E->Edit();
  // Entering Edit sends no data-changed notification.
  EXPECT_EQ(TakeTrace(), "T:BeforeEdit:Designer;S:Edit;T:AfterEdit:Designer;");
  E->Post();
  EXPECT_EQ(TakeTrace(), "B:Edit;T:BeforePost:Designer;S:Browse;D;T:AfterPost:Designer;");
  E->Delete();
  // Delete changes no state, so only the data change falls between its two triggers.
  EXPECT_EQ(TakeTrace(), "T:BeforeDelete:Designer;D;T:AfterDelete:Designer;");
  E->SetDbMethods(nullptr);
  Add(*E, "2");
  // Without methods, only the fixture's handlers trace: the state and data changes of Insert, then
  // the before-post, state and data changes of Post.
  EXPECT_EQ(TakeTrace(), "S:Insert;D;B:Insert;S:Browse;D;");
}

TEST_F(RecordEngine, ABeforeTriggerThatAbortsStopsItsStepWithAnErrorNamingIt) {
  TTriggerSet Triggers(Trace);
  auto E = OpenEngine();
  // The record is added before the triggers are attached, so no trigger runs for it.
  Add(*E, "1");
  E->SetDbMethods(&Triggers.Methods);
  struct {
    const char* Moment;
    void (*Step)(IFileDataSet&);
    const char* Message;
    const char* StateAfter;
  } const Cases[] = {
      {"BeforeInsert", [](IFileDataSet& X) { X.Insert(); }, "Trigger \"BeforeInsert\" (BeforeInsert) stopped the insert; nothing was changed", "Browse"},
      {"BeforeEdit", [](IFileDataSet& X) { X.Edit(); }, "Trigger \"BeforeEdit\" (BeforeEdit) stopped the edit; nothing was changed", "Browse"},
      {"BeforeDelete", [](IFileDataSet& X) { X.Delete(); }, "Trigger \"BeforeDelete\" (BeforeDelete) stopped the delete; nothing was changed", "Browse"},
      {"BeforePost",
       [](IFileDataSet& X) {
         X.Insert();
         X.SetFieldValue("CustNo", "2");
         X.Post();
       },
       "Trigger \"BeforePost\" (BeforePost) stopped the post; nothing was changed", "Insert"},
  };
  for (const auto& C : Cases) {
    Triggers.AbortAt = C.Moment;
    EXPECT_EQ(ErrorOf([&] { C.Step(*E); }), C.Message);
    EXPECT_EQ(E->GetState().ToString(), C.StateAfter);
    // Cancel brings every case back to Browse before the next one runs.
    E->Cancel();
    // The count stays at the single record added before the triggers.
    EXPECT_EQ(E->GetRecordCount().ToInteger(), 1);
    EXPECT_EQ(Column(*E), "1");
  }
  // After-triggers cannot undo their step.
  Triggers.AbortAt = "AfterPost";
  // The AfterPost trigger sets Abort, yet the record is still added, as the count of 2 shows.
  Add(*E, "3");
  EXPECT_EQ(E->GetRecordCount().ToInteger(), 2);
  // A second engine reads the file itself, so what it shows is only what reached the file.
  auto Again = OpenEngine();
  EXPECT_EQ(Column(*Again), "1,3") << "nothing of the stopped steps reached the file";
}

TEST_F(RecordEngine, TheBeforePostHandlerFillsThePendingRecordButCannotNestWrites) {
  auto E = NewEngine();
  IFileDataSet* Raw = E.Get();
  std::string Nested;
  // The handler calls back through the raw pointer. E lives to the end of the test, so every call
  // finds the engine alive.
  E->RegisterBeforePostHandler([Raw, &Nested] {
    Raw->SetFieldValue("Company", "from the handler");
    try {
      // The nested Post is refused and its error is caught, so the outer Post goes on and stores
      // the record.
      Raw->Post();
    } catch (const EEngineError& Err) {
      Nested = Err.Message();
    }
  });
  E->Open();
  E->Insert();
  E->SetFieldValue("CustNo", "7");
  E->Post();
  // The value set inside the handler is saved by the Post that ran it.
  EXPECT_EQ(E->GetFieldValue("Company").ToString(), "from the handler");
  EXPECT_EQ(Nested, "Post cannot run inside a handler or trigger of another step");
}

TEST_F(RecordEngine, ATriggerThatFreesItsOwnItemWhileAbortingStillStopsItsStepByName) {
  struct TOwner : TPersistent {};
  TOwner Owner;
  TDbMethods Methods{&Owner};
  auto* Guard = static_cast<TDbProcItem*>(Methods.Add());
  Guard->SetBeATrigger(true);
  Guard->SetTriggerTime(trgBeforePost);
  Guard->SetProcDescrip("Guard");
  // Frees the item that is running, and with it this very handler; touches nothing after.
  Guard->OnExecuteProc = [](TDbProcItem* Sender, std::string, bool& Abort) {
    Abort = true;
    // Deleting Sender removes the item from Methods, which then counts 0, and destroys this lambda
    // too. Nothing after this line may touch the captured state or the item.
    delete Sender;
  };
  auto E = OpenEngine();
  E->SetDbMethods(&Methods);
  E->Insert();
  E->SetFieldValue("CustNo", "1");
  // The message still names "Guard", so the description must be taken before the trigger runs.
  EXPECT_EQ(ErrorOf([&] { E->Post(); }), "Trigger \"Guard\" (BeforePost) stopped the post; nothing was changed");
  EXPECT_EQ(Methods.Count(), 0);
  // The stopped post leaves the pending insert in place, so the next Post can store it.
  EXPECT_EQ(E->GetState().ToString(), "Insert");
  E->Post();  // the trigger is gone
  EXPECT_EQ(Column(*E), "1");
}

TEST_F(RecordEngine, ABeforePostTriggerReadsTheValuesBeingPostedNotTheStoredRecord) {
  struct TOwner : TPersistent {};
  TOwner Owner;
  TDbMethods Methods{&Owner};
  auto* NeedsCompany = static_cast<TDbProcItem*>(Methods.Add());
  NeedsCompany->SetBeATrigger(true);
  NeedsCompany->SetTriggerTime(trgBeforePost);
  NeedsCompany->SetProcDescrip("A customer has a company");
  auto E = OpenEngine();
  Add(*E, "1", "Stored Ltd");
  IFileDataSet* Raw = E.Get();
  std::string Stored, Pending;
  NeedsCompany->OnExecuteProc = [&](TDbProcItem*, std::string, bool& Abort) {
    Stored = Raw->GetFieldValue("Company").ToString();
    // The lowercase name still finds the Company field when reading the pending record.
    Pending = Raw->GetPendingFieldValue("company").ToString();
    // The trigger stops any post whose pending company is empty.
    Abort = Pending.empty();
  };
  E->SetDbMethods(&Methods);
  const std::string Refused = "Trigger \"A customer has a company\" (BeforePost) stopped the post; nothing was changed";

  // An insert over a current record whose company is set: the trigger sees the new, empty one.
  E->Insert();
  E->SetFieldValue("CustNo", "2");
  EXPECT_EQ(ErrorOf([&] { E->Post(); }), Refused);
  // During the insert, GetFieldValue still reads record "1", the current record.
  EXPECT_EQ(Stored, "Stored Ltd") << "GetFieldValue reads the record that was current, not the new one";
  EXPECT_EQ(Pending, "");
  E->SetFieldValue("Company", "New Ltd");
  E->Post();
  EXPECT_EQ(Pending, "New Ltd");

  // An edit that empties the company: stored value before, pending value after.
  E->First();
  E->Edit();
  EXPECT_EQ(E->GetPendingFieldValue("Company").ToString(), "Stored Ltd") << "an edit starts from the stored values";
  E->SetFieldValue("Company", "");
  EXPECT_EQ(ErrorOf([&] { E->Post(); }), Refused);
  EXPECT_EQ(Stored, "Stored Ltd");
  E->Cancel();
  E->SetDbMethods(nullptr);
  // The refused edit and the Cancel left both stored companies as they were.
  EXPECT_EQ(Column(*E, "Company"), "Stored Ltd,New Ltd");

  // Outside an insert or edit there is no pending record; an unknown field is named.
  EXPECT_EQ(ErrorOf([&] { E->GetPendingFieldValue("Company"); }),
            "There is no pending record to read field Company from: call Insert or Edit first");
  E->Insert();
  // The error names the unknown field.
  EXPECT_NE(ErrorOf([&] { E->GetPendingFieldValue("Nope"); }).find("Nope"), std::string::npos);
  E->Cancel();
}

TEST_F(RecordEngine, ImportRecordsFillsAnEmptyTableWhollyOrNotAtAll) {
  const std::string Schema = Dir.File("customer.SFD");
  // Rows wraps a list in a feeder. Each call fills Fields with the next record and returns true,
  // and returns false once the list is used up.
  const auto Rows = [](std::vector<std::vector<std::string>> Records) {
    // The lambda is mutable so that Next can move forward between calls.
    return [Records = std::move(Records), Next = size_t{0}](std::vector<std::string>& Fields) mutable {
      if (Next == Records.size()) return false;
      Fields = Records[Next++];
      return true;
    };
  };
  const struct {
    const char* Name;
    std::vector<std::vector<std::string>> Records;
    const char* Error;
  } Refused[] = {
      {"a value longer than its field", {{"1", "A", "x"}, {"2", "B", std::string(21, 'c')}}, "has 21 characters; the field holds at most 20"},
      {"a missing field", {{"1", "A"}}, "Import refused: a record has 2 values; the table has 3 fields"},
      {"a value that is not UTF-8", {{"1", "\xff", ""}}, "The value for field Company is not valid UTF-8 text"},
      {"a repeated key", {{"1", "A", ""}, {"1", "B", ""}}, "repeats a key"},
  };
  // Every refused import runs against the same empty table, and the check at the end shows none of
  // them added a record.
  for (const auto& C : Refused) {
    SCOPED_TRACE(C.Name);
    EXPECT_NE(ErrorOf([&] { ImportRecords(Schema, Rows(C.Records)); }).find(C.Error), std::string::npos);
  }
  auto E = OpenEngine();
  EXPECT_TRUE(E->GetIsEmpty() == true) << "a refused import adds nothing";
  // The rows are given in key order 2 then 1, and the import reports 2 records added.
  EXPECT_EQ(ImportRecords(Schema, Rows({{"2", "B", "台北市"}, {"1", "A", ""}})), 2);
  E->First();
  // In key order, record "1" has an empty City and record "2" has 台北市, so the column reads ",台北市".
  // The engine opened before the import shows both.
  EXPECT_EQ(Column(*E, "City"), ",台北市") << "an open engine takes the import in";
  bool Asked = false;
  // The comma operator sets Asked and then returns false.
  EXPECT_EQ(ImportRecords(Schema, [&](std::vector<std::string>&) { return Asked = true, false; }), 0);
  EXPECT_FALSE(Asked) << "a table that holds records gets none";
}
