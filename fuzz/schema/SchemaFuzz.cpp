// Any text given as a schema file is either refused with an EEngineError or yields a schema that
// keeps the parser's promises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/FileDataSet.h"
#include "platform/recordengine/Schema.h"

using namespace qf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  try {
    const TSchema S = ParseSchema(Text, "/fuzz/table.SFD");
    if (S.Fields.empty() || S.KeyFields.empty() || !IsValidIdentifier(S.TableName) || S.DataLocation.empty()) abort();
    for (size_t I = 0; I < S.Fields.size(); ++I) {
      const TFieldDef& F = S.Fields[I];
      if (!IsValidIdentifier(F.Name) || F.Size < 1 || F.Size > TSchema::MaxFieldSize) abort();
      if (S.FieldIndex(F.Name) != static_cast<int>(I)) abort();  // names are unique
    }
    for (int K : S.KeyFields)
      if (!S.Fields.at(static_cast<size_t>(K)).Key) abort();
  } catch (const EEngineError&) {
  }
  return 0;
}
