#include "platform/recordengine/RecordEngine.h"

#include "platform/recordengine/Engine.h"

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
