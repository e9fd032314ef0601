// TCollection, TOwnedCollection and TCollectionItem: ordered lists of persistent items.
//
// A collection owns and frees its items; an item removes itself from its collection when it is
// freed. The collection creates items of its item class through that class's description
// (TClassInfo::CreateItem), which is how a stored form fills a collection.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/Persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
  T_DECLARE_CLASS()

 public:
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  // Moves the item to another collection (or out of any, with nullptr).
  void SetCollection(TCollection* Value);
  int Index() const;
  void SetIndex(int Value);
  int ID() const { return FID; }

  // The text design tools show for the item; the base gives the class name.
  virtual std::string GetDisplayName() const;
  virtual void SetDisplayName(const std::string& Value);
  std::string DisplayName() const { return GetDisplayName(); }

  TPersistent* GetOwner() const override;

 protected:
  // Tells the collection that this item changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // ItemClass must describe a TCollectionItem class with CreateItem set.
  explicit TCollection(const TClassInfo& ItemClass);
  ~TCollection() override;

  const TClassInfo& ItemClass() const { return *FItemClass; }
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int Index) const;
  TCollectionItem* FindItemID(int ID) const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Replaces the items by copies of Source's items (each new item Assigns its source item).
  void Assign(TPersistent* Source) override;

 protected:
  // Called when an item (or, with nullptr, the whole collection) changed; not while updating.
  virtual void Update([[maybe_unused]] TCollectionItem* Item) {}

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void Changed();

  const TClassInfo* FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};

class TOwnedCollection : public TCollection {
  T_DECLARE_CLASS()

 public:
  TOwnedCollection(TPersistent* AOwner, const TClassInfo& ItemClass);
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};
