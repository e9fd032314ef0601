// The data source: its registry, the binding to the data set, the redraws and the navigators'
// button states, and the grid operations handed to registered grids.
#include "tests/controls/ControlsFixture.h"
#include "tests/controls/GridStub.h"

using namespace qf;

using DataSourceTest = ControlsFixture;

namespace {
// Copies the bound-control registry in index order.
std::vector<TObject*> Registry(const TQorFileDataSource* Source) {
  std::vector<TObject*> R;
  for (int I = 0; I < Source->BoundControlCount(); ++I) R.push_back(Source->BoundControl(I));
  return R;
}
}  // namespace

// SetDataSource in the Add helpers registers each control. An explicit RegisterDBEdit of an edit
// that is already registered neither duplicates it nor moves it. A null register or unregister
// changes nothing.
TEST_F(DataSourceTest, RegistryHoldsEachControlOnceInRegistrationOrder) {
  auto* Edit = AddEdit("Edit1", "Company");
  auto* Label = AddLabel("Label1", "City");
  auto* Nav = AddNavigator("Nav1");
  Source->RegisterDBEdit(Edit);
  Source->RegisterDBEdit(nullptr);
  Source->UnregisterDBText(nullptr);
  EXPECT_EQ(Registry(Source), (std::vector<TObject*>{Edit, Label, Nav}));

  Edit->SetDataSource(Source);  // the same data source again moves the edit to the end
  EXPECT_EQ(Registry(Source), (std::vector<TObject*>{Label, Nav, Edit}));

  Source->UnregisterDBText(Label);
  Source->UnregisterDBText(Label);  // not registered: ignored
  EXPECT_EQ(Registry(Source), (std::vector<TObject*>{Nav, Edit}));
}

// The back reference in the data set follows whichever data source bound it last, while Source
// keeps its own DataSet. A redraw happens only when the set is active. Unbinding draws nothing and
// clears the back reference.
TEST_F(DataSourceTest, BindingADataSetRedrawsOnlyWhenItIsActive) {
  auto* Edit = AddEdit("Edit1", "Company");
  auto* Other = new TQorFileDataSource(Form.get());
  Other->SetDataSet(DS);  // inactive: nothing drawn; the back reference moves to Other
  EXPECT_EQ(T.Take(), "");
  EXPECT_EQ(DS->DataSourceLink(), Other);
  EXPECT_EQ(Source->DataSet(), DS) << "the other data source is not told";

  Open();
  Source->SetDataSet(DS);
  // The engine calls made by the redraw for the single bound edit.
  EXPECT_EQ(T.Take(), "GetState;GetState;GetActive;GetFieldValue(Company)");
  EXPECT_EQ(Edit->Text(), "Kauai Dive Shoppe");
  EXPECT_EQ(DS->DataSourceLink(), Source);

  Source->SetDataSet(nullptr);
  EXPECT_EQ(T.Take(), "");
  EXPECT_EQ(DS->DataSourceLink(), nullptr);
}

// Deleting the data set clears Source->DataSet without a redraw. A data set owned by another
// component is forgotten the same way. The refreshes that follow must then reach no freed set.
TEST_F(DataSourceTest, RemovingTheDataSetEmptiesDataSetWithoutARedrawWhateverItsOwner) {
  AddEdit("Edit1", "Company");
  delete DS;
  EXPECT_EQ(Source->DataSet(), nullptr);
  EXPECT_EQ(T.Take(), "");

  // A data set owned elsewhere is forgotten the same way.
  TComponent OtherOwner(nullptr);
  auto* Foreign = new TQorFileDataSet(&OtherOwner);
  Source->SetDataSet(Foreign);
  delete Foreign;
  EXPECT_EQ(Source->DataSet(), nullptr);
  Source->RefreshControls();
  Source->RefreshNavigators();
}

// Destroying the data source clears its link in the data set and in all three controls. Later
// engine notices, keystrokes and navigator clicks therefore produce no engine calls.
TEST_F(DataSourceTest, ADestroyedDataSourceIsForgottenByItsDataSetAndControls) {
  auto* Edit = AddEdit("Edit1", "Company");
  auto* Label = AddLabel("Label1", "City");
  auto* Nav = AddNavigator("Nav1");
  Open();
  delete Source;
  EXPECT_EQ(DS->DataSourceLink(), nullptr);
  EXPECT_EQ(Edit->DataSource(), nullptr);
  EXPECT_EQ(Label->DataSource(), nullptr);
  EXPECT_EQ(Nav->DataSource(), nullptr);
  // The engine's notifications and the user's input reach nothing that is gone.
  E.FireDataChanged();
  char32_t Key = U'x';
  Edit->KeyPress(Key);
  Nav->Button(nbNext)->Click();
  EXPECT_EQ(T.Take(), "");
}

// Each destroyed control unregisters itself. The remaining edit is still redrawn from City.
TEST_F(DataSourceTest, DestroyedControlsLeaveTheRegistry) {
  auto* Edit = AddEdit("Edit1", "Company");
  auto* Label = AddLabel("Label1", "City");
  auto* Nav = AddNavigator("Nav1");
  auto* Kept = AddEdit("Edit2", "City");
  delete Edit;
  delete Label;
  delete Nav;
  EXPECT_EQ(Registry(Source), (std::vector<TObject*>{Kept}));
  Open();
  Source->RefreshControls();
  EXPECT_EQ(Kept->Text(), "Kapaa");
}

// The two creation orders make the form free the controls before, or after, the source and the
// data set. The test passes only if teardown reaches no freed object.
TEST(DataSourceTeardown, AFormFreesItsComponentsInAnyOrderWithoutReachingFreedOnes) {
  TFakeEngineScope Engines;
  for (bool ControlsFirst : {true, false}) {
    auto Form = std::make_unique<TForm>(nullptr);
    TQorFileDBEdit* Edit = nullptr;
    TQorFileDBNavigator* Nav = nullptr;
    if (ControlsFirst) {
      Edit = new TQorFileDBEdit(Form.get());
      Nav = new TQorFileDBNavigator(Form.get());
    }
    auto* Source = new TQorFileDataSource(Form.get());
    auto* DS = new TQorFileDataSet(Form.get());
    if (!ControlsFirst) {
      Edit = new TQorFileDBEdit(Form.get());
      Nav = new TQorFileDBNavigator(Form.get());
    }
    Edit->SetParent(Form.get());
    Nav->SetParent(Form.get());
    Source->SetDataSet(DS);
    Edit->SetDataSource(Source);
    Nav->SetDataSource(Source);
    Form.reset();  // the sanitizer run proves that nothing freed is reached
  }
}

// Per case: the engine state, whether the set is active, which refresh runs, the expected trace,
// the edit's text, the label's caption and the blank-field edit's text.
struct TRedrawCase {
  const char* State;
  bool Active;
  bool Full;  // RefreshControls, or RefreshFieldControls
  const char* Trace;
  const char* EditText;
  const char* LabelCaption;
  const char* BlankText;  // an edit whose DataField is blank
};

// Edit, Label and Blank are reset to "old", "old" and "keep" before each case, so "old" or "keep"
// in a case means that control was left alone. "Keep" on Blank therefore means it was not touched.
TEST_F(DataSourceTest, RedrawsFollowTheRecordState) {
  auto* Edit = AddEdit("Edit1", "Company");
  auto* Label = AddLabel("Label1", "City");
  auto* Blank = AddEdit("Blank", "  ");
  AddNavigator("Nav1");
  TGridStub Grid(T, "grid");
  Source->RegisterDBGrid(&Grid);
  // Both get-data events see the value read, which is Company for this edit.
  Edit->OnBeforeGetData = [&](TObject* Sender, std::string V) { T.Add((Sender == Edit ? "before(" : "?(") + V + ")"); };
  Edit->OnAfterGetData = [&](TObject*, std::string V) { T.Add("after(" + V + ")"); };
  const std::string Fill = "GetActive;GetFieldValue(Company);before(Kauai Dive Shoppe);after(Kauai Dive Shoppe)";
  const TRedrawCase Cases[] = {
      {"Edit", true, true, "GetState", "old", "old", "keep"},
      {"Edit", true, false, "GetState", "old", "old", "keep"},
      {"Insert", true, true, "GetState;GetState;GetState;GetState;grid.RefreshGridWindow", "", "", ""},
      {"InActive", false, true,
       "GetState;GetState;GetActive;GetState;GetActive;GetState;GetActive;grid.RefreshGridWindow", "", "Label1", ""},
      {"Browse", true, true,
       "GetState;GetState;GetActive;GetFieldValue(Company);before(Kauai Dive Shoppe);after(Kauai Dive Shoppe);"
       "GetState;GetActive;GetFieldValue(City);GetState;GetActive;grid.RefreshGridWindow",
       "Kauai Dive Shoppe", "Kapaa", "keep"},
      {"Insert", true, false, "GetState;GetActive;GetFieldValue(Company);before(Kauai Dive Shoppe);"
       "after(Kauai Dive Shoppe);GetActive;GetFieldValue(City);GetActive", "Kauai Dive Shoppe", "Kapaa", "keep"},
  };
  // Cases: in Edit, either refresh asks only for the state. A full refresh in Insert empties the
  // bound controls, the blank-field edit included, and refreshes the grid. Inactive empties the
  // edits but sets the label's caption to its Name. Browse fills each control except the blank
  // one. A field refresh in Insert fills the controls without touching the grid.
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.State) + (C.Full ? " full" : " fields"));
    Edit->SetText("old");
    Label->SetCaption("old");
    Blank->SetText("keep");
    E.State = C.State;
    E.Active = C.Active;
    T.Clear();
    if (C.Full)
      Source->RefreshControls();
    else
      Source->RefreshFieldControls();
    EXPECT_EQ(T.Take(), C.Trace);
    EXPECT_EQ(Edit->Text(), C.EditText);
    EXPECT_EQ(Label->Caption(), C.LabelCaption);
    EXPECT_EQ(Blank->Text(), C.BlankText);
  }
  Source->UnregisterDBGrid(&Grid);
}

// Each edit reads its field separately, in registry order, and the name passed to the engine keeps
// its padding, " City ".
TEST_F(DataSourceTest, EditsOnOneFieldAreRedrawnInRegistryOrderWithTheFieldNameAsStored) {
  auto* First = AddEdit("First", " City ");
  auto* Second = AddEdit("Second", "City");
  E.Values[" City "] = "padded";
  for (auto* Edit : {First, Second})
    Edit->OnAfterGetData = [this](TObject* Sender, std::string V) {
      T.Add(static_cast<TComponent*>(Sender)->Name() + "=" + V);
    };
  Open();
  Source->RefreshControls();
  EXPECT_EQ(T.Take(),
            "GetState;GetState;GetActive;GetFieldValue( City );First=padded;GetState;GetActive;GetFieldValue(City);"
            "Second=Kapaa");
}

// With nothing registered, the three refreshes together ask the engine for the state twice and for
// nothing else.
TEST_F(DataSourceTest, AnEmptyRegistryAsksTheEngineAtMostForTheState) {
  E.State = "Browse";
  Source->RefreshControls();
  Source->RefreshFieldControls();
  Source->RefreshNavigators();
  EXPECT_EQ(T.Take(), "GetState;GetState");
}

// The program hears of every change of the records or their view, and of nothing else.
TEST_F(DataSourceTest, OnDataChangeFiresForDataChangesAndViewResetsOnly) {
  // A state change raises nothing. A data change and a view reset each raise OnDataChange once,
  // with Source as sender. Refreshes raise nothing.
  Open();
  std::string Heard;
  Source->OnDataChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Source);
    Heard += "*";
  };
  E.FireStateChanged();
  EXPECT_EQ(Heard, "");
  E.FireDataChanged();
  EXPECT_EQ(Heard, "*");
  E.FireViewReset();
  EXPECT_EQ(Heard, "**");
  Source->RefreshControls();
  Source->RefreshNavigators();
  EXPECT_EQ(Heard, "**");
}

// One row of the navigator table: engine state, the read-only, Bof and Eof values, the expected
// enabled flags, and one navigator's trace.
struct TNavigatorCase {
  const char* Name;
  const char* State;
  TEngineValue ReadOnly, Bof, Eof;
  const char* Buttons;  // First Prior Next Last Insert Edit Delete Query Post Cancel
  const char* Trace;
};

TEST_F(DataSourceTest, NavigatorStatesFollowTheTable) {
  auto* Nav1 = AddNavigator("Nav1");
  auto* Nav2 = AddNavigator("Nav2");
  // Inactive, Insert and Edit never ask for read-only, Bof or Eof. Read-only, or a read-only value
  // that is not a Boolean, enables the four moves and Query without asking Bof or Eof. Bof being
  // true disables only First, and Eof is then not asked. Eof alone disables only Last.
  const TNavigatorCase Cases[] = {
      {"inactive", "InActive", false, false, false, "0000000000", "GetState;GetState;GetState;GetState"},
      {"read-only", "Browse", true, true, true, "1111000100",
       "GetState;GetState;GetDataReadOnly;GetState;GetState"},
      {"read-only flag not a Boolean", "Browse", TEngineValue(), false, false, "1111000100",
       "GetState;GetState;GetDataReadOnly;GetState;GetState"},
      {"at first", "Browse", false, true, false, "0111111100",
       "GetState;GetState;GetDataReadOnly;GetBof;GetState;GetState"},
      {"at first and at last", "Browse", false, true, true, "0111111100",
       "GetState;GetState;GetDataReadOnly;GetBof;GetState;GetState"},
      {"at last", "Browse", false, false, true, "1110111100",
       "GetState;GetState;GetDataReadOnly;GetBof;GetEof;GetState;GetState"},
      {"between", "Browse", false, false, false, "1111111100",
       "GetState;GetState;GetDataReadOnly;GetBof;GetEof;GetState;GetState"},
      {"insert", "Insert", false, false, false, "0000000011", "GetState;GetState;GetState;GetState"},
      {"edit", "Edit", false, false, false, "0000000011", "GetState;GetState;GetState;GetState"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    E.State = C.State;
    E.DataReadOnly = C.ReadOnly;
    E.Bof = C.Bof;
    E.Eof = C.Eof;
    T.Clear();
    Source->RefreshNavigators();
    // Each registered navigator makes its own walk, so the one-navigator trace appears twice.
    EXPECT_EQ(T.Take(), std::string(C.Trace) + ";" + C.Trace) << "one walk per navigator";
    EXPECT_EQ(States(Nav1), C.Buttons);
    EXPECT_EQ(States(Nav2), C.Buttons);
  }
  // A state outside the table changes no button.
  E.State = "Cancel";
  Source->RefreshNavigators();
  EXPECT_EQ(States(Nav1), "0000000011");
}

// Registering A a second time adds nothing, so each operation reaches A once and then B. Next
// passes true at rows -1 and 9 and false at rows 5 and 0. Prior passes true at rows 0 and -1 and
// false at rows 5 and 9. First, Last and Post pass true whatever the row.
TEST_F(DataSourceTest, GridOperationsReachRegisteredGridsOnlyInRegistryOrder) {
  TGridStub A(T, "a"), B(T, "b");
  Source->RegisterDBGrid(&A);
  Source->RegisterDBGrid(&B);
  Source->RegisterDBGrid(&A);
  struct TCase {
    int RowA, RowB;
    std::function<void()> Run;
    const char* Trace;
  };
  const TCase Cases[] = {
      {-1, 5, [&] { Source->PrepareGridsForNext(); }, "a.MarkNavigatorMove(1);b.MarkNavigatorMove(0)"},
      {9, 0, [&] { Source->PrepareGridsForNext(); }, "a.MarkNavigatorMove(1);b.MarkNavigatorMove(0)"},
      {0, 5, [&] { Source->PrepareGridsForPrior(); }, "a.MarkNavigatorMove(1);b.MarkNavigatorMove(0)"},
      {-1, 9, [&] { Source->PrepareGridsForPrior(); }, "a.MarkNavigatorMove(1);b.MarkNavigatorMove(0)"},
      {3, 3, [&] { Source->PrepareGridsForFirst(); }, "a.MarkNavigatorMove(1);b.MarkNavigatorMove(1)"},
      {3, 3, [&] { Source->PrepareGridsForLast(); }, "a.MarkNavigatorMove(1);b.MarkNavigatorMove(1)"},
      {3, 3, [&] { Source->PrepareGridsForPost(); }, "a.MarkNavigatorMove(1);b.MarkNavigatorMove(1)"},
      {3, 3, [&] { Source->ResetGridTops(); }, "a.ResetTop;b.ResetTop"},
      {3, 3, [&] { Source->KeepGridTops(); }, "a.KeepTop;b.KeepTop"},
      {3, 3, [&] { Source->UpdateGridStates(); }, "a.UpdateGridState;b.UpdateGridState"},
      {3, 3, [&] { Source->SyncGridCells(&A, 2, 6); }, "b.SyncToCell(2,6)"},
  };
  for (const auto& C : Cases) {
    A.Row = C.RowA;
    B.Row = C.RowB;
    C.Run();
    EXPECT_EQ(T.Take(), C.Trace);
  }
  // Without a data set, UpdateGridStates reaches no grid.
  Source->SetDataSet(nullptr);
  Source->UpdateGridStates();
  EXPECT_EQ(T.Take(), "");
  // The stubs live on the stack, so they are unregistered before the form frees the source.
  Source->UnregisterDBGrid(&A);
  Source->UnregisterDBGrid(&B);
}
