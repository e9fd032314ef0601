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

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csDesigning = 1u << 2,
  csDestroying = 1u << 3,
};
using TComponentState = unsigned;

class TComponent : public TPersistent {
  T_DECLARE_CLASS()

 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }

  const std::string& Name() const { return FName; }
  // Names must be identifiers and unique among the owner's components (letter case ignored);
  // an empty name is always allowed.
  void SetName(const std::string& NewName);

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;
  TComponent* FindComponent(const std::string& AName) const;

  TComponentState ComponentState() const { return FComponentState; }
  bool IsLoading() const { return (FComponentState & csLoading) != 0; }
  bool IsDesigning() const { return (FComponentState & csDesigning) != 0; }

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, newest first.
  void DestroyComponents();

  // Asks to be told (through Notification opRemove) when AComponent is destroyed; the link is
  // mutual.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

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
  virtual void SetParentComponent([[maybe_unused]] TComponent* Value) {}
  bool HasParent() const { return GetParentComponent() != nullptr; }
  // Calls Proc for each component that a stored form nests directly under this one, in stored
  // order. The base gives, for the root, the owned components that have no parent.
  virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const;

  // State changes made by the stored-form reader and by design tools.
  void SetLoading(bool Value);
  void SetDesigning(bool Value, bool IncludeChildren = true);

  // Published methods: the handlers that a stored form binds to events by name. A form class
  // publishes its handlers in its constructor, each as the std::function of the event's type.
  void PublishMethod(const std::string& MethodName, std::any Method);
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
