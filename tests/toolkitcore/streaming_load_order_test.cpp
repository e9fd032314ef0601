// The order of what components hear while a stored form loads: creation in the loading state,
// insertion notices to every earlier component of the owner, properties in stored order,
// references resolved last, Loaded on all, loading state cleared.
#include <gtest/gtest.h>

#include <memory>

#include "platform/toolkit/FormReader.h"
#include "tests/toolkitcore/StreamingFixture.h"

using namespace qf;

using namespace streaming_fixture;

namespace {

class StreamingLoadOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFixtureClasses();
    StreamLog().clear();
  }
  void TearDown() override { StreamLog().clear(); }
};

TEST_F(StreamingLoadOrder, ComponentsHearLaterInsertionsWhileLoadingAndLoadedComesLast) {
  const std::string Text =
      "object Root: TSampleRoot\n"
      "  Caption = 'r'\n"
      "  object A: TRecorder\n"
      "    Tag = 1\n"
      "    Peer = C\n"
      "    Pending = True\n"
      "  end\n"
      "  object B: TRecorder\n"
      "    Tag = 2\n"
      "    object B1: TRecorder\n"
      "      Tag = 3\n"
      "      InheritLoaded = False\n"
      "    end\n"
      "  end\n"
      "  object C: TRecorder\n"
      "    Pending = True\n"
      "  end\n"
      "end\n";
  auto Root = std::make_unique<TSampleRoot>(nullptr);
  ReadRootComponent(Root.get(), Text, "order.txt");

  // Every entry was made while its component was loading (none ends in '!'). A, stored with a
  // pending action, acts on the insertion of B with its own properties already applied; C, the
  // last component, hears no insertion and never acts. Peer = C, stored before Pending, is set
  // only after every component exists.
  EXPECT_EQ(
      FormatLog(),
      "Root.Caption=r; "
      "Root.insert(A); A.create; A.parent(Root); A.Tag=1; A.Pending=deferred; "
      "Root.insert(B); A.insert(B); A.activate; B.create; B.parent(Root); B.Tag=2; "
      "Root.insert(B1); B.insert(B1); A.insert(B1); B1.create; B1.parent(B); B1.Tag=3; "
      "Root.insert(C); B1.insert(C); B.insert(C); A.insert(C); C.create; C.parent(Root); C.Pending=deferred; "
      "A.Peer(C); "
      "Root.Loaded; A.Loaded; B.Loaded; B1.Loaded; C.Loaded");

  // B1's Loaded skips the inherited one; the reader clears its loading state all the same.
  EXPECT_EQ(Root->ComponentState() & csLoading, 0u);
  for (int I = 0; I < Root->ComponentCount(); ++I)
    EXPECT_EQ(Root->Components(I)->ComponentState() & csLoading, 0u) << Root->Components(I)->Name();
  EXPECT_TRUE(dynamic_cast<TRecorder*>(Root->FindComponent("A"))->Activated());
  EXPECT_FALSE(dynamic_cast<TRecorder*>(Root->FindComponent("C"))->Activated());
}

}  // namespace
