// TOthersChangesWatch: the data source's ear for other programs' changes to its table.
//
// While it follows an open engine that can tell of other programs' changes (IOthersChanges), it
// looks whether one may be waiting: when the engine's change signal turns readable (a server's
// notices), or every LookMs on a timer (a file, whose data version is cheap to read). When one
// may be waiting it calls Show, at most once every LookMs, from the message loop at rest; Show
// answers false when the change cannot be shown now (a record is being edited, say), and the
// watch asks again LookMs later until it can. So a burst of changes is shown a few times a
// second, not once per change, and an idle program only reads a version number four times a
// second (or nothing at all on a server).
#pragma once

#include <chrono>
#include <functional>

#include "platform/toolkit/Timers.h"

namespace qf {

struct IFileDataSet;

// The watch of the file notes; the data source owns one.
class TOthersChangesWatch {
 public:
  // The milliseconds between two looks, and at least between two calls of Show.
  static constexpr int LookMs = 250;

  // A watch that follows nothing yet and calls Show when a change may be waiting; Show returns
  // false when it cannot show it now. An exception from Show stops the watch until the next
  // Follow and is shown through the application.
  explicit TOthersChangesWatch(std::function<bool()> Show);

  // Follows Engine when it is open and On; otherwise, or for nullptr, stops. Called whenever
  // either may have changed (an engine's state change included).
  void Follow(IFileDataSet* Engine, bool On);
  // True while an engine is followed.
  bool Following() const { return FEngine != nullptr; }

 private:
  void Look();

  std::function<bool()> FShow;
  IFileDataSet* FEngine = nullptr;
  bool FSignalled = false;  // the engine's signal is watched: the timer runs only while a change waits
  TTimer FTimer;
  TDescriptorWatch FSignal;
  std::chrono::steady_clock::time_point FLastShown;
};

}  // namespace qf
