// The data set's life with the engine: creation, property writers, opening, closing, handlers.
#include <functional>
#include <thread>

#include "engine/DbMethods.h"
#include "tests/dataset/DataSetFixture.h"

using namespace qf;

using DataSetTest = DataSetFixture;

// A thread with no runtime yet still yields a data set with an engine and a procedure collection
// that it owns itself, and the trace shows the four handler registrations come before both engine
// options are switched off.
TEST(DataSetCreation, HandsOverHandlersThenSwitchesOptionsOffAndInitialisesTheRuntime) {
  TFakeEngineScope Engines;
  std::string Trace;
  bool DataSetMade = false;
  // A fresh thread has no runtime yet: the data set initialises it itself.
  std::thread([&] {
    TQorFileDataSet DS(nullptr);
    // The three results are kept in a local flag and checked after join, so the expectations run
    // on the test's own thread.
    DataSetMade = DS.Engine() != nullptr && DS.DBMethods() != nullptr && DS.DBMethods()->GetOwner() == &DS;
    Trace = Engines.Trace().Take();
  }).join();
  EXPECT_TRUE(DataSetMade);
  EXPECT_EQ(Trace,
            "RegisterDataChangedHandler;RegisterBeforePostHandler;RegisterStateChangedHandler;"
            "RegisterViewResetHandler;SetEngineOptionA(False);SetEngineOptionB(False)");
}

// With the engine's class factory revoked, the constructor throws EOleError and the form's
// component count stays 0, so no half-built data set stays registered with its owner.
TEST(DataSetCreation, WithoutAnEngineNoDataSetResults) {
  CoInitialize();
  CoRevokeClassFactory(CoFileDataSet::CLSID());
  TComponent Form(nullptr);
  EXPECT_THROW(new TQorFileDataSet(&Form), EOleError);
  EXPECT_EQ(Form.ComponentCount(), 0);
}

// Deleting an open data set adds nothing to the trace, so no Close is sent. AddRef followed by
// Release returning 1 shows that only the test scope's reference is left.
TEST_F(DataSetTest, DestructionReleasesTheEngineWithoutClosingIt) {
  Script({"CustNo"}, 1);
  DS->SetActive(true);
  T.Clear();
  delete DS;
  EXPECT_EQ(T.Text, "");
  E.AddRef();
  EXPECT_EQ(E.Release(), 1u) << "only the test scope still holds the engine";
}

// One row of the activation table: the filter lines, access user and file, record count and bound
// link decide which steps appear in Expected.
struct TActivationCase {
  const char* Name;
  std::vector<std::string> FilterLines;
  std::string AccessUser;
  std::string AccessFile;
  int Records;
  bool Bound;
  std::string Expected;
};

// The filter block appears only when lines exist. LoadAccessFile appears only for the user
// Explorer, even when the file name is empty. The ds. steps appear only with a bound link, and
// with 0 records RefreshControls is left out. Field names are read last, one GetFieldName per
// scripted field.
TEST_F(DataSetTest, ActivationCallsTheEngineInOrder) {
  const std::string Fields = "GetFieldCount;GetFieldName(0);GetFieldName(1)";
  const TActivationCase Cases[] = {
      {"no filter, other user, records, bound", {}, "Designer", "a.acc", 3, true,
       "Open;SetDbMethods;GetActive;GetAccessUser;GetRecordCount;ds.RefreshControls;ds.RefreshNavigators;"
       "ds.UpdateGridStates;" + Fields},
      {"two filter lines, Explorer", {"A,CustNo,1,2,=,10,", "B,City,1,3,<>,Tai,"}, "Explorer", "a.acc", 3, true,
       "Open;SetDbMethods;GetActive;SetFiltered(False);ClearFilterCommands;AddFilterCommand(A,CustNo,1,2,=,10,);"
       "AddFilterCommand(B,City,1,3,<>,Tai,);SetFiltered(True);GetAccessUser;LoadAccessFile(a.acc);GetRecordCount;"
       "ds.RefreshControls;ds.RefreshNavigators;ds.UpdateGridStates;" + Fields},
      {"Explorer with an empty access file", {}, "Explorer", "", 3, false,
       "Open;SetDbMethods;GetActive;GetAccessUser;LoadAccessFile();GetRecordCount;" + Fields},
      {"empty user", {}, "", "a.acc", 3, false, "Open;SetDbMethods;GetActive;GetAccessUser;GetRecordCount;" + Fields},
      {"zero records still recompute navigators and grids", {}, "Designer", "", 0, true,
       "Open;SetDbMethods;GetActive;GetAccessUser;GetRecordCount;ds.RefreshNavigators;ds.UpdateGridStates;" + Fields},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case deactivates first; the Close and redraw steps this causes are wiped by the T.Clear
    // below.
    DS->SetActive(false);
    DS->SetDataSourceLink(C.Bound ? &Link : nullptr);
    TStringList Lines;
    for (const auto& L : C.FilterLines) Lines.Add(L);
    DS->SetFilterCommand(&Lines);
    DS->SetAccessUser(C.AccessUser);
    DS->SetAccessFile(C.AccessFile);
    Script({"CustNo", "Company"}, C.Records);
    E.FireHandlers = false;  // the handlers' own traces are tested below
    T.Clear();
    DS->SetActive(true);
    EXPECT_EQ(T.Take(), C.Expected);
    EXPECT_TRUE(DS->Active());
    EXPECT_EQ(DS->FieldCount(), 2);
  }
}

// With an engine that stays inactive after Open, activation stops after GetActive: no filter,
// access or field steps run, nothing is thrown, and FieldByName finds nothing.
TEST_F(DataSetTest, AnEngineThatDoesNotOpenLeavesTheDataSetInactiveWithoutAnError) {
  Bind();
  E.OpenActivates = false;
  DS->SetActive(true);
  EXPECT_EQ(T.Take(), "Open;SetDbMethods;GetActive");
  EXPECT_FALSE(DS->Active());
  EXPECT_EQ(DS->FieldByName("CustNo"), nullptr);
}

// The second activation reruns Open and the filter replay but has no GetFieldCount. FieldByName
// returns the same accessor pointer and the count stays 2, so the accessors are not rebuilt.
TEST_F(DataSetTest, ActivatingTwiceOpensAndReplaysTwiceButKeepsTheAccessors) {
  Script({"CustNo", "Company"}, 0);
  TStringList Lines;
  Lines.Add("L1");
  DS->SetFilterCommand(&Lines);
  E.FireHandlers = false;
  DS->SetActive(true);
  TWarpField* First = DS->FieldByName("CustNo").Field();
  T.Clear();
  DS->SetActive(true);
  EXPECT_EQ(T.Take(),
            "Open;SetDbMethods;GetActive;SetFiltered(False);ClearFilterCommands;AddFilterCommand(L1);"
            "SetFiltered(True);GetAccessUser;GetRecordCount");
  EXPECT_EQ(DS->FieldByName("CustNo"), First);
  EXPECT_EQ(DS->FieldCount(), 2);
}

// Close is sent even when the data set was never opened. Once a link is bound, the controls are
// also redrawn and the grid tops reset, and the accessors are dropped, so FieldCount falls to 0.
TEST_F(DataSetTest, DeactivationClosesEvenWhenInactiveRedrawsAndDropsTheAccessors) {
  DS->SetActive(false);
  EXPECT_EQ(T.Take(), "Close");

  Script({"CustNo"}, 1);
  DS->SetActive(true);
  Bind();
  T.Clear();
  DS->SetActive(false);
  EXPECT_EQ(T.Take(), "Close;ds.RefreshControls;ds.ResetGridTops");
  EXPECT_FALSE(DS->Active());
  EXPECT_EQ(DS->FieldByName("CustNo"), nullptr);
  EXPECT_EQ(DS->FieldCount(), 0);
}

TEST_F(DataSetTest, AnActivationThatFailsHalfWayLeavesTheDataSetClosedAndRaises) {
  // Whichever step fails, the engine is closed again, no accessor is left (nor leaked), the
  // controls are drawn as for a closed data set and the caller gets the engine's error.
  const std::string Undo = "Close;ds.RefreshControls;ds.ResetGridTops;ds.RefreshNavigators;ds.UpdateGridStates";
  // Each pair names the call that FailOn makes fail. The expected trace runs up to that call and
  // then adds Undo; for GetFieldName, that is after the redraw and the first field name.
  const std::pair<const char*, std::string> Cases[] = {
      {"Open", "Open;" + Undo},
      {"AddFilterCommand", "Open;SetDbMethods;GetActive;SetFiltered(False);ClearFilterCommands;AddFilterCommand(bad);" + Undo},
      {"LoadAccessFile", "Open;SetDbMethods;GetActive;SetFiltered(False);ClearFilterCommands;AddFilterCommand(bad);"
                         "AddFilterCommand(good);SetFiltered(True);GetAccessUser;LoadAccessFile();" + Undo},
      {"GetFieldName", "Open;SetDbMethods;GetActive;SetFiltered(False);ClearFilterCommands;AddFilterCommand(bad);"
                       "AddFilterCommand(good);SetFiltered(True);GetAccessUser;LoadAccessFile();GetRecordCount;"
                       "ds.RefreshControls;ds.RefreshNavigators;ds.UpdateGridStates;GetFieldCount;GetFieldName(0);" + Undo},
  };
  TStringList Lines;
  Lines.Add("bad");
  Lines.Add("good");
  DS->SetFilterCommand(&Lines);
  DS->SetAccessUser("Explorer");  // with an empty access file the engine refuses to load it
  Script({"CustNo", "Company"}, 3);
  Bind();
  E.FireHandlers = false;
  // One data set serves every case, so each failed activation must leave it fully closed for the
  // next trace to begin at Open.
  for (const auto& [Failing, Expected] : Cases) {
    SCOPED_TRACE(Failing);
    E.FailOn = Failing;
    T.Clear();
    EXPECT_THROW(DS->SetActive(true), EEngineError);
    EXPECT_EQ(T.Take(), Expected);
    EXPECT_FALSE(DS->Active());
    EXPECT_FALSE(E.Active);
    EXPECT_EQ(DS->FieldByName("CustNo"), nullptr);
  }
  // With FailOn cleared, the next activation builds both accessors, which shows the failures left
  // nothing behind.
  E.FailOn.clear();
  DS->SetActive(true);
  EXPECT_TRUE(DS->Active()) << "the next activation starts afresh";
  EXPECT_EQ(DS->FieldCount(), 2);
}

// Each writer reaches the engine at once, in call order, and the getters return the written
// values. Once the data set is open, SetDataReadOnly(false) sends nothing and leaves DataReadOnly
// true, while SetSchemaFileName still forwards its value.
TEST_F(DataSetTest, PropertyWritersReachTheEngineAtOnce) {
  DS->SetAccessFile("a.acc");
  DS->SetAccessUser("Explorer");
  DS->SetSchemaFileName("customer.SFD");
  DS->SetOrderByDesc(true);
  DS->SetDataReadOnly(true);
  EXPECT_EQ(T.Take(),
            "SetAccessFile(a.acc);SetAccessUser(Explorer);SetSchemaFileName(customer.SFD);SetOrderByDesc(True);"
            "SetDataReadOnly(True)");
  EXPECT_EQ(DS->AccessFile(), "a.acc");
  EXPECT_EQ(DS->SchemaFileName(), "customer.SFD");
  EXPECT_TRUE(DS->DataReadOnly());

  E.FireHandlers = false;
  DS->SetActive(true);
  T.Clear();
  DS->SetDataReadOnly(false);  // ignored while open
  DS->SetSchemaFileName("other.SFD");
  EXPECT_EQ(T.Take(), "SetSchemaFileName(other.SFD)");
  EXPECT_TRUE(DS->DataReadOnly());
}

// Each read calls GetOrderByDesc, so nothing is cached. An engine value that is neither true nor
// false reads as false.
TEST_F(DataSetTest, OrderByDescAlwaysReadsTheEngine) {
  E.OrderByDesc = true;  // changed behind the data set's back
  EXPECT_TRUE(DS->OrderByDesc());
  E.OrderByDesc = TEngineValue();  // neither true nor false
  EXPECT_FALSE(DS->OrderByDesc());
  EXPECT_EQ(T.Take(), "GetOrderByDesc;GetOrderByDesc");
}

// SetFilterCommand copies the lines into the data set's own list, so clearing the source leaves
// "one" and "two" in place. The copy fires OnChange once, and nothing reaches the engine before
// activation.
TEST_F(DataSetTest, FilterCommandIsACopyAppliedAsOneUpdateAndOnlyAtTheNextActivation) {
  auto* Own = static_cast<TStringList*>(DS->FilterCommand());
  int Changes = 0;
  Own->OnChange = [&](TObject*) { ++Changes; };
  TStringList Lines;
  Lines.Add("one");
  Lines.Add("two");
  DS->SetFilterCommand(&Lines);
  Lines.Clear();
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(DS->FilterCommand()->Text(), "one\ntwo\n");
  EXPECT_EQ(T.Take(), "");
  // The handler captures this body's locals by reference, so it is removed before they go out of
  // scope while the list lives on with the fixture.
  Own->OnChange.Clear();
}

// The copied item is a new object with the same ProcDescrip, and activation hands the engine the
// data set's own collection, not Other.
TEST_F(DataSetTest, AssigningAnotherProcedureCollectionCopiesItsItems) {
  TDbMethods Other(nullptr);
  auto* Item = static_cast<TDbProcItem*>(Other.Add());
  Item->SetProcDescrip("after post");
  DS->SetDBMethods(&Other);
  ASSERT_EQ(DS->DBMethods()->Count(), 1);
  EXPECT_NE(DS->DBMethods()->Items(0), Item);
  EXPECT_EQ(static_cast<TDbProcItem*>(DS->DBMethods()->Items(0))->ProcDescrip(), "after post");
  DS->SetActive(true);
  EXPECT_EQ(E.DbMethods, DS->DBMethods());
}

// Each operation maps to exactly one engine call. Take empties the trace, so each case is compared
// alone.
TEST_F(DataSetTest, PublicOperationsPassStraightToTheEngine) {
  E.FireHandlers = false;
  const std::pair<std::function<void()>, std::string> Cases[] = {
      {[&] { DS->IsEmpty(); }, "GetIsEmpty"},
      {[&] { DS->SetFiltered(true); }, "SetFiltered(True)"},
      {[&] { DS->RecordCount(); }, "GetRecordCount"},
      {[&] { DS->Delete(); }, "Delete"},
      {[&] { DS->Insert(); }, "Insert"},
      {[&] { DS->Post(); }, "Post"},
      {[&] { DS->FieldName(1); }, "GetFieldName(1)"},
      {[&] { DS->RecNo(); }, "GetRecNo"},
      {[&] { DS->AddFilterCommand("x"); }, "AddFilterCommand(x)"},
      {[&] { DS->ClearFilterCommands(); }, "ClearFilterCommands"},
  };
  for (const auto& [Run, Expected] : Cases) {
    Run();
    EXPECT_EQ(T.Take(), Expected);
  }
}

// Unbound, the three handlers add nothing. Bound, data changed reads the order and filter state,
// then resets the grid tops and redraws navigators and controls; state changed redraws navigators
// and grid states; view reset only resets the grid tops.
TEST_F(DataSetTest, HandlersForwardToTheDataSourceOnlyWhenOneIsBound) {
  E.FireDataChanged();
  E.FireStateChanged();
  E.FireViewReset();
  EXPECT_EQ(T.Take(), "");
  Bind();
  E.FireDataChanged();
  EXPECT_EQ(T.Take(), "GetOrderByDesc;GetFiltered;ds.ResetGridTops;ds.RefreshNavigators;ds.RefreshControls");
  E.FireStateChanged();
  EXPECT_EQ(T.Take(), "ds.RefreshNavigators;ds.UpdateGridStates");
  E.FireViewReset();
  EXPECT_EQ(T.Take(), "ds.ResetGridTops");
}
