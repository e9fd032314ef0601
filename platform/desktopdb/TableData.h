// TTableData: a desktop table read whole into memory, and the readers that produce it.
//
// Every reader converts each value to its display text as it reads (numbers without a trailing
// ".0" for integral values, dates as YYYY/MM/DD, null as ""), so a table is only field names and
// rows of UTF-8 strings in file order. Reading whole files at open time means a damaged row is
// reported before the caller has consumed any row, instead of halfway through an import.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct TTableData {
  std::vector<std::string> FieldNames;
  std::vector<std::vector<std::string>> Rows;  // each row has FieldNames.size() values
};

// RFC 4180 text: comma separators, double-quoted fields with doubled quotes, line breaks and commas
// inside quotes, CRLF or LF line ends, an optional UTF-8 byte order mark. The first record holds
// the field names; empty lines are skipped. Malformed quoting, invalid UTF-8 and records whose
// field count differs from the header raise EDesktopDbError naming SourceName and the line.
TTableData ParseCsv(std::string_view Text, const std::string& SourceName);
TTableData ReadCsvFile(const std::filesystem::path& File);

// A Paradox table through pxlib. Alpha fields are converted from the table's code page to UTF-8.
TTableData ReadParadoxFile(const std::filesystem::path& File);

// One table or view of a SQLite database file, opened read-only, in rowid order where it has one.
TTableData ReadSqliteTable(const std::filesystem::path& File, const std::string& Table);

// Display text of a number: integral values without a fraction ("1221"), others in the shortest
// form that reads back to the same double ("8.5").
std::string FormatNumber(double Value);
// "YYYY/MM/DD" for a proleptic Gregorian date.
std::string FormatDate(int Year, int Month, int Day);
