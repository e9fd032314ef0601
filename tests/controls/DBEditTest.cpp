// The bound edit and label: their writers, and the edit's keystroke that starts editing.
#include <QLineEdit>

#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/controls/ControlsFixture.h"

using namespace qf;

using DBEditTest = ControlsFixture;

// Setting DataField with no data source, or while the data set is inactive, asks the engine
// nothing. Once the set is open, a field name of only blanks still reads nothing, while a real
// name reads that field at once. This immediate read does not raise OnBeforeGetData.
TEST_F(DBEditTest, StartsEmptyAndShowsItsFieldAtOnceOnlyWhileTheDataSetIsActive) {
  auto* Edit = new TQorFileDBEdit(Form.get());
  EXPECT_EQ(Edit->Text(), "");
  EXPECT_EQ(Edit->ImeName(), "");
  Edit->SetDataField("Company");  // no data source
  Edit->SetDataSource(Source);
  Edit->SetDataField("Company");  // inactive
  EXPECT_EQ(T.Take(), "");
  EXPECT_EQ(Edit->Text(), "");

  Open();
  int Events = 0;
  Edit->OnBeforeGetData = [&](TObject*, std::string) { ++Events; };
  Edit->SetDataField(" ");
  EXPECT_EQ(T.Take(), "");
  Edit->SetDataField("City");
  EXPECT_EQ(T.Take(), "GetFieldValue(City)");
  EXPECT_EQ(Edit->Text(), "Kapaa");
  EXPECT_EQ(Events, 0) << "the get-data events belong to the redraw";
}

// The label's DataField writer, unlike the edit's, reads nothing. The caption stays as it was
// until RefreshControls redraws it.
TEST_F(DBEditTest, ALabelsDataFieldShowsNothingUntilTheNextRedraw) {
  Open();
  auto* Label = AddLabel("Label1", "City");
  Label->SetCaption("before");
  Label->SetDataField("Company");
  EXPECT_EQ(T.Take(), "");
  EXPECT_EQ(Label->Caption(), "before");
  Source->RefreshControls();
  EXPECT_EQ(Label->Caption(), "Kauai Dive Shoppe");
}

// One row of the keystroke table. It holds the data set's activity and state, the bound field, the
// key pressed, the engine calls the key must make, and whether the key is refused.
struct TKeyCase {
  const char* Name;
  bool Active;
  const char* State;
  const char* Field;
  char32_t Key;
  const char* Trace;
  bool Refused;  // the key is cleared and the edit takes no input
};

// While a stored record is shown or edited a key field's edit refuses the key: neither the post
// nor the next move would keep it.
TEST_F(DBEditTest, AKeystrokeStartsEditingOnlyWhenActiveBrowsingAndNotOnAKeyField) {
  // The traces show the order of checks: active, then state, then whether the field is a key
  // field. Edit is called only in Browse on a non-key field, and a blank field counts as non-key.
  // In Insert a key field takes input. Enter asks nothing.
  auto* Edit = AddEdit("Edit1", "Company");
  // With handlers off, the Edit call brings none of the engine's notifications into the trace.
  E.FireHandlers = false;
  const TKeyCase Cases[] = {
      {"browse, other field", true, "Browse", "Company", U'a', "GetActive;GetState;IsKeyField(Company);Edit",
       false},
      {"browse, blank field", true, "Browse", "", U'a', "GetActive;GetState;IsKeyField();Edit", false},
      {"browse, key field", true, "Browse", "CustNo", U'1', "GetActive;GetState;IsKeyField(CustNo)", true},
      {"already editing", true, "Edit", "Company", U'a', "GetActive;GetState;GetState;IsKeyField(Company)",
       false},
      {"editing, key field", true, "Edit", "CustNo", U'1', "GetActive;GetState;GetState;IsKeyField(CustNo)",
       true},
      {"editing, blank field", true, "Edit", "", U'1', "GetActive;GetState", false},
      {"inserting", true, "Insert", "Company", U'a', "GetActive;GetState;GetState;GetState", false},
      {"inserting, key field", true, "Insert", "CustNo", U'1', "GetActive;GetState;GetState;GetState", false},
      {"inactive", false, "InActive", "Company", U'a', "GetActive", false},
      {"Enter", true, "Browse", "Company", U'\r', "", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    E.Active = C.Active;
    E.State = C.State;
    Edit->SetDataField(C.Field);
    // Setting DataField may read the field. Clearing here leaves only the keystroke's own calls in
    // the trace.
    T.Clear();
    char32_t Key = C.Key;
    Edit->KeyPress(Key);
    EXPECT_EQ(T.Take(), C.Trace);
    EXPECT_EQ(Key, C.Refused ? 0 : C.Key);
    // A refused key also makes the underlying QLineEdit read-only.
    EXPECT_EQ(qobject_cast<QLineEdit*>(WidgetOf(Edit))->isReadOnly(), C.Refused);
    EXPECT_FALSE(Edit->ReadOnly()) << "the published ReadOnly is the application's";
  }
}

// The Enter check sees the key after OnKeyPress has set it to 0. Because that is no longer '\r',
// the Browse path goes on to call Edit, although an unchanged Enter would have asked the engine
// nothing.
TEST_F(DBEditTest, AKeyClearedByOnKeyPressStillStartsEditing) {
  auto* Edit = AddEdit("Edit1", "Company");
  Edit->OnKeyPress = [](TObject*, char32_t& Key) { Key = 0; };
  E.FireHandlers = false;
  E.Active = true;
  E.State = "Browse";
  char32_t Key = U'\r';  // cleared before the Enter test
  Edit->KeyPress(Key);
  EXPECT_EQ(T.Take(), "GetActive;GetState;IsKeyField(Company);Edit");
}

// The removal notice clears the DataSource of both controls, so the keystroke reaches no engine.
// The source is deleted at the end of the test.
TEST_F(DBEditTest, AfterItsDataSourceIsRemovedTypingStartsNothing) {
  auto* Edit = AddEdit("Edit1", "Company");
  auto* Label = AddLabel("Label1", "City");
  Open();
  Form->RemoveComponent(Source);  // the removal notice, without destroying it
  EXPECT_EQ(Edit->DataSource(), nullptr);
  EXPECT_EQ(Label->DataSource(), nullptr);
  char32_t Key = U'a';
  Edit->KeyPress(Key);
  EXPECT_EQ(T.Take(), "");
  delete Source;
}

namespace {
// A class derived from the bound edit: registered, but passed over by every walk.
class TDerivedDBEdit : public TQorFileDBEdit {
  T_DECLARE_CLASS()
  using TQorFileDBEdit::TQorFileDBEdit;
};
// Registered with TQorFileDBEdit as its parent class. The post and redraw walks pass over it, so
// it is neither written to its field nor filled from it.
const TClassInfo& TDerivedDBEdit::StaticClass() {
  static const TClassInfo Info{"TDerivedDBEdit", &TQorFileDBEdit::StaticClass(), {}, {}, {}};
  return Info;
}
}  // namespace

// In Insert, OnBeforeSetData gets an empty old value and the typed text. The value it substitutes
// is written to the field and passed to OnAfterSetData, yet the edit's Text stays "Typed". In Edit
// the walk also checks for a key field and reads the old value first. The derived edit's City is
// never written.
TEST_F(DBEditTest, BeforeAPostTheEditsTextGoesThroughItsSetDataEvents) {
  auto* Company = AddEdit("Company", "Company");
  auto* Derived = new TDerivedDBEdit(Form.get());
  Derived->SetParent(Form.get());
  Derived->SetDataSource(Source);
  Derived->SetDataField("City");
  Open();
  Company->OnBeforeSetData = [&](TObject* Sender, std::string Old, std::string& New) {
    T.Add("before(" + std::string(Sender == Company ? "edit" : "?") + "," + Old + "," + New + ")");
    New = "Replaced";
  };
  Company->OnAfterSetData = [&](TObject*, std::string Value) { T.Add("after(" + Value + ")"); };
  E.FireHandlers = false;
  E.State = "Insert";
  Company->SetText("Typed");
  Derived->SetText("Derived");
  DS->DoBeforePost();
  EXPECT_EQ(T.Take(), "GetState;before(edit,,Typed);SetFieldValue(Company,Replaced);after(Replaced);GetState");
  EXPECT_EQ(Company->Text(), "Typed");

  E.State = "Edit";
  DS->DoBeforePost();
  EXPECT_EQ(T.Take(),
            "GetState;GetState;IsKeyField(Company);GetFieldValue(Company);before(edit,Replaced,Typed);"
            "SetFieldValue(Company,Replaced);after(Replaced)");

  // Text is cleared first, so an empty result proves the Browse redraw skipped the derived edit.
  E.State = "Browse";
  Derived->SetText("");
  Source->RefreshControls();
  EXPECT_EQ(Derived->Text(), "") << "a derived class is not redrawn either";
}
