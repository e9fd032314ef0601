// The navigator: construction and layout, its data source writer, and each button's steps.
#include "platform/toolkit/RecordingDialogService.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/controls/GridStub.h"

using namespace qf;

// One navigator with the grid stub registered. The click events record "before" or "after" with
// the button name and its index, and the data set is opened in Browse.
class NavigatorTest : public ControlsFixture {
 protected:
  NavigatorTest() {
    Nav = AddNavigator("Nav1");
    Source->RegisterDBGrid(&Grid);
    Nav->OnBeforeNavBtnClick = [this](TObject* Sender, std::string Name) { Record("before", Sender, Name); };
    Nav->OnAfterNavBtnClick = [this](TObject* Sender, std::string Name) { Record("after", Sender, Name); };
    Open();
    E.State = "Browse";
  }
  // Grid is destroyed before the base fixture's form frees the source, so it is unregistered here
  // first.
  ~NavigatorTest() override { Source->UnregisterDBGrid(&Grid); }
  // Finds the sender's index among the ten buttons by pointer, giving -1 if it is none of them.
  void Record(const char* Which, TObject* Sender, const std::string& Name) {
    int Index = -1;
    for (int B = 0; B < NavButtonCount; ++B)
      if (Sender == Nav->Button(static_cast<TNavButton>(B))) Index = B;
    T.Add(std::string(Which) + "(" + Name + "@" + std::to_string(Index) + ")");
  }

  TQorFileDBNavigator* Nav = nullptr;
  TGridStub Grid{T, "grid"};
  // RefreshNavigators with one navigator, in "Browse" between the first and the last record.
  const std::string Refresh = "GetState;GetState;GetDataReadOnly;GetBof;GetEof;GetState;GetState";
};

// A fresh navigator keeps its height at 31 whatever is set. Resizing its width does not move the
// buttons. Each button sits 60 or 61 pixels after the one before, except the 83-pixel gap between
// Last (183) and Insert (266). Buttons have no owner, have the navigator as parent, and take their
// index as tab order.
TEST_F(NavigatorTest, IsBuiltWithTenCaptionedButtonsAtFixedPlaces) {
  auto* Fresh = new TQorFileDBNavigator(Form.get());
  EXPECT_EQ(Fresh->Caption(), " ");
  EXPECT_EQ(Fresh->Color(), 11859442u);
  EXPECT_EQ(Fresh->Width(), 630);
  EXPECT_EQ(Fresh->Height(), 31);
  EXPECT_EQ(Fresh->BevelInner(), bvLowered);
  EXPECT_EQ(Fresh->BevelOuter(), bvRaised);
  EXPECT_TRUE(Fresh->ConfirmDelete());
  const char* Captions[] = {"First", "Prior", "Next", "Last", "Insert", "Edit", "Delete", "Query", "Post", "Cancel"};
  const int Lefts[] = {2, 63, 123, 183, 266, 326, 386, 446, 506, 566};
  for (int B = 0; B < NavButtonCount; ++B) {
    TNavBtn* Btn = Fresh->Button(static_cast<TNavButton>(B));
    EXPECT_EQ(Btn->Caption(), Captions[B]);
    EXPECT_EQ(Btn->BoundsRect(), Bounds(Lefts[B], 2, 60, 28)) << Captions[B];
    EXPECT_EQ(Btn->NumGlyphs(), 2);
    EXPECT_TRUE(Btn->Enabled());
    EXPECT_TRUE(Btn->Glyph()->Empty());
    EXPECT_EQ(Btn->Parent(), Fresh);
    EXPECT_EQ(Btn->Owner(), nullptr);
    EXPECT_EQ(Btn->TabOrder(), B);
  }
  Fresh->SetHeight(50);
  EXPECT_EQ(Fresh->Height(), 31);
  Fresh->SetWidth(300);
  EXPECT_EQ(Fresh->Button(nbCancel)->Left(), 566);
}

// The picture is copied into the button. Renaming the caption leaves the event name as "Add".
TEST_F(NavigatorTest, PictureAndCaptionPropertiesActOnTheButtons) {
  TBitmap Pic;
  Pic.SetSize(40, 20);
  Nav->SetBtnPic(nbAdd, &Pic);
  EXPECT_NE(Nav->BtnPic(nbAdd), &Pic) << "the button keeps a copy";
  EXPECT_EQ(Nav->BtnPic(nbAdd)->Width(), 40);
  Nav->SetBtnCaption(nbAdd, "Neu");
  EXPECT_EQ(Nav->Button(nbAdd)->Caption(), "Neu");
  Nav->Button(nbAdd)->Click();
  EXPECT_EQ(T.Take().rfind("before(Add@4);Insert;", 0), 0u) << "the event name does not follow the caption";
}

// Moves mark the grid, raise the before event, call the engine and raise the after event, then
// refresh the navigators. Insert, Edit, Query, Post and Cancel do not refresh. Edit asks
// IsRecordChanged first. Query calls no engine operation. With Row 5, Prior and Next mark false.
TEST_F(NavigatorTest, EachButtonRunsItsStepsInOrder) {
  E.FireHandlers = false;  // the engine's own notifications are tested with the data set
  Grid.Row = 5;
  const std::pair<TNavButton, std::string> Cases[] = {
      {nbFirst, "grid.MarkNavigatorMove(1);before(First@0);First;after(First@0);" + Refresh},
      {nbPrior, "grid.MarkNavigatorMove(0);before(Prior@1);Prior;after(Prior@1);" + Refresh},
      {nbNext, "grid.MarkNavigatorMove(0);before(Next@2);Next;after(Next@2);" + Refresh},
      {nbLast, "grid.MarkNavigatorMove(1);before(Last@3);Last;after(Last@3);" + Refresh},
      {nbAdd, "before(Add@4);Insert;after(Add@4)"},
      {nbEdit, "before(Edit@5);IsRecordChanged;Edit;after(Edit@5)"},
      {nbQuery, "before(Query@7);after(Query@7)"},
      {nbSave, "grid.MarkNavigatorMove(1);before(Post@8);Post;after(Post@8)"},
      {nbCancel, "before(Cancel@9);Cancel;after(Cancel@9)"},
  };
  for (const auto& [Which, Expected] : Cases) {
    E.State = "Browse";
    Nav->Button(Which)->Click();
    EXPECT_EQ(T.Take(), Expected);
  }
  // A failed Post produces the same trace as a successful one.
  E.PostResult = false;  // Post does not look at the result
  Nav->Button(nbSave)->Click();
  EXPECT_EQ(T.Take(), "grid.MarkNavigatorMove(1);before(Post@8);Post;after(Post@8)");
}

// With handlers firing, Insert's notices arrive between the engine call and the after event. The
// data change empties the edit.
TEST_F(NavigatorTest, InsertReportsTheStateChangeThenTheDataChangeWhichEmptiesTheBoundEdit) {
  TQorFileDBEdit* Edit = AddEdit("Edit1", "Company");
  ASSERT_EQ(Edit->Text(), "Kauai Dive Shoppe");
  T.Clear();
  Nav->Button(nbAdd)->Click();
  // The engine reports the new state (navigators, grid state), then the data change: the grid's
  // window is reset and every control redrawn, which in state "Insert" empties the edit.
  // The navigators' buttons, then whether the edit takes typing.
  const std::string InsertNav = "GetState;GetState;GetState;GetState;GetActive;GetState;GetState";
  EXPECT_EQ(T.Take(), "before(Add@4);Insert;" + InsertNav + ";grid.UpdateGridState;GetOrderByDesc;GetFiltered;grid.ResetTop;" +
                          InsertNav + ";GetState;grid.RefreshGridWindow;GetState;after(Add@4)");
  EXPECT_EQ(Edit->Text(), "");
}

// Row 9 makes Next mark the grid with true. The data set's notification resets the grid's top,
// refreshes the navigators and redraws the grid window before the after event, and the click's own
// refresh follows.
TEST_F(NavigatorTest, NextRunsTheWholeRoadThroughTheDataSetsNotification) {
  Grid.Row = 9;
  Nav->Button(nbNext)->Click();
  EXPECT_EQ(T.Take(), "grid.MarkNavigatorMove(1);before(Next@2);Next;GetOrderByDesc;GetFiltered;grid.ResetTop;" +
                          Refresh + ";GetState;grid.RefreshGridWindow;after(Next@2);" + Refresh);
}

// Yes deletes and No does not, with one confirmation per click. With ConfirmDelete off, a click
// neither asks nor deletes, so the dialog trace stays the same.
TEST_F(NavigatorTest, DeleteAsksFirstAndDeletesOnlyOnYes) {
  TScopedDialogService<TRecordingDialogService> Dialogs;
  E.FireHandlers = false;
  Dialogs->Answers.push_back(mrYes);
  Nav->Button(nbDelete)->Click();
  EXPECT_EQ(T.Take(), "before(Delete@6);Delete;after(Delete@6)");
  Dialogs->Answers.push_back(mrNo);
  Nav->Button(nbDelete)->Click();
  EXPECT_EQ(T.Take(), "before(Delete@6);after(Delete@6)");
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:確定要刪除資料??;Confirmation:確定要刪除資料??");

  Nav->SetConfirmDelete(false);  // never deletes without asking
  Nav->Button(nbDelete)->Click();
  EXPECT_EQ(T.Take(), "before(Delete@6);after(Delete@6)");
  EXPECT_EQ(Dialogs->Trace(), "Confirmation:確定要刪除資料??;Confirmation:確定要刪除資料??");
}

// The engine's exception leaves the click method, so neither the after event nor the refresh runs.
TEST_F(NavigatorTest, AFailingEngineOperationEndsTheClick) {
  E.FireHandlers = false;
  E.FailOn = "Next";
  EXPECT_THROW(Nav->BtnNextClick(nullptr), EEngineError);
  EXPECT_EQ(T.Take(), "grid.MarkNavigatorMove(1);before(Next@2);Next");
}

// The ten flags are given in button order. Without a data set, or then without a data source,
// clicks call nothing and leave those flags as set.
TEST_F(NavigatorTest, WithoutADataSourceOrDataSetClicksDoNothingAndStatesStay) {
  Nav->SetButtonsEnabled(true, false, true, false, true, false, true, false, true, false);
  Source->SetDataSet(nullptr);
  Nav->Button(nbNext)->Click();
  Nav->Button(nbDelete)->Click();
  Nav->SetDataSource(nullptr);
  for (int B = 0; B < NavButtonCount; ++B) Nav->Button(static_cast<TNavButton>(B))->Click();
  EXPECT_EQ(T.Take(), "");
  EXPECT_EQ(States(Nav), "1010101010");
}

// Source keeps the grid stub and the second navigator, and Nav is the first entry in Other's
// registry.
TEST_F(NavigatorTest, TheDataSourceWriterRecomputesTheOldAndTheNewStates) {
  auto* Other = new TQorFileDataSource(Form.get());
  Other->SetDataSet(DS);  // the data set now notifies Other
  auto* Second = AddNavigator("Nav2");
  T.Clear();
  Nav->SetDataSource(Other);
  // The old data source (both navigators), then the new one (this navigator only).
  EXPECT_EQ(T.Take(), Refresh + ";" + Refresh + ";" + Refresh);
  EXPECT_EQ(Source->BoundControlCount(), 2) << "the grid stub and the second navigator";
  EXPECT_EQ(Other->BoundControl(0), Nav);
  (void)Second;
}

// A move with Second also refreshes Nav, because both are registered on one source. Bof true
// disables First on both.
TEST_F(NavigatorTest, TwoNavigatorsShowTheSameStatesAfterAMoveWithEither) {
  auto* Second = AddNavigator("Nav2");
  E.FireHandlers = false;
  E.Bof = true;
  Second->Button(nbFirst)->Click();
  EXPECT_EQ(States(Nav), "0111111100");
  EXPECT_EQ(States(Second), "0111111100");
}

// The freed navigator unregisters itself, leaving only the grid stub. A refresh afterwards must
// not reach it.
TEST_F(NavigatorTest, AFreedNavigatorLeavesTheRegistry) {
  delete Nav;
  EXPECT_EQ(Source->BoundControlCount(), 1);
  Source->RefreshNavigators();
}
