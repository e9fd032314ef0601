/*
 * Tests TViewList against a plain std::vector as the reference model. The first test applies the
 * same seeded random inserts, erases and reversals to both, checks the size and one random element
 * after each step, and compares the whole contents at the end. The second test compares
 * PartitionPoint with std::lower_bound on sorted data, including an empty list.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/recordengine/ViewList.h"

using namespace qf;

// Random inserts, erases and reversals against a plain vector, across many chunk splits.
TEST(ViewList, BehavesLikeAVectorAcrossChunks) {
  TViewList List;
  std::vector<uint32_t> Model;
  std::mt19937 Rng(42);
  std::vector<uint32_t> Start(5000);
  for (uint32_t I = 0; I < Start.size(); ++I) Start[I] = I * 2;
  List.Assign(Start);
  Model = Start;
  for (int Step = 0; Step < 20000; ++Step) {
    // Op 0..54 inserts, 55..98 erases and 99 reverses; an empty model always inserts, so the erase
    // branch never takes a modulus by zero.
    const unsigned Op = Rng() % 100;
    if (Op < 55 || Model.empty()) {
      // Pos ranges up to Model.size() inclusive, so appends at the end are drawn too.
      const size_t Pos = Rng() % (Model.size() + 1);
      const auto V = static_cast<uint32_t>(Rng());
      List.Insert(Pos, V);
      Model.insert(Model.begin() + static_cast<std::ptrdiff_t>(Pos), V);
    } else if (Op < 99) {
      const size_t Pos = Rng() % Model.size();
      List.Erase(Pos);
      Model.erase(Model.begin() + static_cast<std::ptrdiff_t>(Pos));
    } else {
      List.Reverse();
      std::reverse(Model.begin(), Model.end());
    }
    ASSERT_EQ(List.Size(), Model.size());
    if (!Model.empty()) {
      const size_t Probe = Rng() % Model.size();
      ASSERT_EQ(List.At(Probe), Model[Probe]);
    }
  }
  ASSERT_EQ(List.ToVector(), Model);
}

TEST(ViewList, PartitionPointFindsTheFirstPositionNotBefore) {
  TViewList List;
  std::vector<uint32_t> Sorted;
  for (uint32_t I = 0; I < 10000; ++I) Sorted.push_back(I * 3);
  List.Assign(Sorted);
  // The largest stored value is 29997 (9999 * 3), so 29998 and 40000 both expect position 10000,
  // one past the end; 1 and 4000 fall between stored values.
  for (uint32_t Target : {0u, 1u, 3u, 4000u, 29997u, 29998u, 40000u}) {
    const size_t Expected = static_cast<size_t>(std::lower_bound(Sorted.begin(), Sorted.end(), Target) - Sorted.begin());
    EXPECT_EQ(List.PartitionPoint([Target](uint32_t V) { return V < Target; }), Expected) << Target;
  }
  TViewList Empty;
  EXPECT_EQ(Empty.PartitionPoint([](uint32_t) { return true; }), 0u);
}
