/*
 * Reads a stored definition into live components in two passes. The text is parsed into a tree.
 * TTreeCheck then tests classes, names, property values, method names and component references
 * against the registered class tables before anything is created. TLoader then creates components,
 * places them, sets properties in stored order and keeps component references as fixups. Finish
 * resolves the fixups, calls Loaded on each component and ends loading. ReadRootComponent fills an
 * existing root and, on failure, frees what the load added and restores the root's old name.
 * ReadComponent creates a new top component and deletes it on failure. Every error is reported
 * with the source name and line.
 */
#include "platform/toolkit/FormReader.h"

#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/toolkit/Collection.h"
#include "platform/toolkit/FormSyntax.h"
#include "platform/toolkit/TypInfo.h"
#include "platform/toolkit/Messages.h"

namespace qf {

using namespace FormSyntax;

namespace {

// Unnamed components appear in messages under their class name.
std::string ObjectLabel(const TComponent& C) { return C.Name().empty() ? C.ClassName() : C.Name(); }

// Throws, at Line, for a name the class table does not have, rather than returning null.
const TPropInfo& FindProp(const std::string& Source, const TClassInfo& Class, const std::string& Name,
                          int Line) {
  const TPropInfo* P = Class.FindProperty(Name);
  if (P == nullptr)
    throw EFormError(Source, Line, Tr("property %1 does not exist in class %2", {Name, Class.Name}));
  return *P;
}

// Enum and Set properties need a name table to map names to ordinals.
const TEnumInfo& EnumOf(const std::string& Source, const TPropInfo& P, int Line) {
  if (P.Enum == nullptr)
    throw EFormError(Source, Line, Tr("property %1 has no table of value names", {P.Name}));
  return *P.Enum;
}

// Refuses a value whose kind or content the property cannot take. Everything that can be known
// without touching an object is checked here, so the same test serves the check before the load
// and the load itself.
void CheckValue(const std::string& Source, const TPropInfo& P, const TValueNode& V,
                const std::string& PropName) {
  auto Fail = [&](const std::string& What) { throw EFormError(Source, V.Line, What); };
  auto Expect = [&](TValueKind Kind, const std::string& Expected) {
    if (V.Kind != Kind) Fail(Tr("property %1 needs %2, found %3", {PropName, Expected, DescribeValue(V)}));
  };
  switch (P.Kind) {
    case TPropKind::Integer: {
      int64_t Unused;
      // A name is accepted only when the property maps names to numbers; the number itself is
      // looked up again at load time.
      if (V.Kind == TValueKind::Ident && P.IdentToInt) {
        if (!P.IdentToInt(V.Text, Unused))
          Fail(Tr("'%1' is not a named value of property %2", {V.Text, PropName}));
        return;
      }
      Expect(TValueKind::Integer, P.IdentToInt ? "an integer or a named value" : "an integer");
      // Parsed as 64 bits but stored in 32: 2147483647 passes, 2147483648 is refused.
      if (V.Int < std::numeric_limits<int32_t>::min() || V.Int > std::numeric_limits<int32_t>::max())
        Fail(Tr("the number %1 is out of range for property %2", {IntToStr(V.Int), PropName}));
      return;
    }
    case TPropKind::Boolean:
      // Only True or False, in any letter case, is accepted; 1 and 0 are refused.
      if (V.Kind != TValueKind::Ident || !(SameText(V.Text, "True") || SameText(V.Text, "False")))
        Fail(Tr("property %1 needs True or False, found %2", {PropName, DescribeValue(V)}));
      return;
    case TPropKind::Enum: {
      const TEnumInfo& E = EnumOf(Source, P, V.Line);
      Expect(TValueKind::Ident, "a value of " + E.TypeName);
      if (E.ValueOf(V.Text) < 0)
        Fail(Tr("'%1' is not a value of %2 (property %3)", {V.Text, E.TypeName, PropName}));
      return;
    }
    case TPropKind::Set: {
      const TEnumInfo& E = EnumOf(Source, P, V.Line);
      Expect(TValueKind::Set, "a set of " + E.TypeName + " values in [ ]");
      for (const std::string& Element : V.Elements) {
        int Ord = E.ValueOf(Element);
        if (Ord < 0)
          Fail(Tr("'%1' is not a value of %2 (property %3)", {Element, E.TypeName, PropName}));
        // Each element becomes one bit of the mask, so only ordinals 0 to 31 fit and an element of
        // ordinal 32 is refused.
        if (Ord >= 32) Fail(Tr("'%1' cannot be stored in a set (property %2)", {Element, PropName}));
      }
      return;
    }
    case TPropKind::String:
      Expect(TValueKind::String, "a string");
      return;
    case TPropKind::Strings:
      Expect(TValueKind::List, "a string list ( 'a' 'b' )");
      return;
    case TPropKind::Collection:
      Expect(TValueKind::Collection, "a collection < item ... end >");
      return;
    case TPropKind::Persistent:
      // An object-valued property takes no value of its own; a dotted path sets its properties one
      // by one.
      Fail(Tr("property %1 is an object; set its properties one by one, as %1.Name = value", {PropName}));
      return;
    case TPropKind::Component:
      Expect(TValueKind::Ident, "a component name");
      return;
    case TPropKind::Event:
      // A method name must be a plain identifier; a dotted name is refused.
      if (V.Kind != TValueKind::Ident || V.Text.find('.') != std::string::npos)
        Fail(Tr("property %1 needs a method name, found %2", {PropName, DescribeValue(V)}));
      return;
  }
}

// nil is recognised in any letter case.
bool IsNil(const TValueNode& V) { return V.Kind == TValueKind::Ident && SameText(V.Text, "nil"); }

// Checks the parsed tree against the class tables before anything is created. Properties behind
// a sub-object or inside collection items are left to the load, since only the live object knows
// its sub-object's or item's class.
class TTreeCheck {
 public:
  // Root is the existing root for ReadRootComponent, nullptr when the load creates its root.
  TTreeCheck(const std::string& Source, TComponent* Root) : FSource(Source), FRoot(Root) {}

  void Run(const TObjectNode& Top, const TClassInfo& TopClass) {
    // When the text gives no root name, the existing root's name is used, so that references to
    // the root still resolve.
    FRootName = Top.Name.empty() && FRoot != nullptr ? FRoot->Name() : Top.Name;
    FRootClass = &TopClass;
    CheckProps(TopClass, Top.Props);
    for (const TObjectNode& Child : Top.Children) CheckObject(Child);
    // References are checked only after every name is collected, so a property may name a
    // component stored further down.
    for (const TRef& R : FRefs) CheckReference(R);
  }

 private:
  struct TRef {
    std::string Name;
    std::string PropName;
    const TPropInfo* Prop;
    int Line;
  };

  [[noreturn]] void Fail(int Line, const std::string& What) const { throw EFormError(FSource, Line, What); }

  void CheckObject(const TObjectNode& N) {
    const TClassInfo* Info = FindClass(N.ClassName);
    // A nested object needs a registered class that can create components.
    if (Info == nullptr) Fail(N.Line, Tr("class %1 is not registered", {N.ClassName}));
    if (!Info->CreateComponent) Fail(N.Line, Tr("class %1 is not a component class", {N.ClassName}));
    if (!N.Name.empty()) {
      // Names are compared case-insensitively across the whole tree and against the existing
      // root's components: Button1 and BUTTON1 clash.
      std::string Key = UpperCase(N.Name);
      if (FNames.count(Key) != 0 || (FRoot != nullptr && FRoot->FindComponent(N.Name) != nullptr))
        Fail(N.Line, Tr("a component named %1 already exists", {N.Name}));
      FNames[Key] = Info;
    }
    CheckProps(*Info, N.Props);
    for (const TObjectNode& Child : N.Children) CheckObject(Child);
  }

  void CheckProps(const TClassInfo& Class, const std::vector<TPropNode>& Props) {
    for (const TPropNode& P : Props) {
      const TPropInfo& Info = FindProp(FSource, Class, P.Path[0], P.Line);
      // Only the first step of a dotted path can be checked here, and it must be an object
      // property; the rest is left to the load.
      if (P.Path.size() > 1) {
        if (Info.Kind != TPropKind::Persistent)
          Fail(P.Line, Tr("property %1 of class %2 has no sub-properties", {Info.Name, Class.Name}));
        continue;
      }
      CheckValue(FSource, Info, P.Value, P.FullName());
      // nil needs no target, so only named references are kept for the final check.
      if (Info.Kind == TPropKind::Component && !IsNil(P.Value))
        FRefs.push_back({P.Value.Text, P.FullName(), &Info, P.Value.Line});
      // Methods can be looked up only on an existing root; ReadComponent's load finds them as it
      // goes.
      if (Info.Kind == TPropKind::Event && FRoot != nullptr && FRoot->MethodAddress(P.Value.Text) == nullptr)
        Fail(P.Value.Line, Tr("method %1 (property %2) does not exist in class %3",
                              {P.Value.Text, P.FullName(), FRoot->ClassName()}));
    }
  }

  void CheckReference(const TRef& R) const {
    const TClassInfo* Class = nullptr;
    // Lookup order: names new in this text, then the existing root's components, then the root's
    // own name.
    auto It = FNames.find(UpperCase(R.Name));
    if (It != FNames.end()) {
      Class = It->second;
    } else if (TComponent* Existing = FRoot != nullptr ? FRoot->FindComponent(R.Name) : nullptr) {
      Class = &Existing->ClassType();
    } else if (!FRootName.empty() && SameText(R.Name, FRootName)) {
      Class = FRootClass;
    }
    if (Class == nullptr) Fail(R.Line, Tr("unknown component %1 in property %2", {R.Name, R.PropName}));
    // A property with no ObjectClass accepts a component of any class.
    if (R.Prop->ObjectClass != nullptr && !Class->InheritsFrom(*R.Prop->ObjectClass))
      Fail(R.Line, Tr("component %1 is a %2, property %3 needs a %4",
                      {R.Name, Class->Name, R.PropName, R.Prop->ObjectClass->Name}));
  }

  // A reference: the caller's source name must outlive the check.
  const std::string& FSource;
  TComponent* FRoot;
  std::string FRootName;
  const TClassInfo* FRootClass = nullptr;
  std::map<std::string, const TClassInfo*> FNames;  // upper-case name
  std::vector<TRef> FRefs;
};

// Applies a checked tree to live components in the order documented in FormReader.h.
class TLoader {
 public:
  explicit TLoader(const std::string& Source) : FSource(Source) {}

  // The component that owns the nested objects and on which references and methods are found.
  void SetRoot(TComponent* Root, int Line) {
    FRoot = Root;
    // The root is first in FAll, so its Loaded is called before that of any nested component.
    FAll.push_back({Root, Line});
  }

  // Runs Fn; an error raised by component code is reported at Line with Context in front.
  template <class F>
  void Guard(int Line, const std::string& Context, F&& Fn) {
    // An EFormError passes unchanged so it keeps its own line; any other std::exception is wrapped
    // with Line and Context, and anything not derived from std::exception passes through
    // unwrapped.
    try {
      Fn();
    } catch (const EFormError&) {
      throw;
    } catch (const std::exception& E) {
      throw EFormError(FSource, Line, Context + ": " + E.what());
    }
  }

  void ApplyProps(TPersistent& Instance, const std::string& Where, const std::vector<TPropNode>& Props) {
    for (const TPropNode& P : Props) ApplyProp(Instance, Where, P);
  }

  void CreateChildren(const TObjectNode& Node, TComponent* Parent) {
    // Depth first: each child is created and named, placed, given its properties, and only then
    // are its own children created. Every nested object is owned by FRoot, whatever its depth.
    for (const TObjectNode& Child : Node.Children) {
      TComponent* C = nullptr;
      CreateObject(Child, FRoot, C);
      Guard(Child.Line, "cannot place " + ObjectLabel(*C) + " in " + ObjectLabel(*Parent),
            [&] { C->SetParentComponent(Parent); });
      ApplyProps(*C, ObjectLabel(*C), Child.Props);
      CreateChildren(Child, C);
    }
  }

  // Creates the component of a node in the loading state and gives it its stored name. C is set
  // as soon as the component exists, so a caller can free it when naming fails.
  void CreateObject(const TObjectNode& Node, TComponent* Owner, TComponent*& C) {
    const TClassInfo* Info = FindClass(Node.ClassName);
    if (Info == nullptr)
      throw EFormError(FSource, Node.Line, Tr("class %1 is not registered", {Node.ClassName}));
    Guard(Node.Line, "cannot create " + (Node.Name.empty() ? Node.ClassName : Node.Name),
          [&] { C = TComponent::CreateLoading(*Info, Owner); });
    // With no root yet (ReadComponent's top object), SetRoot adds the component afterwards, so it
    // is never listed twice.
    if (FRoot != nullptr) FAll.push_back({C, Node.Line});
    // Remembered so that DestroyCreated can free it after a failed load.
    FCreated.insert(C);
    Guard(Node.Line, "cannot name a " + Node.ClassName, [&] { C->SetName(Node.Name); });
  }

  void Finish() {
    // Resolved only now, after every component exists, so a reference may point forward in the
    // text.
    for (const TFixup& F : FFixups) {
      // A reference held by a collection item that has been freed since is dropped.
      if (!ItemsAlive(F.Items)) continue;
      TComponent* Target = nullptr;
      if (!F.Name.empty()) {
        Target = FRoot->FindComponent(F.Name);
        // When no owned component matches, the root's own name is tried.
        if (Target == nullptr && SameText(FRoot->Name(), F.Name)) Target = FRoot;
        if (Target == nullptr)
          throw EFormError(FSource, F.Line, Tr("unknown component %1 in property %2", {F.Name, F.Where}));
        // Checked again against the live component's class.
        if (F.Prop->ObjectClass != nullptr && !Target->InheritsFrom(*F.Prop->ObjectClass))
          throw EFormError(FSource, F.Line,
                           Tr("component %1 is a %2, property %3 needs a %4",
                              {F.Name, Target->ClassName(), F.Where, F.Prop->ObjectClass->Name}));
      }
      Guard(F.Line, "cannot set " + F.Where, [&] { F.Prop->SetObj(*F.Instance, Target); });
    }
    for (const auto& Entry : FAll) {
      TComponent* C = Entry.first;
      // Loaded runs for the root first and then in creation order.
      Guard(Entry.second, "loading " + ObjectLabel(*C) + " failed", [&] { C->Loaded(); });
    }
    // The loading state is cleared only after every Loaded has run, so each Loaded still sees the
    // others loading.
    for (const auto& Entry : FAll) Entry.first->SetLoading(false);
  }

  // Frees, newest first, every component of Root created by this load or not owned before it.
  void DestroyCreated(TComponent* Root, const std::set<TComponent*>& OwnedBefore) {
    for (;;) {
      TComponent* Victim = nullptr;
      // Scans from the newest. A component not owned before the load is freed too, e.g. one that a
      // created component's own code added to the root; one owned before and not created here is
      // kept.
      for (int I = Root->ComponentCount() - 1; I >= 0 && Victim == nullptr; --I) {
        TComponent* C = Root->Components(I);
        if (FCreated.count(C) != 0 || OwnedBefore.count(C) == 0) Victim = C;
      }
      if (Victim == nullptr) return;
      delete Victim;  // a parent may take its children with it; the owner's list is read afresh
    }
  }

 private:
  // A collection item by its collection and its ID, which, unlike its address, is never reused.
  using TItemChain = std::vector<std::pair<TCollection*, int>>;

  struct TFixup {
    // The object whose property receives the component, which may be a sub-object or an item.
    TPersistent* Instance;
    const TPropInfo* Prop;
    std::string Name;  // empty for nil
    std::string Where;
    int Line;
    // The items, outermost first, that hold Instance. An item can be freed before the references
    // are resolved (the collection is stored twice, or a writer rebuilds it); its references then
    // go with it.
    TItemChain Items;
  };

  // Relies on item IDs never being reused, so a freed item cannot be mistaken for a new one.
  static bool ItemsAlive(const TItemChain& Chain) {
    // Outermost first: an inner collection is only looked at while the item holding it exists.
    for (const auto& [Collection, ID] : Chain)
      if (Collection->FindItemID(ID) == nullptr) return false;
    return true;
  }

  void ApplyProp(TPersistent& Instance, const std::string& Where, const TPropNode& P) {
    TPersistent* Target = &Instance;
    std::string TargetWhere = Where;
    // Walks all but the last step of the path: for Font.Style it reads the Font object and sets
    // Style on it, and the label grows to Button1.Font.Style.
    for (size_t I = 0; I + 1 < P.Path.size(); ++I) {
      const TPropInfo& Sub = FindProp(FSource, Target->ClassType(), P.Path[I], P.Line);
      if (Sub.Kind != TPropKind::Persistent)
        throw EFormError(
            FSource, P.Line,
            Tr("property %1 of class %2 has no sub-properties", {Sub.Name, Target->ClassName()}));
      TPersistent* Next = nullptr;
      Guard(P.Line, "cannot read " + TargetWhere + "." + Sub.Name, [&] { Next = Sub.GetObj(*Target); });
      // A sub-object that is nullptr cannot take properties, so the load stops here.
      if (Next == nullptr)
        throw EFormError(FSource, P.Line, Tr("%1 is not assigned", {TargetWhere + "." + Sub.Name}));
      Target = Next;
      TargetWhere += "." + Sub.Name;
    }
    const TPropInfo& Prop = FindProp(FSource, Target->ClassType(), P.Path.back(), P.Line);
    const TValueNode& V = P.Value;
    // Checked again here: behind a sub-object or an item, only the live object shows the property.
    CheckValue(FSource, Prop, V, P.FullName());
    TargetWhere += "." + Prop.Name;
    const std::string Context = "cannot set " + TargetWhere;
    switch (Prop.Kind) {
      case TPropKind::Integer: {
        int64_t Value = V.Int;
        if (V.Kind == TValueKind::Ident) Prop.IdentToInt(V.Text, Value);  // CheckValue found the name
        Guard(P.Line, Context, [&] { Prop.SetOrd(*Target, Value); });
        break;
      }
      case TPropKind::Boolean:
        Guard(P.Line, Context, [&] { Prop.SetOrd(*Target, SameText(V.Text, "True") ? 1 : 0); });
        break;
      case TPropKind::Enum:
        Guard(P.Line, Context, [&] { Prop.SetOrd(*Target, Prop.Enum->ValueOf(V.Text)); });
        break;
      case TPropKind::Set: {
        int64_t Mask = 0;
        // One bit per element ordinal: elements of ordinals 0 and 2 give the mask 5.
        for (const std::string& Element : V.Elements) Mask |= int64_t{1} << Prop.Enum->ValueOf(Element);
        Guard(P.Line, Context, [&] { Prop.SetOrd(*Target, Mask); });
        break;
      }
      case TPropKind::String:
        Guard(P.Line, Context, [&] { Prop.SetStr(*Target, V.Text); });
        break;
      case TPropKind::Strings:
        Guard(P.Line, Context, [&] {
          TStringList Lines;
          for (const std::string& S : V.Elements) Lines.Add(S);
          // The property's setter is used when it has one; otherwise the lines are assigned into
          // the list the object already owns.
          if (Prop.SetObj) {
            Prop.SetObj(*Target, &Lines);
          } else {
            TPersistent* Own = Prop.GetObj(*Target);
            if (Own == nullptr) throw EReadError("the string list is not assigned");
            Own->Assign(&Lines);
          }
        });
        break;
      case TPropKind::Collection:
        ReadCollection(*Target, Prop, TargetWhere, V);
        break;
      case TPropKind::Persistent:
        break;  // refused by CheckValue
      case TPropKind::Component:
        // Deferred to Finish; FItems is copied so the fixup knows which items enclose it.
        FFixups.push_back({Target, &Prop, IsNil(V) ? std::string() : V.Text, TargetWhere, V.Line, FItems});
        break;
      case TPropKind::Event: {
        // Methods are always found on the root, whichever nested object the event belongs to.
        const std::any* Method = FRoot->MethodAddress(V.Text);
        if (Method == nullptr)
          throw EFormError(FSource, V.Line,
                           Tr("method %1 (property %2) does not exist in class %3",
                              {V.Text, P.FullName(), FRoot->ClassName()}));
        Guard(P.Line, Context, [&] { Prop.SetEvent(*Target, V.Text, *Method); });
        break;
      }
    }
  }

  void ReadCollection(TPersistent& Target, const TPropInfo& Prop, const std::string& Where,
                      const TValueNode& V) {
    TCollection* Collection = nullptr;
    // The property must hold a live TCollection.
    Guard(V.Line, "cannot read " + Where,
          [&] { Collection = dynamic_cast<TCollection*>(Prop.GetObj(Target)); });
    if (Collection == nullptr) throw EFormError(FSource, V.Line, Tr("%1 is not a collection", {Where}));
    Collection->BeginUpdate();
    try {
      // Existing items are removed first, so the stored items replace them rather than add to
      // them.
      Guard(V.Line, "cannot clear " + Where, [&] { Collection->Clear(); });
      for (size_t I = 0; I < V.Items.size(); ++I) {
        TCollectionItem* Item = nullptr;
        Guard(V.Items[I].Line, "cannot add an item to " + Where, [&] { Item = Collection->Add(); });
        // The item is known by its collection and ID while its properties are read, so fixups made
        // inside record it.
        FItems.emplace_back(Collection, Item->ID());
        ApplyProps(*Item, Where + "[" + IntToStr(static_cast<int64_t>(I)) + "]", V.Items[I].Props);
        FItems.pop_back();
      }
    } catch (...) {
      // EndUpdate still runs on failure; the original error is rethrown, not one from EndUpdate.
      Collection->EndUpdate();
      throw;
    }
    Guard(V.Line, "cannot update " + Where, [&] { Collection->EndUpdate(); });
  }

  const std::string& FSource;
  TComponent* FRoot = nullptr;
  std::vector<std::pair<TComponent*, int>> FAll;  // root first, then created components, stored order
  // Every component this load created, for DestroyCreated.
  std::set<TComponent*> FCreated;
  std::vector<TFixup> FFixups;
  // Pushed and popped around each item's properties, so it grows only with nesting.
  TItemChain FItems;  // the items whose properties are being read, outermost first
};

}  // namespace

void ReadRootComponent(TComponent* Root, const std::string& Text, const std::string& SourceName) {
  // Without a root there is nowhere to read into.
  if (Root == nullptr) throw EReadError(SourceName + ": no root component to read into");
  TObjectNode Tree = ParseFormText(Text, SourceName);
  // The text's class must match the root's class, in any letter case.
  if (!SameText(Tree.ClassName, Root->ClassName()))
    throw EFormError(SourceName, Tree.Line,
                     "the definition is of class " + Tree.ClassName + ", the root is a " + Root->ClassName());
  // The whole tree is checked against the live root before anything changes.
  TTreeCheck(SourceName, Root).Run(Tree, Root->ClassType());

  std::set<TComponent*> OwnedBefore;
  // Snapshot of the root's components, used to tell added ones apart after a failure.
  for (int I = 0; I < Root->ComponentCount(); ++I) OwnedBefore.insert(Root->Components(I));
  const std::string OldName = Root->Name();
  TLoader Loader(SourceName);
  Loader.SetRoot(Root, Tree.Line);
  // The root is in the loading state before it is renamed or given properties.
  Root->SetLoading(true);
  try {
    if (!Tree.Name.empty())
      Loader.Guard(Tree.Line, "cannot name the root", [&] { Root->SetName(Tree.Name); });
    Loader.ApplyProps(*Root, ObjectLabel(*Root), Tree.Props);
    Loader.CreateChildren(Tree, Root);
    Loader.Finish();
  } catch (...) {
    // Frees what the load added, leaves the loading state and restores the old name before
    // rethrowing.
    Loader.DestroyCreated(Root, OwnedBefore);
    Root->SetLoading(false);
    try {
      Root->SetName(OldName);
    } catch (const Exception&) {
      // The old name was valid before; if it no longer is, the root keeps the stored one.
    }
    throw;
  }
}

TComponent* ReadComponent(const std::string& Text, TComponent* Owner, const std::string& SourceName) {
  TObjectNode Tree = ParseFormText(Text, SourceName);
  const TClassInfo* Info = FindClass(Tree.ClassName);
  if (Info == nullptr)
    throw EFormError(SourceName, Tree.Line, "class " + Tree.ClassName + " is not registered");
  if (!Info->CreateComponent)
    throw EFormError(SourceName, Tree.Line, "class " + Tree.ClassName + " is not a component class");
  // No existing root: methods and existing names cannot be checked yet and are left to the load.
  TTreeCheck(SourceName, nullptr).Run(Tree, *Info);

  TLoader Loader(SourceName);
  TComponent* Top = nullptr;
  try {
    // If creation fails, Top stays nullptr and the delete below does nothing.
    Loader.CreateObject(Tree, Owner, Top);
    Loader.SetRoot(Top, Tree.Line);
    Loader.ApplyProps(*Top, ObjectLabel(*Top), Tree.Props);
    Loader.CreateChildren(Tree, Top);
    Loader.Finish();
  } catch (...) {
    // Nested objects are created with Top as their owner; only Top is deleted here.
    delete Top;
    throw;
  }
  return Top;
}

}  // namespace qf
