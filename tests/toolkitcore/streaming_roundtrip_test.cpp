// A stored form read, written back and read again gives the same text and the same components.
#include <gtest/gtest.h>

#include <memory>

#include "platform/toolkit/FormReader.h"
#include "platform/toolkit/FormWriter.h"
#include "tests/toolkitcore/StreamingFixture.h"

using namespace qf;

using namespace streaming_fixture;

namespace {

// In the writer's own layout, so that writing the loaded form must give these bytes back.
const std::string KForm =
    "object Form1: TSampleRoot\n"
    "  Caption = '客戶資料'\n"
    "  Focus = Box2\n"
    "  object Sample1: TSample\n"
    "    Count = 42\n"
    "    Enabled = False\n"
    "    Caption = '公司 ''甲'''#13#10'第二行'\n"
    "    Color = clRed\n"
    "    Shade = shDark\n"
    "    Styles = [stBold, stUnderline]\n"
    "    Lines = (\n"
    "      'Kaohsiung'\n"
    "      '台北')\n"
    "    Items = <\n"
    "      item\n"
    "        Caption = '公司名稱'\n"
    "        Width = 220\n"
    "        Shade = shLight\n"
    "        Link = Sample2\n"
    "        OnPick = DoPick\n"
    "      end\n"
    "      item\n"
    "        Caption = ''\n"
    "      end>\n"
    "    Font.Height = -11\n"
    "    Font.Bold = True\n"
    "    Font.Name = 'MS Sans Serif'\n"
    "    Buddy = Sample2\n"
    "    OnChange = DoChange\n"
    "  end\n"
    "  object Sample2: TSample\n"
    "    Caption = ''\n"
    "    Color = 12345\n"
    "    Lines = ()\n"
    "    Items = <>\n"
    "    Font.Name = ''\n"
    "    Buddy = Sample1\n"
    "  end\n"
    "  object Box1: TRecorder\n"
    "    Tag = 7\n"
    "    object Box2: TRecorder\n"
    "      Peer = Form1\n"
    "    end\n"
    "  end\n"
    "end\n";

class StreamingRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { RegisterFixtureClasses(); }
  void TearDown() override { StreamLog().clear(); }
};

// Reads the form, checks the loaded values, writes it back and expects KForm byte for byte, then
// reads the written text and writes it again for the same bytes.
TEST_F(StreamingRoundTrip, ReadWriteReadGivesTheSameTextAndValues) {
  auto Root = std::make_unique<TSampleRoot>(nullptr);
  ReadRootComponent(Root.get(), KForm, "form1.txt");

  auto* S1 = dynamic_cast<TSample*>(Root->FindComponent("Sample1"));
  auto* S2 = dynamic_cast<TSample*>(Root->FindComponent("Sample2"));
  auto* Box1 = dynamic_cast<TRecorder*>(Root->FindComponent("Box1"));
  auto* Box2 = dynamic_cast<TRecorder*>(Root->FindComponent("Box2"));
  // Later lines dereference these, so the test stops if any lookup found nothing or an object of
  // another class.
  ASSERT_TRUE(S1 && S2 && Box1 && Box2);
  EXPECT_EQ(Root->Name(), "Form1");
  EXPECT_EQ(Root->Caption(), "客戶資料");
  EXPECT_EQ(S1->Count(), 42);
  EXPECT_FALSE(S1->Enabled());
  // Doubled quotes become one quote, and #13#10 adds a CR LF between the quoted pieces.
  EXPECT_EQ(S1->Caption(), "公司 '甲'\r\n第二行");
  // The named value clRed reads as 255, and because the written text equals KForm, 255 is written
  // back as clRed while Sample2's 12345 stays a number.
  EXPECT_EQ(S1->Color(), 255);
  EXPECT_EQ(S2->Color(), 12345);
  EXPECT_EQ(S1->Shade(), shDark);
  // Styles is a bit mask with one bit per element's ordinal: stBold and stUnderline set just those
  // two bits.
  EXPECT_EQ(S1->Styles(), (1u << stBold) | (1u << stUnderline));
  EXPECT_EQ(S1->Lines()->ToVector(), (std::vector<std::string>{"Kaohsiung", "台北"}));
  ASSERT_EQ(S1->Items()->Count(), 2);
  auto* Item0 = dynamic_cast<TSampleItem*>(S1->Items()->Items(0));
  ASSERT_NE(Item0, nullptr);
  EXPECT_EQ(Item0->Caption(), "公司名稱");
  EXPECT_EQ(Item0->Width(), 220);
  // Link, Buddy and Focus all name components that appear later in the text, so these checks show
  // that forward references resolve.
  EXPECT_EQ(Item0->Link(), S2);
  EXPECT_EQ(S1->Font()->Height(), -11);
  EXPECT_TRUE(S1->Font()->Bold());
  EXPECT_EQ(S1->Buddy(), S2);
  EXPECT_EQ(S2->Buddy(), S1);
  // Box2 is found through the root yet has Box1 as its parent, and Peer = Form1 resolves to the
  // root itself.
  EXPECT_EQ(Root->Focus(), Box2);
  EXPECT_EQ(Box2->GetParentComponent(), Box1);
  EXPECT_EQ(Box2->Peer(), Root.get());

  // Handlers are the root's published methods.
  S1->OnChange(S1);
  // Each handler bumps its own counter on the root once.
  Item0->OnPick(Item0);
  EXPECT_EQ(Root->ChangeCalls, 1);
  EXPECT_EQ(Root->PickCalls, 1);

  // A property whose IsStored says no stays out of the text.
  S1->SetSecret(9);
  // Secret was set to 9 after loading, yet the output still equals KForm, so Secret is not
  // written.
  const std::string Written = WriteRootComponent(Root.get());
  EXPECT_EQ(Written, KForm);

  auto Again = std::make_unique<TSampleRoot>(nullptr);
  // Reading the written text and writing it again must give KForm, so nothing is lost on the
  // second read.
  ReadRootComponent(Again.get(), Written, "written.txt");
  EXPECT_EQ(WriteRootComponent(Again.get()), KForm);
}

// The top object is owned by Owner, and Box2 is found through Box1, so objects inside the top one
// belong to it rather than to Owner.
TEST_F(StreamingRoundTrip, ReadComponentBuildsATreeOwnedByItsTopObject) {
  const std::string Text =
      "object Box1: TRecorder\n"
      "  Tag = 3\n"
      "  Peer = Box2\n"
      "  object Box2: TRecorder\n"
      "  end\n"
      "end\n";
  TComponent Owner(nullptr);
  std::unique_ptr<TComponent> Top(ReadComponent(Text, &Owner, "box.txt"));
  auto* Box1 = dynamic_cast<TRecorder*>(Top.get());
  ASSERT_NE(Box1, nullptr);
  EXPECT_EQ(Box1->Owner(), &Owner);
  // Exactly one component is added to Owner: Box1, not Box2.
  EXPECT_EQ(Owner.ComponentCount(), 1);
  auto* Box2 = dynamic_cast<TRecorder*>(Box1->FindComponent("Box2"));
  ASSERT_NE(Box2, nullptr);
  EXPECT_EQ(Box2->GetParentComponent(), Box1);
  EXPECT_EQ(Box1->Peer(), Box2);
  EXPECT_FALSE(Box1->IsLoading());
  EXPECT_FALSE(Box2->IsLoading());
  // Writing Box1 as a root gives back the input because the input is already in the writer's
  // layout.
  EXPECT_EQ(WriteRootComponent(Box1), Text);
}

// Control characters other than line breaks and a lone quote also survive a trip through text;
// characters given by code read as their UTF-8 form.
TEST_F(StreamingRoundTrip, StringsKeepEveryCharacter) {
  struct Case {
    std::string Literal;
    std::string Value;
  };
  // '''' is a single quote, #0 is an embedded NUL, so that value is built with an explicit length
  // of 4, and + joins two quoted pieces.
  const Case Cases[] = {
      {"''''", "'"},
      {"#9'a'#0'b'", std::string("\ta\0b", 4)},
      {"'x' + 'y'", "xy"},
      {"#36#23665", "$\xE5\xB1\xB1"},  // '$' and 山
      {"'資料過濾'", "資料過濾"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Literal);
    auto Root = std::make_unique<TSampleRoot>(nullptr);
    ReadRootComponent(Root.get(), "object F: TSampleRoot\n  Caption = " + C.Literal + "\nend\n", "s.txt");
    EXPECT_EQ(Root->Caption(), C.Value);
    auto Again = std::make_unique<TSampleRoot>(nullptr);
    // Only the value is compared after the second read, not the written spelling of the literal.
    ReadRootComponent(Again.get(), WriteRootComponent(Root.get()), "w.txt");
    EXPECT_EQ(Again->Caption(), C.Value);
  }
}

// Storing a collection again replaces its items; references read for the replaced items must not
// be set on them once they are freed.
TEST_F(StreamingRoundTrip, ACollectionStoredTwiceKeepsTheSecondItems) {
  // Items appears twice in S1, each time with one item whose Link names a different component.
  const std::string Text =
      "object Form1: TSampleRoot\n"
      "  object S1: TSample\n"
      "    Items = <\n"
      "      item\n"
      "        Link = S1\n"
      "      end>\n"
      "    Items = <\n"
      "      item\n"
      "        Caption = 'second'\n"
      "        Link = Form1\n"
      "      end>\n"
      "  end\n"
      "end\n";
  auto Root = std::make_unique<TSampleRoot>(nullptr);
  ReadRootComponent(Root.get(), Text, "twice.txt");
  auto* S1 = dynamic_cast<TSample*>(Root->FindComponent("S1"));
  // Only the second storing's item is left, and its Link names the root, so the first Link = S1
  // was not applied.
  ASSERT_EQ(S1->Items()->Count(), 1);
  auto* Item = dynamic_cast<TSampleItem*>(S1->Items()->Items(0));
  EXPECT_EQ(Item->Caption(), "second");
  EXPECT_EQ(Item->Link(), Root.get());
}

}  // namespace
