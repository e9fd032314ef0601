// The before-post walks over the registry: bound edits and grids, in registry order, picked by
// their exact class. The controls here are stand-ins that implement the posting interfaces and
// record their events in the trace.
#include <functional>

#include "dataset/PostedControls.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/dataset/DataSetFixture.h"

using namespace qf;

namespace {

class TPostedEditStub : public TObject, public IPostedEdit {
  T_DECLARE_CLASS()

 public:
  TPostedEditStub(TTrace& Trace, std::string Field, std::string Text)
      : FTrace(Trace), Field(std::move(Field)), Text(std::move(Text)) {}
  // TDerivedEditStub inherits this override, so for it the method names the base class, not its
  // own.
  const TClassInfo& PostedClass() const override { return TPostedEditStub::StaticClass(); }
  std::string PostedField() const override { return Field; }
  std::string PostedText() const override { return Text; }
  void DoBeforeSetData(const std::string& OldValue, std::string& NewValue) override {
    FTrace.Add("before(" + OldValue + "," + NewValue + ")");
    // An empty Replacement leaves NewValue as it was passed.
    if (!Replacement.empty()) NewValue = Replacement;
    if (OnBefore) OnBefore();
  }
  void DoAfterSetData(const std::string& FieldValue) override { FTrace.Add("after(" + FieldValue + ")"); }

  TTrace& FTrace;
  std::string Field, Text, Replacement;
  std::function<void()> OnBefore;  // runs inside the set-data event
};

const TClassInfo& TPostedEditStub::StaticClass() {
  static const TClassInfo Info{"TPostedEditStub", &TObject::StaticClass(), {}, {}, {}};
  return Info;
}

// A class derived from the bound edit: registered, but passed over by every walk.
class TDerivedEditStub : public TPostedEditStub {
  T_DECLARE_CLASS()
  using TPostedEditStub::TPostedEditStub;
};

const TClassInfo& TDerivedEditStub::StaticClass() {
  // Its parent is TPostedEditStub, so a check that accepted subclasses would take it; the trace
  // shows that the walk skips it.
  static const TClassInfo Info{"TDerivedEditStub", &TPostedEditStub::StaticClass(), {}, {}, {}};
  return Info;
}

class TPostedGridStub : public TObject, public IPostedGrid {
  T_DECLARE_CLASS()

 public:
  // One grid column: its field name and, by row index, the cell text and its IsModify flag.
  struct TColumn {
    std::string Field;
    std::vector<std::pair<std::string, bool>> Cells;  // text, IsModify by row
  };
  const TClassInfo& PostedClass() const override { return TPostedGridStub::StaticClass(); }
  bool PostedReadOnly() const override { return ReadOnly; }
  int EditRow() const override { return Row; }
  void SetEditRow(int Value) override { Row = Value; }
  int PostedColumnCount() const override { return static_cast<int>(Columns.size()); }
  std::string PostedColumnField(int Col) const override { return Columns[static_cast<size_t>(Col)].Field; }
  // Returns false for a row past the column's cells. For example, City in the first grid test has
  // only row 0, so row 1 is skipped.
  bool PostedCell(int Col, int R, std::string& Text, bool& Modify) const override {
    const auto& Cells = Columns[static_cast<size_t>(Col)].Cells;
    if (R >= static_cast<int>(Cells.size())) return false;
    std::tie(Text, Modify) = Cells[static_cast<size_t>(R)];
    return true;
  }

  bool ReadOnly = false;
  // Row 1 is the edit row by default; after writing, the walk sets it to -1.
  int Row = 1;
  std::vector<TColumn> Columns;
};

const TClassInfo& TPostedGridStub::StaticClass() {
  static const TClassInfo Info{"TPostedGridStub", &TObject::StaticClass(), {}, {}, {}};
  return Info;
}

}  // namespace

class BeforePostTest : public DataSetFixture {
 protected:
  BeforePostTest() {
    // Three fields with CustNo as key. The stored values are what Edit passes as OldValue.
    E.FieldNames = {"CustNo", "Company", "City"};
    E.KeyFields = {"CustNo"};
    E.Values = {{"CustNo", "1221"}, {"Company", "Kauai"}, {"City", "Kapaa"}};
    Bind();
  }
  // Sets the engine state, runs only the before-post walk and returns its trace.
  std::string Walk(const char* State) {
    E.State = State;
    T.Clear();
    DS->DoBeforePost();
    return T.Take();
  }
  // A plain TObject, not a posting control, registered next to the stubs.
  TObject Label;  // any other registered control is passed over
};

TEST_F(BeforePostTest, OutsideInsertAndEditNothingIsWrittenAndNoEventFires) {
  TPostedEditStub Edit(T, "Company", "typed");
  Link.Controls = {&Edit};
  // Outside Insert and Edit, the walk reads the state twice and touches no control.
  for (const char* State : {"Browse", "InActive", "Cancel"}) EXPECT_EQ(Walk(State), "GetState;GetState") << State;
  // Without a data source link, the walk reads nothing, not even the state.
  DS->SetDataSourceLink(nullptr);
  EXPECT_EQ(Walk("Insert"), "");
}

TEST_F(BeforePostTest, InsertWritesEveryNonBlankEditWithTheEventsInRegistryOrder) {
  TPostedEditStub Key(T, "CustNo", "9001");
  TPostedEditStub Spaces(T, "City", "   ");
  TPostedEditStub NoField(T, " ", "text");
  TDerivedEditStub Derived(T, "City", "derived");
  TPostedEditStub Replaced(T, "Company", "typed");
  Replaced.Replacement = "replaced";
  TPostedEditStub Later(T, "Company", "later");  // same field: the later one is stored
  Link.Controls = {&Key, &Label, &Spaces, &NoField, &Derived, &Replaced, &Later};
  // Blank text and a blank field name are skipped without events, Label and Derived by their
  // class. Replaced stores "replaced", and Later then overwrites Company. In Insert the old value
  // is empty.
  EXPECT_EQ(Walk("Insert"),
            "GetState;before(,9001);SetFieldValue(CustNo,9001);after(9001);"
            "before(,typed);SetFieldValue(Company,replaced);after(replaced);"
            "before(,later);SetFieldValue(Company,later);after(later);GetState");
  EXPECT_EQ(Replaced.Text, "typed") << "the edit keeps what the user typed";
  EXPECT_EQ(E.Values["Company"], "later");
}

TEST_F(BeforePostTest, EditWritesNonKeyFieldsWithTheStoredValueAsOldValueAlsoWhenEmptied) {
  TPostedEditStub Key(T, "CustNo", "9999");
  TPostedEditStub Emptied(T, "Company", "");
  TPostedEditStub Padded(T, " City ", "  Taipei ");
  Link.Controls = {&Key, &Emptied, &Padded};
  // The key CustNo stops after IsKeyField. The emptied Company is still written, with old value
  // Kauai. The untrimmed " City " is passed as is, and its before event shows an empty old value.
  EXPECT_EQ(Walk("Edit"),
            "GetState;GetState;IsKeyField(CustNo);"
            "IsKeyField(Company);GetFieldValue(Company);before(Kauai,);SetFieldValue(Company,);after();"
            "IsKeyField( City );GetFieldValue( City );before(,  Taipei );SetFieldValue( City ,  Taipei );"
            "after(  Taipei )");
}

TEST_F(BeforePostTest, GridInsertWritesEveryNonBlankCellOfTheEditRowAndReleasesIt) {
  TPostedGridStub Grid;
  // In row 1, CustNo "9001" is written. Company " " is blank and skipped despite IsModify, the
  // column with no field is skipped, and City has no row 1 cell.
  Grid.Columns = {{"CustNo", {{"1221", false}, {"9001", false}}},
                  {"Company", {{"Kauai", false}, {" ", true}}},
                  {"", {{"x", false}, {"no field", true}}},
                  {"City", {{"Kapaa", false}}}};  // no cell in row 1
  Link.Controls = {&Grid};
  EXPECT_EQ(Walk("Insert"), "GetState;SetFieldValue(CustNo,9001);GetState");
  // Once written, the edit row is released as -1.
  EXPECT_EQ(Grid.Row, -1);
}

TEST_F(BeforePostTest, GridEditWritesOnlyModifiedNonKeyCellsBlankIncluded) {
  TPostedGridStub Grid;
  // In Edit only cells with IsModify count. CustNo is modified but a key, Company is modified and
  // written though blank, and City is not modified.
  Grid.Columns = {{"CustNo", {{"", false}, {"9001", true}}},
                  {"Company", {{"", false}, {"", true}}},
                  {"City", {{"", false}, {"Taipei", false}}}};
  Link.Controls = {&Grid};
  EXPECT_EQ(Walk("Edit"), "GetState;GetState;IsKeyField(CustNo);IsKeyField(Company);SetFieldValue(Company,)");
  EXPECT_EQ(Grid.Row, -1);
}

TEST_F(BeforePostTest, AReadOnlyGridOrOneWithoutAnEditRowIsPassedOver) {
  TPostedGridStub ReadOnly, NoRow;
  ReadOnly.ReadOnly = true;
  NoRow.Row = -1;
  for (auto* G : {&ReadOnly, &NoRow}) G->Columns = {{"Company", {{"a", true}, {"b", true}}}};
  Link.Controls = {&ReadOnly, &NoRow};
  // Both grids produce only the two state reads. The read-only grid keeps Row 1, so a grid that is
  // passed over is not released.
  EXPECT_EQ(Walk("Insert"), "GetState;GetState");
  EXPECT_EQ(Walk("Edit"), "GetState;GetState");
  EXPECT_EQ(ReadOnly.Row, 1);
  EXPECT_EQ(NoRow.Row, -1);
}

TEST_F(BeforePostTest, ThePostItselfRunsTheWalkBeforeStoring) {
  TPostedEditStub Edit(T, "Company", "typed");
  Link.Controls = {&Edit};
  E.State = "Insert";
  T.Clear();
  DS->Post();
  const std::string Trace = T.Take();
  // rfind at position 0 is a prefix test: the trace must begin with these entries.
  EXPECT_EQ(Trace.rfind("Post;GetState;before(,typed);SetFieldValue(Company,typed);after(typed);GetState;", 0), 0u)
      << Trace;
}

TEST_F(BeforePostTest, EachEntryIsFetchedOnceAlsoWhenAHandlerLeavesTheRegistry) {
  // The set-data handler takes its own edit out of the registry, as closing a panel might.
  TPostedEditStub Edit(T, "Company", "typed");
  TPostedGridStub Grid;
  Grid.Columns = {{"City", {{"", false}, {"Taipei", true}}}};
  // The before event erases the only entry while the walk is on it. Each entry must still be
  // fetched once, with no access past the end.
  Edit.OnBefore = [&] { Link.Controls.erase(Link.Controls.begin()); };
  for (const char* State : {"Insert", "Edit"}) {
    SCOPED_TRACE(State);
    Link.Controls = {&Edit};
    // Fetches must equal the number of entries present when the walk starts: 1 here, 2 below.
    Link.Fetches = 0;
    EXPECT_NO_THROW(Walk(State));
    EXPECT_EQ(E.Values["Company"], "typed");
    EXPECT_EQ(Link.Fetches, 1);
    // A grid before the edit is written as usual; the edit then leaves the end of the registry.
    Link.Controls = {&Grid, &Edit};
    Link.Fetches = 0;
    Grid.Row = 1;
    // This time the edit removes itself from the end of the registry during its own event.
    Edit.OnBefore = [&] { Link.Controls.pop_back(); };
    EXPECT_NO_THROW(Walk(State));
    EXPECT_EQ(Link.Fetches, 2);
    EXPECT_EQ(Grid.Row, -1);
    // Restores the first-entry removal for the next state's first run.
    Edit.OnBefore = [&] { Link.Controls.erase(Link.Controls.begin()); };
  }
}
