// The progress of an engine's long work: making the index of a field order on a big table takes
// seconds, and the program that waits shows how far it has come. The program installs one
// handler for all its engines; an engine tells it from the thread that does the work, from inside
// that work, so a handler may show the progress but must not call an engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qf {

// What an engine is doing and how far it has come.
struct TEngineProgress {
  // The field whose order the work makes.
  std::string Field;
  // The number of records the work goes through.
  int64_t Records = 0;
  // The steps done, of Total; Done reaches Total when the work ends.
  int64_t Done = 0;
  // The steps of the whole work (at least 1).
  int64_t Total = 0;
};
// Told of every step of an engine's long work.
using TEngineProgressHandler = std::function<void(const TEngineProgress&)>;

// Installs Handler (an empty one: none) and returns the one it replaces.
TEngineProgressHandler SetEngineProgressHandler(TEngineProgressHandler Handler);
// True when a handler is installed.
bool EngineProgressWanted();
// Tells the installed handler, if any, of Progress.
void ReportEngineProgress(const TEngineProgress& Progress);

}  // namespace qf
