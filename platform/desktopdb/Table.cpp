/*
 * Maps a table name to a file format and place, then drives a TTableReader to present the table as
 * a forward-only cursor component. Locate turns TableName into a format, a plain file name and,
 * for SQLite, a table name. OpenReader joins that file to the folder resolved from DatabaseName
 * and picks the matching reader. DoOpen builds the reader and the fields, then First puts the
 * table on row one, and Next walks forward by swapping a scratch row into the current one.
 * DatabaseName and TableName change only while closed, and DoClose returns every cursor member to
 * its closed state.
 */
#include "platform/desktopdb/Table.h"

#include <algorithm>

#include "platform/toolkit/TypInfo.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

enum class TTableFormat { Paradox, Csv, Sqlite };

struct TTableLocation {
  TTableFormat Format;
  std::string File;         // a plain name inside the database folder
  std::string SqliteTable;  // the table inside a SQLite file
};

// Lowers ASCII letters only, so "CUSTOMER.DB" yields ".db" and matches the checks below; other
// bytes, UTF-8 sequences included, pass through unchanged.
std::string LowerExtension(const std::string& File) {
  std::string Ext = std::filesystem::path(File).extension().string();
  for (char& C : Ext)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Ext;
}

bool IsSqliteExtension(const std::string& Ext) {
  return Ext == ".sqlite" || Ext == ".sqlite3" || Ext == ".db3";
}

TTableLocation Locate(const std::string& TableName) {
  if (TableName.empty()) throw EDesktopDbError(Tr("No table name given"));
  // A std::string can carry an embedded NUL that no file name can hold; the message quotes only
  // the text before it.
  if (const size_t Nul = TableName.find('\0'); Nul != std::string::npos)
    throw EDesktopDbError(Tr("Table name '%1' is followed by a NUL character, which a file name cannot hold",
                             {std::string_view(TableName).substr(0, Nul)}));
  TTableLocation L{TTableFormat::Csv, TableName, ""};
  // The name is split at its first colon only when the part before it has a SQLite extension:
  // "shop.sqlite:orders" gives file "shop.sqlite" and table "orders", while any other name keeps
  // its colon in File and meets the plain-name and extension checks whole.
  if (size_t Colon = TableName.find(':');
      Colon != std::string::npos && IsSqliteExtension(LowerExtension(TableName.substr(0, Colon)))) {
    L.File = TableName.substr(0, Colon);
    L.SqliteTable = TableName.substr(Colon + 1);
    if (L.SqliteTable.empty())
      throw EDesktopDbError(Tr("Table name '%1' names no table after the colon", {TableName}));
  }
  if (!IsPlainFileName(L.File))
    throw EDesktopDbError(Tr("Table name '%1' must be a plain file name inside the database folder", {TableName}));
  std::string Ext = LowerExtension(L.File);
  if (Ext == ".db") {
    L.Format = TTableFormat::Paradox;
  } else if (Ext == ".csv") {
    L.Format = TTableFormat::Csv;
  } else if (IsSqliteExtension(Ext)) {
    L.Format = TTableFormat::Sqlite;
    // Without a colon, the file's stem names the table: "shop.sqlite" reads table "shop".
    if (L.SqliteTable.empty()) L.SqliteTable = std::filesystem::path(L.File).stem().string();
  } else {
    throw EDesktopDbError(
        Tr("Table name '%1' has no known extension: .db (Paradox), .csv, .sqlite, .sqlite3 or .db3", {TableName}));
  }
  return L;
}

}  // namespace

// ---- TTableField ------------------------------------------------------------------------------

std::string TTableField::AsString() const { return FTable.Value(FIndex); }

// ---- TTable -----------------------------------------------------------------------------------

const TClassInfo& TTable::StaticClass() {
  // The function-local static is built on the first call and shared after it; the lambda makes a
  // TTable owned by the given owner.
  static const TClassInfo Info{
      "TTable",
      &TComponent::StaticClass(),
      {
          StringProperty<TTable>("DatabaseName", &TTable::DatabaseName, &TTable::SetDatabaseName),
          StringProperty<TTable>("TableName", &TTable::TableName, &TTable::SetTableName),
          BoolProperty<TTable>("Active", &TTable::Active, &TTable::SetActive, false),
      },
      [](TComponent* AOwner) -> TComponent* { return new TTable(AOwner); },
      nullptr,
  };
  return Info;
}

TTable::TTable(TComponent* AOwner) : TComponent(AOwner) {}

TTable::~TTable() {
  Destroying();
  DoClose();
}

void TTable::SetDatabaseName(const std::string& Value) {
  // Comparing first lets an unchanged value be written to an open table without raising; only a
  // real change needs the table closed.
  if (Value == FDatabaseName) return;
  CheckClosed("DatabaseName");
  FDatabaseName = Value;
}

void TTable::SetTableName(const std::string& Value) {
  if (Value == FTableName) return;
  CheckClosed("TableName");
  FTableName = Value;
}

void TTable::SetActive(bool Value) {
  if (IsLoading()) {
    // The stored DatabaseName and TableName may come after Active; open once all are known.
    FStreamedActive = Value;
    return;
  }
  if (Value == FActive) return;
  if (Value)
    DoOpen();
  else
    DoClose();
}

void TTable::Loaded() {
  TComponent::Loaded();
  // The deferred open runs after the base Loaded, when both names have been streamed in.
  if (FStreamedActive) SetActive(true);
}

std::filesystem::path TTable::TableFile() const {
  return TDatabaseAliases::Resolve(FDatabaseName) / Locate(FTableName).File;
}

std::unique_ptr<TTableReader> TTable::OpenReader(bool& ReadAhead) const {
  TTableLocation L = Locate(FTableName);
  std::filesystem::path File = TDatabaseAliases::Resolve(FDatabaseName) / L.File;
  // Only a SQLite location reports false; its case breaks out of the switch to the return below.
  ReadAhead = L.Format != TTableFormat::Sqlite;
  switch (L.Format) {
    case TTableFormat::Paradox:
      return OpenParadoxFile(File);
    case TTableFormat::Csv:
      return OpenCsvFile(File);
    case TTableFormat::Sqlite:
      break;
  }
  return OpenSqliteTable(File, L.SqliteTable);
}

void TTable::DoOpen() {
  try {
    bool ReadAhead = false;
    auto Reader = OpenReader(ReadAhead);
    int64_t Count = -1;
    if (ReadAhead) {
      // Every row checked (and counted) before the first is handed out.
      Count = 0;
      while (Reader->Next(FNextRow)) ++Count;
      // Read-ahead uses FNextRow as scratch, and a CSV with three data rows leaves Count at 3;
      // Rewind puts the reader back before the first row so that First can read row one.
      Reader->Rewind();
    }
    // The reader is stored only after it opened and counted cleanly; on failure Fail throws, and
    // the table stays closed with no reader and no fields.
    FReader = std::move(Reader);
    FRowCount = Count;
  } catch (const EDesktopDbError& E) {
    Fail(E.Message());
  }
  const auto& Names = FReader->FieldNames();
  for (size_t I = 0; I < Names.size(); ++I)
    FFields.push_back(std::make_unique<TTableField>(*this, static_cast<int>(I), Names[I]));
  FActive = true;
  // FActive is set first because First calls CheckOpen; if First fails, DoClose drops the fields
  // and reader just made before the error propagates.
  try {
    First();
  } catch (...) {
    DoClose();
    throw;
  }
}

// Harmless on an already closed table, which the destructor relies on.
void TTable::DoClose() {
  FFields.clear();
  FReader.reset();
  FRow.clear();
  FNextRow.clear();
  FRowNo = 0;
  FRowCount = -1;
  FEof = true;
  FActive = false;
}

void TTable::First() {
  CheckOpen();
  try {
    FReader->Rewind();
    FRow.clear();
    FRowNo = 0;
    // FRowNo becomes 1 once a first row is read and stays 0 for an empty table, which is then at
    // Eof.
    FEof = !FReader->Next(FRow);
    if (!FEof) FRowNo = 1;
  } catch (const EDesktopDbError& E) {
    Fail(E.Message());
  }
}

void TTable::Next() {
  CheckOpen();
  if (FEof) return;
  try {
    // Reading into the scratch row leaves FRow untouched when the reader reports the end, so the
    // last row stays current; the swap keeps both buffers' storage for reuse.
    if (FReader->Next(FNextRow)) {
      FRow.swap(FNextRow);
      ++FRowNo;
    } else {
      FEof = true;
    }
  } catch (const EDesktopDbError& E) {
    Fail(E.Message());
  }
}

int TTable::RecNo() const {
  CheckOpen();
  // The 64-bit counter is clamped for the int result: a row number of 3000000000 reports
  // 2147483647.
  return static_cast<int>(std::min<int64_t>(FRowNo, INT32_MAX));
}

int TTable::RecordCount() const {
  CheckOpen();
  // FRowCount is mutable so this const call can cache the count; the count stays known until
  // DoClose resets it to -1.
  if (FRowCount < 0) {
    // A SQLite table is counted by reading it through a second time, leaving this one in place.
    try {
      bool ReadAhead = false;
      auto Counter = OpenReader(ReadAhead);
      std::vector<std::string> Row;
      int64_t Count = 0;
      while (Counter->Next(Row)) ++Count;
      FRowCount = Count;
    } catch (const EDesktopDbError& E) {
      Fail(E.Message());
    }
  }
  return static_cast<int>(std::min<int64_t>(FRowCount, INT32_MAX));
}

int TTable::FieldCount() const {
  CheckOpen();
  return static_cast<int>(FFields.size());
}

TTableField& TTable::Fields(int Index) const {
  CheckOpen();
  // For a table without fields, the message reads "(0..-1)".
  if (Index < 0 || Index >= static_cast<int>(FFields.size()))
    throw EListError(Tr("Field index %1 out of bounds (0..%2)",
                        {std::to_string(Index), std::to_string(static_cast<int>(FFields.size()) - 1)}));
  return *FFields[static_cast<size_t>(Index)];
}

TTableField* TTable::FindField(const std::string& FieldName) const {
  CheckOpen();
  // A linear search: when two names differ only in letter case, the first in column order wins.
  for (const auto& F : FFields)
    if (SameText(F->FieldName(), FieldName)) return F.get();
  return nullptr;
}

TTableField& TTable::FieldByName(const std::string& FieldName) const {
  TTableField* F = FindField(FieldName);
  // Fail does not return, so F is non-null at the dereference below.
  if (F == nullptr) Fail(Tr("Field '%1' not found in table %2", {FieldName, FTableName}));
  return *F;
}

const std::string& TTable::Value(int FieldIndex) const {
  // The empty string is a function-local static, so the returned reference outlives the call; it
  // serves a closed table and one without a current row.
  static const std::string Empty;
  if (!FActive || FRow.empty()) return Empty;
  return FRow[static_cast<size_t>(FieldIndex)];
}

void TTable::CheckOpen() const {
  if (!FActive) Fail(Tr("Cannot perform this operation on a closed table"));
}

void TTable::CheckClosed(const char* Property) const {
  if (FActive) Fail(Tr("Cannot change %1 while the table is open", {Property}));
}

void TTable::Fail(const std::string& What) const {
  // With a component name, the message becomes "Table1: Field 'X' not found in table ..."; without
  // one, it is left bare.
  throw EDesktopDbError(Name().empty() ? What : Tr("%1: %2", {Name(), What}));
}

void RegisterDesktopDbClasses() { RegisterClass(TTable::StaticClass()); }

}  // namespace qf
