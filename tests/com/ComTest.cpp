/*
 * Tests a small COM-style runtime: GUID text parsing and printing, class factories registered by
 * class id, creation through them, reference counting, and initialisation that is kept per thread.
 * TCounter answers QueryInterface for IUnknown and ICounter and takes its reference count from
 * TComObject. The global LiveObjects counter goes up in TCounter's constructor and down in its
 * destructor, so a test can see when the last Release freed the object. The ComRuntime fixture
 * initialises the test thread and registers MakeCounter under CounterCLSID before each test, and
 * revokes it afterwards. A thread must call CoInitialize before it can create objects.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/Com.h"

using namespace qf;

namespace {

// Each GUID is parsed on the first call and then shared. The interface id is also what
// ICounter::IID() returns.
const TGUID& ICounterIID() {
  static const TGUID G = TGUID::FromString("{11111111-2222-3333-4444-555555555555}");
  return G;
}
const TGUID& CounterCLSID() {
  static const TGUID G = TGUID::FromString("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
  return G;
}

// QueryInterface below compares the requested id against this static IID().
struct ICounter : IUnknown {
  static const TGUID& IID() { return ICounterIID(); }
  virtual int Next() = 0;
};

// TCounter instances still alive. A test checks this to prove that the last Release destroyed the
// object.
int LiveObjects = 0;

class TCounter : public ICounter, public TComObject {
 public:
  TCounter() { ++LiveObjects; }
  ~TCounter() override { --LiveObjects; }
  // Both accepted ids return the same ICounter pointer and add a reference for the caller. Any
  // other id sets the out pointer to null and returns false.
  bool QueryInterface(const TGUID& Iid, void** Object) override {
    if (Iid == IUnknown::IID() || Iid == ICounter::IID()) {
      *Object = static_cast<ICounter*>(this);
      AddRef();
      return true;
    }
    *Object = nullptr;
    return false;
  }
  // The tests expect the object to be destroyed once this shared count falls to zero.
  uint32_t AddRef() override { return DoAddRef(); }
  uint32_t Release() override { return DoRelease(); }
  int Next() override { return ++FValue; }

 private:
  int FValue = 0;
};

// The object is returned with one reference already held, and the caller owns that reference.
IUnknown* MakeCounter() {
  auto* C = new TCounter;
  C->AddRef();
  return static_cast<ICounter*>(C);
}

struct ComRuntime : ::testing::Test {
  void SetUp() override {
    CoInitialize();
    CoRegisterClassFactory(CounterCLSID(), MakeCounter, "test counter");
  }
  void TearDown() override { CoRevokeClassFactory(CounterCLSID()); }
};

}  // namespace

// Lower-case hex parses. ToString prints it in upper case inside braces, and parsing that text
// gives back an equal GUID.
TEST(Guid, ParsesEitherCaseAndPrintsUpperCase) {
  const TGUID G = TGUID::FromString("{cf07e823-1ae2-497e-81e7-4f3880ca387f}");
  EXPECT_EQ(G.Data1, 0xCF07E823u);
  EXPECT_EQ(G.Data2, 0x1AE2);
  EXPECT_EQ(G.Data3, 0x497E);
  EXPECT_EQ(G.Data4[0], 0x81);
  EXPECT_EQ(G.Data4[7], 0x7F);
  EXPECT_EQ(G.ToString(), "{CF07E823-1AE2-497E-81E7-4F3880CA387F}");
  EXPECT_EQ(TGUID::FromString(G.ToString()), G);
}

// The rejected texts are: empty, braces missing, last group one digit short, a wrong separator, a
// non-hex digit, and square brackets. Each must throw EOleError, and its message must contain the
// text in double quotes.
TEST(Guid, RefusesMalformedTextNamingIt) {
  for (const char* Bad : {"", "CF07E823-1AE2-497E-81E7-4F3880CA387F", "{CF07E823-1AE2-497E-81E7-4F3880CA387}",
                          "{CF07E823-1AE2-497E-81E7+4F3880CA387F}", "{CF07E823-1AE2-497E-81E7-4F3880CA387G}",
                          "[CF07E823-1AE2-497E-81E7-4F3880CA387F]"}) {
    try {
      TGUID::FromString(Bad);
      ADD_FAILURE() << "accepted " << Bad;
    } catch (const EOleError& E) {
      EXPECT_NE(E.Message().find(std::string("\"") + Bad + "\""), std::string::npos) << E.Message();
    }
  }
}

// A and B point at one object. Resetting A leaves it alive through B, and the count of 2 shows it
// is the same counter. Leaving the scope drops the last reference.
TEST_F(ComRuntime, CreatesByClassAndFreesWithTheLastReference) {
  {
    TComPtr<ICounter> A = CoCreateInstance<ICounter>(CounterCLSID());
    ASSERT_TRUE(A);
    EXPECT_EQ(LiveObjects, 1);
    EXPECT_EQ(A->Next(), 1);
    TComPtr<ICounter> B = A;  // shares the object
    A.Reset();
    EXPECT_EQ(LiveObjects, 1);
    EXPECT_EQ(B->Next(), 2);
  }
  EXPECT_EQ(LiveObjects, 0);
}

// An unknown class id fails. A known class that lacks the requested interface also fails, and the
// object created for that attempt must already be freed. After revocation the class can no longer
// be created.
TEST_F(ComRuntime, UnknownClassAndMissingInterfaceAreErrors) {
  const TGUID Unknown = TGUID::FromString("{00000000-0000-0000-0000-000000000001}");
  EXPECT_THROW(CoCreateInstanceRaw(Unknown, ICounter::IID()), EOleError);
  try {
    CoCreateInstanceRaw(CounterCLSID(), Unknown);
    FAIL();
  } catch (const EOleError& E) {
    EXPECT_NE(E.Message().find("does not support interface {00000000-0000-0000-0000-000000000001}"),
              std::string::npos);
  }
  EXPECT_EQ(LiveObjects, 0) << "an object without the interface must be freed";
  CoRevokeClassFactory(CounterCLSID());
  EXPECT_THROW(CoCreateInstance<ICounter>(CounterCLSID()), EOleError);
}

// A second CoInitialize on the same thread returns false. A new thread starts uninitialised and
// cannot create objects. Its first CoInitialize returns true and its second returns false, after
// which it sees the factory registered by SetUp.
TEST_F(ComRuntime, InitialisationIsPerThread) {
  EXPECT_FALSE(CoInitialize()) << "already initialised by SetUp";
  std::thread([] {
    EXPECT_FALSE(CoIsInitialized());
    EXPECT_THROW(CoCreateInstanceRaw(CounterCLSID(), ICounter::IID()), EOleError);
    EXPECT_TRUE(CoInitialize());
    EXPECT_FALSE(CoInitialize());
    TComPtr<ICounter> C = CoCreateInstance<ICounter>(CounterCLSID());
    EXPECT_EQ(C->Next(), 1);
  }).join();
  EXPECT_TRUE(CoIsInitialized());
}
