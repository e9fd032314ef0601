// Field values are read lazily in batches; whatever the path, the values read are the records'.
#include <random>

#include "tests/recordengine/EngineFixture.h"

using namespace qf;

namespace {

std::string KeyOf(int I) { return std::to_string(100000 + I * 7); }
std::string CompanyOf(int I) { return "Company " + std::to_string(I) + (I % 3 ? " 台北" : ""); }

}  // namespace

TEST_F(RecordEngine, ValuesReadThroughAnyPathBelongToTheirRecords) {
  constexpr int N = 5000;
  {
    auto W = OpenEngine();
    W->SetEngineOptionB(true);  // fast commits for the set-up
    for (int I = 0; I < N; ++I) Add(*W, KeyOf(I), CompanyOf(I), std::to_string(I % 10));
  }
  auto E = OpenEngine();
  std::mt19937 Rng(3);
  auto Check = [&](const char* Where) {
    const int32_t Count = E->GetRecordCount().ToInteger();
    for (int Probe = 0; Probe < 300; ++Probe) {
      E->GotoRecNo(static_cast<int32_t>(1 + Rng() % static_cast<unsigned>(Count)));
      for (int Step = 0; Step < 9; ++Step) E->StepPrior();
      for (int Row = 0; Row < 10; ++Row) {
        const int I = (std::stoi(E->GetFieldValue("CustNo").ToString()) - 100000) / 7;
        ASSERT_EQ(E->GetFieldValue("Company").ToString(), CompanyOf(I)) << Where;
        ASSERT_EQ(E->GetFieldValue("City").ToString(), std::to_string(I % 10)) << Where;
        E->StepNext();
      }
    }
  };
  Check("ascending");
  E->Close();
  E->Open();
  E->SetOrderByDesc(true);
  Check("descending");
  E->AddFilterCommand("d,City,1,1,<>,3,");  // a field filter reads every record first
  E->SetFiltered(true);
  EXPECT_EQ(E->GetRecordCount().ToInteger(), N - N / 10);
  Check("filtered on a field");
  E->Close();
  E->Open();
  E->ClearFilterCommands();
  E->AddFilterCommand("d,CustNo,6,6,=,5,");  // a key filter leaves the records unread
  E->SetFiltered(true);
  Check("filtered on the key");
  // A scan from the first record to the last, in descending order under the key filter.
  E->First();
  int Seen = 0;
  std::string Previous = "999999";
  while (true) {
    const std::string Key = E->GetFieldValue("CustNo").ToString();
    ASSERT_EQ(Key.back(), '5');
    ASSERT_LT(Key, Previous);
    ASSERT_EQ(E->GetFieldValue("Company").ToString(), CompanyOf((std::stoi(Key) - 100000) / 7));
    Previous = Key;
    ++Seen;
    if (E->GetEof() == true) break;
    E->Next();
  }
  EXPECT_EQ(Seen, E->GetRecordCount().ToInteger());
}
