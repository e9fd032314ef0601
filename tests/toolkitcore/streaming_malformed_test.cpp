// Malformed definitions are refused with the source, the line and the fault, and leave no
// component of the load behind.
#include <gtest/gtest.h>

#include <memory>

#include "platform/toolkit/FormReader.h"
#include "tests/toolkitcore/StreamingFixture.h"

using namespace qf;

using namespace streaming_fixture;

namespace {

// A component that refuses to hear of another one while loading, so an insertion during the load
// fails inside the inserted component's construction.
class TGrumpy : public TComponent {
  // T_DECLARE_CLASS goes with the StaticClass definition below, and SetUp registers that class
  // table so the reader can create a TGrumpy by its class name.
  T_DECLARE_CLASS()

 public:
  using TComponent::TComponent;
  // The base Notification runs first so the usual bookkeeping is done before any throw.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // A TGrumpy's own insertion and any insertion outside a load pass; in the "insertion refused"
    // case G is created first, so creating S3 after it throws and the reader reports it at S3's
    // line.
    if (Operation == opInsert && AComponent != this && IsLoading()) throw Exception("no room for another");
  }
};

const TClassInfo& TGrumpy::StaticClass() {
  // The immediately invoked lambda builds the table once, on the first call, and later calls
  // return the same object.
  static const TClassInfo Info = [] {
    TClassInfo I{"TGrumpy", &TComponent::StaticClass(), {}, {}, {}};
    // CreateComponent is the factory that builds a TGrumpy for a given owner.
    I.CreateComponent = [](TComponent* AOwner) { return new TGrumpy(AOwner); };
    return I;
  }();
  return Info;
}

// S1 is created before the fault in every case built on this, so a fault found while loading has
// a component to clean up. Inner starts at line 6, inside S2.
std::string Form(const std::string& Inner) {
  return "object Form1: TSampleRoot\n"
         "  object S1: TSample\n"
         "    Count = 1\n"
         "  end\n"
         "  object S2: TSample\n" +
         Inner +
         "  end\n"
         "end\n";
}

// What labels the trace, Line is the line the message must name, and Fault is text the message
// must contain.
struct BadCase {
  const char* What;
  std::string Text;
  int Line;
  std::string Fault;
  bool RootOnly = false;  // the text is well-formed as a component of its own
};

const BadCase KCases[] = {
    // Syntax, found before anything is created.
    {"missing '='", Form("    Count 5\n"), 6, "'=' expected after property Count, found the number 5"},
    {"unterminated string", Form("    Caption = 'abc\n"), 6, "unterminated string"},
    {"legacy-encoded text", Form("    Caption = '\xB8\xEA\xAE\xC6'\n"), 6, "not valid UTF-8"},
    {"fraction", Form("    Count = 1.5\n"), 6, "malformed number"},
    {"missing end", "object Form1: TSampleRoot\n  object S1: TSample\n    Count = 1\n", 4,
     "'end' expected for object S1 started at line 2"},
    {"text after the form", "object Form1: TSampleRoot\nend\nend\n", 3, "text after the final 'end'"},
    {"property after a child", Form("    object S3: TSample\n    end\n    Count = 2\n"), 8,
     "property Count after child objects"},
    {"unclosed collection", Form("    Items = <\n      item\n      end\n    Count = 1\n"), 9,
     "'>' expected to close the collection"},
    // Checked against the class tables before anything is created.
    {"unknown class", Form("    object S3: TNoSuch\n    end\n"), 6, "class TNoSuch is not registered"},
    {"unknown property", Form("    Colour = 5\n"), 6, "property Colour does not exist in class TSample"},
    {"string for an integer", Form("    Count = 'five'\n"), 6,
     "property Count needs an integer, found a string"},
    {"integer for a string", Form("    Caption = 5\n"), 6,
     "property Caption needs a string, found the number 5"},
    {"integer out of range", Form("    Count = 3000000000\n"), 6, "the number 3000000000 is out of range"},
    {"unknown named value", Form("    Color = clPurple\n"), 6,
     "'clPurple' is not a named value of property Color"},
    {"not a Boolean", Form("    Enabled = 1\n"), 6, "property Enabled needs True or False"},
    {"bad enumeration name", Form("    Shade = shBright\n"), 6, "'shBright' is not a value of TShade"},
    {"bad set element", Form("    Styles = [stBold, stWide]\n"), 6, "'stWide' is not a value of TStyle"},
    {"list for a collection", Form("    Items = ('a')\n"), 6, "property Items needs a collection"},
    {"whole sub-object", Form("    Font = 5\n"), 6, "property Font is an object"},
    {"sub-property of a number", Form("    Count.Low = 1\n"), 6,
     "property Count of class TSample has no sub-properties"},
    {"duplicate name", Form("    object s1: TSample\n    end\n"), 6, "a component named s1 already exists"},
    {"unknown reference", Form("    Buddy = Nobody\n"), 6, "unknown component Nobody in property Buddy"},
    {"reference of the wrong class", Form("    Buddy = Form1\n"), 6,
     "component Form1 is a TSampleRoot, property Buddy needs a TSample"},
    {"unknown method", Form("    OnChange = NoSuchMethod\n"), 6,
     "method NoSuchMethod (property OnChange) does not exist"},
    {"wrong root class", "object Form1: TSample\nend\n", 1,
     "the definition is of class TSample, the root is a TSampleRoot", true},
    // Found only on live objects, after S1 exists.
    {"method of another shape", Form("    OnChange = WrongShape\n"), 6,
     "cannot set S2.OnChange: Method WrongShape does not have the parameters of event OnChange"},
    {"unknown item property", Form("    Items = <\n      item\n        Colour = 1\n      end>\n"), 8,
     "property Colour does not exist in class TSampleItem"},
    {"unknown reference in an item", Form("    Items = <\n      item\n        Link = Nobody\n      end>\n"),
     8, "unknown component Nobody in property S2.Items[0].Link"},
    {"unknown sub-object property", Form("    Font.Colour = 1\n"), 6,
     "property Colour does not exist in class TSampleFont"},
    {"writer refuses the value", Form("    Count = -1\n"), 6,
     "cannot set S2.Count: Count cannot be negative"},
    {"insertion refused", Form("    object G: TGrumpy\n    end\n    object S3: TSample\n    end\n"), 8,
     "cannot create S3: no room for another"},
};

class StreamingMalformed : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration runs before every test, so all class names in the cases resolve unless a case
    // means them not to.
    RegisterFixtureClasses();
    RegisterClass(TGrumpy::StaticClass());
  }
  // Clearing the stream log stops entries from one test showing up in the next.
  void TearDown() override { StreamLog().clear(); }

  // Passes only when Read throws EReadError with both "bad.txt, line N: " and the case's fault in
  // its message; a Read that returns is marked "accepted", and any other exception leaves the test
  // as a failure.
  static void ExpectFault(const BadCase& C, const std::function<void()>& Read) {
    try {
      Read();
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& E) {
      EXPECT_NE(E.Message().find("bad.txt, line " + std::to_string(C.Line) + ": "), std::string::npos)
          << E.Message();
      EXPECT_NE(E.Message().find(C.Fault), std::string::npos) << E.Message();
    }
  }
};

// Each case starts from a new root named Keep; afterwards the root must have no components, must
// not be loading and must keep its name even though the text names it Form1, so nothing from the
// partial load is left, not even S1 in the late-fault cases.
TEST_F(StreamingMalformed, ReadRootComponentRefusesAndLeavesNoComponents) {
  for (const BadCase& C : KCases) {
    SCOPED_TRACE(C.What);
    auto Root = std::make_unique<TSampleRoot>(nullptr);
    Root->SetName("Keep");
    ExpectFault(C, [&] { ReadRootComponent(Root.get(), C.Text, "bad.txt"); });
    EXPECT_EQ(Root->ComponentCount(), 0);
    EXPECT_FALSE(Root->IsLoading());
    EXPECT_EQ(Root->Name(), "Keep");
  }
}

// RootOnly texts are well-formed as a component of their own, so ReadComponent would accept them
// and they are skipped here.
TEST_F(StreamingMalformed, ReadComponentRefusesAndLeavesTheOwnerAsItWas) {
  for (const BadCase& C : KCases) {
    if (C.RootOnly) continue;
    SCOPED_TRACE(C.What);
    TComponent Owner(nullptr);
    // This child exists before the read, so the count of 1 afterwards shows that the failed read
    // removed its own objects without removing the owner's existing one.
    new TComponent(&Owner);
    ExpectFault(C, [&] { ReadComponent(C.Text, &Owner, "bad.txt"); });
    EXPECT_EQ(Owner.ComponentCount(), 1);
  }
}

}  // namespace
