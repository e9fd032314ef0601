/*
 * Keeps the single installed handler in a function-local static, so it exists on first use.
 * Setting it swaps the old one out, and reporting calls it only when it is not empty.
 */
#include "engine/EngineProgress.h"

#include <utility>

namespace qf {

namespace {
TEngineProgressHandler& Installed() {
  static TEngineProgressHandler Handler;
  return Handler;
}
}  // namespace

TEngineProgressHandler SetEngineProgressHandler(TEngineProgressHandler Handler) {
  return std::exchange(Installed(), std::move(Handler));
}

bool EngineProgressWanted() { return static_cast<bool>(Installed()); }

void ReportEngineProgress(const TEngineProgress& Progress) {
  if (Installed()) Installed()(Progress);
}

}  // namespace qf
