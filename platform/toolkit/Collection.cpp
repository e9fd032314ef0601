/*
 * Keeps an ordered list of items belonging to one collection. An item joins through SetCollection,
 * which calls InsertItem to append it and give it the next ID, and leaves through RemoveItem when
 * it is deleted or moved to another collection. Each change ends in Update, with nullptr for the
 * whole collection or with the item that changed, unless BeginUpdate has been called more often
 * than EndUpdate; the last EndUpdate then sends a single notice. Items are made through the item
 * class's CreateItem, so a collection only accepts item classes that provide it.
 */
#include "platform/toolkit/Collection.h"

#include <algorithm>

#include "platform/toolkit/TypInfo.h"

namespace qf {

// ---- TCollectionItem ----------------------------------------------------------------------------

const TClassInfo& TCollectionItem::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TCollectionItem", &TPersistent::StaticClass(), {}, {}, {}};
    I.CreateItem = [](TCollection* C) { return new TCollectionItem(C); };
    return I;
  }();
  return Info;
}

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  // Deleting an item takes it out of its collection, which is how Delete, Clear and the
  // collection's destructor shrink the list.
  if (FCollection != nullptr) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == FCollection) return;
  if (FCollection != nullptr) FCollection->RemoveItem(this);
  // InsertItem sets FCollection, so the early return above sees the new collection on the next
  // call.
  if (Value != nullptr) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (FCollection == nullptr) return -1;
  auto& L = FCollection->FItems;
  // A linear search; an item that has a collection is found in that collection's list.
  return static_cast<int>(std::find(L.begin(), L.end(), this) - L.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int Current = Index();
  if (Current < 0 || Value == Current) return;
  auto& L = FCollection->FItems;
  // For example with three items, SetIndex(10) moves the item to the end, index 2; an item outside
  // any collection is left alone.
  Value = std::clamp(Value, 0, static_cast<int>(L.size()) - 1);
  L.erase(L.begin() + Current);
  L.insert(L.begin() + Value, this);
  Changed(true);
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }

// Value is not kept; only the change notice for this item goes out.
void TCollectionItem::SetDisplayName(const std::string& Value) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
  // A change between BeginUpdate and EndUpdate is not reported on its own; EndUpdate reports the
  // whole collection once.
  if (FCollection != nullptr && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---- TCollection --------------------------------------------------------------------------------

const TClassInfo& TCollection::StaticClass() {
  static const TClassInfo Info{"TCollection", &TPersistent::StaticClass(), {}, {}, {}};
  return Info;
}

TCollection::TCollection(const TClassInfo& ItemClass) : FItemClass(&ItemClass) {
  if (!ItemClass.CreateItem)
    throw EConvertError("Class " + ItemClass.Name + " cannot be the item class of a collection");
}

TCollection::~TCollection() {
  // Each delete in the loop below runs the item's destructor, which calls RemoveItem and so
  // shortens the list until it is empty.
  FUpdateCount = 1;  // no change notices while the items go
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() { return FItemClass->CreateItem(this); }

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* Item = Add();
  // Add appends the item first, then it is moved; an index out of range is clamped by SetIndex.
  Item->SetIndex(Index);
  return Item;
}

// Items throws EListError for a bad index, so nothing is deleted then.
void TCollection::Delete(int Index) { delete Items(Index); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* Item : FItems)
    if (Item->FID == ID) return Item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TCollection*>(Source);
  if (Other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (Other == this) return;
  BeginUpdate();
  try {
    Clear();
    // Each copy is made through this collection's own item class, then filled from the source
    // item.
    for (TCollectionItem* Item : Other->FItems) Add()->Assign(Item);
  } catch (...) {
    // The update count is restored before the exception goes on, so later changes are still
    // reported.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // FNextID only grows, so IDs are not reused within a collection and FindItemID still finds an
  // item after it is reordered.
  Item->FID = FNextID++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

// ---- TOwnedCollection ---------------------------------------------------------------------------

const TClassInfo& TOwnedCollection::StaticClass() {
  static const TClassInfo Info{"TOwnedCollection", &TCollection::StaticClass(), {}, {}, {}};
  return Info;
}

TOwnedCollection::TOwnedCollection(TPersistent* AOwner, const TClassInfo& ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {}

}  // namespace qf
