// Writing Paradox tables from text rows, for the build-time sample data and for test fixtures.
//
// A table layout is written the way Paradox itself shows field types, one "Name:Type" per field
// separated by commas: A<n> alpha of n bytes (1..255), N number, $ money, S short integer,
// I long integer, D date (YYYY/MM/DD), T time (HH:MM:SS[.mmm]), @ timestamp
// (YYYY/MM/DD HH:MM:SS[.mmm]), L logical (True/False). Every value is given as the text that
// the table reader gives back, so a table written here reads back exactly; an empty text is
// written as null. Alpha text is UTF-8 and is stored in the table's code page, which must hold
// every character; a value that does not convert or does not fit is refused, naming the row and
// field, rather than stored damaged. The table is written to a temporary file that replaces the
// target only when complete.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktopdb/TableData.h"

using namespace qf;

struct TParadoxFieldDef {
  std::string Name;
  char Type = 'A';
  int Size = 0;  // bytes; alpha only
};

// Raises EDesktopDbError for a malformed layout, a duplicate name or an unknown type.
std::vector<TParadoxFieldDef> ParseParadoxLayout(const std::string& Layout);

// Data.FieldNames must equal the layout's names in order.
void WriteParadoxTable(const std::filesystem::path& File, const std::vector<TParadoxFieldDef>& Layout,
                       const TTableData& Data, int CodePage);
