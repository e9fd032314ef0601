// TComponentWatch: tells whether a component is still alive after code that may free it.
//
// A watch asks the watched component for its removal notice (FreeNotification) and forgets it
// when the notice comes, so Alive() is safe to ask after the component is gone. Meant for short
// lives on the stack, around calls that process pending window messages or run event handlers.
#pragma once

#include "platform/toolkit/Component.h"

namespace qf {

// The watch of the file notes.
class TComponentWatch : public TComponent {
 public:
  // Watches Watched (nullptr: a watch that is never alive); owned by no component.
  explicit TComponentWatch(TComponent* Watched) : TComponent(nullptr), FWatched(Watched) {
    if (FWatched != nullptr) FWatched->FreeNotification(this);
  }
  ~TComponentWatch() override {
    if (FWatched != nullptr) FWatched->RemoveFreeNotification(this);
  }
  TComponentWatch(const TComponentWatch&) = delete;
  TComponentWatch& operator=(const TComponentWatch&) = delete;

  // True until the watched component went.
  bool Alive() const { return FWatched != nullptr; }

  // Forgets the watched component when its removal notice comes.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FWatched) FWatched = nullptr;
  }

 private:
  TComponent* FWatched;
};

}  // namespace qf
