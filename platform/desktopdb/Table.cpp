#include "platform/desktopdb/Table.h"

#include "platform/toolkit/TypInfo.h"

namespace {

enum class TTableFormat { Paradox, Csv, Sqlite };

struct TTableLocation {
  TTableFormat Format;
  std::string File;         // a plain name inside the database folder
  std::string SqliteTable;  // the table inside a SQLite file
};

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
  if (TableName.empty()) throw EDesktopDbError("No table name given");
  TTableLocation L{TTableFormat::Csv, TableName, ""};
  if (size_t Colon = TableName.find(':');
      Colon != std::string::npos && IsSqliteExtension(LowerExtension(TableName.substr(0, Colon)))) {
    L.File = TableName.substr(0, Colon);
    L.SqliteTable = TableName.substr(Colon + 1);
    if (L.SqliteTable.empty())
      throw EDesktopDbError("Table name '" + TableName + "' names no table after the colon");
  }
  if (!IsPlainFileName(L.File))
    throw EDesktopDbError("Table name '" + TableName +
                          "' must be a plain file name inside the database folder");
  std::string Ext = LowerExtension(L.File);
  if (Ext == ".db") {
    L.Format = TTableFormat::Paradox;
  } else if (Ext == ".csv") {
    L.Format = TTableFormat::Csv;
  } else if (IsSqliteExtension(Ext)) {
    L.Format = TTableFormat::Sqlite;
    if (L.SqliteTable.empty()) L.SqliteTable = std::filesystem::path(L.File).stem().string();
  } else {
    throw EDesktopDbError("Table name '" + TableName +
                          "' has no known extension: .db (Paradox), .csv, .sqlite, .sqlite3 or .db3");
  }
  return L;
}

}  // namespace

// ---- TTableField ------------------------------------------------------------------------------

std::string TTableField::AsString() const { return FTable.Value(FIndex); }

// ---- TTable -----------------------------------------------------------------------------------

const TClassInfo& TTable::StaticClass() {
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
  if (FStreamedActive) SetActive(true);
}

std::filesystem::path TTable::TableFile() const {
  return TDatabaseAliases::Resolve(FDatabaseName) / Locate(FTableName).File;
}

void TTable::DoOpen() {
  TTableData Data;
  try {
    TTableLocation L = Locate(FTableName);
    std::filesystem::path File = TDatabaseAliases::Resolve(FDatabaseName) / L.File;
    switch (L.Format) {
      case TTableFormat::Paradox:
        Data = ReadParadoxFile(File);
        break;
      case TTableFormat::Csv:
        Data = ReadCsvFile(File);
        break;
      case TTableFormat::Sqlite:
        Data = ReadSqliteTable(File, L.SqliteTable);
        break;
    }
  } catch (const EDesktopDbError& E) {
    Fail(E.Message());
  }
  FData = std::move(Data);
  for (size_t I = 0; I < FData.FieldNames.size(); ++I)
    FFields.push_back(std::make_unique<TTableField>(*this, static_cast<int>(I), FData.FieldNames[I]));
  FActive = true;
  First();
}

void TTable::DoClose() {
  FFields.clear();
  FData = TTableData();
  FRow = 0;
  FEof = true;
  FActive = false;
}

void TTable::First() {
  CheckOpen();
  FRow = 0;
  FEof = FData.Rows.empty();
}

void TTable::Next() {
  CheckOpen();
  if (FRow + 1 < FData.Rows.size())
    ++FRow;
  else
    FEof = true;
}

int TTable::RecNo() const {
  CheckOpen();
  return FData.Rows.empty() ? 0 : static_cast<int>(FRow) + 1;
}

int TTable::RecordCount() const {
  CheckOpen();
  return static_cast<int>(FData.Rows.size());
}

int TTable::FieldCount() const {
  CheckOpen();
  return static_cast<int>(FFields.size());
}

TTableField& TTable::Fields(int Index) const {
  CheckOpen();
  if (Index < 0 || Index >= static_cast<int>(FFields.size()))
    throw EListError("Field index " + std::to_string(Index) + " out of bounds (0.." +
                     std::to_string(static_cast<int>(FFields.size()) - 1) + ")");
  return *FFields[static_cast<size_t>(Index)];
}

TTableField* TTable::FindField(const std::string& FieldName) const {
  CheckOpen();
  for (const auto& F : FFields)
    if (SameText(F->FieldName(), FieldName)) return F.get();
  return nullptr;
}

TTableField& TTable::FieldByName(const std::string& FieldName) const {
  TTableField* F = FindField(FieldName);
  if (F == nullptr) Fail("Field '" + FieldName + "' not found in table " + FTableName);
  return *F;
}

const std::string& TTable::Value(int FieldIndex) const {
  static const std::string Empty;
  if (!FActive || FData.Rows.empty()) return Empty;
  return FData.Rows[FRow][static_cast<size_t>(FieldIndex)];
}

void TTable::CheckOpen() const {
  if (!FActive) Fail("Cannot perform this operation on a closed table");
}

void TTable::CheckClosed(const char* Property) const {
  if (FActive) Fail(std::string("Cannot change ") + Property + " while the table is open");
}

void TTable::Fail(const std::string& What) const {
  throw EDesktopDbError(Name().empty() ? What : Name() + ": " + What);
}

void RegisterDesktopDbClasses() { RegisterClass(TTable::StaticClass()); }
