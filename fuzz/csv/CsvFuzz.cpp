// Feeds arbitrary bytes to the CSV table reader: it must either give a table whose every row has
// the header's width or raise EDesktopDbError, and never read outside its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"

using namespace qf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    TTableData T = ParseCsv(std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz.csv");
    for (const auto& Row : T.Rows)
      if (Row.size() != T.FieldNames.size()) std::abort();
  } catch (const EDesktopDbError&) {
  }
  return 0;
}
