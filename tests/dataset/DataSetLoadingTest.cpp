// A stored Active true while a form loads: deferred to the next insertion into the form, and
// completed once loading ends. The load is driven here as the form reader drives it (components
// created in the loading state, properties written, references fixed, Loaded); the same is
// tested through a real stored form with the controls.
#include "tests/dataset/DataSetFixture.h"

using namespace qf;

namespace {
struct TLoad {
  TFakeEngineScope Engines;
  TComponent Form{nullptr};
  TQorFileDataSet* DS = nullptr;

  TLoad() {
    Form.SetLoading(true);
    DS = static_cast<TQorFileDataSet*>(TComponent::CreateLoading(TQorFileDataSet::StaticClass(), &Form));
    Engine().FieldNames = {"CustNo", "Company"};
    Engine().RecordCount = 2;
    Engine().FireHandlers = false;
    DS->SetAccessUser("Designer");
    DS->SetActive(true);
  }
  TFakeEngine& Engine() { return Engines.Last(); }
  std::string Take() { return Engines.Trace().Take(); }
  void InsertNext() { TComponent::CreateLoading(TComponent::StaticClass(), &Form); }
  void EndLoad() {
    for (int I = 0; I < Form.ComponentCount(); ++I) Form.Components(I)->Loaded();
    Form.Loaded();
  }
};
}  // namespace

TEST(DataSetLoading, ActiveIsDeferredToTheNextInsertionThenCompletedWhenLoadingEnds) {
  TLoad L;
  EXPECT_TRUE(L.DS->ActivatePending());
  EXPECT_FALSE(L.DS->Active());
  L.Take();

  L.InsertNext();
  EXPECT_EQ(L.Take(), "GetActive;Open;SetDbMethods;GetActive;GetAccessUser;GetRecordCount");
  EXPECT_TRUE(L.DS->Active());
  EXPECT_EQ(L.DS->FieldByName("CustNo"), nullptr) << "no accessors before loading ends";

  L.InsertNext();
  EXPECT_EQ(L.Take(), "GetActive") << "a later insertion finds the engine open";

  TRecordingLink Link(L.Engines.Trace());
  L.DS->SetDataSourceLink(&Link);  // the data source's reference is fixed at the end of the load
  L.EndLoad();
  EXPECT_EQ(L.Take(),
            "GetRecordCount;ds.RefreshControls;ds.RefreshNavigators;ds.UpdateGridStates;GetFieldCount;"
            "GetFieldName(0);GetFieldName(1)");
  EXPECT_NE(L.DS->FieldByName("company"), nullptr);
  EXPECT_TRUE(L.DS->ActivatePending()) << "the flag stays until the next write of Active";
  L.DS->SetDataSourceLink(nullptr);
}

TEST(DataSetLoading, AnEngineThatDidNotOpenIsTriedAgainAtTheNextInsertion) {
  TLoad L;
  L.Engine().OpenActivates = false;
  L.Take();
  L.InsertNext();
  EXPECT_EQ(L.Take(), "GetActive;Open;SetDbMethods;GetActive");
  L.Engine().OpenActivates = true;
  L.InsertNext();
  EXPECT_EQ(L.Take(), "GetActive;Open;SetDbMethods;GetActive;GetAccessUser;GetRecordCount");
}

TEST(DataSetLoading, TheLastComponentOfItsFormStaysInactive) {
  TLoad L;
  L.Take();
  L.EndLoad();
  EXPECT_EQ(L.Take(), "");
  EXPECT_FALSE(L.DS->Active());
  EXPECT_EQ(L.DS->FieldByName("CustNo"), nullptr);
}

TEST(DataSetLoading, WritingActiveClearsTheDeferredActivation) {
  TLoad L;
  L.DS->SetActive(false);
  L.Take();
  L.InsertNext();
  EXPECT_EQ(L.Take(), "");
  EXPECT_FALSE(L.DS->ActivatePending());
}

TEST(DataSetLoading, AFailingDeferredActivationLetsTheFormLoadAndShowsTheErrorOnce) {
  std::vector<std::string> Shown;
  TApplicationExceptionHandler Previous =
      SetApplicationExceptionHandler([&](const std::exception& E) { Shown.push_back(E.what()); });
  TLoad L;
  L.Engine().FailOn = "Open";
  L.Take();
  L.InsertNext();  // raises nothing: the load goes on
  EXPECT_EQ(L.Take(), "GetActive;Open;Close");
  EXPECT_EQ(Shown, (std::vector<std::string>{"The engine refused Open"}));
  L.InsertNext();
  EXPECT_EQ(L.Take(), "") << "not tried again during the same load";
  L.EndLoad();
  EXPECT_EQ(L.Take(), "");
  EXPECT_FALSE(L.DS->Active());
  EXPECT_EQ(Shown.size(), 1u);

  // A failure while the activation is completed at the end of the load is handled the same way.
  TLoad M;
  M.InsertNext();
  M.Engine().FailOn = "GetFieldCount";
  M.Take();
  M.EndLoad();
  EXPECT_EQ(M.Take(), "GetRecordCount;GetFieldCount;Close");
  EXPECT_FALSE(M.DS->Active());
  EXPECT_EQ(M.DS->FieldByName("CustNo"), nullptr);
  EXPECT_EQ(Shown.size(), 2u);
  SetApplicationExceptionHandler(std::move(Previous));
}
