// qf_make_paradox: writes a Paradox table from a CSV file whose first line names the fields.
//
//   qf_make_paradox [--codepage N] --layout NAME:TYPE,... INPUT.csv OUTPUT.db
//
// The layout gives each field's Paradox type (see ParadoxWriter.h) in the CSV's column order.
// The build uses it to make the demo's customer table from the CSV kept in the repository.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "platform/desktopdb/tools/ParadoxWriter.h"

using namespace qf;

int main(int argc, char** argv) {
  const char* Usage = "usage: qf_make_paradox [--codepage N] --layout NAME:TYPE,... INPUT.csv OUTPUT.db\n";
  int CodePage = 1252;
  std::string Layout;
  std::vector<std::string> Files;
  for (int I = 1; I < argc; ++I) {
    std::string Arg = argv[I];
    if ((Arg == "--codepage" || Arg == "--layout") && I + 1 < argc) {
      std::string Value = argv[++I];
      if (Arg == "--layout")
        Layout = Value;
      else
        CodePage = std::atoi(Value.c_str());
    } else if (Arg.starts_with("--")) {
      std::fputs(Usage, stderr);
      return 2;
    } else {
      Files.push_back(Arg);
    }
  }
  if (Files.size() != 2 || Layout.empty() || CodePage <= 0) {
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    WriteParadoxTable(Files[1], ParseParadoxLayout(Layout), ReadCsvFile(Files[0]), CodePage);
  } catch (const Exception& E) {
    std::fprintf(stderr, "qf_make_paradox: %s\n", E.Message().c_str());
    return 1;
  }
  return 0;
}
