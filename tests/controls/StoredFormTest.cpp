// The components in a stored form definition: deferred activation through the insertion notice,
// the references fixed at the end of the load, and every published property written back in
// published order.
#include <gtest/gtest.h>

#include "controls/DataAwareClasses.h"
#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "controls/QorFileDataSource.h"
#include "platform/toolkit/FormReader.h"
#include "platform/toolkit/FormWriter.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/support/FakeEngine.h"

using namespace qf;

namespace {

// Stored text of the data set with Active = True. Its position relative to OtherObjects decides
// whether it opens during the load.
const char* const DataSetObject = R"(
  object TbMain: TQorFileDataSet
    Active = True
    AccessUser = 'Designer'
    SchemaFileName = 'customer.SFD'
    DataReadOnly = False
    OrderByDesc = False
  end)";

// A data source bound to TbMain by name, and an edit and a navigator bound to that data source.
// The references are names in the text.
const char* const OtherObjects = R"(
  object dsMain: TQorFileDataSource
    DataSet = TbMain
  end
  object Edit1: TQorFileDBEdit
    TabOrder = 0
    DataSource = dsMain
    DataField = 'Company'
  end
  object Nav1: TQorFileDBNavigator
    TabOrder = 1
    DataSource = dsMain
    BtnAddCaption = 'Insert'
  end)";

// Registers the toolkit and data-aware classes so the reader can create them by class name.
class StoredFormTest : public ::testing::Test {
 protected:
  StoredFormTest() {
    RegisterToolkitClasses();
    RegisterDataAwareClasses();
    // Runs for each fake engine created while Engines is in scope, so the engine behind the loaded
    // TbMain starts with two fields, a count of 2 and Bof set.
    Engines.OnCreate = [](TFakeEngine& E) {
      E.FieldNames = {"CustNo", "Company"};
      E.Values = {{"CustNo", "1221"}, {"Company", "Kauai Dive Shoppe"}};
      E.RecordCount = 2;
      E.Bof = true;
    };
  }
  void Load(const std::string& Objects) {
    // Wraps the objects in a root TForm object text and reads it into Form.
    ReadRootComponent(Form.get(), "object Form1: TForm" + Objects + "\nend\n", "StoredFormTest");
  }
  template <class T>
  T* Find(const char* Name) const {
    // Returns null both when no component has the name and when it has another class.
    return dynamic_cast<T*>(Form->FindComponent(Name));
  }

  TFakeEngineScope Engines;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
};

}  // namespace

TEST_F(StoredFormTest, ActiveTrueOpensWhenTheNextComponentIsInsertedAndCompletesAfterLoading) {
  Load(std::string(DataSetObject) + OtherObjects);
  const std::string Trace = Engines.Trace().Take();
  // The stored properties reach the engine first; the insertion of dsMain opens it, the
  // insertions of Edit1 and Nav1 find it open.
  EXPECT_NE(Trace.find("SetAccessUser(Designer);SetSchemaFileName(customer.SFD);SetDataReadOnly(False);"
                       "SetOrderByDesc(False);GetActive;Open;SetDbMethods;GetActive;GetAccessUser;GetRecordCount;"
                       "GetActive;GetActive;"),
            std::string::npos)
      << Trace;
  auto* DS = Find<TQorFileDataSet>("TbMain");
  ASSERT_NE(DS, nullptr);
  EXPECT_TRUE(DS->Active());
  EXPECT_NE(DS->FieldByName("company"), nullptr) << "the accessors are there once loading ends";
  EXPECT_EQ(DS->DataSourceLink(), Find<TQorFileDataSource>("dsMain"));
  EXPECT_EQ(Find<TQorFileDBEdit>("Edit1")->Text(), "Kauai Dive Shoppe");
  auto* Nav = Find<TQorFileDBNavigator>("Nav1");
  for (int B = 0; B < NavButtonCount; ++B)
    EXPECT_EQ(Nav->Button(static_cast<TNavButton>(B))->Enabled(), B != nbFirst && B != nbSave && B != nbCancel) << B;
}

// With the data set last, no component is inserted after it, so Active = True never leads to an
// open.
TEST_F(StoredFormTest, ADataSetThatIsTheLastComponentStaysInactive) {
  Load(std::string(OtherObjects) + DataSetObject);
  auto* DS = Find<TQorFileDataSet>("TbMain");
  EXPECT_FALSE(DS->Active());
  EXPECT_EQ(Engines.Trace().Text.find("Open"), std::string::npos);
  EXPECT_EQ(DS->FieldByName("Company"), nullptr);
  EXPECT_EQ(Find<TQorFileDBEdit>("Edit1")->Text(), "");
}

TEST_F(StoredFormTest, PublishedPropertiesAreWrittenInPublishedOrderAndReadBack) {
  // Same order as the test above, so the data set stays inactive and its active state is false
  // when written.
  Load(std::string(OtherObjects) + DataSetObject);
  Find<TQorFileDataSet>("TbMain")->SetAccessFile("users.acc");
  const std::string Text = WriteRootComponent(Form.get());
  // Searches for each line from where the previous one matched, so a line found only before its
  // predecessor reports "missing or out of order". Returns "ok" when every line is found in
  // sequence.
  const auto InOrder = [&Text](std::initializer_list<const char*> Lines) {
    size_t At = 0;
    for (const char* Line : Lines) {
      const size_t Found = Text.find(Line, At);
      if (Found == std::string::npos) return std::string("missing or out of order: ") + Line;
      At = Found;
    }
    return std::string("ok");
  };
  EXPECT_EQ(InOrder({"object TbMain: TQorFileDataSet", "AccessFile = 'users.acc'", "AccessUser = 'Designer'",
                     "SchemaFileName = 'customer.SFD'", "DataReadOnly = False", "FilterCommand = (", "DBMethods = <",
                     "OrderByDesc = False", "end"}),
            "ok")
      << Text;
  EXPECT_EQ(Text.find("Active = "), std::string::npos) << "Active false is the default";
  EXPECT_EQ(InOrder({"object Nav1: TQorFileDBNavigator", "ConfirmDelete = True", "DataSource = dsMain",
                     "BtnFirstCaption = 'First'", "BtnAddCaption = 'Insert'", "BtnSaveCaption = 'Post'",
                     "BtnCancelCaption = 'Cancel'", "end"}),
            "ok")
      << Text;
  EXPECT_EQ(InOrder({"object Edit1: TQorFileDBEdit", "DataSource = dsMain", "DataField = 'Company'", "end"}), "ok")
      << Text;

  // Round trip: reading the written text into a new form and writing it again gives the same text.
  auto Copy = std::make_unique<TForm>(nullptr);
  ReadRootComponent(Copy.get(), Text, "written");
  EXPECT_EQ(WriteRootComponent(Copy.get()), Text);
}

TEST(PublishedProperties, EachClassPublishesItsOwnPropertiesInOrder) {
  // Joins only the Props of the class info record with commas, in their declared order, so the
  // expected strings list each class's own properties.
  const auto Own = [](const TClassInfo& Info) {
    std::string Names;
    for (const auto& P : Info.Props) Names += (Names.empty() ? "" : ",") + P.Name;
    return Names;
  };
  EXPECT_EQ(Own(TQorFileDataSet::StaticClass()),
            "Active,AccessFile,AccessUser,SchemaFileName,DataReadOnly,FilterCommand,DBMethods,OrderByDesc,OrderField");
  EXPECT_EQ(Own(TQorFileDataSource::StaticClass()), "DataSet");
  EXPECT_EQ(Own(TQorFileDBEdit::StaticClass()),
            "DataSource,DataField,OnBeforeSetData,OnAfterSetData,OnBeforeGetData,OnAfterGetData");
  EXPECT_EQ(Own(TQorFileDBText::StaticClass()), "DataSource,DataField");
  EXPECT_EQ(Own(TNavBtn::StaticClass()), "Enabled");
  EXPECT_EQ(Own(TQorFileDBNavigator::StaticClass()),
            "ConfirmDelete,DataSource,BtnFirstPic,BtnPriorPic,BtnNextPic,BtnLastPic,BtnAddPic,BtnEditPic,"
            "BtnDeletePic,BtnQueryPic,BtnSavePic,BtnCancelPic,BtnFirstCaption,BtnPriorCaption,BtnNextCaption,"
            "BtnLastCaption,BtnAddCaption,BtnEditCaption,BtnDeleteCaption,BtnQueryCaption,BtnSaveCaption,"
            "BtnCancelCaption,OnBeforeNavBtnClick,OnAfterNavBtnClick");
  EXPECT_EQ(Own(TWarpField::StaticClass()), "AsString");
  // A default of 0 for Active is why a false Active is left out of the written text.
  EXPECT_EQ(TQorFileDataSet::StaticClass().FindProperty("Active")->DefaultOrd, 0);
}
