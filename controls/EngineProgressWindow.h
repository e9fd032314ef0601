// TEngineProgressWindow: the engines' long work (making a field order's index on a big table)
// shown to the person in the toolkit's progress window while it runs.
#pragma once

#include <cstdint>

#include "engine/EngineProgress.h"

namespace qf {

// While it lives, every engine's long work on at least ShownFrom records shows in the progress
// window (ShowProgress), one step a percent; it puts the handler it replaced back when it goes.
class TEngineProgressWindow {
 public:
  // The fewest records whose work is shown: below this it is over before a window would help.
  static constexpr int64_t ShownFrom = 100000;

  TEngineProgressWindow();
  ~TEngineProgressWindow();
  TEngineProgressWindow(const TEngineProgressWindow&) = delete;
  TEngineProgressWindow& operator=(const TEngineProgressWindow&) = delete;

 private:
  void Show(const TEngineProgress& Progress);
  TEngineProgressHandler FPrevious;
  bool FShown = false;
  int FPercent = -1;
};

}  // namespace qf
