// Any filter command line is either refused with an EEngineError that quotes it, or parses into
// a command whose comparison runs on any value. The value's key encoding decodes back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/FileDataSet.h"
#include "platform/recordengine/FilterCommand.h"
#include "platform/recordengine/KeyCodec.h"

using namespace qf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Line(reinterpret_cast<const char*>(Data), Size);
  try {
    const TFilterCommand C = ParseFilterLine(Line);
    if (C.Start < 1 || C.End < C.Start || C.FieldName.empty()) abort();
    (void)C.Matches(Line);
    (void)C.Matches(C.Value);
    (void)C.Matches("");
    if (C.Matches(C.Value) != C.Matches(C.Value)) abort();
    if (DecodeKey(EncodeKey({C.Value, C.Description})) != std::vector<std::string>{C.Value, C.Description}) abort();
  } catch (const EEngineError& E) {
    if (E.Message().rfind("Filter command \"" + Line + "\" is refused: ", 0) != 0) abort();
  }
  return 0;
}
