// Run-time class descriptions and published-property tables.
//
// Each streamable class describes itself once, in a static TClassInfo chained to its parent's:
// the class name, how to construct it, and its published properties in declaration order. The
// stored-form reader and writer use nothing else: a property is read and written only through
// the accessors recorded here, which are the class's own readers and writers.
//
// Property kinds and the value the accessors move:
//   Integer, Boolean, Enum, Set   GetOrd/SetOrd (Boolean 0/1, Enum ordinal, Set bit mask by ordinal)
//   String                        GetStr/SetStr
//   Strings                       GetObj gives the TStrings; SetObj, when present, is the writer
//                                 (it receives a list to copy), otherwise the reader Assigns into GetObj
//   Collection                    GetObj gives the owned TCollection, filled in place
//   Persistent                    GetObj gives an owned sub-object whose own properties are
//                                 stored as dotted names (Font.Height = -11)
//   Component                     GetObj/SetObj give and take the referenced component
//   Event                         GetStr gives the bound method name; SetEvent binds a method
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/Events.h"
#include "platform/toolkit/Persistent.h"
#include "platform/toolkit/Strings.h"

namespace qf {

class TComponent;
class TCollection;
class TCollectionItem;

// What a published property holds, and so which accessors of TPropInfo move it (see above).
enum class TPropKind { Integer, Boolean, String, Enum, Set, Strings, Collection, Persistent, Component, Event };

// The names of an enumeration's values, as stored forms write them.
struct TEnumInfo {
  std::string TypeName;            // the enumeration's name, for error messages
  std::vector<std::string> Names;  // index = ordinal

  // The ordinal of Name (letter case ignored), or -1.
  int ValueOf(const std::string& Name) const;
  // The name of Ordinal; EConvertError naming TypeName when Ordinal is out of range.
  const std::string& NameOf(int Ordinal) const;
};

// One published property: its name, its kind and the accessors through which the stored-form
// reader and writer move its value. Only the accessors of its kind are set.
struct TPropInfo {
  std::string Name;                     // as stored forms write it
  TPropKind Kind = TPropKind::Integer;  // which accessors below are set
  const TEnumInfo* Enum = nullptr;          // Enum and Set
  const TClassInfo* ObjectClass = nullptr;  // Component: the class a referenced component must have

  std::function<int64_t(TPersistent&)> GetOrd;                    // Integer, Boolean, Enum, Set
  std::function<void(TPersistent&, int64_t)> SetOrd;               // Integer, Boolean, Enum, Set
  std::function<std::string(TPersistent&)> GetStr;                // String; Event: the method name
  std::function<void(TPersistent&, const std::string&)> SetStr;    // String
  std::function<TPersistent*(TPersistent&)> GetObj;                // Strings, Collection, ...
  std::function<void(TPersistent&, TPersistent*)> SetObj;          // Component; Strings writer
  // Event: binds Method (a std::function of the event's arguments) under MethodName; an empty
  // MethodName clears the event. EReadError when Method does not have the event's parameters.
  std::function<void(TPersistent&, const std::string& MethodName, const std::any& Method)> SetEvent;

  // Ordinal properties equal to their default are not stored.
  std::optional<int64_t> DefaultOrd;
  // Integer properties whose values also have names in a stored form (colours such as
  // clBtnFace, charsets such as DEFAULT_CHARSET); unset for plain numbers.
  std::function<bool(const std::string& Ident, int64_t& Value)> IdentToInt;
  // The name of Value, for the writer; false when Value has none and is written as a number.
  std::function<bool(int64_t Value, std::string& Ident)> IntToIdent;
  // When set and false for an object, the property is not stored for it.
  std::function<bool(TPersistent&)> IsStored;
};

// A class's run-time description: name, parent, own published properties and constructor.
struct TClassInfo {
  std::string Name;                    // the class name, as stored forms write it
  const TClassInfo* Parent = nullptr;  // the parent class's description; nullptr for TObject
  std::vector<TPropInfo> Props;  // this class's own published properties, in declaration order
  std::function<TComponent*(TComponent* AOwner)> CreateComponent;  // components
  std::function<TCollectionItem*(TCollection* Collection)> CreateItem;  // collection items

  // True when Ancestor is this class or one of its ancestors (compared by address).
  bool InheritsFrom(const TClassInfo& Ancestor) const;
  // Inherited properties first, then this class's own, each group in declaration order.
  std::vector<const TPropInfo*> AllProperties() const;
  // Searches this class and its ancestors; letter case ignored. nullptr when absent.
  const TPropInfo* FindProperty(const std::string& PropName) const;
};

// The class registry used by the stored-form reader. Registering a class twice is harmless.
// Adds Info under its name (letter case ignored) for FindClass; a later class of the same name
// replaces it.
void RegisterClass(const TClassInfo& Info);
// RegisterClass for each of Infos.
void RegisterClasses(std::initializer_list<const TClassInfo*> Infos);
const TClassInfo* FindClass(const std::string& ClassName);  // nullptr when unknown
// Registers the toolkit's own component classes (forms, panels, edits, buttons, ...).
void RegisterToolkitClasses();

// ---- Builders for property tables -------------------------------------------------------------
// Get and Set are member function pointers (or any callables taking C&), so each property goes
// through the class's own reader and writer.

// An Integer property of class C; Set receives an int. Default, when given, is not stored.
template <class C, class G, class S>
TPropInfo IntProperty(std::string Name, G Get, S Set, std::optional<int64_t> Default = std::nullopt) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Integer;
  P.GetOrd = [Get](TPersistent& O) { return static_cast<int64_t>(std::invoke(Get, static_cast<C&>(O))); };
  P.SetOrd = [Set](TPersistent& O, int64_t V) { std::invoke(Set, static_cast<C&>(O), static_cast<int>(V)); };
  P.DefaultOrd = Default;
  return P;
}

// A Boolean property of class C; Default, when given, is not stored.
template <class C, class G, class S>
TPropInfo BoolProperty(std::string Name, G Get, S Set, std::optional<bool> Default = std::nullopt) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Boolean;
  P.GetOrd = [Get](TPersistent& O) { return std::invoke(Get, static_cast<C&>(O)) ? int64_t{1} : int64_t{0}; };
  P.SetOrd = [Set](TPersistent& O, int64_t V) { std::invoke(Set, static_cast<C&>(O), V != 0); };
  if (Default) P.DefaultOrd = *Default ? 1 : 0;
  return P;
}

// A String property of class C; Get may return anything a std::string is built from.
template <class C, class G, class S>
TPropInfo StringProperty(std::string Name, G Get, S Set) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::String;
  P.GetStr = [Get](TPersistent& O) { return std::string(std::invoke(Get, static_cast<C&>(O))); };
  P.SetStr = [Set](TPersistent& O, const std::string& V) { std::invoke(Set, static_cast<C&>(O), V); };
  return P;
}

// A property of class C of enumeration type E, named by Info; Default, when given, is not stored.
template <class C, class E, class G, class S>
TPropInfo EnumProperty(std::string Name, const TEnumInfo& Info, G Get, S Set,
                       std::optional<E> Default = std::nullopt) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Enum;
  P.Enum = &Info;
  P.GetOrd = [Get](TPersistent& O) { return static_cast<int64_t>(std::invoke(Get, static_cast<C&>(O))); };
  P.SetOrd = [Set](TPersistent& O, int64_t V) { std::invoke(Set, static_cast<C&>(O), static_cast<E>(V)); };
  if (Default) P.DefaultOrd = static_cast<int64_t>(*Default);
  return P;
}

// A set of enumeration values, moved as a bit mask (bit n = ordinal n).
template <class C, class G, class S>
TPropInfo SetProperty(std::string Name, const TEnumInfo& Info, G Get, S Set,
                      std::optional<uint32_t> Default = std::nullopt) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Set;
  P.Enum = &Info;
  P.GetOrd = [Get](TPersistent& O) { return static_cast<int64_t>(std::invoke(Get, static_cast<C&>(O))); };
  P.SetOrd = [Set](TPersistent& O, int64_t V) { std::invoke(Set, static_cast<C&>(O), static_cast<uint32_t>(V)); };
  if (Default) P.DefaultOrd = *Default;
  return P;
}

// Get returns the class's TStrings*; Set (may be nullptr) is the writer taking a TStrings*.
template <class C, class G, class S = std::nullptr_t>
TPropInfo StringsProperty(std::string Name, G Get, S Set = nullptr) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Strings;
  P.GetObj = [Get](TPersistent& O) -> TPersistent* { return std::invoke(Get, static_cast<C&>(O)); };
  if constexpr (!std::is_same_v<S, std::nullptr_t>) {
    P.SetObj = [Set](TPersistent& O, TPersistent* V) {
      std::invoke(Set, static_cast<C&>(O), static_cast<TStrings*>(V));
    };
  }
  return P;
}

// A collection owned by the object (Get gives it); the reader fills it in place.
template <class C, class G>
TPropInfo CollectionProperty(std::string Name, G Get) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Collection;
  P.GetObj = [Get](TPersistent& O) -> TPersistent* { return std::invoke(Get, static_cast<C&>(O)); };
  return P;
}

// An owned sub-object (Get gives it) whose own properties are stored as dotted names.
template <class C, class G>
TPropInfo PersistentProperty(std::string Name, G Get) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Persistent;
  P.GetObj = [Get](TPersistent& O) -> TPersistent* { return std::invoke(Get, static_cast<C&>(O)); };
  return P;
}

// A reference to a component of class T (or a descendant); Set receives nullptr to clear it.
template <class C, class T, class G, class S>
TPropInfo ComponentProperty(std::string Name, G Get, S Set) {
  TPropInfo P;
  P.Name = std::move(Name);
  P.Kind = TPropKind::Component;
  P.ObjectClass = &T::StaticClass();
  P.GetObj = [Get](TPersistent& O) -> TPersistent* { return std::invoke(Get, static_cast<C&>(O)); };
  P.SetObj = [Set](TPersistent& O, TPersistent* V) {
    std::invoke(Set, static_cast<C&>(O), dynamic_cast<T*>(V));
  };
  return P;
}

// An event field of type TEvent<Args...>; a stored method must be published as
// std::function<void(Args...)>.
template <class C, class... Args>
TPropInfo EventProperty(std::string Name, TEvent<Args...> C::*Member) {
  TPropInfo P;
  P.Name = Name;
  P.Kind = TPropKind::Event;
  P.GetStr = [Member](TPersistent& O) { return (static_cast<C&>(O).*Member).MethodName(); };
  P.SetEvent = [Member, Name](TPersistent& O, const std::string& MethodName, const std::any& Method) {
    auto& Event = static_cast<C&>(O).*Member;
    if (MethodName.empty()) {
      Event.Clear();
      return;
    }
    const auto* Fn = std::any_cast<std::function<void(Args...)>>(&Method);
    if (Fn == nullptr)
      throw EReadError("Method " + MethodName + " does not have the parameters of event " + Name);
    Event.Bind(*Fn, MethodName);
  };
  return P;
}

}  // namespace qf
