// Small streamable classes for the form reader and writer tests and the reader's fuzz target.
//
// TSample publishes one property of every kind; TSampleItem is its collection item, TSampleFont
// its sub-object. TRecorder nests under other recorders (its parent component) and writes what
// happens to it into StreamLog(): construction, insertion notices, property writes, the parent it
// is given and Loaded. A recorder with Pending set while loading behaves like a component that
// defers an action to the next insertion it hears of, as a data set defers its activation.
// TSampleRoot plays the form: it publishes the methods that events bind to and logs its own
// notices.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/Collection.h"
#include "platform/toolkit/Component.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

namespace streaming_fixture {

// TShade is a plain enumeration; TStyle names the members of TSample's Styles set, which is held
// in a uint32_t.
enum TShade { shNone, shLight, shDark };
enum TStyle { stBold, stItalic, stUnderline };

// Each description is built once, on the first call, as a function-local static, so every property
// refers to the same object; the names are listed in the enumeration's order, so a name's position
// matches its value (shNone is 0).
inline const TEnumInfo& ShadeInfo() {
  static const TEnumInfo I{"TShade", {"shNone", "shLight", "shDark"}};
  return I;
}
inline const TEnumInfo& StyleInfo() {
  static const TEnumInfo I{"TStyle", {"stBold", "stItalic", "stUnderline"}};
  return I;
}

// One entry of the log; names are looked up when the log is printed, because a component is
// inserted (and logged) before the reader gives it its name.
struct TLogEntry {
  // Only a pointer is kept, and FormatLog reads Name() through it, so the log must be printed
  // while every component it mentions is still alive.
  const TComponent* Who;
  std::string What;
  // The second component an entry is about, or null when there is none; it is printed in
  // parentheses.
  const TComponent* Other;
  // Taken from IsLoading() at the moment of logging, so later changes of state leave the entry as
  // it was.
  bool WhoLoading;
};

// One log for the whole process, shared by every fixture class; the load order tests clear it in
// SetUp and TearDown.
inline std::vector<TLogEntry>& StreamLog() {
  static std::vector<TLogEntry> L;
  return L;
}

// Who must not be null, because its loading state is read here.
inline void Log(const TComponent* Who, std::string What, const TComponent* Other = nullptr) {
  StreamLog().push_back({Who, std::move(What), Other, Who->IsLoading()});
}

// "Who.What(Other)" entries joined by "; "; an entry made while Who was not loading ends in '!'.
inline std::string FormatLog() {
  std::string S;
  for (const TLogEntry& E : StreamLog()) {
    if (!S.empty()) S += "; ";
    // For example, the entry {A, "Peer", C, loading} prints "A.Peer(C)", and the same entry made
    // outside loading prints "A.Peer(C)!".
    S += E.Who->Name() + "." + E.What;
    if (E.Other != nullptr) S += "(" + E.Other->Name() + ")";
    if (!E.WhoLoading) S += "!";
  }
  return S;
}

// A persistent that is not a component, so it has neither name nor owner; it is read and written
// only through TSample's Font property.
class TSampleFont : public TPersistent {
  T_DECLARE_CLASS()

 public:
  int Height() const { return FHeight; }
  void SetHeight(int V) { FHeight = V; }
  bool Bold() const { return FBold; }
  void SetBold(bool V) { FBold = V; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& V) { FName = V; }

 private:
  int FHeight = 0;
  bool FBold = false;
  std::string FName;
};

inline const TClassInfo& TSampleFont::StaticClass() {
  static const TClassInfo Info = [] {
    // The integer and boolean properties get defaults (0 and false); the string property is given
    // none.
    TClassInfo I{"TSampleFont", &TPersistent::StaticClass(), {}, {}, {}};
    I.Props = {
        IntProperty<TSampleFont>("Height", &TSampleFont::Height, &TSampleFont::SetHeight, 0),
        BoolProperty<TSampleFont>("Bold", &TSampleFont::Bold, &TSampleFont::SetBold, false),
        StringProperty<TSampleFont>("Name", &TSampleFont::Name, &TSampleFont::SetName),
    };
    return I;
  }();
  return Info;
}

class TSampleItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  using TCollectionItem::TCollectionItem;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  int Width() const { return FWidth; }
  void SetWidth(int V) { FWidth = V; }
  TShade Shade() const { return FShade; }
  void SetShade(TShade V) { FShade = V; }
  TComponent* Link() const { return FLink; }
  void SetLink(TComponent* V) { FLink = V; }

  // An event held by a collection item rather than by a component; the root's published methods,
  // such as DoPick, are what it can be bound to.
  TNotifyEvent OnPick;

 private:
  std::string FCaption;
  int FWidth = 0;
  TShade FShade = shNone;
  TComponent* FLink = nullptr;
};

inline const TClassInfo& TSampleItem::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TSampleItem", &TCollectionItem::StaticClass(), {}, {}, {}};
    // The factory a collection uses to make an item of this class; the item is constructed on the
    // collection that asks for it.
    I.CreateItem = [](TCollection* C) { return new TSampleItem(C); };
    I.Props = {
        StringProperty<TSampleItem>("Caption", &TSampleItem::Caption, &TSampleItem::SetCaption),
        IntProperty<TSampleItem>("Width", &TSampleItem::Width, &TSampleItem::SetWidth, 0),
        EnumProperty<TSampleItem, TShade>("Shade", ShadeInfo(), &TSampleItem::Shade, &TSampleItem::SetShade,
                                          shNone),
        ComponentProperty<TSampleItem, TComponent>("Link", &TSampleItem::Link, &TSampleItem::SetLink),
        EventProperty<TSampleItem>("OnPick", &TSampleItem::OnPick),
    };
    return I;
  }();
  return Info;
}

class TSample : public TComponent {
  T_DECLARE_CLASS()

 public:
  // FItems is given this object as owner and TSampleItem's description, so it makes TSampleItem
  // entries.
  explicit TSample(TComponent* AOwner) : TComponent(AOwner), FItems(this, TSampleItem::StaticClass()) {}

  int Count() const { return FCount; }
  // A negative value throws Exception and leaves FCount unchanged; when the value comes from a
  // stream, the throw reaches the reader.
  void SetCount(int V) {
    if (V < 0) throw Exception("Count cannot be negative");
    FCount = V;
  }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V) { FEnabled = V; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  int Color() const { return FColor; }
  void SetColor(int V) { FColor = V; }
  TShade Shade() const { return FShade; }
  void SetShade(TShade V) { FShade = V; }
  uint32_t Styles() const { return FStyles; }
  void SetStyles(uint32_t V) { FStyles = V; }
  TStrings* Lines() { return &FLines; }
  // Assign copies the strings of the given list into FLines; the pointer itself is not kept, and
  // Lines() always hands out the owned list.
  void SetLines(TStrings* V) { FLines.Assign(V); }
  TOwnedCollection* Items() { return &FItems; }
  TSampleFont* Font() { return &FFont; }
  TSample* Buddy() const { return FBuddy; }
  // Stops notices from the old buddy unless that buddy is this object itself, then asks the new
  // one for a free notification, so Notification can clear FBuddy when the buddy goes; a null
  // value only clears the reference.
  void SetBuddy(TSample* V) {
    if (FBuddy != nullptr && FBuddy != this) FBuddy->RemoveFreeNotification(this);
    FBuddy = V;
    if (V != nullptr) V->FreeNotification(this);
  }
  // Published but never stored: the writer must leave it out.
  int Secret() const { return FSecret; }
  void SetSecret(int V) { FSecret = V; }

  TNotifyEvent OnChange;

  // The base class runs first; then FBuddy is cleared when the buddy is removed, so Buddy() does
  // not return a component that is being freed.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
  }

 private:
  int FCount = 0;
  bool FEnabled = true;
  std::string FCaption;
  int FColor = 0;
  TShade FShade = shNone;
  uint32_t FStyles = 0;
  TStringList FLines;
  TOwnedCollection FItems;
  TSampleFont FFont;
  TSample* FBuddy = nullptr;
  int FSecret = 0;
};

inline const TClassInfo& TSample::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TSample", &TComponent::StaticClass(), {}, {}, {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TSample(AOwner); };
    // Secret is built apart from the table so that its IsStored can be set before it is placed in
    // I.Props.
    TPropInfo Secret = IntProperty<TSample>("Secret", &TSample::Secret, &TSample::SetSecret);
    // ComponentProperty<TSample, TSample> would ask for this very description while it is being
    // built; the class of the reference is filled in by hand instead.
    TPropInfo Buddy = ComponentProperty<TSample, TComponent>(
        "Buddy", &TSample::Buddy, [](TSample& S, TComponent* V) { S.SetBuddy(dynamic_cast<TSample*>(V)); });
    // Only the address of Info is taken while Info is still being initialised; nothing is read
    // through it at this point.
    Buddy.ObjectClass = &Info;
    // Two of its values have names, as colours do.
    TPropInfo Color = IntProperty<TSample>("Color", &TSample::Color, &TSample::SetColor, 0);
    // Names are compared regardless of case, so "clred" reads as 255; any other identifier returns
    // false and leaves Value untouched.
    Color.IdentToInt = [](const std::string& Ident, int64_t& Value) {
      if (SameText(Ident, "clBlack"))
        Value = 0;
      else if (SameText(Ident, "clRed"))
        Value = 255;
      else
        return false;
      return true;
    };
    // The reverse mapping: only 0 and 255 have names, so 255 gives "clRed", while any other value
    // returns false and gets no name.
    Color.IntToIdent = [](int64_t Value, std::string& Ident) {
      if (Value != 0 && Value != 255) return false;
      Ident = Value == 0 ? "clBlack" : "clRed";
      return true;
    };
    // Returns false for every object, whatever value FSecret holds.
    Secret.IsStored = [](TPersistent&) { return false; };
    I.Props = {
        IntProperty<TSample>("Count", &TSample::Count, &TSample::SetCount, 0),
        BoolProperty<TSample>("Enabled", &TSample::Enabled, &TSample::SetEnabled, true),
        StringProperty<TSample>("Caption", &TSample::Caption, &TSample::SetCaption),
        Color,
        EnumProperty<TSample, TShade>("Shade", ShadeInfo(), &TSample::Shade, &TSample::SetShade, shNone),
        SetProperty<TSample>("Styles", StyleInfo(), &TSample::Styles, &TSample::SetStyles, 0u),
        StringsProperty<TSample>("Lines", &TSample::Lines, &TSample::SetLines),
        CollectionProperty<TSample>("Items", &TSample::Items),
        PersistentProperty<TSample>("Font", &TSample::Font),
        Buddy,
        Secret,
        EventProperty<TSample>("OnChange", &TSample::OnChange),
    };
    return I;
  }();
  return Info;
}

class TRecorder : public TComponent {
  T_DECLARE_CLASS()

 public:
  // The base constructor has already inserted this component into its owner before this body runs,
  // so the owner's insertion entry comes before "create", as in "Root.insert(A); A.create".
  explicit TRecorder(TComponent* AOwner) : TComponent(AOwner) { Log(this, "create"); }

  int Tag() const { return FTag; }
  void SetTag(int V) {
    FTag = V;
    Log(this, "Tag=" + IntToStr(V));
  }
  bool Pending() const { return FPending; }
  void SetPending(bool V) {
    // Like a data set's Active: while loading the action waits for the next insertion.
    FPending = V && IsLoading();
    // For example, Pending = True read from a stream logs "deferred"; set to true outside loading,
    // it logs "now" and FPending stays false; false logs "off".
    Log(this, std::string("Pending=") + (FPending ? "deferred" : V ? "now" : "off"));
  }
  TComponent* Peer() const { return FPeer; }
  void SetPeer(TComponent* V) {
    FPeer = V;
    // Only the new peer is asked for a free notification, so Notification can clear FPeer when
    // that peer is removed.
    if (V != nullptr) V->FreeNotification(this);
    Log(this, "Peer", V);
  }
  bool InheritLoaded() const { return FInheritLoaded; }
  void SetInheritLoaded(bool V) { FInheritLoaded = V; }
  bool Activated() const { return FActivated; }

  TComponent* GetParentComponent() const override { return FParent; }
  // The value is logged as given, but it is kept only if it is a recorder; "A.parent(Root)" is
  // logged, yet FParent stays null because Root is a TSampleRoot.
  void SetParentComponent(TComponent* Value) override {
    Log(this, "parent", Value);
    FParent = dynamic_cast<TRecorder*>(Value);  // only recorders hold children
    if (FParent != nullptr) FParent->FreeNotification(this);
  }
  // Its own children; as the root, like a form, also the components that have no parent.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override {
    // Goes through Root's owned components in owner order; a component is passed to Proc if this
    // recorder is its parent component or, when this recorder is the root, if the component has no
    // parent.
    for (int I = 0; I < Root->ComponentCount(); ++I) {
      TComponent* C = Root->Components(I);
      if (C->GetParentComponent() == this || (Root == this && !C->HasParent())) Proc(C);
    }
  }

  // Removal notices clear references and are not logged; any other notice is logged as an
  // insertion. The first insertion heard while pending and loading sets FActivated, once only: in
  // the load order test, A activates on hearing B, while C, the last component, hears no insertion
  // after it.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
      if (AComponent == FPeer) FPeer = nullptr;
      if (AComponent == FParent) FParent = nullptr;
      return;
    }
    Log(this, "insert", AComponent);
    if (FPending && IsLoading() && !FActivated) {
      FActivated = true;
      Log(this, "activate");
    }
  }

  // With InheritLoaded false, TComponent::Loaded is skipped; the load order test checks that the
  // loading state is cleared all the same.
  void Loaded() override {
    Log(this, "Loaded");
    if (FInheritLoaded) TComponent::Loaded();
  }

 private:
  int FTag = 0;
  bool FPending = false;
  bool FActivated = false;
  bool FInheritLoaded = true;
  TComponent* FPeer = nullptr;
  TRecorder* FParent = nullptr;
};

inline const TClassInfo& TRecorder::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TRecorder", &TComponent::StaticClass(), {}, {}, {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TRecorder(AOwner); };
    I.Props = {
        IntProperty<TRecorder>("Tag", &TRecorder::Tag, &TRecorder::SetTag, 0),
        BoolProperty<TRecorder>("Pending", &TRecorder::Pending, &TRecorder::SetPending, false),
        ComponentProperty<TRecorder, TComponent>("Peer", &TRecorder::Peer, &TRecorder::SetPeer),
        BoolProperty<TRecorder>("InheritLoaded", &TRecorder::InheritLoaded, &TRecorder::SetInheritLoaded,
                                true),
    };
    return I;
  }();
  return Info;
}

class TSampleRoot : public TComponent {
  T_DECLARE_CLASS()

 public:
  // Two published methods count their calls on this root; WrongShape takes an int instead of a
  // TObject*, so its signature does not match the events' handlers.
  explicit TSampleRoot(TComponent* AOwner) : TComponent(AOwner) {
    PublishMethod("DoChange", std::function<void(TObject*)>([this](TObject*) { ++ChangeCalls; }));
    PublishMethod("DoPick", std::function<void(TObject*)>([this](TObject*) { ++PickCalls; }));
    PublishMethod("WrongShape", std::function<void(int)>([](int) {}));
  }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) {
    FCaption = V;
    Log(this, "Caption=" + V);
  }
  TComponent* Focus() const { return FFocus; }
  void SetFocus(TComponent* V) { FFocus = V; }

  // Insertions are logged before the base class runs; FFocus is cleared on removal so Focus() does
  // not point at a component that is being freed.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opInsert) Log(this, "insert", AComponent);
    if (Operation == opRemove && AComponent == FFocus) FFocus = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
  // Logged before the base class runs; in the load order test the entry "Root.Loaded" carries no
  // '!', so Root is still loading at that point.
  void Loaded() override {
    Log(this, "Loaded");
    TComponent::Loaded();
  }

  int ChangeCalls = 0;
  int PickCalls = 0;

 private:
  std::string FCaption;
  TComponent* FFocus = nullptr;
};

inline const TClassInfo& TSampleRoot::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TSampleRoot", &TComponent::StaticClass(), {}, {}, {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TSampleRoot(AOwner); };
    I.Props = {
        StringProperty<TSampleRoot>("Caption", &TSampleRoot::Caption, &TSampleRoot::SetCaption),
        ComponentProperty<TSampleRoot, TComponent>("Focus", &TSampleRoot::Focus, &TSampleRoot::SetFocus),
    };
    return I;
  }();
  return Info;
}

// Registers the three component classes so that the class names in a stored form, such as "object
// A: TRecorder", can be turned into objects; TSampleFont and TSampleItem are reached only through
// properties and are not registered here.
inline void RegisterFixtureClasses() {
  RegisterClasses({&TSample::StaticClass(), &TRecorder::StaticClass(), &TSampleRoot::StaticClass()});
}

}  // namespace streaming_fixture
