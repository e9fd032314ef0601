// TTableReader: the rows of one desktop table, read one at a time; TTableData: a table read whole,
// for small files, tools and tests; and the readers that produce both.
//
// Every reader converts each value to its display text as it reads (numbers without a trailing
// ".0" for integral values, dates as YYYY/MM/DD, null as ""), so a row is only UTF-8 strings in
// file order. A reader holds one row (and, for a Paradox table, one block of the file) at a time,
// so a table of millions of rows, or a SQLite view that never ends, is read in constant memory.
// A value the file cannot hold (a date in year 1492878, a negative time, a timestamp out of any
// calendar) or text that does not decode makes the row damaged: Next raises EDesktopDbError
// naming the file, the row and the field. Structural faults (a header or block chain that does
// not add up, a missing or unreadable file, a folder instead of a file, a file name that holds a
// NUL character) are raised when the reader is opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// A desktop table read row by row; the Open functions below make one.
class TTableReader {
 public:
  virtual ~TTableReader() = default;
  // The table's field names, in column order.
  const std::vector<std::string>& FieldNames() const { return FFieldNames; }
  // The next row into Row (FieldNames().size() values); false after the last row.
  virtual bool Next(std::vector<std::string>& Row) = 0;
  // Back before the first row.
  virtual void Rewind() = 0;

 protected:
  // Set by the reader when it opens the table.
  std::vector<std::string> FFieldNames;
};

// A whole desktop table in memory.
struct TTableData {
  // The field names, in column order.
  std::vector<std::string> FieldNames;
  std::vector<std::vector<std::string>> Rows;  // each row has FieldNames.size() values
};

// RFC 4180 text: comma separators, double-quoted fields with doubled quotes, line breaks and commas
// inside quotes, CRLF or LF line ends, an optional UTF-8 byte order mark. The first record holds
// the field names, which differ in more than letter case; empty lines are skipped. Malformed
// quoting, invalid UTF-8, a NUL character, a record longer than MaxCsvRecordBytes and records
// whose field count differs from the header raise EDesktopDbError naming the source and the line
// (and the column, for a NUL character or a repeated field name).
constexpr size_t MaxCsvRecordBytes = size_t{16} << 20;
// A reader of the CSV file File; raises EDesktopDbError when it cannot be read or is malformed.
std::unique_ptr<TTableReader> OpenCsvFile(const std::filesystem::path& File);
// Every row of the CSV Text; SourceName names it in errors.
TTableData ParseCsv(std::string_view Text, const std::string& SourceName);
// Every row of the CSV file File.
TTableData ReadCsvFile(const std::filesystem::path& File);

// A Paradox table: its header and block chain are checked against the file first (a damaged
// or truncated file is refused with EDesktopDbError), then pxlib reads the header and decodes the values. Alpha fields are
// converted from the table's code page to UTF-8.
std::unique_ptr<TTableReader> OpenParadoxFile(const std::filesystem::path& File);
// Every row of the Paradox table File; raises EDesktopDbError as OpenParadoxFile does.
TTableData ReadParadoxFile(const std::filesystem::path& File);

// One table or view of a SQLite database file, opened read-only, in rowid order where it has one.
std::unique_ptr<TTableReader> OpenSqliteTable(const std::filesystem::path& File, const std::string& Table);
// Every row of Table in the SQLite file File; raises EDesktopDbError when the file or the
// table cannot be read.
TTableData ReadSqliteTable(const std::filesystem::path& File, const std::string& Table);

// Every row of Reader, from where it stands.
inline TTableData ReadAllRows(TTableReader& Reader) {
  TTableData Data{Reader.FieldNames(), {}};
  for (std::vector<std::string> Row; Reader.Next(Row);) Data.Rows.push_back(std::move(Row));
  return Data;
}

// Display text of a number: integral values without a fraction ("1221"), others in the shortest
// form that reads back to the same double ("8.5").
std::string FormatNumber(double Value);
// "YYYY/MM/DD" for a proleptic Gregorian date.
std::string FormatDate(int Year, int Month, int Day);

}  // namespace qf
