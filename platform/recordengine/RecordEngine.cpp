#include "platform/recordengine/RecordEngine.h"

#include "platform/recordengine/Engine.h"
#include "platform/recordengine/RecordStore.h"
#include "platform/recordengine/Schema.h"
#include "platform/recordengine/Utf8Text.h"
#include "platform/toolkit/Messages.h"

void RegisterRecordEngine() {
  CoRegisterClassFactory(
      CoFileDataSet::CLSID(),
      []() -> IUnknown* {
        auto* Engine = new TRecordEngine;
        Engine->AddRef();
        return static_cast<IFileDataSet*>(Engine);
      },
      "record engine on SQLite");
}

int64_t ImportRecords(const std::string& SchemaFile,
                      const std::function<bool(std::vector<std::string>& Fields)>& Next) {
  const TSchema Schema = LoadSchemaFile(SchemaFile);
  const auto Store = OpenRecordStore(Schema, false);
  if (Store->RecordCountHint() > 0) return 0;
  return Store->Import([&](std::vector<std::string>& Fields) {
    Fields.assign(Schema.Fields.size(), std::string());
    if (!Next(Fields)) return false;
    if (Fields.size() != Schema.Fields.size())
      throw EEngineError(Tr("Import refused: a record has %1 values; the table has %2 fields",
                            {std::to_string(Fields.size()), std::to_string(Schema.Fields.size())}));
    for (size_t I = 0; I < Fields.size(); ++I) {
      const TFieldDef& Def = Schema.Fields[I];
      const std::string& Text = Fields[I];
      if (!IsValidUtf8(Text)) throw EEngineError(Tr("The value for field %1 is not valid UTF-8 text", {Def.Name}));
      if (Text.find('\0') != std::string::npos)
        throw EEngineError(Tr("The value for field %1 holds a NUL character, which a field cannot store", {Def.Name}));
      const size_t Chars = Utf8CharCount(Text);
      if (Chars > static_cast<size_t>(Def.Size))
        throw EEngineError(Tr("The value \"%1\" for field %2 has %3 characters; the field holds at most %4",
                              {std::string(Utf8Slice(Text, 1, 60)) + (Chars > 60 ? "..." : ""), Def.Name, std::to_string(Chars), std::to_string(Def.Size)}));
    }
    return true;
  });
}
