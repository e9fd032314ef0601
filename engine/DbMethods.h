// Stored procedures and triggers that an application hands to the record engine.
//
// TDbMethods is the collection of TDbProcItem that a data set owns (its owner is the data set).
// Each item is a procedure or, with BeATrigger, a trigger that the engine runs at TriggerTime by
// calling OnExecuteProc. Each item owns a TDbProcParams collection of TDbProcParamItem; that
// collection names the data set (the owner of the item's collection) as its owner for streaming,
// but the item creates and frees it.
//
// Every item and parameter keeps a display name, rebuilt when one of the properties it shows is
// written. Assign copies values only and keeps the old display name until the next such write.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/Collection.h"
#include "platform/toolkit/Events.h"

namespace qf {

struct TEnumInfo;
class TDbProcItem;

// Whether a procedure's parameter is handed in (pmInput) or carries a result back (pmResult).
enum TProcParamIOType : uint8_t { pmInput, pmResult };

// When the engine runs a trigger: before or after an insert, edit, delete or post; trgDisabled
// never.
enum TCallTriggerTiming : uint8_t {
  trgDisabled,
  trgBeforeInsert,
  trgAfterInsert,
  trgBeforeEdit,
  trgAfterEdit,
  trgBeforeDelete,
  trgAfterDelete,
  trgBeforePost,
  trgAfterPost
};

// The name table of TProcParamIOType, as stored forms write it ("pmInput", "pmResult").
const TEnumInfo& ProcParamIOTypeInfo();
// The name table of TCallTriggerTiming, as stored forms write it ("trgBeforePost", ...).
const TEnumInfo& CallTriggerTimingInfo();

// Sender: the item being run; CallUser: the engine's access user; AbortNextStep: set by a
// before-trigger to stop the step it guards.
using TDbProcItemEvent = TEvent<TDbProcItem*, std::string, bool&>;

// One parameter of a procedure: a description, a value (text) and its direction.
class TDbProcParamItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  // Creates the parameter at the end of Collection (which owns it), as an input without a
  // description.
  explicit TDbProcParamItem(TCollection* Collection);
  ~TDbProcParamItem() override;

  // Copies description, value and direction from another parameter; any other Source as the
  // collection item does (EConvertError).
  void Assign(TPersistent* Source) override;
  // "< Input > Param : <description>" or "( Result ) Param : <description>" ("NewProcParam" for
  // an empty description).
  std::string GetDisplayName() const override;
  // Replaces the display name until the next write of Descrip or InOutType.
  void SetDisplayName(const std::string& Value) override;

  // The parameter's description.
  const std::string& Descrip() const { return FDescrip; }
  void SetDescrip(const std::string& Value);
  // The parameter's value; the engine does not read it, the program does.
  const std::string& Value() const { return FValue; }
  void SetValue(const std::string& Value);
  // Input or result; pmInput by default.
  TProcParamIOType InOutType() const { return FInOutType; }
  void SetInOutType(TProcParamIOType Value);

 private:
  std::string BuildDisplayName() const;

  std::string FDisplayText;
  std::string FDescrip;
  std::string FValue;
  TProcParamIOType FInOutType = pmInput;
};

// The parameters of one procedure (TDbProcParamItem); the procedure item creates and frees it.
class TDbProcParams : public TOwnedCollection {
  T_DECLARE_CLASS()

 public:
  // An empty collection whose owner, for streaming, is AOwner (the data set).
  explicit TDbProcParams(TPersistent* AOwner);

  // Appends a new parameter and returns it (owned by the collection).
  TDbProcParamItem* Add();
  // The parameter at Index (from 0); throws EListError when Index is out of range.
  TDbProcParamItem* Items(int Index) const;
};

// One procedure or trigger of a data set (an item of TDbMethods).
class TDbProcItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  // Creates the item at the end of Collection (which owns it): a procedure without a
  // description, with an empty parameter collection of its own.
  explicit TDbProcItem(TCollection* Collection);
  // Frees the parameter collection.
  ~TDbProcItem() override;

  // Copies description, trigger flag, timing, parameters and OnExecuteProc from another item;
  // any other Source as the collection item does (EConvertError).
  void Assign(TPersistent* Source) override;
  // "DB Procedure : <description>( )" or "DB Trigger - <timing> <description>( )".
  std::string GetDisplayName() const override;
  // Replaces the display name until the next write of a property it shows.
  void SetDisplayName(const std::string& Value) override;

  // The description; a refused step's error names the trigger by it.
  const std::string& ProcDescrip() const { return FProcDescrip; }
  void SetProcDescrip(const std::string& Value);
  // True: a trigger, run by the engine at TriggerTime. False: a procedure, which the engine
  // never runs itself.
  bool BeATrigger() const { return FBeATrigger; }
  void SetBeATrigger(bool Value);
  // When the trigger runs; trgDisabled (the default) never.
  TCallTriggerTiming TriggerTime() const { return FTriggerTime; }
  void SetTriggerTime(TCallTriggerTiming Value);
  // The item's parameters (owned by the item).
  TDbProcParams* ProcParams() const { return FProcParams; }
  // Copies the given parameters into the item's own collection (the item keeps owning it).
  void SetProcParams(TDbProcParams* Value);

  // What the trigger or procedure does (see TDbProcItemEvent); the engine runs a copy of it, so
  // the handler may free its own item. A trigger reads the record being inserted or edited (in a
  // before-post trigger: the values about to be stored, the bound controls' included) with the
  // data set's PendingValue; FieldByName reads the stored current record, not the values being
  // posted. An exception the handler throws passes to the caller of the step; a before-trigger
  // that sets AbortNextStep makes the step throw EEngineError ("Trigger "<description>"
  // (BeforePost) stopped the post; nothing was changed").
  TDbProcItemEvent OnExecuteProc;

 private:
  std::string BuildDisplayName() const;

  std::string FDisplayText;
  std::string FProcDescrip;
  bool FBeATrigger = false;
  TCallTriggerTiming FTriggerTime = trgDisabled;
  TDbProcParams* FProcParams = nullptr;  // owned
};

// The procedures and triggers of a data set (TDbProcItem), owned by the data set.
class TDbMethods : public TOwnedCollection {
  T_DECLARE_CLASS()

 public:
  // An empty collection owned by AOwner (the data set); Add() appends a TDbProcItem.
  explicit TDbMethods(TPersistent* AOwner);
  ~TDbMethods() override;
};

}  // namespace qf
