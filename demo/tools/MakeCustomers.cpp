// MakeCustomers: fills the demo's customer table with many generated customers, so the program
// can be tried on a large table.
//
//   MakeCustomers <folder> <count>
//   MakeCustomers <folder> sample
//
// The folder holds the demo's run files (customer.SFD and DBDEMOS). The customers are the sample
// rows of DBDEMOS/customer.db over and over, each with a customer number of its own (10000000,
// 10000001, ...), written in one transaction through the record store's import; "sample" adds the
// sample rows once, as they are (what the demo's "Add Datas" adds). A table that already holds
// records is left as it is.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/FileDataSet.h"
#include "platform/desktopdb/Table.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/recordengine/Schema.h"

using namespace qf;

namespace {

constexpr long long FirstCustomerNumber = 10000000;
constexpr long long MaxCount = 89999999;  // customer numbers keep to eight digits

std::vector<std::vector<std::string>> SampleRows(const TSchema& Schema) {
  TTable Table(nullptr);
  Table.SetDatabaseName("DBDEMOS");
  Table.SetTableName("customer.db");
  Table.Open();
  std::vector<std::vector<std::string>> Rows;
  for (; !Table.Eof(); Table.Next()) {
    std::vector<std::string> Row;
    for (const TFieldDef& Field : Schema.Fields) Row.push_back(Table.FieldByName(Field.Name).AsString());
    Rows.push_back(std::move(Row));
  }
  Table.Close();
  if (Rows.empty()) throw std::runtime_error("DBDEMOS/customer.db holds no sample rows");
  return Rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: MakeCustomers <folder> <count> | MakeCustomers <folder> sample\n";
    return 2;
  }
  const bool SampleOnly = std::string(argv[2]) == "sample";
  char* End = nullptr;
  const long long Count = SampleOnly ? 0 : std::strtoll(argv[2], &End, 10);
  if (!SampleOnly && (End == argv[2] || *End != '\0' || Count < 0 || Count > MaxCount)) {
    std::cerr << "MakeCustomers: the count must be a number from 0 to " << MaxCount << ", not \"" << argv[2] << "\"\n";
    return 2;
  }
  try {
    std::filesystem::current_path(argv[1]);
    const TSchema Schema = LoadSchemaFile("customer.SFD");
    const auto Rows = SampleRows(Schema);
    const int KeyField = Schema.KeyFields.at(0);
    const long long Total = SampleOnly ? static_cast<long long>(Rows.size()) : Count;
    long long Next = 0;
    bool Asked = false;  // a table that holds records already never asks for one
    const long long Added = ImportRecords("customer.SFD", [&](std::vector<std::string>& Fields) {
      Asked = true;
      if (Next == Total) return false;
      Fields = Rows[static_cast<size_t>(Next % static_cast<long long>(Rows.size()))];
      if (!SampleOnly) Fields[static_cast<size_t>(KeyField)] = std::to_string(FirstCustomerNumber + Next);
      ++Next;
      return true;
    });
    if (!Asked) {
      std::cout << "The table already holds records; nothing was added.\n";
      return 0;
    }
    std::cout << "Added " << Added << " customers.\n";
    // One open reads the new keys and keeps their compact copy beside the table, so that the
    // demo's first start on it is as quick as the later ones.
    CoInitialize();
    RegisterRecordEngine();
    TComPtr<IFileDataSet> Engine = CoFileDataSet::Create();
    Engine->SetSchemaFileName("customer.SFD");
    Engine->Open();
    Engine->Close();
    return 0;
  } catch (const std::exception& E) {
    std::cerr << "MakeCustomers: " << E.what() << "\n";
    return 1;
  }
}
