// TTable: a read-only desktop database table as a component, and TTableField, one of its fields.
//
// DatabaseName is an alias for a folder (see TDatabaseAliases) and TableName a plain file name in
// that folder; the extension picks the format:
//   .db                       a Paradox table (alpha text in the table's code page)
//   .csv                      RFC 4180 text in UTF-8, the first line naming the fields
//   .sqlite, .sqlite3, .db3   a SQLite database: "shop.sqlite" reads its table "shop", and
//                             "shop.sqlite:orders" reads its table "orders"
//
// Rows are read one at a time and only the current row is kept, so a table of any length opens
// in constant memory. Opening a file (Paradox or CSV) reads it through once to check and count
// every row, so every fault in the file, a damaged row included, surfaces at Open, never halfway
// through the rows. A SQLite table or view is not read ahead (a view may never end): its rows
// come as Next asks for them, and RecordCount reads it through once more to count them. An open
// table is positioned on its first row; Next moves through the rows in file order and sets Eof
// when it is asked to move past the last one, leaving the last row current (an empty table is
// at Eof at once). Every value is text: numbers without a trailing ".0" for integral values,
// dates as YYYY/MM/DD, null as "".
//
// The table owns its fields; they exist while the table is open and are freed by Close, so a
// field reference must not be kept across Close. Setting Active while a stored form loads is
// deferred to Loaded. DatabaseName and TableName cannot change while the table is open.
// Failures raise EDesktopDbError with the component's name, the file and the fault.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "platform/toolkit/Component.h"

namespace qf {

class TTable;

// One field of an open TTable: its name, its position and the current row's value. Owned by the
// table and freed by its Close.
class TTableField {
 public:
  // Made by the table when it opens: the field at Index (from 0) of Table, named FieldName.
  TTableField(TTable& Table, int Index, std::string FieldName)
      : FTable(Table), FIndex(Index), FFieldName(std::move(FieldName)) {}
  TTableField(const TTableField&) = delete;
  TTableField& operator=(const TTableField&) = delete;

  // The name as the file gives it.
  const std::string& FieldName() const { return FFieldName; }
  // The position among the table's fields, from 0.
  int Index() const { return FIndex; }
  // The value in the current row; "" for null and for a table without rows.
  std::string AsString() const;

 private:
  TTable& FTable;
  int FIndex;
  std::string FFieldName;
};

// A read-only table component: opens a Paradox, CSV or SQLite table and walks its rows forward.
class TTable : public TComponent {
  T_DECLARE_CLASS()

 public:
  // A closed table owned by AOwner, with no database or table name.
  explicit TTable(TComponent* AOwner);
  // Closes the table.
  ~TTable() override;

  // The alias of the folder that holds the table file; resolved at Open. Writing a different
  // value while the table is open raises EDesktopDbError.
  const std::string& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const std::string& Value);
  // The table file's plain name in that folder, its extension picking the format, with
  // ":table" after a SQLite file's name to read another table than the one named by the file.
  // Writing a different value while the table is open raises EDesktopDbError.
  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& Value);
  // The table is open. Writing true opens it on its first row: raises EDesktopDbError when the
  // alias, the table name or the file is wrong or the file has a fault (the table stays closed).
  // Writing false closes it and frees its fields. While a form loads, writing is kept for Loaded.
  bool Active() const { return FActive; }
  void SetActive(bool Value);

  // Active := true.
  void Open() { SetActive(true); }
  // Active := false.
  void Close() { SetActive(false); }

  // True when closed, when empty, and after Next was asked to move past the last row.
  bool Eof() const { return !FActive || FEof; }
  // Back to the first row (Eof only when the table is empty). Raises EDesktopDbError when the
  // table is closed or the file cannot be read again.
  void First();
  // Moves to the next row; past the last one sets Eof and keeps the last row current; nothing
  // once at Eof. Raises EDesktopDbError when the table is closed or a row cannot be read.
  void Next();
  // The 1-based number of the current row; 0 when the table has no rows. Raises EDesktopDbError
  // when closed.
  int RecNo() const;
  // The number of rows (at most INT32_MAX). Counted at Open for Paradox and CSV files; a SQLite
  // table is read through once on the first call, the current row staying. Raises
  // EDesktopDbError when closed or when that reading fails.
  int RecordCount() const;

  // The number of fields. Raises EDesktopDbError when closed.
  int FieldCount() const;
  // The field at Index, from 0; valid until Close. Raises EDesktopDbError when closed and
  // EListError when Index is outside the fields.
  TTableField& Fields(int Index) const;
  // Letter case is ignored. FieldByName raises EDesktopDbError naming the field and the table
  // when there is no such field; FindField returns nullptr instead.
  TTableField& FieldByName(const std::string& FieldName) const;
  // The field named FieldName, letter case ignored, or nullptr. Raises EDesktopDbError when closed.
  TTableField* FindField(const std::string& FieldName) const;

  // The file that DatabaseName and TableName select (for a SQLite table, the database file).
  std::filesystem::path TableFile() const;

  // Opens the table when a stored form gave Active true.
  void Loaded() override;

 private:
  friend class TTableField;

  std::unique_ptr<TTableReader> OpenReader(bool& ReadAhead) const;
  void DoOpen();
  void DoClose();
  void CheckOpen() const;
  void CheckClosed(const char* Property) const;
  [[noreturn]] void Fail(const std::string& What) const;
  const std::string& Value(int FieldIndex) const;

  std::string FDatabaseName;
  std::string FTableName;
  bool FActive = false;
  bool FStreamedActive = false;
  std::unique_ptr<TTableReader> FReader;
  std::vector<std::string> FRow;  // the current row; empty when there is none
  std::vector<std::string> FNextRow;
  std::vector<std::unique_ptr<TTableField>> FFields;
  int64_t FRowNo = 0;      // of the current row, from 1; 0 without one
  mutable int64_t FRowCount = -1;  // -1 until known
  bool FEof = true;
};

// Registers TTable with the class registry so that stored forms can create it.
void RegisterDesktopDbClasses();

}  // namespace qf
