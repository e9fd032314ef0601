#include "platform/recordengine/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>
#include <unordered_map>

#include "engine/EngineProgress.h"
#include "engine/FileDataSet.h"
#include "platform/recordengine/KeyCodec.h"
#include "platform/toolkit/SysUtils.h"

namespace qf {

namespace {

// How the id column is declared: AUTOINCREMENT, so an id is never handed out twice in the life
// of a table, not even the largest one after its record was deleted.
constexpr const char* LastingIdColumn = "qf_id INTEGER PRIMARY KEY AUTOINCREMENT";

constexpr int64_t LogKeep = 100000;  // entries kept; older ones are dropped every 1024 writes

// A row of a statement, as the engine reads stored records.
class TSqliteRow final : public TStoredRow {
 public:
  explicit TSqliteRow(const TSqliteStatement& S) : FS(S) {}
  int64_t Int(int Col) const override { return FS.Int(Col); }
  std::string_view Text(int Col) const override { return FS.Text(Col); }
  std::string_view Blob(int Col) const override { return FS.Blob(Col); }

 private:
  const TSqliteStatement& FS;
};


void PutVarint(std::string& Out, uint64_t V) {
  while (V >= 0x80) {
    Out += static_cast<char>((V & 0x7F) | 0x80);
    V >>= 7;
  }
  Out += static_cast<char>(V);
}

// False when the bytes end inside the number or it is longer than ten bytes.
bool GetVarint(std::string_view Bytes, size_t& At, uint64_t& V) {
  V = 0;
  for (int Shift = 0; Shift < 70 && At < Bytes.size(); Shift += 7) {
    const auto B = static_cast<unsigned char>(Bytes[At++]);
    V |= uint64_t{B & 0x7Fu} << Shift;
    if (B < 0x80) return true;
  }
  return false;
}

}  // namespace

struct TSqliteStore::TStatements {
  TSqliteStatement AllKeys, KeyRange, RowIds, AllRows, Row, Version, Insert, Update, Delete;
  TSqliteStatement LogMax, LogMin, LogInsert, LogTrim, LogRead, CountHint, Count, DataVersion;
};

TSqliteStore::TSqliteStore(const TSchema& Schema, bool RelaxedDurability)
    : FSchema(Schema), FCommits(ProcessCommitCount(Schema.DataLocation)) {
  FDb = std::make_unique<TSqliteDb>(Schema.DataLocation);
  if (!Schema.InMemory()) FDb->Exec("PRAGMA journal_mode=WAL");
  SetRelaxedDurability(RelaxedDurability);
  CreateOrCheckTables();

  std::random_device Rd;
  FOrigin = static_cast<int64_t>((uint64_t{Rd()} << 31) ^ Rd()) & 0x3FFFFFFFFFFFFFFF;
  if (FOrigin == 0) FOrigin = 1;

  const std::string T = QuoteIdentifier(Schema.TableName);
  const std::string Log = QuoteIdentifier("qf_log_" + Schema.TableName);
  std::string Cols = "qf_id, qf_ver, qf_key";
  std::string InsertCols = "qf_ver, qf_key";
  std::string InsertVals = "?1, ?2";
  std::string UpdateSet = "qf_ver = ?1, qf_key = ?2";
  const int N = static_cast<int>(Schema.Fields.size());
  for (int I = 0; I < N; ++I) {
    const std::string C = QuoteIdentifier(Schema.Fields[static_cast<size_t>(I)].Name);
    const std::string P = "?" + std::to_string(I + 3);
    Cols += ", " + C;
    InsertCols += ", " + C;
    InsertVals += ", " + P;
    UpdateSet += ", " + C + " = " + P;
  }
  std::string InList;
  for (size_t I = 1; I <= IdBatch; ++I) InList += (I > 1 ? ", ?" : "?") + std::to_string(I);
  const std::string Select = "SELECT " + Cols + " FROM " + T;

  FSql = std::make_unique<TStatements>();
  TSqliteDb& Db = *FDb;
  FSql->AllKeys = TSqliteStatement(Db, "SELECT qf_id, qf_key FROM " + T + " ORDER BY qf_key");
  FSql->KeyRange = TSqliteStatement(Db, Select + " WHERE qf_key BETWEEN ?1 AND ?2 ORDER BY qf_key");
  FSql->RowIds = TSqliteStatement(Db, Select + " WHERE qf_id IN (" + InList + ")");
  FSql->AllRows = TSqliteStatement(Db, Select + " ORDER BY qf_key");
  FSql->Row = TSqliteStatement(Db, Select + " WHERE qf_id = ?1");
  FSql->Version = TSqliteStatement(Db, "SELECT qf_ver FROM " + T + " WHERE qf_id = ?1");
  FSql->Insert = TSqliteStatement(Db, "INSERT INTO " + T + " (" + InsertCols + ") VALUES (" + InsertVals + ")");
  FSql->Update = TSqliteStatement(Db, "UPDATE " + T + " SET " + UpdateSet + " WHERE qf_id = ?" + std::to_string(N + 3) +
                                          " AND qf_ver = ?" + std::to_string(N + 4));
  FSql->Delete = TSqliteStatement(Db, "DELETE FROM " + T + " WHERE qf_id = ?1 AND qf_ver = ?2");
  FSql->LogMax = TSqliteStatement(Db, "SELECT coalesce(max(seq), 0) FROM " + Log);
  FSql->LogMin = TSqliteStatement(Db, "SELECT min(seq) FROM " + Log);
  FSql->DataVersion = TSqliteStatement(Db, "PRAGMA data_version");
  FSql->LogInsert = TSqliteStatement(Db, "INSERT INTO " + Log + " (seq, rid, origin, oldkey) VALUES (?1, ?2, ?3, ?4)");
  FSql->LogTrim = TSqliteStatement(Db, "DELETE FROM " + Log + " WHERE seq <= ?1");
  FSql->LogRead = TSqliteStatement(Db, "SELECT rid, oldkey FROM " + Log + " WHERE seq > ?1 AND origin <> ?2 ORDER BY seq");
  FSql->CountHint = TSqliteStatement(
      Db, "SELECT coalesce(max(qf_id), 0), (SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()) "
          "FROM " + T);
  FSql->Count = TSqliteStatement(Db, "SELECT count(*) FROM " + T);
}

TSqliteStore::~TSqliteStore() {
  FSql.reset();  // statements before the connection
  FDb.reset();
}

void TSqliteStore::SetRelaxedDurability(bool Relaxed) {
  FDb->Exec(Relaxed ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
}

void TSqliteStore::CreateOrCheckTables() {
  TSqliteDb& Db = *FDb;
  const std::string T = QuoteIdentifier(FSchema.TableName);
  const TTableShape Want = TTableShape::Of(FSchema);
  const std::string& WantFields = Want.Fields;
  const std::string& WantKeys = Want.Keys;
  const std::string& WantSizes = Want.Sizes;

  // SQLite tells table names apart without letter case, so the lookups do too: "Customer" must
  // not slip past the record of "customer" and then fail inside SQLite.
  std::string HaveName, HaveFields, HaveKeys, HaveSizes;
  auto ReadMeta = [&]() {
    TSqliteStatement HasMeta(Db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'qf_tables'");
    if (!HasMeta.Step()) return false;
    TSqliteStatement HasSizes(Db, "SELECT 1 FROM pragma_table_info('qf_tables') WHERE name = 'sizes'");
    const bool SizesKept = HasSizes.Step();
    TSqliteStatement Meta(Db, std::string("SELECT name, fields, keys, ") + (SizesKept ? "sizes" : "''") +
                                  " FROM qf_tables WHERE name = ?1 COLLATE NOCASE");
    Meta.BindText(1, FSchema.TableName);
    if (!Meta.Step()) return false;
    HaveName = Meta.Text(0);
    HaveFields = Meta.Text(1);
    HaveKeys = Meta.Text(2);
    HaveSizes = Meta.Text(3);
    if (HaveName != FSchema.TableName)
      throw EEngineError("The data file " + Db.Path() + " already holds table " + HaveName + "; table " +
                         FSchema.TableName + " of the schema " + FSchema.FileName +
                         " differs from it only in letter case, and table names in one data file must differ in "
                         "more than that. Spell it " + HaveName + " to use that table, or choose another name");
    return true;
  };
  auto KeepSizes = [&]() {
    TSqliteStatement HasSizes(Db, "SELECT 1 FROM pragma_table_info('qf_tables') WHERE name = 'sizes'");
    if (!HasSizes.Step()) {
      HasSizes = TSqliteStatement();
      Db.Exec("ALTER TABLE qf_tables ADD COLUMN sizes TEXT NOT NULL DEFAULT ''");
    }
  };
  const bool Known = ReadMeta();
  if (Known) UpgradeToLastingIds();
  // The usual case, a table that matches its schema, needs no write lock.
  if (Known && TTableShape{HaveFields, HaveKeys, HaveSizes}.SameAs(Want)) {
    if (HaveSizes == WantSizes) return;
    CheckStoredLengths(TTableShape{HaveFields, HaveKeys, HaveSizes}.FieldCount(), HaveSizes);
    // Recording the sizes only spares a later Open the measuring: a file that cannot be written
    // now (read-only, or busy) still opens.
    try {
      TWriteTransaction Tx(Db);
      KeepSizes();
      TSqliteStatement Set(Db, "UPDATE qf_tables SET sizes = ?1 WHERE name = ?2");
      Set.BindText(1, WantSizes).BindText(2, FSchema.TableName);
      Set.Step();
      Set = TSqliteStatement();
      Tx.Commit();
    } catch (const EEngineError&) {
    }
    return;
  }

  TWriteTransaction Tx(Db);
  Db.Exec("CREATE TABLE IF NOT EXISTS qf_tables (name TEXT PRIMARY KEY, fields TEXT NOT NULL, keys TEXT NOT NULL)");
  KeepSizes();
  if (!ReadMeta()) {
    TSqliteStatement Exists(Db, "SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE");
    Exists.BindText(1, FSchema.TableName);
    if (Exists.Step())
      throw EEngineError("The data file " + Db.Path() + " already holds a table or index named " + FSchema.TableName +
                         " (letter case aside) that the record engine did not create; choose another table name in " +
                         FSchema.FileName);
    std::string Create =
        "CREATE TABLE " + T + " (" + LastingIdColumn + ", qf_ver INTEGER NOT NULL, qf_key BLOB NOT NULL";
    for (const TFieldDef& F : FSchema.Fields) Create += ", " + QuoteIdentifier(F.Name) + " TEXT NOT NULL DEFAULT ''";
    Db.Exec(Create + ")");
    Db.Exec("CREATE UNIQUE INDEX " + QuoteIdentifier("qf_key_" + FSchema.TableName) + " ON " + T + " (qf_key)");
    Db.Exec("CREATE TABLE " + QuoteIdentifier("qf_log_" + FSchema.TableName) +
            " (seq INTEGER PRIMARY KEY, rid INTEGER NOT NULL, origin INTEGER NOT NULL, oldkey BLOB)");
    TSqliteStatement Add(Db, "INSERT INTO qf_tables (name, fields, keys, sizes) VALUES (?1, ?2, ?3, ?4)");
    Add.BindText(1, FSchema.TableName).BindText(2, WantFields).BindText(3, WantKeys).BindText(4, WantSizes);
    Add.Step();
    Add = TSqliteStatement();
    Tx.Commit();
    return;
  }
  // Fields may be added at the end of a schema; anything else needs a new data file.
  if (!TTableShape{HaveFields, HaveKeys, HaveSizes}.GrowsInto(Want))
    throw EEngineError("The data file " + Db.Path() + " holds table " + FSchema.TableName + " with fields " + HaveFields +
                       " (key " + HaveKeys + "), but the schema " + FSchema.FileName + " describes fields " +
                       WantFields + " (key " + WantKeys +
                       "). Fields may only be added at the end of the schema; otherwise use a new data file");
  const size_t KnownFields = TTableShape{HaveFields, HaveKeys, HaveSizes}.FieldCount();
  CheckStoredLengths(KnownFields, HaveSizes);
  for (size_t I = KnownFields; I < FSchema.Fields.size(); ++I)
    Db.Exec("ALTER TABLE " + T + " ADD COLUMN " + QuoteIdentifier(FSchema.Fields[I].Name) + " TEXT NOT NULL DEFAULT ''");
  TSqliteStatement Set(Db, "UPDATE qf_tables SET fields = ?1, sizes = ?2 WHERE name = ?3");
  Set.BindText(1, WantFields).BindText(2, WantSizes).BindText(3, FSchema.TableName);
  Set.Step();
  Set = TSqliteStatement();
  Tx.Commit();
}

void TSqliteStore::UpgradeToLastingIds() {
  TSqliteDb& Db = *FDb;
  auto CreateSql = [&]() {
    TSqliteStatement Q(Db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
    Q.BindText(1, FSchema.TableName);
    return Q.Step() ? std::string(Q.Text(0)) : std::string();
  };
  if (CreateSql().find(LastingIdColumn) != std::string::npos) return;
  // Nobody can write a read-only file, so nobody can reuse an id in it either.
  if (sqlite3_db_readonly(Db.Handle(), "main") == 1) return;

  TWriteTransaction Tx(Db);
  const std::string Old = CreateSql();  // another program may have upgraded it meanwhile
  if (Old.find(LastingIdColumn) != std::string::npos) return;
  // Files of earlier versions declared the id as SQLite's plain row id, which hands the largest
  // id out again once its record is deleted. SQLite cannot add AUTOINCREMENT to a table, so the
  // table is copied into one that has it, ids, versions and keys included, and takes its place;
  // the change log and the table's record in qf_tables stay as they are. Programs that have the
  // file open prepare their statements again on their own when they see the new table.
  constexpr std::string_view PlainId = "qf_id INTEGER PRIMARY KEY,";
  const size_t At = Old.find(PlainId);
  if (At == std::string::npos)
    throw EEngineError("The data file " + Db.Path() + " holds table " + FSchema.TableName +
                       " in a form the record engine cannot upgrade; copy its records into a new data file");
  const std::string T = QuoteIdentifier(FSchema.TableName);
  const std::string Upgraded = QuoteIdentifier("qf_upgrade_" + FSchema.TableName);
  Db.Exec("CREATE TABLE " + Upgraded + " (" + LastingIdColumn + "," + Old.substr(At + PlainId.size()));
  Db.Exec("INSERT INTO " + Upgraded + " SELECT * FROM " + T);
  Db.Exec("DROP TABLE " + T);
  Db.Exec("ALTER TABLE " + Upgraded + " RENAME TO " + T);
  Db.Exec("CREATE UNIQUE INDEX " + QuoteIdentifier("qf_key_" + FSchema.TableName) + " ON " + T + " (qf_key)");
  // The copy counts on from the largest id still stored or still named in the change log: records
  // deleted before the upgrade do not give their ids away either.
  const std::string Log = QuoteIdentifier("qf_log_" + FSchema.TableName);
  TSqliteStatement Forget(Db, "DELETE FROM sqlite_sequence WHERE name = ?1");
  Forget.BindText(1, FSchema.TableName);
  Forget.Step();
  Forget = TSqliteStatement();
  const std::string Largest =
      "max((SELECT coalesce(max(qf_id), 0) FROM " + T + "), (SELECT coalesce(max(rid), 0) FROM " + Log + "))";
  TSqliteStatement Seed(Db, "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, " + Largest);
  Seed.BindText(1, FSchema.TableName);
  Seed.Step();
  Seed = TSqliteStatement();
  Tx.Commit();
}

void TSqliteStore::CheckStoredLengths(size_t StoredFields, const std::string& StoredSizes) {
  const TShrinkCheck Shrink(FSchema, StoredFields, StoredSizes);
  if (Shrink.Measure.empty()) return;
  std::string Sql;
  for (size_t I : Shrink.Measure)
    Sql += (Sql.empty() ? "SELECT " : ", ") + std::string("coalesce(max(length(") +
           QuoteIdentifier(FSchema.Fields[I].Name) + ")), 0)";
  TSqliteStatement Longest(*FDb, Sql + " FROM " + QuoteIdentifier(FSchema.TableName));
  if (!Longest.Step()) return;
  std::vector<int64_t> Lengths;
  for (size_t K = 0; K < Shrink.Measure.size(); ++K) Lengths.push_back(Longest.Int(static_cast<int>(K)));
  Shrink.Check(Lengths, "the data file " + FDb->Path());
}

int64_t TSqliteStore::RecordCountHint() {
  // The largest id is cheap and close for the ids this engine hands out. Ids written by another
  // tool, or left by a long history, may lie far apart; an id larger than the file could hold
  // records gives way to counting them.
  int64_t MaxId, FileBytes;
  {
    TStatementScope S(FSql->CountHint);
    FSql->CountHint.Step();
    MaxId = FSql->CountHint.Int(0);
    FileBytes = FSql->CountHint.Int(1);
  }
  constexpr int64_t MinRecordBytes = 16;  // a record with empty fields, in its table and key index
  if (MaxId >= 0 && MaxId <= FileBytes / MinRecordBytes) return MaxId;
  TStatementScope S(FSql->Count);
  FSql->Count.Step();
  return FSql->Count.Int(0);
}

int64_t TSqliteStore::ReadAllKeys(const std::function<void(int64_t, std::string_view)>& Each) {
  TReadTransaction Snapshot(*FDb);
  int64_t Position;
  {
    TStatementScope S(FSql->LogMax);
    FSql->LogMax.Step();
    Position = FSql->LogMax.Int(0);
  }
  TSqliteStatement& Q = FSql->AllKeys;
  TStatementScope S(Q);
  while (Q.Step()) Each(Q.Int(0), Q.Blob(1));
  return Position;
}

int64_t TSqliteStore::ReadKeySnapshot(int64_t MaxBehind, const std::function<void(int64_t, std::string_view)>& Each) {
  TSqliteDb& Db = *FDb;
  const std::string Keys = "qf_keys_" + FSchema.TableName;
  TReadTransaction Snapshot(Db);
  {
    TSqliteStatement Has(Db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    Has.BindText(1, Keys);
    if (!Has.Step()) return -1;
  }
  int64_t LogMax, Position;
  {
    TStatementScope S(FSql->LogMax);
    FSql->LogMax.Step();
    LogMax = FSql->LogMax.Int(0);
  }
  {
    // One position, parts numbered from 0 without a gap.
    TSqliteStatement Q(Db, "SELECT min(position), max(position), count(*), min(part), max(part) FROM " +
                               QuoteIdentifier(Keys));
    if (!Q.Step() || Q.IsNull(0) || Q.Int(0) != Q.Int(1) || Q.Int(3) != 0 || Q.Int(2) != Q.Int(4) + 1) return -1;
    Position = Q.Int(0);
  }
  if (Position > LogMax || LogMax - Position > MaxBehind) return -1;
  if (Position < LogMax) {
    // The entries after the copy must all still be in the log.
    TStatementScope S(FSql->LogMin);
    FSql->LogMin.Step();
    if (FSql->LogMin.IsNull(0) || FSql->LogMin.Int(0) > Position + 1) return -1;
  }
  // Every part is checked as it is read: keys strictly ascending (within a part a key shares all
  // it can with the one before, so the first byte of its rest decides), ids positive, the bytes
  // used up exactly, the count as stated.
  TSqliteStatement Q(Db, "SELECT count, body FROM " + QuoteIdentifier(Keys) + " ORDER BY part");
  std::string Key, LastOfPart;
  while (Q.Step()) {
    const int64_t Count = Q.Int(0);
    const std::string_view Body = Q.Blob(1);
    size_t At = 0;
    int64_t Rid = 0;
    Key.clear();
    for (int64_t N = 0; N < Count; ++N) {
      uint64_t Shared, Rest, Step;
      if (!GetVarint(Body, At, Shared) || !GetVarint(Body, At, Rest) || Shared > Key.size() || Rest == 0 ||
          Rest > Body.size() - At)
        return -1;
      const auto First = static_cast<unsigned char>(Body[At]);
      if (N > 0 && Shared < Key.size() && First <= static_cast<unsigned char>(Key[Shared])) return -1;
      Key.resize(Shared);
      Key.append(Body.substr(At, Rest));
      At += Rest;
      if (N == 0 && !LastOfPart.empty() && Key <= LastOfPart) return -1;
      if (!GetVarint(Body, At, Step)) return -1;
      // The step is zigzag coded: ids need not ascend with the keys.
      Rid += static_cast<int64_t>((Step >> 1) ^ (~(Step & 1) + 1));
      if (Rid <= 0) return -1;
      Each(Rid, Key);
    }
    if (At != Body.size()) return -1;
    LastOfPart = Key;
  }
  return Position;
}

void TSqliteStore::KeepKeySnapshot(int64_t Position, size_t Count, const TKeyAt& At) {
  if (Count < SnapshotMinRecords || FSchema.InMemory() || sqlite3_db_readonly(FDb->Handle(), "main") == 1) return;
  TSqliteDb& Db = *FDb;
  const std::string Keys = QuoteIdentifier("qf_keys_" + FSchema.TableName);
  try {
    TWriteTransaction Tx(Db);
    Db.Exec("CREATE TABLE IF NOT EXISTS " + Keys +
            " (part INTEGER PRIMARY KEY, position INTEGER NOT NULL, count INTEGER NOT NULL, body BLOB NOT NULL)");
    {
      // Another program may have kept a newer copy meanwhile.
      TSqliteStatement Newest(Db, "SELECT max(position) FROM " + Keys);
      if (Newest.Step() && !Newest.IsNull(0) && Newest.Int(0) >= Position) return;
    }
    Db.Exec("DELETE FROM " + Keys);
    TSqliteStatement Insert(Db, "INSERT INTO " + Keys + " (part, position, count, body) VALUES (?1, ?2, ?3, ?4)");
    std::string Body, PreviousKey;
    for (size_t From = 0, Part = 0; From < Count; From += SnapshotPart, ++Part) {
      const size_t To = std::min(Count, From + SnapshotPart);
      Body.clear();
      PreviousKey.clear();
      int64_t PreviousRid = 0;
      for (size_t I = From; I < To; ++I) {
        int64_t Rid;
        std::string_view Key;
        At(I, Rid, Key);
        size_t Shared = 0;
        while (Shared < Key.size() && Shared < PreviousKey.size() && Key[Shared] == PreviousKey[Shared]) ++Shared;
        PutVarint(Body, Shared);
        PutVarint(Body, Key.size() - Shared);
        Body.append(Key.substr(Shared));
        const int64_t Step = Rid - PreviousRid;
        PutVarint(Body, (static_cast<uint64_t>(Step) << 1) ^ static_cast<uint64_t>(Step >> 63));
        PreviousKey.assign(Key);
        PreviousRid = Rid;
      }
      Insert.Reset();
      Insert.Bind(1, static_cast<int64_t>(Part)).Bind(2, Position).Bind(3, static_cast<int64_t>(To - From)).BindBlob(4, Body);
      Insert.Step();
    }
    Insert = TSqliteStatement();
    Tx.Commit();
  } catch (const EEngineError&) {
    // Busy or full: the table opens by its key index until a later open keeps a copy.
  }
}

void TSqliteStore::ReadKeyRange(std::string_view Low, std::string_view High, const TRowVisitor& Visit) {
  TSqliteStatement& Q = FSql->KeyRange;
  TStatementScope S(Q);
  Q.BindBlob(1, Low).BindBlob(2, High);
  while (Q.Step()) Visit(TSqliteRow(Q));
}

void TSqliteStore::ReadRowIds(const int64_t* Rids, size_t Count, const TRowVisitor& Visit) {
  if (Count == 0) return;
  TSqliteStatement& Q = FSql->RowIds;
  TStatementScope S(Q);
  for (size_t I = 0; I < IdBatch; ++I) Q.Bind(static_cast<int>(I + 1), Rids[I < Count ? I : 0]);
  while (Q.Step()) Visit(TSqliteRow(Q));
}

void TSqliteStore::ReadAllRows(const TRowVisitor& Visit) {
  TSqliteStatement& Q = FSql->AllRows;
  TStatementScope S(Q);
  while (Q.Step()) Visit(TSqliteRow(Q));
}

bool TSqliteStore::ReadRow(int64_t Rid, const TRowVisitor& Visit) {
  TSqliteStatement& Q = FSql->Row;
  TStatementScope S(Q);
  Q.Bind(1, Rid);
  if (!Q.Step()) return false;
  Visit(TSqliteRow(Q));
  return true;
}

namespace {

// Making an index reads every record once and then writes it into the index: SQLite runs about
// ten of its virtual machine's steps per record for the two together, evenly over the time the
// work takes, so the steps counted tell how far it has come.
constexpr int StepsPerRecord = 10;
constexpr int StepsPerReport = 1 << 14;

struct TIndexProgress {
  TEngineProgress Progress;
  int64_t Steps = 0;
};

int ReportIndexProgress(void* Context) {
  auto* P = static_cast<TIndexProgress*>(Context);
  P->Steps += StepsPerReport;
  // Never "done" before it is: the last report comes after the statement.
  P->Progress.Done = std::min(P->Progress.Total - 1, P->Steps / StepsPerRecord);
  ReportEngineProgress(P->Progress);
  return 0;
}

}  // namespace

void TSqliteStore::MakeFieldIndex(int Field) {
  const auto F = static_cast<size_t>(Field);
  if (FFieldIndexMade.size() <= F) FFieldIndexMade.resize(FSchema.Fields.size(), false);
  if (FFieldIndexMade[F]) return;
  const std::string Index = "qf_ord_" + FSchema.TableName + "__" + FSchema.Fields[F].Name;
  TIndexProgress Progress;
  const bool Told = EngineProgressWanted() && !IndexExists(Index);
  if (Told) {
    Progress.Progress.Field = FSchema.Fields[F].Name;
    Progress.Progress.Records = RecordCountHint();
    Progress.Progress.Total = std::max<int64_t>(1, Progress.Progress.Records);
    ReportEngineProgress(Progress.Progress);
    sqlite3_progress_handler(FDb->Handle(), StepsPerReport, ReportIndexProgress, &Progress);
  }
  struct TEnd {
    sqlite3* Db;
    bool Told;
    ~TEnd() {
      if (Told) sqlite3_progress_handler(Db, 0, nullptr, nullptr);
    }
  } End{FDb->Handle(), Told};
  try {
    FDb->Exec("CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(Index) + " ON " + QuoteIdentifier(FSchema.TableName) +
              " (" + QuoteIdentifier(FSchema.Fields[F].Name) + ", qf_key)");
    FFieldIndexMade[F] = true;
  } catch (const EEngineError&) {
    // A read-only file, or another program writing: SQLite sorts without the index this time.
  }
  if (Told) {
    Progress.Progress.Done = Progress.Progress.Total;
    ReportEngineProgress(Progress.Progress);
  }
}

bool TSqliteStore::IndexExists(const std::string& Name) {
  TSqliteStatement Q(*FDb, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
  Q.BindText(1, Name);
  return Q.Step();
}

void TSqliteStore::ReadFieldOrder(int Field, const std::function<void(int64_t)>& Each) {
  MakeFieldIndex(Field);
  // BINARY compares bytes, which for UTF-8 is code-point order; the view's comparison is the same.
  TSqliteStatement Q(*FDb, "SELECT qf_id FROM " + QuoteIdentifier(FSchema.TableName) + " ORDER BY " +
                               QuoteIdentifier(FSchema.Fields[static_cast<size_t>(Field)].Name) +
                               " COLLATE BINARY, qf_key");
  while (Q.Step()) Each(Q.Int(0));
}

bool TSqliteStore::ReadFieldRange(int Field, std::string_view Low, std::string_view High, size_t Limit,
                                  const std::function<void(int64_t, std::string_view)>& Each) {
  MakeFieldIndex(Field);
  const std::string Column = QuoteIdentifier(FSchema.Fields[static_cast<size_t>(Field)].Name) + " COLLATE BINARY";
  TSqliteStatement Q(*FDb, "SELECT qf_id, qf_key FROM " + QuoteIdentifier(FSchema.TableName) + " WHERE " + Column +
                               " >= ?1" + (High.empty() ? "" : " AND " + Column + " < ?2") + " ORDER BY " + Column +
                               ", qf_key LIMIT ?3");
  Q.BindText(1, Low);
  if (!High.empty()) Q.BindText(2, High);
  Q.Bind(3, static_cast<int64_t>(Limit) + 1);
  size_t N = 0;
  while (Q.Step()) {
    if (++N > Limit) return false;
    Each(Q.Int(0), Q.Blob(1));
  }
  return true;
}

int64_t TSqliteStore::ReadVersion(int64_t Rid) { return ExistingVersion(Rid); }

int64_t TSqliteStore::ExistingVersion(int64_t Rid) {
  TSqliteStatement& Q = FSql->Version;
  TStatementScope S(Q);
  Q.Bind(1, Rid);
  return Q.Step() ? Q.Int(0) : 0;
}

int64_t TSqliteStore::BeginLogEntry() {
  FWroteSinceChanges = true;
  TStatementScope S(FSql->LogMax);
  FSql->LogMax.Step();
  return FSql->LogMax.Int(0);
}

void TSqliteStore::FinishLogEntry(int64_t Seq, int64_t Rid, std::string_view OldKey, bool HasOldKey) {
  {
    TSqliteStatement& Q = FSql->LogInsert;
    TStatementScope S(Q);
    Q.Bind(1, Seq).Bind(2, Rid).Bind(3, FOrigin);
    if (HasOldKey)
      Q.BindBlob(4, OldKey);
    else
      Q.BindNull(4);
    Q.Step();
  }
  if (Seq % 1024 == 0 && Seq > LogKeep) {
    TStatementScope S(FSql->LogTrim);
    FSql->LogTrim.Bind(1, Seq - LogKeep);
    FSql->LogTrim.Step();
  }
}

TWriteResult TSqliteStore::Insert(std::string_view Key, const std::vector<std::string>& Fields) {
  TWriteTransaction Tx(*FDb);
  TWriteResult R;
  R.PriorLogSeq = BeginLogEntry();
  R.LogSeq = R.Version = R.PriorLogSeq + 1;
  {
    TSqliteStatement& Q = FSql->Insert;
    TStatementScope S(Q);
    Q.Bind(1, R.Version).BindBlob(2, Key);
    for (size_t I = 0; I < Fields.size(); ++I) Q.BindText(static_cast<int>(I + 3), Fields[I]);
    try {
      Q.Step();
    } catch (const ESqliteConstraint&) {
      R.Outcome = TWriteOutcome::DuplicateKey;
      return R;
    }
  }
  R.Rid = FDb->LastInsertRowId();
  FinishLogEntry(R.LogSeq, R.Rid, {}, false);
  Tx.Commit();
  FCommits->fetch_add(1);
  return R;
}

TWriteResult TSqliteStore::Update(int64_t Rid, int64_t Version, std::string_view OldKey, std::string_view NewKey,
                                  const std::vector<std::string>& Fields) {
  TWriteTransaction Tx(*FDb);
  TWriteResult R;
  R.Rid = Rid;
  R.PriorLogSeq = BeginLogEntry();
  R.LogSeq = R.Version = R.PriorLogSeq + 1;
  {
    TSqliteStatement& Q = FSql->Update;
    TStatementScope S(Q);
    Q.Bind(1, R.Version).BindBlob(2, NewKey);
    const int N = static_cast<int>(Fields.size());
    for (int I = 0; I < N; ++I) Q.BindText(I + 3, Fields[static_cast<size_t>(I)]);
    Q.Bind(N + 3, Rid).Bind(N + 4, Version);
    try {
      Q.Step();
    } catch (const ESqliteConstraint&) {
      R.Outcome = TWriteOutcome::DuplicateKey;
      return R;
    }
  }
  if (FDb->Changes() == 0) {
    R.Outcome = ExistingVersion(Rid) ? TWriteOutcome::Changed : TWriteOutcome::Missing;
    return R;
  }
  FinishLogEntry(R.LogSeq, Rid, OldKey, true);
  Tx.Commit();
  FCommits->fetch_add(1);
  return R;
}

TWriteResult TSqliteStore::Delete(int64_t Rid, int64_t Version, std::string_view OldKey) {
  TWriteTransaction Tx(*FDb);
  TWriteResult R;
  R.Rid = Rid;
  R.PriorLogSeq = BeginLogEntry();
  R.LogSeq = R.PriorLogSeq + 1;
  {
    TSqliteStatement& Q = FSql->Delete;
    TStatementScope S(Q);
    Q.Bind(1, Rid).Bind(2, Version);
    Q.Step();
  }
  if (FDb->Changes() == 0) {
    R.Outcome = ExistingVersion(Rid) ? TWriteOutcome::Changed : TWriteOutcome::Missing;
    return R;
  }
  FinishLogEntry(R.LogSeq, Rid, OldKey, true);
  Tx.Commit();
  FCommits->fetch_add(1);
  return R;
}

int64_t TSqliteStore::Import(const std::function<bool(std::vector<std::string>&)>& Next) {
  TWriteTransaction Tx(*FDb);
  const int64_t Seq = BeginLogEntry() + 1;
  std::vector<std::string> Fields(FSchema.Fields.size());
  std::string Key;
  int64_t Count = 0;
  TSqliteStatement& Q = FSql->Insert;
  while (Next(Fields)) {
    ImportKey(FSchema, Fields, Count + 1, Key);
    TStatementScope S(Q);
    Q.Bind(1, Seq).BindBlob(2, Key);
    for (size_t I = 0; I < Fields.size(); ++I) Q.BindText(static_cast<int>(I + 3), Fields[I]);
    try {
      Q.Step();
    } catch (const ESqliteConstraint&) {
      throw EEngineError("Import refused: record " + std::to_string(Count + 1) + " repeats a key of another record");
    }
    ++Count;
  }
  FinishLogEntry(Seq, 0, {}, false);
  Tx.Commit();
  FCommits->fetch_add(1);
  return Count;
}

bool TSqliteStore::ReadChanges(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition) {
  Out.clear();
  // Every move asks: the data version (changed by another connection's commit) and this
  // connection's own writes tell cheaply when the log cannot hold anything new since the last
  // read that started from this position.
  FSeenCommits = FCommits->load();
  FLastLook = std::chrono::steady_clock::now();
  const int64_t Version = DataVersion();
  if (Version == FSeenDataVersion && !FWroteSinceChanges && Position == FSeenFrom) {
    NewPosition = FSeenPosition;
    return true;
  }
  const bool Complete = ReadLog(Position, Out, NewPosition);
  if (Complete) {
    FSeenDataVersion = Version;
    FWroteSinceChanges = false;
    FSeenFrom = NewPosition;
    FSeenPosition = NewPosition;
  } else {
    FSeenDataVersion = -1;
  }
  return Complete;
}

int64_t TSqliteStore::DataVersion() {
  TStatementScope S(FSql->DataVersion);
  FSql->DataVersion.Step();
  return FSql->DataVersion.Int(0);
}

// Another connection's commit changes the file's data version; one of this process on the same
// file counts in FCommits too (this store's own commits as well, which costs one empty read).
bool TSqliteStore::OthersChanged() {
  if (FSeenDataVersion < 0 || FCommits->load() != FSeenCommits) return true;
  return DataVersion() != FSeenDataVersion;
}

bool TSqliteStore::MayHaveChanges() const {
  if (FWroteSinceChanges || FSeenDataVersion < 0 || FCommits->load() != FSeenCommits) return true;
  return std::chrono::steady_clock::now() - FLastLook >= LookInterval;
}

bool TSqliteStore::ReadLog(int64_t Position, std::vector<TLogEntry>& Out, int64_t& NewPosition) {
  TReadTransaction Snapshot(*FDb);
  {
    TStatementScope S(FSql->LogMax);
    FSql->LogMax.Step();
    NewPosition = FSql->LogMax.Int(0);
  }
  if (NewPosition <= Position) return true;
  {
    TStatementScope S(FSql->LogMin);
    FSql->LogMin.Step();
    if (!FSql->LogMin.IsNull(0) && FSql->LogMin.Int(0) > Position + 1) return false;
  }
  TSqliteStatement& Q = FSql->LogRead;
  TStatementScope S(Q);
  Q.Bind(1, Position).Bind(2, FOrigin);
  while (Q.Step()) {
    TLogEntry E;
    E.Rid = Q.Int(0);
    if (E.Rid == 0) return false;  // an import: reload
    E.HasOldKey = !Q.IsNull(1);
    if (E.HasOldKey) E.OldKey = std::string(Q.Blob(1));
    Out.push_back(std::move(E));
  }
  return true;
}

std::string TSqliteStore::IntegrityCheck() {
  TSqliteStatement Q(*FDb, "PRAGMA integrity_check");
  std::string Result;
  while (Q.Step()) Result += (Result.empty() ? "" : "\n") + std::string(Q.Text(0));
  return Result;
}

}  // namespace qf
