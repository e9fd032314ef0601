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

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return FInterval; }
  void SetInterval(int Milliseconds);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  TEvent<> OnTimer;

 private:
  struct THost;
  void Restart();

  std::unique_ptr<THost> FHost;
  int FInterval = 1000;
  bool FEnabled = false;
};

class TDescriptorWatch {
 public:
  TDescriptorWatch();
  ~TDescriptorWatch();
  TDescriptorWatch(const TDescriptorWatch&) = delete;
  TDescriptorWatch& operator=(const TDescriptorWatch&) = delete;

  // Watches Descriptor (-1: none) from now on; the caller keeps it open while it is watched.
  void Watch(int Descriptor);
  int Descriptor() const { return FDescriptor; }

  TEvent<> OnReadable;

 private:
  struct THost;

  std::unique_ptr<THost> FHost;
  int FDescriptor = -1;
};
