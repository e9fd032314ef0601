// Feeds arbitrary bytes to the Paradox table reader as a file: it must give rows of the header's
// width or raise EDesktopDbError, never read outside its buffers, and never take long (pxlib
// follows whatever block numbers it is given, so a chain the reader lets through unchecked shows
// up here as a timeout).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"

using namespace qf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string File = "/tmp/qf_fuzz_paradox_" + std::to_string(getpid()) + ".db";
  std::FILE* Out = std::fopen(File.c_str(), "wb");
  if (Out == nullptr) std::abort();
  if (Size > 0 && std::fwrite(Data, 1, Size, Out) != Size) std::abort();
  std::fclose(Out);
  try {
    auto Reader = OpenParadoxFile(File);
    std::vector<std::string> Row;
    for (int Pass = 0; Pass < 2; ++Pass) {
      while (Reader->Next(Row))
        if (Row.size() != Reader->FieldNames().size()) std::abort();
      Reader->Rewind();
    }
  } catch (const EDesktopDbError&) {
  }
  return 0;
}
