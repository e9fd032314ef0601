// The grid's edited row on its way into the engine: the data set's before-post walks over a real
// grid (every non-blank cell of the row while inserting, only the changed non-key cells while
// editing), and the posts that the grid's own Enter key and save prompt start.
#include "controls/QorFileDBEdit.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/grid/GridEditingFixture.h"

using namespace qf;

namespace {
// A grid of a derived class: registered with the data source, but no walk picks it.
class TDerivedGrid : public TQorFileDBGrid {
  // Pairs with the StaticClass definition below, which gives this class its own class info under
  // its own name.
  T_DECLARE_CLASS()

 public:
  using TQorFileDBGrid::TQorFileDBGrid;
};

// The info is a function-local static, so every call returns the same object. Its parent is
// TQorFileDBGrid's class info, yet the registry-order test below still expects a grid of this
// class to keep its edit row and write nothing.
const TClassInfo& TDerivedGrid::StaticClass() {
  static const TClassInfo Info{"TDerivedGrid", &TQorFileDBGrid::StaticClass(), {}, {}, {}};
  return Info;
}

// The part of Trace from Entry on, empty when Entry is not in it.
std::string From(const std::string& Trace, const std::string& Entry) {
  // find returns the first match, so From("A;Post;B;Post;", "Post;") gives "Post;B;Post;":
  // everything from the first post on, with any later calls still included.
  const size_t At = Trace.find(Entry);
  return At == std::string::npos ? std::string() : Trace.substr(At);
}

// False when Text is shorter than Head. An empty Head matches any Text.
bool StartsWith(const std::string& Text, const std::string& Head) {
  return Text.compare(0, Head.size(), Head) == 0;
}
}  // namespace

// Each test sets an edit row and cell texts, runs the data set's before-post through Walk or
// through real key and mouse events, and compares the recorded call trace.
class GridPostTest : public GridEditingFixture {
 protected:
  // The data set's before-post handler in State, as the engine runs it inside Post.
  std::string Walk(const char* State) {
    // Handlers fire only between these two assignments. The trace therefore holds just what the
    // before-post handler did, and the setup calls made before and after Walk record nothing.
    E.State = State;
    T.Clear();
    E.FireHandlers = true;
    E.FireBeforePost();
    E.FireHandlers = false;
    return T.Take();
  }
  // Fills Row from column 0 rightwards, one (text, modified flag) pair per column. Columns past
  // the list keep what they had.
  void SetRow(int Row, std::initializer_list<std::pair<const char*, bool>> Cells) {
    int Col = 0;
    for (auto [Text, Modified] : Cells) {
      Cell(Col, Row)->SetCellText(Text);
      // Col is incremented only here, after SetCellText has used it, so both calls address the
      // same cell.
      Cell(Col++, Row)->SetIsModify(Modified);
    }
  }
};

// The Company cell is marked modified but holds only spaces, so it is left out. " Taipei " keeps
// its spaces, and no IsKeyField call appears while inserting.
TEST_F(GridPostTest, InsertWritesEveryNonBlankCellOfTheEditRowUntrimmedAndReleasesTheRow) {
  SetRow(2, {{"1300", false}, {"  ", true}, {" Taipei ", false}});
  Grid->SetEditRow(2);
  EXPECT_EQ(Walk("Insert"), "GetState;SetFieldValue(CustNo,1300);SetFieldValue(City, Taipei );GetState");
  EXPECT_EQ(Grid->EditRow(), -1);
}

// CustNo is modified but is a key field, so IsKeyField(CustNo) is asked and nothing is written.
// Company is modified and empty, so it is written as an empty value. City is unmodified, so it is
// not even asked about.
TEST_F(GridPostTest, EditWritesOnlyChangedNonKeyCellsAlsoWhenBlank) {
  SetRow(3, {{"9999", true}, {"", true}, {"not changed", false}});
  Grid->SetEditRow(3);
  EXPECT_EQ(Walk("Edit"), "GetState;GetState;IsKeyField(CustNo);IsKeyField(Company);SetFieldValue(Company,)");
  EXPECT_EQ(Grid->EditRow(), -1);
  EXPECT_TRUE(Cell(0, 3)->IsModify() && Cell(1, 3)->IsModify()) << "the flags stay";
}

// Two cases, each in both states: a read-only grid with edit row 3, and a writable grid with no
// edit row (-1). Either way only the engine's two GetState calls appear, and the edit row is left
// as it was.
TEST_F(GridPostTest, AReadOnlyGridOrOneWithoutEditRowIsPassedOver) {
  SetRow(3, {{"1", true}, {"2", true}, {"3", true}});
  for (auto [ReadOnly, Row] : {std::pair{true, 3}, std::pair{false, -1}}) {
    for (const char* State : {"Insert", "Edit"}) {
      Grid->SetIsReadOnly(ReadOnly);
      Grid->SetEditRow(Row);
      EXPECT_EQ(Walk(State), "GetState;GetState") << State << ReadOnly;
      EXPECT_EQ(Grid->EditRow(), Row);
    }
  }
}

TEST_F(GridPostTest, GridsAndEditsAreWrittenInRegistryOrderAndDerivedGridsPassedOver) {
  auto* BoundEdit = new TQorFileDBEdit(Form.get());
  BoundEdit->SetParent(Form.get());
  BoundEdit->SetDataSource(Source);
  BoundEdit->SetDataField("Company");
  auto* Derived = new TDerivedGrid(Form.get());
  Derived->SetParent(Form.get());
  Derived->Columns()->Add()->SetDataField("City");
  Derived->SetDataSource(Source);
  // Ten rows here means the derived grid has filled its window from the data source before its
  // edit row is set.
  ASSERT_EQ(Derived->GetRowCount(), 10);
  Derived->Columns()->GetCell(0, 0)->SetCellText("from the derived grid");
  Derived->Columns()->GetCell(0, 0)->SetIsModify(true);
  Derived->SetEditRow(0);

  SetRow(3, {{"", false}, {"from the grid", true}, {"", false}});
  Grid->SetEditRow(3);
  BoundEdit->SetText("from the edit");
  // The grid's write comes before the edit's. The edit reads the field before writing its own
  // text. The derived grid's City cell, although modified with edit row 0, adds nothing.
  EXPECT_EQ(Walk("Edit"),
            "GetState;GetState;IsKeyField(Company);SetFieldValue(Company,from the grid);"
            "IsKeyField(Company);GetFieldValue(Company);SetFieldValue(Company,from the edit)");
  EXPECT_EQ(E.Values["Company"], "from the edit") << "the later registration is stored";
  EXPECT_EQ(Derived->EditRow(), 0);
  // Sets the derived grid's data source back to null before the fixture is torn down.
  Derived->SetDataSource(nullptr);
}

// Typing 'x' into (1,3) puts the engine into Edit. The first Enter only moves to (2,3). The second
// Enter posts the row, writing only the modified Company cell, and moves to (0,4), the first cell
// of the next row. From(Trace, "Post;") skips whatever the key handling recorded before the post.
TEST_F(GridPostTest, EnterThroughAnEditedRowPostsOnlyTheTypedCell) {
  Click(1, 3);
  E.FireHandlers = true;
  char32_t Letter = U'x';
  Cell(1, 3)->KeyPress(Letter);
  ASSERT_EQ(E.State, "Edit");
  Edit()->SetText("Company#4x");  // where the editor puts the key
  char32_t Enter = 13;
  Cell(1, 3)->KeyPress(Enter);
  ASSERT_EQ(Grid->CurrentCell(), Cell(2, 3));
  T.Clear();
  Cell(2, 3)->KeyPress(Enter);
  const std::string Trace = T.Take();
  EXPECT_TRUE(
      StartsWith(From(Trace, "Post;"),
                 "Post;GetState;GetState;IsKeyField(Company);SetFieldValue(Company,Company#4x);GetState;"))
      << Trace;
  EXPECT_EQ(E.Values["Company"], "Company#4x");
  EXPECT_EQ(E.State, "Browse");
  EXPECT_EQ(Grid->CurrentCell(), Cell(0, 4));
}

// Enter on (1,0) moves on without typing, so Company stays blank and is not written. CustNo and
// the untrimmed " Taipei " are written, and no IsKeyField call appears in the Insert state.
TEST_F(GridPostTest, EnterThroughTheInsertRowPostsEveryFilledCell) {
  E.FireHandlers = true;
  E.Insert();
  ASSERT_EQ(Grid->EditRow(), 0);
  ASSERT_EQ(Edit()->Parent(), Cell(0, 0)) << "the insert row's first cell has the editor";
  char32_t Enter = 13;
  char32_t Key = U'1';
  Cell(0, 0)->KeyPress(Key);
  Edit()->SetText("1300");
  Cell(0, 0)->KeyPress(Enter);
  Cell(1, 0)->KeyPress(Enter);  // nothing typed into Company
  Key = U' ';
  Cell(2, 0)->KeyPress(Key);
  Edit()->SetText(" Taipei ");
  T.Clear();
  Cell(2, 0)->KeyPress(Enter);
  const std::string Trace = T.Take();
  EXPECT_TRUE(StartsWith(From(Trace, "Post;"),
                         "Post;GetState;SetFieldValue(CustNo,1300);SetFieldValue(City, Taipei );GetState;"))
      << Trace;
  EXPECT_EQ(E.State, "Browse");
}

// The mouse-down on row 6 leaves the typed row and brings up the save prompt, answered Yes from
// the queued answer. With the modified flag set, Company is written before the Post and again by
// the before-post. Without it nothing is written. Both cases end in Browse with (1,6) current.
TEST_F(GridPostTest, ASavePromptYesStoresOnlyWhatTheUserChanged) {
  for (bool Modified : {false, true}) {
    E.State = "Browse";
    Typed(1, 3, "typed");
    Cell(1, 3)->SetIsModify(Modified);
    Dialogs->Answers.push_back(mrYes);
    E.FireHandlers = true;
    Cell(1, 6)->MouseDown(mbLeft, 0, 1, 1);
    E.FireHandlers = false;
    const std::string Trace = T.Take();
    if (Modified)
      EXPECT_TRUE(
          StartsWith(Trace,
                     "GetState;GetState;GetRecNo;GetActive;IsKeyField(Company);SetFieldValue(Company,typed);"
                     "Post;GetState;GetState;"
                     "IsKeyField(Company);"
                     "SetFieldValue(Company,typed);"))
          << Trace;
    else
      EXPECT_EQ(Trace.find("SetFieldValue"), std::string::npos) << "the stored values stay: " << Trace;
    EXPECT_EQ(E.State, "Browse");
    EXPECT_EQ(Grid->CurrentCell(), Cell(1, 6));
  }
}
