// What every benchmark times and prints: milliseconds since a moment, the median of three runs,
// and the line "BENCH <name> ours_ms=<a> peer_ms=<b> ratio=<a/b>".
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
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

}  // namespace bench
