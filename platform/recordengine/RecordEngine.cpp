/*
 * Registers a factory that hands the component-object runtime a new record engine, and fills an
 * empty table in bulk. The import loads the schema, opens its store and lets the store's Import
 * pull records through a wrapper that checks each record before the store takes it.
 */
#include "platform/recordengine/RecordEngine.h"

#include "platform/recordengine/Engine.h"
#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Schema.h"
#include "platform/toolkit/Messages.h"

namespace qf {

void RegisterRecordEngine() {
  CoRegisterClassFactory(
      CoFileDataSet::CLSID(),
      []() -> IUnknown* {
        auto* Engine = new TRecordEngine;
        // The object leaves the factory already holding one reference, and is returned through its
        // IFileDataSet side.
        Engine->AddRef();
        return static_cast<IFileDataSet*>(Engine);
      },
      "record engine on SQLite");
}

int64_t ImportRecords(const std::string& SchemaFile,
                      const std::function<bool(std::vector<std::string>& Fields)>& Next) {
  const TSchema Schema = LoadSchemaFile(SchemaFile);
  const auto Store = OpenRecordStore(Schema, false);
  // A table that holds any record gets nothing, and Next is then never called.
  if (Store->RecordCountHint() > 0) return 0;
  return Store->Import([&](std::vector<std::string>& Fields) {
    // Each record starts as one empty string per schema field, so a value that Next leaves
    // untouched arrives empty rather than as the previous record's.
    Fields.assign(Schema.Fields.size(), std::string());
    if (!Next(Fields)) return false;
    // Next may resize Fields; a wrong count throws and ends the import.
    if (Fields.size() != Schema.Fields.size())
      throw EEngineError(Tr("Import refused: a record has %1 values; the table has %2 fields",
                            {std::to_string(Fields.size()), std::to_string(Schema.Fields.size())}));
    for (size_t I = 0; I < Fields.size(); ++I) CheckFieldText(Schema.Fields[I], Fields[I]);
    return true;
  });
}

}  // namespace qf
