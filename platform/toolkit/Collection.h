// TCollection, TOwnedCollection and TCollectionItem: ordered lists of persistent items.
//
// A collection owns and frees its items; an item removes itself from its collection when it is
// freed. The collection creates items of its item class through that class's description
// (TClassInfo::CreateItem), which is how a stored form fills a collection.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/Persistent.h"

namespace qf {

class TCollection;

// One item of a TCollection.
class TCollectionItem : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // Adds the item at the end of Collection (nullptr: in none), where it gets the next ID.
  explicit TCollectionItem(TCollection* Collection);
  // Removes the item from its collection.
  ~TCollectionItem() override;

  // The collection that holds (and will free) the item, or nullptr.
  TCollection* Collection() const { return FCollection; }
  // Moves the item to another collection (or out of any, with nullptr).
  void SetCollection(TCollection* Value);
  // The item's position in its collection, from 0; -1 in none. Writing moves the item there
  // (clamped to the collection) and tells the collection; nothing outside a collection.
  int Index() const;
  void SetIndex(int Value);
  // A number given when the item enters a collection, unique among that collection's items for
  // its lifetime (never reused); it does not change when the item moves.
  int ID() const { return FID; }

  // The text design tools show for the item; the base gives the class name.
  virtual std::string GetDisplayName() const;
  // The base only tells the collection that the item changed; a derived class stores Value.
  virtual void SetDisplayName(const std::string& Value);
  // GetDisplayName.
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

// An ordered list of items of one item class, which it creates and frees.
class TCollection : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // ItemClass must describe a TCollectionItem class with CreateItem set; otherwise EConvertError.
  explicit TCollection(const TClassInfo& ItemClass);
  // Frees the items, last first, without change notices.
  ~TCollection() override;

  // The class of the items Add creates.
  const TClassInfo& ItemClass() const { return *FItemClass; }
  // Creates an item of ItemClass at the end and gives it.
  TCollectionItem* Add();
  // Creates an item and moves it to Index (clamped to the collection).
  TCollectionItem* Insert(int Index);
  // Frees the item at Index; EListError outside the collection.
  void Delete(int Index);
  // Frees every item, with one change notice at the end.
  void Clear();
  // The number of items.
  int Count() const { return static_cast<int>(FItems.size()); }
  // The item at Index, from 0; EListError outside the collection.
  TCollectionItem* Items(int Index) const;
  // The item with that ID, or nullptr.
  TCollectionItem* FindItemID(int ID) const;

  // Holds back change notices until the matching EndUpdate; calls nest.
  void BeginUpdate();
  // Ends one BeginUpdate; the last one gives a change notice for the whole collection. Without a
  // BeginUpdate it does nothing.
  void EndUpdate();
  // The number of BeginUpdate calls not yet ended.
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

// A collection that names an owner (GetOwner), for naming and streaming; the owner does not free
// it through this link.
class TOwnedCollection : public TCollection {
  T_DECLARE_CLASS()

 public:
  // A collection of ItemClass items whose GetOwner is AOwner (not owned, may be nullptr).
  TOwnedCollection(TPersistent* AOwner, const TClassInfo& ItemClass);
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

}  // namespace qf
