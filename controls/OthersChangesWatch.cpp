#include "controls/OthersChangesWatch.h"

#include "engine/FileDataSet.h"
#include "platform/toolkit/Forms.h"

namespace qf {

TOthersChangesWatch::TOthersChangesWatch(std::function<bool()> Show) : FShow(std::move(Show)) {
  FTimer.SetInterval(LookMs);
  FTimer.OnTimer = [this] { Look(); };
  FSignal.OnReadable = [this] { Look(); };
}

void TOthersChangesWatch::Follow(IFileDataSet* Engine, bool On) {
  // An engine that cannot tell is not asked anything else.
  TComPtr<IOthersChanges> Changes = On ? OthersChangesOf(Engine) : nullptr;
  if (!Changes || !(Engine->GetActive() == true)) {
    FEngine = nullptr;
    FSignal.Watch(-1);
    FTimer.SetEnabled(false);
    return;
  }
  const int Signal = Changes->ChangeSignal();
  if (Engine == FEngine && Signal == FSignal.Descriptor() && FSignalled == (Signal >= 0)) return;
  FEngine = Engine;
  FSignalled = Signal >= 0;
  FSignal.Watch(Signal);
  // Without a signal the timer looks all along; with one it looks once, for what came before.
  FTimer.SetEnabled(true);
}

void TOthersChangesWatch::Look() {
  TComPtr<IOthersChanges> Changes = OthersChangesOf(FEngine);
  if (!Changes) return;
  if (!Changes->OthersChanged()) {
    if (FSignalled) FTimer.SetEnabled(false);
    return;
  }
  const auto Now = std::chrono::steady_clock::now();
  // A timer's tick may come a little early.
  const bool Rested = Now - FLastShown >= std::chrono::milliseconds(LookMs - LookMs / 5);
  if (Rested && Application->AtRest()) {
    bool Shown = false;
    try {
      Shown = FShow();
    } catch (...) {
      // Shown once (by the timer's guard), not again every LookMs: the watch rests until the
      // engine's state changes next.
      Follow(nullptr, false);
      throw;
    }
    if (Shown) {
      FLastShown = Now;
      if (FSignalled) FTimer.SetEnabled(false);
      return;
    }
  }
  // Asked again in a moment; on a timer that runs anyway this changes nothing.
  if (FSignalled && !FTimer.Enabled()) FTimer.SetEnabled(true);
}

}  // namespace qf
