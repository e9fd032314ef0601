/*
 * Implements TComponent ownership, naming, notices and loading state. An owner keeps its
 * components in FComponents in insertion order and frees them newest first. InsertComponent and
 * RemoveComponent wrap the private Insert and Remove with the name check and the opInsert and
 * opRemove notices, which Notification passes down to every owned component. FFreeNotifies is kept
 * mutual: each side lists the other, so destroying either side can reach and unlink the other.
 * CreateLoading and the constructor share a thread-local flag, so a component is loading before
 * its owner first hears of it.
 */
#include "platform/toolkit/Component.h"

#include <algorithm>
#include <cctype>

#include "platform/toolkit/TypInfo.h"

namespace qf {

// TComponent itself can be created from its class description.
const TClassInfo& TComponent::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TComponent", &TPersistent::StaticClass(), {}, {}, {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TComponent(AOwner); };
    return I;
  }();
  return Info;
}

namespace {
// Set by CreateLoading for the one component about to be constructed; its base constructor takes it.
thread_local bool GNextComponentLoading = false;
}  // namespace

TComponent* TComponent::CreateLoading(const TClassInfo& Info, TComponent* AOwner) {
  // A class without CreateComponent cannot be built by the reader.
  if (!Info.CreateComponent) throw EComponentError("Class " + Info.Name + " cannot be created as a component");
  GNextComponentLoading = true;
  // The flag is cleared again on return and on exceptions, for the case where nothing consumed it
  // (for example, CreateComponent threw before any TComponent base ran), so it never carries over
  // to the next component built on this thread.
  try {
    TComponent* Result = Info.CreateComponent(AOwner);
    GNextComponentLoading = false;
    return Result;
  } catch (...) {
    GNextComponentLoading = false;
    throw;
  }
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
  // Only the root lists children; components with a parent are nested under that parent instead.
  if (Root != this) return;
  for (TComponent* C : FComponents)
    if (!C->HasParent()) Proc(C);
}

TComponent::TComponent(TComponent* AOwner) {
  // Takes the flag at once, before the owner insertion, so the opInsert notices below already see
  // csLoading. Clearing it limits the flag to this one component.
  if (GNextComponentLoading) {
    GNextComponentLoading = false;
    FComponentState |= csLoading;
  }
  if (AOwner == nullptr) return;
  try {
    AOwner->InsertComponent(this);
  } catch (...) {
    // A receiver of the insertion notice refused it. No destructor will run for a component whose
    // construction failed, so it leaves the owner here; otherwise the owner would keep, and later
    // free, a pointer to released memory.
    if (FOwner != nullptr) {
      try {
        FOwner->RemoveComponent(this);
      } catch (...) {
        // If the opRemove notice throws too, the component is dropped from the list without a
        // notice.
        if (FOwner != nullptr) FOwner->Remove(this);
      }
    }
    // Undoes, on both sides and without sending opRemove, the FreeNotification links that
    // receivers made during the failed insertion.
    while (!FFreeNotifies.empty()) {
      TComponent* Other = FFreeNotifies.back();
      FFreeNotifies.pop_back();
      auto& Back = Other->FFreeNotifies;
      Back.erase(std::remove(Back.begin(), Back.end(), this), Back.end());
    }
    throw;
  }
}

TComponent::~TComponent() {
  Destroying();
  // Tell every component linked to this one that it goes, so none keeps a reference.
  while (!FFreeNotifies.empty()) {
    TComponent* Other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& Back = Other->FFreeNotifies;
    Back.erase(std::remove(Back.begin(), Back.end(), this), Back.end());
    // The link is removed from both lists before Other is told, so the RemoveFreeNotification
    // inside Notification finds nothing left and the loop always shrinks.
    Other->Notification(this, opRemove);
  }
  // Owned components go first. Each leaves through Remove, which clears its FOwner, so its own
  // destructor calls no RemoveComponent.
  DestroyComponents();
  // Last, the owner sends opRemove to all of its components and drops this one.
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() { FComponentState |= csDestroying; }

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("Component index out of bounds (" + IntToStr(Index) + ")");
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (FOwner == nullptr) return -1;
  auto& L = FOwner->FComponents;
  auto It = std::find(L.begin(), L.end(), this);
  // Also -1 when the owner's list does not hold this component.
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* C : FComponents)
    if (SameText(C->FName, AName)) return C;
  return nullptr;
}

namespace {
bool IsValidIdent(const std::string& S) {
  if (S.empty()) return false;
  // A letter or underscore first, then letters, digits or underscores; for example, _a1 passes,
  // while 1a and a-b fail.
  if (!(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_')) return false;
  for (char C : S)
    if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '_')) return false;
  return true;
}
}  // namespace

void TComponent::SetName(const std::string& NewName) {
  // The comparison is exact, so a rename that changes only letter case still runs the checks;
  // FindComponent then finds this same component, which the Existing != this test allows.
  if (NewName == FName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("\"" + NewName + "\" is not a valid component name");
  // Without an owner, any valid name is accepted.
  if (!NewName.empty() && FOwner != nullptr) {
    TComponent* Existing = FOwner->FindComponent(NewName);
    if (Existing != nullptr && Existing != this)
      throw EComponentError("A component named " + NewName + " already exists");
  }
  FName = NewName;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  // Checked before the previous owner lets go, so a refused insertion leaves AComponent where it
  // was.
  if (!AComponent->FName.empty()) {
    TComponent* Existing = FindComponent(AComponent->FName);
    if (Existing != nullptr && Existing != AComponent)
      throw EComponentError("A component named " + AComponent->FName + " already exists");
  }
  // Leaving the old owner sends that owner's opRemove notice before this owner's opInsert.
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Ignores components owned by another component.
  if (AComponent == nullptr || AComponent->FOwner != this) return;
  // The notice goes out while AComponent is still listed, so AComponent also hears of its own
  // removal.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  // std::remove drops every copy of the pointer.
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
  AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* Instance = FComponents.back();
    Remove(Instance);
    // Remove clears FOwner first, so the child's destructor does not call RemoveComponent and no
    // opRemove is sent here.
    delete Instance;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  // Self-links are ignored. Duplicates are checked on each side separately, so repeating the call
  // adds nothing.
  if (AComponent == nullptr || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& Back = AComponent->FFreeNotifies;
  if (std::find(Back.begin(), Back.end(), this) == Back.end()) Back.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
  auto& Back = AComponent->FFreeNotifies;
  Back.erase(std::remove(Back.begin(), Back.end(), this), Back.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // The removed component's links to this one end on both sides, so neither keeps the other
  // listed.
  if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
  // Forward to every owned component, newest first as the toolkit does; the list may shrink
  // while a receiver reacts, so the index is checked on each step.
  for (int I = ComponentCount() - 1; I >= 0; --I) {
    if (I >= ComponentCount()) continue;
    FComponents[static_cast<size_t>(I)]->Notification(AComponent, Operation);
  }
}

// The base only clears csLoading on this component.
void TComponent::Loaded() { FComponentState &= ~csLoading; }

void TComponent::SetLoading(bool Value) {
  if (Value)
    FComponentState |= csLoading;
  else
    FComponentState &= ~csLoading;
}

void TComponent::SetDesigning(bool Value, bool IncludeChildren) {
  if (Value)
    FComponentState |= csDesigning;
  else
    FComponentState &= ~csDesigning;
  if (IncludeChildren)
    for (TComponent* C : FComponents) C->SetDesigning(Value, true);
}

void TComponent::PublishMethod(const std::string& MethodName, std::any Method) {
  // Keys are upper-cased, so OnClick and ONCLICK are one entry and the later one wins.
  FMethods[UpperCase(MethodName)] = std::move(Method);
}

const std::any* TComponent::MethodAddress(const std::string& MethodName) const {
  auto It = FMethods.find(UpperCase(MethodName));
  // Points into the map and stays valid while the component lives; publishing the name again
  // changes the value it points to.
  return It == FMethods.end() ? nullptr : &It->second;
}

}  // namespace qf
