// Things that happen by themselves, from the message loop: a timer, and a watch on a descriptor.
//
// TTimer calls OnTimer every Interval milliseconds while it is Enabled (a new Interval or a new
// Enable starts the count again). TDescriptorWatch calls OnReadable whenever a descriptor that
// it watches has something to read; the handler reads it, or the call comes again at once. Both
// call their handlers from the message loop only, under the guard that shows an escaping
// exception through the application, and never after they are freed.
#pragma once

#include <memory>

#include "platform/toolkit/Events.h"

namespace qf {

// A timer of the message loop (see the file notes); disabled until SetEnabled(true).
class TTimer {
 public:
  // A disabled timer of 1000 milliseconds; creates the platform application when there is none.
  TTimer();
  // Stops the timer; no call comes after.
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  // The milliseconds between two calls of OnTimer (default 1000); a new value starts the count
  // again.
  int Interval() const { return FInterval; }
  void SetInterval(int Milliseconds);
  // Whether the timer runs; enabling starts the count again.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  // Called every Interval while enabled, from the message loop (Run, ProcessMessages, a modal
  // dialog); an exception it throws goes to Application->HandleException.
  TEvent<> OnTimer;

 private:
  struct THost;
  void Restart();

  std::unique_ptr<THost> FHost;
  int FInterval = 1000;
  bool FEnabled = false;
};

// A watch on a file descriptor from the message loop (see the file notes).
class TDescriptorWatch {
 public:
  // Watches nothing; creates the platform application when there is none.
  TDescriptorWatch();
  // Stops watching; no call comes after.
  ~TDescriptorWatch();
  TDescriptorWatch(const TDescriptorWatch&) = delete;
  TDescriptorWatch& operator=(const TDescriptorWatch&) = delete;

  // Watches Descriptor (-1: none) from now on; the caller keeps it open while it is watched.
  void Watch(int Descriptor);
  // The descriptor watched, or -1.
  int Descriptor() const { return FDescriptor; }

  // Called from the message loop while the descriptor has something to read; an exception it
  // throws goes to Application->HandleException.
  TEvent<> OnReadable;

 private:
  struct THost;

  std::unique_ptr<THost> FHost;
  int FDescriptor = -1;
};

}  // namespace qf
