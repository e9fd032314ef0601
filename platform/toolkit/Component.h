// TComponent: the owned, named, notified building block of forms.
//
// An owner frees the components it owns when it is destroyed, newest first as the toolkit does.
// Inserting a component into an owner sends Notification(component, opInsert) to the owner,
// which forwards it to every component it owns (the new one included); removing it sends
// opRemove the same way. FreeNotification links components across owners: each side hears of
// the other's destruction, so references between them can be cleared.
//
// While a stored form is read, each component carries csLoading from its creation until Loaded
// has run on every component of the form.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/toolkit/Events.h"
#include "platform/toolkit/Persistent.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

// What a Notification reports: a component inserted into an owner, or removed from it (or being
// destroyed).
enum TOperation { opInsert, opRemove };

// The bits of TComponentState.
enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,     // a stored form is being read into the component (until Loaded)
  csReading = 1u << 1,     // reserved: nothing in the toolkit sets it
  csDesigning = 1u << 2,   // a design tool shows the component (SetDesigning)
  csDestroying = 1u << 3,  // the component's destructor has begun
};
// A set of TComponentStateFlag bits.
using TComponentState = unsigned;

// A component: has an owner that frees it, a name unique among its owner's components, the
// components it owns, and notices of the insertion and removal of components.
class TComponent : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // Inserts the new component into AOwner (nullptr: no owner). When a receiver of the insertion
  // notice throws, the component leaves the owner again and the exception goes on.
  explicit TComponent(TComponent* AOwner);
  // Sends opRemove to every component linked by FreeNotification, frees the owned components
  // (newest first) and leaves the owner.
  ~TComponent() override;

  // The owner, which frees the component; nullptr for none.
  TComponent* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }

  // The name, empty for an unnamed component.
  const std::string& Name() const { return FName; }
  // Names must be identifiers and unique among the owner's components (letter case ignored);
  // an empty name is always allowed. EComponentError otherwise, the name unchanged.
  void SetName(const std::string& NewName);

  // The number of components owned.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // The owned component at Index, oldest first; EListError outside the list.
  TComponent* Components(int Index) const;
  // The component's position among its owner's components; -1 without an owner.
  int ComponentIndex() const;
  // The owned component called AName (letter case ignored), or nullptr; nullptr for an empty name.
  TComponent* FindComponent(const std::string& AName) const;

  // The csLoading, csDesigning and csDestroying bits now set.
  TComponentState ComponentState() const { return FComponentState; }
  // csLoading is set.
  bool IsLoading() const { return (FComponentState & csLoading) != 0; }
  // csDesigning is set.
  bool IsDesigning() const { return (FComponentState & csDesigning) != 0; }

  // Takes AComponent over from its previous owner and sends Notification(AComponent, opInsert) to
  // this owner (and so to all its components). EComponentError, before anything changes, when an
  // owned component already has AComponent's name. Nothing for nullptr.
  void InsertComponent(TComponent* AComponent);
  // Sends Notification(AComponent, opRemove), then lets go of AComponent without freeing it.
  // Nothing for nullptr or a component owned by another.
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, newest first.
  void DestroyComponents();

  // Asks to be told (through Notification opRemove) when AComponent is destroyed; the link is
  // mutual.
  void FreeNotification(TComponent* AComponent);
  // Ends the link made by FreeNotification, on both sides.
  void RemoveFreeNotification(TComponent* AComponent);

  // Told that AComponent was inserted or is removed. The base ends any FreeNotification link on
  // opRemove and passes the notice to every owned component, newest first. Overrides clear their
  // references to a removed component and call the base.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Runs once after a stored form has applied every property of every component.
  virtual void Loaded();

  // Creates a component of class Info that carries csLoading from the start of its construction,
  // so the insertion notices sent while it is constructed already see it loading. Used by the
  // stored-form reader.
  static TComponent* CreateLoading(const TClassInfo& Info, TComponent* AOwner);

  // Streaming hooks. A control's parent is its parent component; the reader sets it before the
  // properties, and the writer nests a component under its parent component.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // Sets the parent component; the base ignores it.
  virtual void SetParentComponent([[maybe_unused]] TComponent* Value) {}
  // GetParentComponent is not nullptr.
  bool HasParent() const { return GetParentComponent() != nullptr; }
  // Calls Proc for each component that a stored form nests directly under this one, in stored
  // order. The base gives, for the root, the owned components that have no parent.
  virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const;

  // State changes made by the stored-form reader and by design tools.
  // Sets or clears csLoading on this component only.
  void SetLoading(bool Value);
  // Sets or clears csDesigning, with IncludeChildren on every component owned, all the way down.
  void SetDesigning(bool Value, bool IncludeChildren = true);

  // Published methods: the handlers that a stored form binds to events by name. A form class
  // publishes its handlers in its constructor, each as the std::function of the event's type.
  // Letter case of MethodName is ignored; publishing a name again replaces its method.
  void PublishMethod(const std::string& MethodName, std::any Method);
  // The method published as MethodName (letter case ignored), or nullptr.
  const std::any* MethodAddress(const std::string& MethodName) const;

 protected:
  // Marks the component as being destroyed; called first thing by destructors that need it.
  void Destroying();

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState = 0;
  std::map<std::string, std::any> FMethods;
};

// The component called Name that Owner owns, which must exist and be of class T (or derive from
// it); a form class uses it to find its fields once its stored definition is read.
template <class T>
T* FindOwnedComponent(const TComponent& Owner, const std::string& Name) {
  auto* Found = dynamic_cast<T*>(Owner.FindComponent(Name));
  if (Found == nullptr)
    throw EComponentError("The form definition has no " + T::StaticClass().Name + " called " + Name);
  return Found;
}

}  // namespace qf
