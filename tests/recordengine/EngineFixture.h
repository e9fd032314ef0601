// Shared fixture of the record engine tests: a temporary folder with a schema file, engines made
// through the component-object runtime, and a trace of the notifications each engine sends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/FileDataSet.h"
#include "platform/recordengine/RecordEngine.h"

using namespace qf;

class TTempFolder {
 public:
  TTempFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "qf_engine_XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = Pattern;
  }
  ~TTempFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  std::string File(const std::string& Name) const { return FPath + "/" + Name; }
  void Write(const std::string& Name, const std::string& Text) const { std::ofstream(File(Name)) << Text; }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

inline const char* const CustomerSchema =
    "table customer\n"
    "field CustNo 8 key\n"
    "field Company 40\n"
    "field City 20\n";

class RecordEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitialize();
    RegisterRecordEngine();
  }
  void SetUp() override { Dir.Write("customer.SFD", CustomerSchema); }

  // An engine on the fixture's schema whose notifications go to Trace, prefixed by Tag:
  // D data changed, B before post (with the state), S state changed (with the new state),
  // V view reset.
  TComPtr<IFileDataSet> NewEngine(const std::string& Tag = "", const std::string& Schema = "customer.SFD") {
    TComPtr<IFileDataSet> E = CoFileDataSet::Create();
    IFileDataSet* Raw = E.Get();
    E->RegisterDataChangedHandler([this, Tag] { Trace += Tag + "D;"; });
    E->RegisterBeforePostHandler([this, Tag, Raw] { Trace += Tag + "B:" + Raw->GetState().ToString() + ";"; });
    E->RegisterStateChangedHandler([this, Tag, Raw] { Trace += Tag + "S:" + Raw->GetState().ToString() + ";"; });
    E->RegisterViewResetHandler([this, Tag] { Trace += Tag + "V;"; });
    E->SetSchemaFileName(Dir.File(Schema));
    return E;
  }
  TComPtr<IFileDataSet> OpenEngine(const std::string& Tag = "") {
    auto E = NewEngine(Tag);
    E->Open();
    return E;
  }
  std::string TakeTrace() { return std::exchange(Trace, std::string()); }

  static void Add(IFileDataSet& E, const std::string& CustNo, const std::string& Company = "",
                  const std::string& City = "") {
    E.Insert();
    E.SetFieldValue("CustNo", CustNo);
    E.SetFieldValue("Company", Company);
    E.SetFieldValue("City", City);
    E.Post();
  }
  // The view's values of Field, in view order, joined with commas; moves quietly and puts the
  // cursor back.
  static std::string Column(IFileDataSet& E, const std::string& Field = "CustNo") {
    const int32_t Cur = E.GetRecNo().ToInteger();
    std::string R;
    const int32_t N = E.GetRecordCount().ToInteger();
    for (int32_t I = 1; I <= N; ++I) {
      E.GotoRecNo(I);
      R += (I > 1 ? "," : "") + E.GetFieldValue(Field).ToString();
    }
    E.GotoRecNo(Cur);
    return R;
  }
  template <class F>
  static std::string ErrorOf(F&& Fn) {
    try {
      Fn();
    } catch (const EEngineError& E) {
      return E.Message();
    }
    return "(no error)";
  }

  TTempFolder Dir;
  std::string Trace;
};
