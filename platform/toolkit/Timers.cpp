/*
 * Backs TTimer with a QTimer and TDescriptorWatch with a QSocketNotifier, each held in a private
 * host, and forwards their Qt signals to OnTimer and OnReadable through GuardCall. Both
 * constructors call EnsureQtApplication before any Qt object is made.
 */
#include "platform/toolkit/Timers.h"

#include <QSocketNotifier>
#include <QTimer>

#include "platform/toolkit/QtBridge_p.h"

namespace qf {

struct TTimer::THost {
  QTimer Timer;
};

TTimer::TTimer() {
  EnsureQtApplication();
  FHost = std::make_unique<THost>();
  // The connection belongs to the QTimer inside FHost, so freeing the host ends it. OnTimer is
  // checked at each tick, so it may be set after construction.
  QObject::connect(&FHost->Timer, &QTimer::timeout, [this] {
    if (OnTimer) GuardCall([this] { OnTimer(); });
  });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int Milliseconds) {
  // A negative interval becomes 0.
  FInterval = std::max(0, Milliseconds);
  Restart();
}

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  Restart();
}

// QTimer::start restarts a running timer, so both SetInterval and SetEnabled(true) begin a fresh
// count.
void TTimer::Restart() {
  if (FEnabled)
    FHost->Timer.start(FInterval);
  else
    FHost->Timer.stop();
}

struct TDescriptorWatch::THost {
  std::unique_ptr<QSocketNotifier> Notifier;
};

TDescriptorWatch::TDescriptorWatch() : FHost(std::make_unique<THost>()) { EnsureQtApplication(); }

TDescriptorWatch::~TDescriptorWatch() = default;

void TDescriptorWatch::Watch(int Descriptor) {
  // Watching the same descriptor again keeps the current notifier and its connection.
  if (Descriptor == FDescriptor) return;
  // The old notifier goes first, taking its connection with it, even when the new descriptor is
  // -1.
  FHost->Notifier.reset();
  FDescriptor = Descriptor;
  if (Descriptor < 0) return;
  FHost->Notifier = std::make_unique<QSocketNotifier>(Descriptor, QSocketNotifier::Read);
  QObject::connect(FHost->Notifier.get(), &QSocketNotifier::activated, [this] {
    if (OnReadable) GuardCall([this] { OnReadable(); });
  });
}

}  // namespace qf
