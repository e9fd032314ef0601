// Field accessors: lookup by name, reads and writes in each engine state.
#include "tests/dataset/DataSetFixture.h"

using namespace qf;

class WarpFieldTest : public DataSetFixture {
 protected:
  // The data set is opened on two fields with one record and stored values, then the trace is
  // emptied so each test sees only its own engine calls.
  WarpFieldTest() {
    Script({"CustNo", "Company"}, 1);
    E.Values = {{"CustNo", "1221"}, {"Company", "Kauai Dive Shoppe"}};
    E.FireHandlers = false;
    DS->SetActive(true);
    T.Clear();
  }
};

// Lookup ignores letter case and gives the accessor with the engine's spelling. An unknown name
// gives a null handle; reads through it give an empty string and writes do nothing.
TEST_F(WarpFieldTest, FieldByNameIgnoresLetterCaseAndGivesNoneForUnknownNames) {
  ASSERT_NE(DS->FieldByName("custno"), nullptr);
  EXPECT_EQ(DS->FieldByName("custno").Field()->FieldName(), "CustNo");
  EXPECT_EQ(DS->FieldByName("CUSTNO"), DS->FieldByName("CustNo").Field());
  EXPECT_EQ(DS->FieldByName("Nope"), nullptr);
  // Reading and writing through none is harmless and reaches no engine.
  EXPECT_EQ(DS->FieldByName("Nope")->AsString(), "");
  DS->FieldByName("Nope")->SetAsString("x");
  EXPECT_EQ(T.Take(), "");
}

// A read calls FieldExists before GetFieldValue without checking Active or State. If the engine no
// longer knows the field, the read stops there and gives an empty string.
TEST_F(WarpFieldTest, ReadingAsksFieldExistsWhateverTheEngineState) {
  EXPECT_EQ(DS->FieldByName("Company")->AsString(), "Kauai Dive Shoppe");
  EXPECT_EQ(T.Take(), "FieldExists(Company);GetFieldValue(Company)");

  E.Active = false;
  E.State = "InActive";
  E.FieldNames = {"CustNo"};  // the engine no longer knows Company
  EXPECT_EQ(DS->FieldByName("Company")->AsString(), "");
  EXPECT_EQ(T.Take(), "FieldExists(Company)");
}

// A write checks GetActive and then GetState. Insert goes on at once; other states read the state
// again, and only Edit goes on. Empty and padded values reach SetFieldValue unchanged.
TEST_F(WarpFieldTest, WritingReachesTheEngineOnlyInInsertAndEdit) {
  struct TCase {
    const char* State;
    bool Active;
    const char* Value;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"Browse", true, "x", "GetActive;GetState;GetState"},
      {"Insert", true, "x", "GetActive;GetState;FieldExists(Company);SetFieldValue(Company,x)"},
      {"Edit", true, "x", "GetActive;GetState;GetState;FieldExists(Company);SetFieldValue(Company,x)"},
      {"Edit", true, "", "GetActive;GetState;GetState;FieldExists(Company);SetFieldValue(Company,)"},
      {"Edit", true, "  padded ", "GetActive;GetState;GetState;FieldExists(Company);SetFieldValue(Company,  padded )"},
      {"Cancel", true, "x", "GetActive;GetState;GetState"},
      {"Browse", false, "x", "GetActive"},
  };
  TWarpField* Field = DS->FieldByName("Company").Field();
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.State) + " '" + C.Value + "'");
    E.State = C.State;
    E.Active = C.Active;
    Field->SetAsString(C.Value);
    EXPECT_EQ(T.Take(), C.Expected);
  }
}

// In Insert, a field that FieldExists denies gets no SetFieldValue.
TEST_F(WarpFieldTest, AWriteToAFieldTheEngineDeniesIsDropped) {
  E.State = "Insert";
  E.FieldNames = {"CustNo"};
  DS->FieldByName("Company")->SetAsString("x");
  EXPECT_EQ(T.Take(), "GetActive;GetState;FieldExists(Company)");
}
