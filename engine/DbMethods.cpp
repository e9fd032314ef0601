/*
 * Implements the procedure, trigger and parameter collections that stored forms stream. Each class
 * info lists properties whose setters are the public ones, and a CreateItem factory through which
 * a collection given that info makes its items. Every setter of a shown property rebuilds the
 * cached display text with BuildDisplayName, and GetDisplayName only returns that cache. A
 * procedure item creates its parameter collection in its constructor and deletes it in its
 * destructor. Assign copies stored values without the display text and, for procedures, rebuilds
 * the parameter list item by item.
 */
#include "engine/DbMethods.h"

#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {

// The moments' labels are padded to a twelve-character name; the disabled one is not.
const char* const TriggerLabels[] = {
    "[ *Disabled* ] : ", "[ BeforeInsert ] : ", "[ AfterInsert  ] : ",
    "[ BeforeEdit   ] : ", "[ AfterEdit    ] : ", "[ BeforeDelete ] : ",
    "[ AfterDelete  ] : ", "[ BeforePost   ] : ", "[ AfterPost    ] : ",
};

}  // namespace

// Built on the first call and kept for the program's life; the names follow the enumerators'
// order.
const TEnumInfo& ProcParamIOTypeInfo() {
  static const TEnumInfo Info{"TProcParamIOType", {"pmInput", "pmResult"}};
  return Info;
}

// Nine names, one per enumerator in declaration order, as TriggerLabels also has.
const TEnumInfo& CallTriggerTimingInfo() {
  static const TEnumInfo Info{"TCallTriggerTiming",
                              {"trgDisabled", "trgBeforeInsert", "trgAfterInsert", "trgBeforeEdit", "trgAfterEdit",
                               "trgBeforeDelete", "trgAfterDelete", "trgBeforePost", "trgAfterPost"}};
  return Info;
}

// ---- TDbProcParamItem ---------------------------------------------------------------------------

const TClassInfo& TDbProcParamItem::StaticClass() {
  // The info is built once, by a lambda run on the first call; its parent is the collection item's
  // class.
  static const TClassInfo Info = [] {
    using C = TDbProcParamItem;
    TClassInfo I{"TDbProcParamItem", &TCollectionItem::StaticClass(), {}, {}, {}};
    I.Props = {
        StringProperty<C>("Descrip", &C::Descrip, &C::SetDescrip),
        StringProperty<C>("Value", &C::Value, &C::SetValue),
        EnumProperty<C, TProcParamIOType>("InOutType", ProcParamIOTypeInfo(), &C::InOutType, &C::SetInOutType,
                                          pmInput),
    };
    // The factory through which a collection given this class info makes its items, as
    // TDbProcParams is.
    I.CreateItem = [](TCollection* Collection) { return new TDbProcParamItem(Collection); };
    return I;
  }();
  return Info;
}

TDbProcParamItem::TDbProcParamItem(TCollection* Collection) : TCollectionItem(Collection) {
  FInOutType = pmInput;
  // A new parameter shows "< Input > Param : NewProcParam".
  FDisplayText = BuildDisplayName();
}

TDbProcParamItem::~TDbProcParamItem() = default;

std::string TDbProcParamItem::BuildDisplayName() const {
  // For example, pmResult with description "Total" gives "( Result ) Param : Total".
  std::string Text = FInOutType == pmResult ? "( Result ) " : "< Input > ";
  Text += "Param : ";
  Text += FDescrip.empty() ? std::string("NewProcParam") : FDescrip;
  return Text;
}

std::string TDbProcParamItem::GetDisplayName() const { return FDisplayText; }

void TDbProcParamItem::SetDisplayName(const std::string& Value) { FDisplayText = Value; }

void TDbProcParamItem::SetDescrip(const std::string& Value) {
  FDescrip = Value;
  SetDisplayName(BuildDisplayName());
}

// Value is not part of the display name, so nothing is rebuilt here.
void TDbProcParamItem::SetValue(const std::string& Value) { FValue = Value; }

void TDbProcParamItem::SetInOutType(TProcParamIOType Value) {
  FInOutType = Value;
  SetDisplayName(BuildDisplayName());
}

void TDbProcParamItem::Assign(TPersistent* Source) {
  // dynamic_cast gives nullptr for a source of any other class, and for a null source, which then
  // go to the base Assign.
  auto* Other = dynamic_cast<TDbProcParamItem*>(Source);
  if (Other == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  FDescrip = Other->FDescrip;
  FValue = Other->FValue;
  FInOutType = Other->FInOutType;
}

// ---- TDbProcParams ------------------------------------------------------------------------------

const TClassInfo& TDbProcParams::StaticClass() {
  // This collection adds no properties of its own to its parent's info.
  static const TClassInfo Info{"TDbProcParams", &TOwnedCollection::StaticClass(), {}, {}, {}};
  return Info;
}

// Items are made from TDbProcParamItem's class info, which is what lets Add and Items cast their
// results.
TDbProcParams::TDbProcParams(TPersistent* AOwner) : TOwnedCollection(AOwner, TDbProcParamItem::StaticClass()) {}

TDbProcParamItem* TDbProcParams::Add() { return static_cast<TDbProcParamItem*>(TCollection::Add()); }

TDbProcParamItem* TDbProcParams::Items(int Index) const {
  return static_cast<TDbProcParamItem*>(TCollection::Items(Index));
}

// ---- TDbProcItem --------------------------------------------------------------------------------

const TClassInfo& TDbProcItem::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TDbProcItem;
    TClassInfo I{"TDbProcItem", &TCollectionItem::StaticClass(), {}, {}, {}};
    // TriggerTime, BeATrigger and ProcDescrip each rebuild the display name on their own, so the
    // order they are read in does not change the final text.
    I.Props = {
        EnumProperty<C, TCallTriggerTiming>("TriggerTime", CallTriggerTimingInfo(), &C::TriggerTime,
                                            &C::SetTriggerTime, trgDisabled),
        BoolProperty<C>("BeATrigger", &C::BeATrigger, &C::SetBeATrigger, false),
        StringProperty<C>("ProcDescrip", &C::ProcDescrip, &C::SetProcDescrip),
        CollectionProperty<C>("ProcParams", &C::ProcParams),
        EventProperty<C>("OnExecuteProc", &C::OnExecuteProc),
    };
    I.CreateItem = [](TCollection* Collection) { return new TDbProcItem(Collection); };
    return I;
  }();
  return Info;
}

// A new item shows "DB Procedure : NewProcedure( )". Its parameter collection names the data set
// (the owner of the collection this item joins), or nothing for a null collection, as its owner.
TDbProcItem::TDbProcItem(TCollection* Collection) : TCollectionItem(Collection) {
  FDisplayText = BuildDisplayName();
  FProcParams = new TDbProcParams(Collection != nullptr ? Collection->GetOwner() : nullptr);
}

// Deleting the collection also frees the parameters it holds.
TDbProcItem::~TDbProcItem() { delete FProcParams; }

std::string TDbProcItem::BuildDisplayName() const {
  // TriggerLabels is indexed by the timing value. For example, trgBeforePost with description
  // "Check" gives "DB Trigger - [ BeforePost   ] : Check( )".
  std::string Text = FBeATrigger ? std::string("DB Trigger - ") + TriggerLabels[FTriggerTime] : "DB Procedure : ";
  if (!FProcDescrip.empty())
    Text += FProcDescrip + "( )";
  else
    Text += FBeATrigger ? "NewTrigger( )" : "NewProcedure( )";
  return Text;
}

std::string TDbProcItem::GetDisplayName() const { return FDisplayText; }

void TDbProcItem::SetDisplayName(const std::string& Value) { FDisplayText = Value; }

void TDbProcItem::SetProcDescrip(const std::string& Value) {
  FProcDescrip = Value;
  SetDisplayName(BuildDisplayName());
}

void TDbProcItem::SetBeATrigger(bool Value) {
  FBeATrigger = Value;
  SetDisplayName(BuildDisplayName());
}

void TDbProcItem::SetTriggerTime(TCallTriggerTiming Value) {
  FTriggerTime = Value;
  SetDisplayName(BuildDisplayName());
}

void TDbProcItem::SetProcParams(TDbProcParams* Value) {
  // Hands Value to the item's own collection's Assign instead of replacing the pointer, so
  // ProcParams() keeps returning the same collection. Passing that same collection does nothing.
  if (Value != FProcParams) FProcParams->Assign(Value);
}

void TDbProcItem::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TDbProcItem*>(Source);
  if (Other == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Without this guard, the clearing loop below would delete the very parameters it is about to
  // copy.
  if (Other == this) return;
  FProcDescrip = Other->FProcDescrip;
  FBeATrigger = Other->FBeATrigger;
  FTriggerTime = Other->FTriggerTime;
  while (FProcParams->Count() > 0) FProcParams->Delete(0);
  // Each copy is made by Add and then Assign. Because Assign does not carry the display text,
  // copied parameters show "NewProcParam" until their description or direction is next set.
  for (int I = 0; I < Other->FProcParams->Count(); ++I) FProcParams->Add()->Assign(Other->FProcParams->Items(I));
  // The handler is copied, so both items run the same code.
  OnExecuteProc = Other->OnExecuteProc;
}

// ---- TDbMethods ---------------------------------------------------------------------------------

const TClassInfo& TDbMethods::StaticClass() {
  static const TClassInfo Info{"TDbMethods", &TOwnedCollection::StaticClass(), {}, {}, {}};
  return Info;
}

// Add() on this collection makes TDbProcItem objects through that class info.
TDbMethods::TDbMethods(TPersistent* AOwner) : TOwnedCollection(AOwner, TDbProcItem::StaticClass()) {}

TDbMethods::~TDbMethods() = default;

}  // namespace qf
