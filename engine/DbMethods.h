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

struct TEnumInfo;
class TDbProcItem;

enum TProcParamIOType : uint8_t { pmInput, pmResult };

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

// Name tables of the two enumerations, as stored forms write them.
const TEnumInfo& ProcParamIOTypeInfo();
const TEnumInfo& CallTriggerTimingInfo();

// Sender: the item being run; CallUser: the engine's access user; AbortNextStep: set by a
// before-trigger to stop the step it guards.
using TDbProcItemEvent = TEvent<TDbProcItem*, std::string, bool&>;

class TDbProcParamItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  explicit TDbProcParamItem(TCollection* Collection);
  ~TDbProcParamItem() override;

  void Assign(TPersistent* Source) override;
  std::string GetDisplayName() const override;
  void SetDisplayName(const std::string& Value) override;

  const std::string& Descrip() const { return FDescrip; }
  void SetDescrip(const std::string& Value);
  const std::string& Value() const { return FValue; }
  void SetValue(const std::string& Value);
  TProcParamIOType InOutType() const { return FInOutType; }
  void SetInOutType(TProcParamIOType Value);

 private:
  std::string BuildDisplayName() const;

  std::string FDisplayText;
  std::string FDescrip;
  std::string FValue;
  TProcParamIOType FInOutType = pmInput;
};

class TDbProcParams : public TOwnedCollection {
  T_DECLARE_CLASS()

 public:
  explicit TDbProcParams(TPersistent* AOwner);

  TDbProcParamItem* Add();
  TDbProcParamItem* Items(int Index) const;
};

class TDbProcItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  explicit TDbProcItem(TCollection* Collection);
  ~TDbProcItem() override;

  void Assign(TPersistent* Source) override;
  std::string GetDisplayName() const override;
  void SetDisplayName(const std::string& Value) override;

  const std::string& ProcDescrip() const { return FProcDescrip; }
  void SetProcDescrip(const std::string& Value);
  bool BeATrigger() const { return FBeATrigger; }
  void SetBeATrigger(bool Value);
  TCallTriggerTiming TriggerTime() const { return FTriggerTime; }
  void SetTriggerTime(TCallTriggerTiming Value);
  TDbProcParams* ProcParams() const { return FProcParams; }
  // Copies the given parameters into the item's own collection (the item keeps owning it).
  void SetProcParams(TDbProcParams* Value);

  TDbProcItemEvent OnExecuteProc;

 private:
  std::string BuildDisplayName() const;

  std::string FDisplayText;
  std::string FProcDescrip;
  bool FBeATrigger = false;
  TCallTriggerTiming FTriggerTime = trgDisabled;
  TDbProcParams* FProcParams = nullptr;  // owned
};

class TDbMethods : public TOwnedCollection {
  T_DECLARE_CLASS()

 public:
  explicit TDbMethods(TPersistent* AOwner);
  ~TDbMethods() override;
};
