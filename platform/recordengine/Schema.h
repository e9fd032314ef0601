// TSchema: the table that a schema file describes, and the parser of schema files.
//
// A schema file is UTF-8 text, one statement per line (the grammar is in README.md):
//   table customer
//   data customer.sqlite          (optional; ":memory:" for a private in-memory table, or
//                                  "postgresql:<connection>" for a table on a PostgreSQL server)
//   field CustNo 8 key
//   field Company 40
// Table and field names are checked identifiers (ASCII letters, digits, underscore), so they can
// name SQLite tables and columns; sizes count characters. A parsed schema has at least one field
// and at least one key field, and no two fields share a name (letter case ignored).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf {

// One field of a table, as its "field" line declares it.
struct TFieldDef {
  // The field's name, as written in the schema.
  std::string Name;
  int Size = 0;  // characters
  // True for a key field: its values are unique and never empty.
  bool Key = false;
};

// A table as its schema file describes it.
struct TSchema {
  // The largest size of a field, in characters.
  static constexpr int MaxFieldSize = 4000;
  // The most fields a table may have.
  static constexpr int MaxFields = 500;
  // The longest name of a table or field, in bytes.
  static constexpr size_t MaxNameLength = 64;

  std::string FileName;      // the schema file, absolute
  // The table's name ("table" line).
  std::string TableName;
  // Absolute path of the SQLite file, ":memory:", or "postgresql:" and the server's connection
  // (libpq's key=value string, service=<name>, or a postgresql:// address).
  std::string DataLocation;
  // The fields, in the order of their lines.
  std::vector<TFieldDef> Fields;
  std::vector<int> KeyFields;  // indexes into Fields, in field order

  // True for a table kept in memory only (data ":memory:"), gone when the engine closes.
  bool InMemory() const { return DataLocation == ":memory:"; }
  // True for a table on a PostgreSQL server (data "postgresql:...").
  bool OnServer() const { return DataLocation.rfind(ServerPrefix, 0) == 0; }
  // The libpq connection string of a table on a server.
  std::string ServerConnection() const;

  // The start of a data location on a server.
  static constexpr std::string_view ServerPrefix = "postgresql:";
  // Index of the field called Name (letter case ignored), or -1.
  int FieldIndex(std::string_view Name) const;
};

// Parses Text as the schema file FileName (absolute; used in messages and to place the data file).
// Throws EEngineError "<file> line <n>: <what is wrong>".
TSchema ParseSchema(std::string_view Text, const std::string& FileName);
// Reads and parses a schema file; a relative name is taken from the current folder.
TSchema LoadSchemaFile(const std::string& Name);
// True for a name the engine accepts for a table or field.
bool IsValidIdentifier(std::string_view Name);

}  // namespace qf
