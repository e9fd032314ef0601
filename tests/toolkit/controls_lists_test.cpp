// Collections and string lists with attached objects.
#include <gtest/gtest.h>

#include "platform/toolkit/Collection.h"
#include "platform/toolkit/Strings.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

namespace {

class TNamedItem : public TCollectionItem {
  T_DECLARE_CLASS()

 public:
  using TCollectionItem::TCollectionItem;
  // With no name set, the display name falls back to the base one, which the test below shows to
  // be the class name.
  std::string GetDisplayName() const override { return FName.empty() ? TCollectionItem::GetDisplayName() : FName; }
  void SetDisplayName(const std::string& Value) override { FName = Value; }
  // Copies the name from another TNamedItem and stops there; any other source is left to the base
  // class.
  void Assign(TPersistent* Source) override {
    if (auto* S = dynamic_cast<TNamedItem*>(Source)) {
      FName = S->FName;
      return;
    }
    TCollectionItem::Assign(Source);
  }

 private:
  std::string FName;
};

const TClassInfo& TNamedItem::StaticClass() {
  // Built once, on the first call; CreateItem is what lets a collection made from this info create
  // TNamedItem items in Add.
  static const TClassInfo Info = [] {
    TClassInfo I{"TNamedItem", &TCollectionItem::StaticClass(), {}, {}, {}};
    I.CreateItem = [](TCollection* C) { return new TNamedItem(C); };
    return I;
  }();
  return Info;
}

TEST(Collections, AddDeleteClearIndexAndDisplayNames) {
  TObject Owner;
  TCollection C(TNamedItem::StaticClass());
  auto* A = C.Add();
  auto* B = C.Add();
  auto* D = C.Add();
  B->SetDisplayName("Second");
  EXPECT_EQ(C.Count(), 3);
  EXPECT_EQ(B->Index(), 1);
  EXPECT_EQ(B->DisplayName(), "Second");
  EXPECT_EQ(A->DisplayName(), "TNamedItem");
  C.Delete(0);
  // Deleting the first item renumbers the rest: B moves from 1 to 0 and D from 2 to 1.
  EXPECT_EQ(B->Index(), 0);
  EXPECT_EQ(D->Index(), 1);
  delete B;  // an item freed on its own leaves its collection
  EXPECT_EQ(C.Count(), 1);
  EXPECT_EQ(C.Items(0), D);

  TCollection Copy(TNamedItem::StaticClass());
  D->SetDisplayName("Kept");
  Copy.Assign(&C);
  ASSERT_EQ(Copy.Count(), 1);
  // Assign builds new items in Copy rather than sharing D, and the name comes across with them.
  EXPECT_NE(Copy.Items(0), D);
  EXPECT_EQ(Copy.Items(0)->DisplayName(), "Kept");
  C.Clear();
  EXPECT_EQ(C.Count(), 0);
  EXPECT_THROW(C.Items(0), EListError);
}

TEST(StringLists, ObjectsTravelWithTheirStrings) {
  TObject One, Two, Three;
  TStringList L;
  L.AddObject("one", &One);
  L.AddObject("two", &Two);
  L.Add("plain");
  EXPECT_EQ(L.IndexOfObject(&Two), 1);
  EXPECT_EQ(L.Objects(2), nullptr);
  L.InsertObject(0, "three", &Three);
  // Inserting at 0 shifts every later string along with its object, so Two moves from 1 to 2.
  EXPECT_EQ(L.IndexOfObject(&Two), 2);
  L.Delete(0);
  EXPECT_EQ(L.IndexOfObject(&Three), -1);

  TStringList Copy;
  Copy.Add("old");
  // Assign replaces "old" entirely and brings each string's object pointer along.
  Copy.Assign(&L);
  EXPECT_EQ(Copy.Text(), "one\ntwo\nplain\n");
  EXPECT_EQ(Copy.Objects(0), &One);
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(Copy.Count(), 3);  // the objects are not owned: clearing one list leaves them alone
  EXPECT_THROW(L.Delete(0), EListError);
}

TEST(StringLists, ChangesBetweenBeginAndEndUpdateRaiseOneOnChange) {
  TStringList L;
  int Changes = 0;
  L.OnChange = [&](TObject*) { ++Changes; };
  L.Add("a");
  EXPECT_EQ(Changes, 1);
  Changes = 0;
  L.BeginUpdate();
  L.Add("b");
  L.BeginUpdate();
  L.Delete(0);
  // The inner EndUpdate leaves the list still inside the outer update, so no OnChange fires yet.
  L.EndUpdate();
  L.Add("c");
  EXPECT_EQ(Changes, 0);
  L.EndUpdate();
  // The outer EndUpdate raises a single OnChange for all three changes.
  EXPECT_EQ(Changes, 1);
  TStringList Source;
  Source.Add("x");
  Source.Add("y");
  Changes = 0;
  L.Assign(&Source);  // one update for the whole copy
  EXPECT_EQ(Changes, 1);
}

}  // namespace
