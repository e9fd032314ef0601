// OtherClerk: a second program on the demo's customer table, for the tests that watch one program
// show what another one does. It opens the table through the record engine, does one thing, and
// ends with 0 when that succeeded (the engine's message on standard error and 1 otherwise).
//
//   OtherClerk <schema> post <CustNo> <Company>
//   OtherClerk <schema> edit <CustNo> <Company>
//   OtherClerk <schema> delete <CustNo>
//   OtherClerk <schema> burst <first CustNo> <count>     posts count records, one by one
#include <exception>
#include <iostream>
#include <string>

#include "engine/FileDataSet.h"
#include "platform/com/Com.h"
#include "platform/recordengine/RecordEngine.h"

using namespace qf;

namespace {

// Makes the record with CustNo current; false when there is none.
bool Find(IFileDataSet& E, const std::string& CustNo) {
  const int32_t Count = E.GetRecordCount().ToInteger();
  for (int32_t N = 1; N <= Count; ++N) {
    E.GotoRecNo(N);
    if (E.GetFieldValue("CustNo").ToString() == CustNo) return true;
  }
  return false;
}

void Post(IFileDataSet& E, const std::string& CustNo, const std::string& Company) {
  E.Insert();
  E.SetFieldValue("CustNo", CustNo);
  E.SetFieldValue("Company", Company);
  E.Post();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: OtherClerk <schema> post|edit|delete|burst ...\n";
    return 2;
  }
  const std::string What = argv[2];
  try {
    CoInitialize();
    RegisterRecordEngine();
    TComPtr<IFileDataSet> E = CoFileDataSet::Create();
    E->SetSchemaFileName(std::string(argv[1]));
    E->Open();
    if (What == "post" && argc == 5) {
      Post(*E, argv[3], argv[4]);
    } else if (What == "edit" && argc == 5) {
      if (!Find(*E, argv[3])) throw std::runtime_error(std::string("no customer ") + argv[3]);
      E->Edit();
      E->SetFieldValue("Company", std::string(argv[4]));
      E->Post();
    } else if (What == "delete" && argc == 4) {
      if (!Find(*E, argv[3])) throw std::runtime_error(std::string("no customer ") + argv[3]);
      E->Delete();
    } else if (What == "burst" && argc == 5) {
      // Posts as fast as the engine takes them; a lost post after a crash does not matter here.
      E->SetEngineOptionB(true);
      const long long First = std::stoll(argv[3]);
      const long long Count = std::stoll(argv[4]);
      for (long long I = 0; I < Count; ++I) Post(*E, std::to_string(First + I), "Burst " + std::to_string(I));
    } else {
      std::cerr << "OtherClerk: cannot " << What << " with these arguments\n";
      return 2;
    }
    E->Close();
  } catch (const std::exception& Error) {
    std::cerr << "OtherClerk: " << Error.what() << "\n";
    return 1;
  }
  return 0;
}
