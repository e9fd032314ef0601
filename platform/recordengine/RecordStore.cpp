/*
 * Picks the storage for a schema and holds helpers that the storages share. It keeps one
 * process-wide commit counter per table location and builds an imported record's key from its key
 * fields. TShrinkCheck reads the sizes a table was last opened with and lists in Measure the
 * fields whose stored values must be measured. The store measures those fields and hands the
 * lengths back to Check in that order. TTableShape turns a schema into comma-separated name and
 * size lists and compares two of them.
 */
#include "platform/recordengine/RecordStore.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/FileDataSet.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/recordengine/KeyCodec.h"
#include "platform/recordengine/PgStore.h"
#include "platform/recordengine/SqliteStore.h"
#include "platform/toolkit/Messages.h"

namespace qf {

std::unique_ptr<TRecordStore> OpenRecordStore(const TSchema& Schema, bool RelaxedDurability) {
  // OnServer selects the PostgreSQL store; any other data line gets the SQLite store.
  if (Schema.OnServer()) return std::make_unique<TPgStore>(Schema, RelaxedDurability);
  return std::make_unique<TSqliteStore>(Schema, RelaxedDurability);
}

std::shared_ptr<std::atomic<uint64_t>> ProcessCommitCount(const std::string& Location) {
  static std::mutex Guard;
  // Counters are never removed, so every store opened on the same Location during the process
  // shares one counter object.
  static std::unordered_map<std::string, std::shared_ptr<std::atomic<uint64_t>>> Counts;
  std::lock_guard<std::mutex> Lock(Guard);
  // operator[] inserts an empty pointer for an unseen Location, which the next line fills.
  auto& Count = Counts[Location];
  if (!Count) Count = std::make_shared<std::atomic<uint64_t>>(0);
  return Count;
}

void ImportKey(const TSchema& Schema, const std::vector<std::string>& Fields, int64_t RecordNo, std::string& Key) {
  Key.clear();
  // Key fields are taken in KeyFields order; Fields must have an entry at every index they name.
  for (int F : Schema.KeyFields) {
    const std::string& V = Fields[static_cast<size_t>(F)];
    // A key field counts as empty when Trim leaves nothing of it.
    if (Trim(V).empty())
      throw EEngineError(Tr("Import refused: record %1 has an empty key field %2",
                            {std::to_string(RecordNo), Schema.Fields[static_cast<size_t>(F)].Name}));
    AppendKeyComponent(Key, V);
  }
}

TShrinkCheck::TShrinkCheck(const TSchema& Schema, size_t StoredFields, const std::string& StoredSizes)
    : FSchema(Schema), FBefore(StoredFields, 0) {
  size_t I = 0;
  // For "10, 20, 5", atoi skips the blank after each comma, so FBefore becomes {10, 20, 5}. Fields
  // past the end of the list keep 0, and an empty list leaves every entry 0.
  for (size_t From = 0; !StoredSizes.empty() && I < StoredFields; ++I) {
    const size_t Comma = StoredSizes.find(',', From);
    FBefore[I] = std::atoi(StoredSizes.c_str() + From);
    if (Comma == std::string::npos) break;
    From = Comma + 1;
  }
  // A field is measured when its old size is unknown (0) or now smaller: old 20 and new 10
  // measures it, old 10 and new 20 does not. Fields beyond StoredFields hold no stored values and
  // are skipped.
  for (size_t F = 0; F < StoredFields && F < Schema.Fields.size(); ++F)
    if (FBefore[F] <= 0 || Schema.Fields[F].Size < FBefore[F]) Measure.push_back(F);
}

void TShrinkCheck::Check(const std::vector<int64_t>& Longest, const std::string& Where) const {
  // Longest[K] belongs to field Measure[K]; only the first field that does not fit is reported.
  for (size_t K = 0; K < Measure.size() && K < Longest.size(); ++K) {
    const TFieldDef& F = FSchema.Fields[Measure[K]];
    const int64_t Chars = Longest[K];
    if (Chars <= F.Size) continue;
    const int Before = FBefore[Measure[K]];
    // The old size is named only when it was known.
    const std::string Was = Before > 0 ? " from " + std::to_string(Before) : std::string();
    throw EEngineError("Field " + F.Name + " of table " + FSchema.TableName + " cannot shrink" + Was + " to " +
                       std::to_string(F.Size) + " characters as the schema " + FSchema.FileName + " says: " +
                       Where + " holds a value of " + std::to_string(Chars) + " characters in it. Give the field at least " +
                       std::to_string(Chars) + " characters, or shorten those values first");
  }
}

namespace {
std::string JoinNames(const std::vector<std::string>& Names) {
  std::string R;
  // Names are joined with ", ", with nothing before the first.
  for (const std::string& N : Names) R += (R.empty() ? "" : ", ") + N;
  return R;
}
}  // namespace

TTableShape TTableShape::Of(const TSchema& Schema) {
  std::vector<std::string> Names, Keys, Sizes;
  for (const TFieldDef& F : Schema.Fields) {
    Names.push_back(F.Name);
    Sizes.push_back(std::to_string(F.Size));
    if (F.Key) Keys.push_back(F.Name);
  }
  return {JoinNames(Names), JoinNames(Keys), JoinNames(Sizes)};
}

size_t TTableShape::FieldCount() const {
  // Counts the commas plus one, so an empty Fields still gives 1.
  size_t N = 1;
  for (char C : Fields) N += C == ',';
  return N;
}

bool TTableShape::SameAs(const TTableShape& Want) const {
  return SameText(Fields, Want.Fields) && SameText(Keys, Want.Keys);
}

bool TTableShape::GrowsInto(const TTableShape& Want) const {
  // The old list must be a prefix of the new one that ends at a name boundary. "A, B" grows into
  // "A, B, C" but not into "A, BC", whose next two characters are "C" rather than ", ".
  return SameText(Keys, Want.Keys) && Fields.size() <= Want.Fields.size() &&
         SameText(Fields, Want.Fields.substr(0, Fields.size())) &&
         (Fields.size() == Want.Fields.size() || Want.Fields.compare(Fields.size(), 2, ", ") == 0);
}

}  // namespace qf
