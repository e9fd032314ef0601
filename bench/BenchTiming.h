// What every benchmark times and prints: milliseconds since a moment, the median of three runs,
// and the line "BENCH <name> ours_ms=<a> peer_ms=<b> ratio=<a/b>"; and the record count it runs on.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {

using TClock = std::chrono::steady_clock;

inline double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

// Fn returns the milliseconds of the part it times.
inline double Median3(const std::function<double()>& Fn) {
  double T[3] = {Fn(), Fn(), Fn()};
  std::sort(T, T + 3);
  return T[1];
}

inline void Print(const char* Name, double Ours, double Peer) {
  std::printf("BENCH %s ours_ms=%.2f peer_ms=%.2f ratio=%.3f\n", Name, Ours, Peer, Ours / Peer);
  std::fflush(stdout);
}

// The record count: the first argument, else QF_BENCH_RECORDS, else 1,000,000. Below Minimum the
// usage goes to standard error and the answer is 0.
inline int64_t RecordCount(int argc, char** argv, int64_t Minimum) {
  int64_t Records = 1000000;
  if (argc > 1)
    Records = std::atoll(argv[1]);
  else if (const char* Env = std::getenv("QF_BENCH_RECORDS"))
    Records = std::atoll(Env);
  if (Records >= Minimum) return Records;
  std::fprintf(stderr, "usage: %s [record count, at least %lld; default 1000000]\n", argv[0],
               static_cast<long long>(Minimum));
  return 0;
}

}  // namespace bench
