// Any text given as an access file is either refused with an EEngineError or yields rules that
// grant only the three rights and list each user once.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/FileDataSet.h"
#include "platform/recordengine/AccessRules.h"

using namespace qf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  try {
    const TAccessRules R = ParseAccessRules(Text, "/fuzz/rights.acc");
    if ((R.Default & ~unsigned{arAll}) != 0) abort();
    for (const auto& [Name, Rights] : R.Users) {
      if (Name.empty() || (Rights & ~unsigned{arAll}) != 0) abort();
      if (R.RightsOf(Name) != Rights) abort();  // the first match is the user's own line
    }
    if (R.RightsOf("\x01 nobody \x01") != (R.HasDefault ? R.Default : 0u)) abort();
  } catch (const EEngineError&) {
  }
  return 0;
}
