#include "platform/recordengine/RecordStore.h"

#include "platform/recordengine/PgStore.h"
#include "platform/recordengine/SqliteStore.h"

std::unique_ptr<TRecordStore> OpenRecordStore(const TSchema& Schema, bool RelaxedDurability) {
  if (Schema.OnServer()) return std::make_unique<TPgStore>(Schema, RelaxedDurability);
  return std::make_unique<TSqliteStore>(Schema, RelaxedDurability);
}
