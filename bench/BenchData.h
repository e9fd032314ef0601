// The benchmark's data: generated customer records, written once into our table (through the
// record store's import) and once into a peer table, a plain SQLite table of the same 13 TEXT
// columns with a unique key, as an application using SQLite directly would make it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TBenchData {
  std::string Folder;
  std::string SchemaFile;  // ours: schema beside customer.sqlite
  std::string OurFile;
  std::string PeerFile;
  std::vector<std::string> Keys;  // every CustNo, in key order
};

// The demo's 13 customer fields, in order.
const std::vector<std::string>& CustomerFields();
// Record I of the generated data (CustNo = 10000000 + 50 * I: eight digits, key order = I).
void MakeCustomer(int64_t I, std::vector<std::string>& Fields);
// A record whose key lies between generated ones, for posting.
void MakeNewCustomer(int64_t I, uint32_t Seed, std::vector<std::string>& Fields);
TBenchData CreateBenchData(const std::string& Folder, int64_t Records);
