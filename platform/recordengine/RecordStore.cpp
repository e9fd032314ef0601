#include "platform/recordengine/RecordStore.h"

#include <mutex>
#include <unordered_map>

#include "platform/recordengine/PgStore.h"
#include "platform/recordengine/SqliteStore.h"

std::unique_ptr<TRecordStore> OpenRecordStore(const TSchema& Schema, bool RelaxedDurability) {
  if (Schema.OnServer()) return std::make_unique<TPgStore>(Schema, RelaxedDurability);
  return std::make_unique<TSqliteStore>(Schema, RelaxedDurability);
}

std::shared_ptr<std::atomic<uint64_t>> ProcessCommitCount(const std::string& Location) {
  static std::mutex Guard;
  static std::unordered_map<std::string, std::shared_ptr<std::atomic<uint64_t>>> Counts;
  std::lock_guard<std::mutex> Lock(Guard);
  auto& Count = Counts[Location];
  if (!Count) Count = std::make_shared<std::atomic<uint64_t>>(0);
  return Count;
}
