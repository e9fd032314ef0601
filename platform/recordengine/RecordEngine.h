// The record engine's entry points: RegisterRecordEngine registers it with the component-object
// runtime under CoFileDataSet's class identifier, so CoFileDataSet::Create() (and every
// TQorFileDataSet) gets a record engine; ImportRecords fills a new table in one go.
//
// The engine itself and the storages behind it (a SQLite file, a PostgreSQL table) are internal:
// a program reaches a table through a TQorFileDataSet, or through IFileDataSet
// (engine/FileDataSet.h), and describes it with a schema file (Schema.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qf {

// Registers the record engine as the maker of CoFileDataSet objects; call it once before the
// first TQorFileDataSet is made (in code or by a stored form). Calling it again is harmless.
void RegisterRecordEngine();

// Fills the empty table of the schema file SchemaFile with many records in one transaction,
// much faster than posting them one by one: Next fills Fields (one value per schema field, in
// schema order; it arrives sized so) with the next record and returns false when there is none
// left. Returns the number of records added; a table that already holds records gets none, and
// then Next is never called.
//
// Nothing is added when anything is refused: EEngineError for a missing or malformed schema or a
// storage that cannot be opened, a record with a missing field, a value that is not UTF-8, holds
// a NUL or is longer than its field, an empty key field or a key that repeats another record's;
// an exception that Next throws passes to the caller. Triggers and access files are not consulted
// (no data set is involved). Data sets open on the table take the records in as a change made by
// another program.
int64_t ImportRecords(const std::string& SchemaFile,
                      const std::function<bool(std::vector<std::string>& Fields)>& Next);

}  // namespace qf
