// Feeds arbitrary text to the form reader. Besides crashes and sanitizer reports it stops on:
//   - a refused definition that leaves a component in the owner;
//   - a loaded form whose written text does not read back, or reads back to a different text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/FormReader.h"
#include "platform/toolkit/FormWriter.h"
#include "tests/toolkitcore/StreamingFixture.h"

using namespace qf;

using namespace streaming_fixture;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Registered = (RegisterFixtureClasses(), true);
  (void)Registered;
  StreamLog().clear();

  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  TComponent Owner(nullptr);
  std::unique_ptr<TComponent> Top;
  try {
    Top.reset(ReadComponent(Text, &Owner, "fuzz.txt"));
  } catch (const EReadError&) {
    if (Owner.ComponentCount() != 0) __builtin_trap();
    return 0;
  }

  const std::string Written = WriteRootComponent(Top.get());
  std::unique_ptr<TComponent> Again(ReadComponent(Written, nullptr, "written.txt"));
  if (WriteRootComponent(Again.get()) != Written) __builtin_trap();

  // The same text read into an existing root.
  if (Top->ClassName() == "TSampleRoot") {
    TSampleRoot Root(nullptr);
    ReadRootComponent(&Root, Written, "written.txt");
    if (WriteRootComponent(&Root) != Written) __builtin_trap();
  }
  return 0;
}
