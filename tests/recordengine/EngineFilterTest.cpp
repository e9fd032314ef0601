// Filter command lines on an open engine.
#include "tests/recordengine/EngineFixture.h"

using namespace qf;

namespace {

// The fields of a line are description, field name, start code, end code, comparison code, field
// value, and a trailing comma. This one keeps records whose CustNo characters 1 to 2 are >= 13.
const char* const DemoFrom = "過濾客戶開始條件,CustNo,1,2,>=,13,";
const char* const DemoTo = "過濾客戶結束條件,CustNo,1,2,<=,45,";

}  // namespace

TEST_F(RecordEngine, TheDemoLinesKeepCustomersWhoseFirstTwoDigitsAreFrom13To45) {
  auto E = OpenEngine();
  std::string Expected;
  int32_t Total = 1;
  // K runs 1005, 1216, 1427 and so on, up to below 9999. Total starts at 1 to count the record "5"
  // that is added after the loop.
  for (int K = 1005; K < 9999; K += 211, ++Total) {
    Add(*E, std::to_string(K), "Co" + std::to_string(K));
    // For a four-digit K, K / 100 gives its first two digits. For example, 1216 gives 12, which
    // fails, and 1427 gives 14, which passes.
    const int Head = K / 100;
    if (Head >= 13 && Head <= 45) Expected += (Expected.empty() ? "" : ",") + std::to_string(K);
  }
  Add(*E, "5");  // one character: "5" < 13
  ASSERT_TRUE(E->AddFilterCommand(DemoFrom) == true);
  ASSERT_TRUE(E->AddFilterCommand(DemoTo) == true);
  EXPECT_TRUE(E->GetFiltered() == false);
  EXPECT_EQ(E->GetRecordCount().ToInteger(), Total) << "lines apply only from the next SetFiltered(true)";
  TakeTrace();
  E->SetFiltered(true);
  // Applying the lines sends a single data-changed notification.
  EXPECT_EQ(TakeTrace(), "D;");
  EXPECT_TRUE(E->GetFiltered() == true);
  EXPECT_EQ(Column(*E), Expected);
  // The record count equals the number of commas plus one.
  EXPECT_EQ(E->GetRecordCount().ToInteger(), static_cast<int32_t>(std::count(Expected.begin(), Expected.end(), ',') + 1));
  // After the filter, the view shows only the kept records, so the cursor is now on the second one
  // of those.
  E->GotoRecNo(2);
  EXPECT_EQ(E->GetRecNo().ToInteger(), 2) << "record numbers count in the filtered view";
  const std::string Second = E->GetFieldValue("CustNo").ToString();
  E->SetFiltered(false);
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), Second) << "the cursor stays on its record";
  EXPECT_EQ(E->GetRecordCount().ToInteger(), Total);
  E->ClearFilterCommands();
  E->SetFiltered(true);
  EXPECT_EQ(E->GetRecordCount().ToInteger(), Total) << "no lines: every record";
}

TEST_F(RecordEngine, FiltersCompareTraditionalChineseByCharacterAndRecordsPostedStayShown) {
  auto E = OpenEngine();
  Add(*E, "1", "甲", "台北市");
  Add(*E, "2", "乙", "台中市");
  Add(*E, "3", "丙", "高雄市");
  Add(*E, "4", "丁", "台北縣");
  // The start and end codes count characters, not bytes, so codes 1 to 2 hold the two characters
  // 台北. The records 台北市 and 台北縣 match.
  E->AddFilterCommand("台北,City,1,2,=,台北,");
  E->SetFiltered(true);
  EXPECT_EQ(Column(*E), "1,4");
  E->ClearFilterCommands();
  // This keeps records whose third character is not 市. Of the four, only 台北縣 is kept.
  E->AddFilterCommand("不是市,City,3,3,<>,市,");
  E->SetFiltered(true);
  EXPECT_EQ(Column(*E), "4");
  // A posted record that fails the filter stays shown (and current) until it is applied again.
  Add(*E, "5", "戊", "台南市");
  // Record "5" fails the filter yet stays shown after the Post.
  EXPECT_EQ(Column(*E), "4,5");
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), "5");
  E->SetFiltered(true);
  EXPECT_EQ(Column(*E), "4");
  E->First();
  E->Delete();
  EXPECT_TRUE(E->GetIsEmpty() == true) << "the demo's Empty Table loop ends on a filtered view";
  E->SetFiltered(false);
  // Record "4" was deleted through the filtered view, while the other records were never touched.
  EXPECT_EQ(Column(*E), "1,2,3,5");
}

TEST_F(RecordEngine, AddFilterCommandRefusesLinesThatCannotApply) {
  auto E = OpenEngine();
  // This line lacks the final comma. Its field name "Custno" differs in case, but the missing
  // comma is what gets reported.
  EXPECT_EQ(ErrorOf([&] { E->AddFilterCommand("x,Custno,1,2,>=,13"); }),
            "Filter command \"x,Custno,1,2,>=,13\" is refused: it must end with a comma after the field value "
            "(layout: description,field name,start code,end code,comparison code,field value,)");
  EXPECT_EQ(ErrorOf([&] { E->AddFilterCommand("x,Phone,1,2,=,1,"); }),
            "Filter command \"x,Phone,1,2,=,1,\" is refused: table customer has no field named \"Phone\"");
  // CustNo is 8 characters wide in the schema, so start code 9 lies beyond the field.
  EXPECT_EQ(ErrorOf([&] { E->AddFilterCommand("x,CustNo,9,9,=,1,"); }),
            "Filter command \"x,CustNo,9,9,=,1,\" is refused: the start code 9 is beyond the size of field CustNo (8 characters)");
  E->SetFiltered(true);
  // The engine was opened with an empty table, so the filter still shows 0 records.
  EXPECT_EQ(E->GetRecordCount().ToInteger(), 0);
  // A line given before the table was open is checked when it is applied.
  auto F = NewEngine();
  // The line is accepted without a check because the table is not open yet.
  F->AddFilterCommand("x,Phone,1,2,=,1,");
  F->Open();
  EXPECT_NE(ErrorOf([&] { F->SetFiltered(true); }).find("no field named \"Phone\""), std::string::npos);
  // A refused SetFiltered leaves the view unfiltered.
  EXPECT_TRUE(F->GetFiltered() == false);
}

TEST_F(RecordEngine, AFilterSetBeforeOpenAppliesWhenTheTableOpens) {
  {
    auto W = OpenEngine();
    Add(*W, "1", "", "台北市");
    Add(*W, "2", "", "高雄市");
  }
  auto E = NewEngine();
  E->AddFilterCommand("d,City,1,2,=,台北,");
  E->SetFiltered(true);
  E->Open();
  EXPECT_TRUE(E->GetFiltered() == true);
  EXPECT_EQ(Column(*E), "1");
  E->Close();
  // While this schema is in place the table has a Zip field. The rewrite below takes the field
  // away before the table opens.
  Dir.Write("customer.SFD", "table customer\nfield CustNo 8 key\nfield Company 40\nfield City 20\nfield Zip 5\n");
  E->ClearFilterCommands();
  E->AddFilterCommand("d,Zip,1,2,=,9,");
  E->SetFiltered(true);
  Dir.Write("customer.SFD", CustomerSchema);  // Zip is gone again: the table opens unfiltered
  E->Open();
  // A line that cannot apply at Open leaves the table unfiltered instead of making Open fail.
  EXPECT_TRUE(E->GetFiltered() == false);
  EXPECT_EQ(Column(*E), "1,2");
}
