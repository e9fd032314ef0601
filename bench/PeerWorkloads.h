// The peers of the engine benchmarks: the same work done directly through the SQLite C API on
// the peer table (see BenchData.h), the way an application would write it by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class TPeer {
 public:
  explicit TPeer(const std::string& File);
  ~TPeer();
  TPeer(const TPeer&) = delete;
  TPeer& operator=(const TPeer&) = delete;

  // Every key in key order, into memory.
  size_t ReadKeys(bool Descending);
  // The ids of the records whose CustNo characters 1-2 lie from 13 to 45.
  size_t FilterIds();
  // Every record in key order, 13 columns copied out; returns the bytes read.
  size_t Scan();
  // One transaction per record, like the engine's Post.
  void Insert(const std::vector<std::string>& Fields);
  // Ten records from Key on, 13 columns copied out.
  size_t Window(const std::string& Key);

 private:
  sqlite3* FDb = nullptr;
  sqlite3_stmt* FInsert = nullptr;
  sqlite3_stmt* FWindow = nullptr;
};
