// Open's side of the PostgreSQL store: the names it may use, the tables, sequence and functions
// it creates or checks.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/FileDataSet.h"
#include "platform/recordengine/PgConnection.h"
#include "platform/recordengine/PgStore.h"
#include "platform/toolkit/SysUtils.h"

namespace qf {

namespace {

// The names of a list separated by ", ", as qf_tables keeps fields.
std::vector<std::string> NameList(const std::string& List) {
  std::vector<std::string> Names;
  for (size_t At = 0; At < List.size();) {
    const size_t End = std::min(List.find(", ", At), List.size());
    Names.push_back(List.substr(At, End - At));
    At = End + 2;
  }
  return Names;
}

// The most bytes the stored form of one key value can take (KeyCodec.h): a text is a tag, its
// bytes (at most four a character) and a two-byte end; a number spelled other than canonically
// (ASCII digits) carries its digits twice.
size_t MaxKeyBytes(size_t Characters) { return std::max(4 * Characters + 3, 2 * Characters + 9); }

}  // namespace

void TPgStore::CheckNames() const {
  // The server cuts longer names short, which would let two tables share one change log.
  if (FSchema.TableName.size() + 7 > MaxIdentifier)
    throw EEngineError("Table name " + FSchema.TableName + " of the schema " + FSchema.FileName +
                       " is too long for a table on a PostgreSQL server: at most " +
                       std::to_string(MaxIdentifier - 7) + " characters");
  static const char* const SystemColumns[] = {"tableoid", "xmin", "xmax", "cmin", "cmax", "ctid"};
  for (const TFieldDef& F : FSchema.Fields) {
    if (F.Name.size() > MaxIdentifier)
      throw EEngineError("Field name " + F.Name + " of the schema " + FSchema.FileName +
                         " is too long for a table on a PostgreSQL server: at most " +
                         std::to_string(MaxIdentifier) + " characters");
    for (const char* S : SystemColumns)
      if (SameText(F.Name, S))
        throw EEngineError("Field name " + F.Name + " of the schema " + FSchema.FileName +
                           " is reserved on a PostgreSQL server (a system column); choose another name");
  }
  // The server's unique index holds keys up to a size; a longer one would be refused at a post,
  // in the server's words, so a schema whose key can grow beyond it is refused here.
  size_t Bytes = 0;
  std::string Fields;
  for (const TFieldDef& F : FSchema.Fields)
    if (F.Key) {
      Bytes += MaxKeyBytes(static_cast<size_t>(F.Size));
      Fields += (Fields.empty() ? "" : ", ") + F.Name + " (" + std::to_string(F.Size) + " characters)";
    }
  if (Bytes > MaxKeyBytesStored)
    throw EEngineError("The key of the schema " + FSchema.FileName + ", " + Fields +
                       ", is too long for a table on a PostgreSQL server: a key value may take up to " +
                       std::to_string(Bytes) + " bytes there, and the server's index holds at most " +
                       std::to_string(MaxKeyBytesStored) +
                       " (a character takes up to four bytes). Make the key fields shorter");
}

void TPgStore::CreateOrCheckTables() {
  TPgConnection& Db = *FDb;
  const TTableShape Want = TTableShape::Of(FSchema);
  const std::string& WantFields = Want.Fields;
  const std::string& WantKeys = Want.Keys;
  const std::string& WantSizes = Want.Sizes;

  // Table names are told apart without letter case, as on SQLite, so a schema moves between the
  // two storages unchanged.
  std::string HaveName, HaveFields, HaveKeys, HaveSizes;
  bool HaveSequence = false;
  auto ReadMeta = [&]() {
    if (Db.Run("SELECT 1 WHERE to_regclass('qf_tables') IS NOT NULL", TPgParams()).Rows() == 0) return false;
    TPgResult Meta = Db.Run(
        "SELECT name, fields, keys, sizes, to_regclass($2) IS NOT NULL FROM qf_tables WHERE "
        "lower(name) = lower($1)",
        TPgParams().Text(FSchema.TableName).Text(FSequence));
    if (Meta.Rows() == 0) return false;
    HaveName = std::string(Meta.Bytes(0, 0));
    HaveFields = std::string(Meta.Bytes(0, 1));
    HaveKeys = std::string(Meta.Bytes(0, 2));
    HaveSizes = std::string(Meta.Bytes(0, 3));
    HaveSequence = Meta.Bool(0, 4);
    if (HaveName != FSchema.TableName)
      throw EEngineError(
          Db.Server() + " already holds table " + HaveName + "; table " + FSchema.TableName +
          " of the schema " + FSchema.FileName +
          " differs from it only in letter case, and table names must differ in more than that. "
          "Spell it " +
          HaveName + " to use that table, or choose another name");
    return true;
  };
  // The columns keep the names the table was made with: another program's schema may spell a
  // field in other letter case, which names the same field, as on SQLite.
  auto UseColumns = [&](const std::string& Stored) {
    FColumnNames.clear();
    std::vector<std::string> Names = NameList(Stored);
    for (size_t I = 0; I < FSchema.Fields.size(); ++I)
      FColumnNames.push_back(Db.Quote(I < Names.size() ? Names[I] : FSchema.Fields[I].Name));
  };
  // The usual case, a table that matches its schema, takes no lock.
  if (ReadMeta() && HaveSequence && TTableShape{HaveFields, HaveKeys, HaveSizes}.SameAs(Want) &&
      HaveSizes == WantSizes) {
    UseColumns(HaveFields);
    return;
  }

  TPgTransaction Tx(Db);
  Db.Run("SELECT pg_advisory_xact_lock($1)", TPgParams().Int(CreateLockKey));
  Db.Exec(
      "CREATE TABLE IF NOT EXISTS qf_tables (name text PRIMARY KEY, fields text NOT NULL, keys text NOT "
      "NULL, "
      "sizes text NOT NULL DEFAULT '')");
  if (!ReadMeta()) {
    for (const std::string& Name :
         {FSchema.TableName, "qf_log_" + FSchema.TableName, "qf_seq_" + FSchema.TableName}) {
      // What holds the name, and the table it belongs to: an index's table or a sequence's owner.
      // The server names the engine's own indexes and sequences after their table
      // ("customer_pkey"), so a new table may meet one of those.
      TPgResult Clash = Db.Run(
          "SELECT c.relname, c.relkind, coalesce(t.relname, o.relname) FROM pg_class c "
          "LEFT JOIN pg_index i ON i.indexrelid = c.oid LEFT JOIN pg_class t ON t.oid = i.indrelid "
          "LEFT JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = c.oid "
          "AND d.deptype IN ('a', 'i') AND d.refclassid = 'pg_class'::regclass "
          "LEFT JOIN pg_class o ON o.oid = d.refobjid "
          "WHERE c.relnamespace = current_schema()::regnamespace AND lower(c.relname) = lower($1) LIMIT 1",
          TPgParams().Text(Name));
      if (Clash.Rows() == 0) continue;
      const std::string Found(Clash.Bytes(0, 0));
      const char Kind = Clash.Bytes(0, 1).empty() ? '?' : Clash.Bytes(0, 1)[0];
      const std::string What = Kind == 'r' || Kind == 'p'   ? "a table"
                               : Kind == 'i' || Kind == 'I' ? "an index"
                               : Kind == 'S'                ? "a sequence"
                               : Kind == 'v' || Kind == 'm' ? "a view"
                                                            : "an object";
      const std::string Owner = Clash.IsNull(0, 2) ? std::string() : std::string(Clash.Bytes(0, 2));
      // The engine's own: a table in qf_tables, its change log and its log sequence, and what
      // belongs to them.
      std::string EngineTable;
      for (const std::string& Candidate : {Owner, Found}) {
        if (Candidate.empty() || !EngineTable.empty()) continue;
        TPgResult Made = Db.Run(
            "SELECT name FROM qf_tables WHERE lower($1) IN (lower(name), "
            "lower('qf_log_' || name), lower('qf_seq_' || name))",
            TPgParams().Text(Candidate));
        if (Made.Rows() > 0) EngineTable = std::string(Made.Bytes(0, 0));
      }
      std::string Holder = What + " named " + Found;
      if (!Owner.empty()) Holder += " of table " + Owner;
      throw EEngineError(Db.Server() + " already holds " + Holder +
                         (EngineTable.empty()
                              ? std::string(", which the record engine did not create")
                              : ", which the record engine made for its table " + EngineTable) +
                         "; the table " + FSchema.TableName + " needs the name " + Name +
                         " (letter case aside) for itself. Choose another table name in " + FSchema.FileName);
    }
    UseColumns(WantFields);
    std::string Create = "CREATE TABLE " + FTable +
                         " (qf_id bigserial PRIMARY KEY, qf_ver bigint NOT NULL, " +
                         "qf_key bytea NOT NULL UNIQUE";
    for (const std::string& Column : FColumnNames) Create += ", " + Column + " text NOT NULL DEFAULT ''";
    Db.Exec(Create + ")");
    Db.Exec("CREATE TABLE " + FLog +
            " (seq bigint PRIMARY KEY, rid bigint NOT NULL, origin bigint NOT NULL, oldkey bytea)");
    CreateSequence();
    Db.Run("INSERT INTO qf_tables (name, fields, keys, sizes) VALUES ($1, $2, $3, $4)",
           TPgParams().Text(FSchema.TableName).Text(WantFields).Text(WantKeys).Text(WantSizes));
    Tx.Commit();
    return;
  }
  if (!HaveSequence) CreateSequence();
  // Fields may be added at the end of a schema; anything else needs a new table.
  if (!TTableShape{HaveFields, HaveKeys, HaveSizes}.GrowsInto(Want))
    throw EEngineError(Db.Server() + " holds table " + FSchema.TableName + " with fields " + HaveFields +
                       " (key " + HaveKeys + "), but the schema " + FSchema.FileName + " describes fields " +
                       WantFields + " (key " + WantKeys +
                       "). Fields may only be added at the end of the schema; otherwise use a new table");
  const size_t Known = TTableShape{HaveFields, HaveKeys, HaveSizes}.FieldCount();
  UseColumns(HaveFields);
  CheckStoredLengths(Known, HaveSizes);
  std::string Fields = HaveFields;
  for (size_t I = Known; I < FSchema.Fields.size(); ++I) {
    Db.Exec("ALTER TABLE " + FTable + " ADD COLUMN " + FColumnNames[I] + " text NOT NULL DEFAULT ''");
    Fields += (Fields.empty() ? "" : ", ") + FSchema.Fields[I].Name;
  }
  Db.Run("UPDATE qf_tables SET fields = $1, sizes = $2 WHERE name = $3",
         TPgParams().Text(Fields).Text(WantSizes).Text(FSchema.TableName));
  Tx.Commit();
}

void TPgStore::CreateSequence() {
  // One value at a time (no cache in the sessions), so that writers, which draw their numbers
  // while they hold the writers' lock, are numbered in the order they commit. A table made
  // before the log was numbered this way goes on after its newest log entry and version.
  FDb->Exec("CREATE SEQUENCE IF NOT EXISTS " + FSequence + " AS bigint CACHE 1");
  FDb->Exec("LOCK TABLE " + FLog + " IN SHARE ROW EXCLUSIVE MODE");
  FDb->Run("SELECT setval($1::regclass, greatest((SELECT max(seq) FROM " + FLog +
               "), (SELECT max(qf_ver) FROM " + FTable + "), 0) + 1, false)",
           TPgParams().Text(FSequence));
}

void TPgStore::CheckStoredLengths(size_t StoredFields, const std::string& StoredSizes) {
  const TShrinkCheck Shrink(FSchema, StoredFields, StoredSizes);
  if (Shrink.Measure.empty()) return;
  std::string Sql;
  for (size_t I : Shrink.Measure)
    Sql += (Sql.empty() ? "SELECT " : ", ") + std::string("coalesce(max(char_length(") + FColumnNames[I] +
           ")), 0)::bigint";
  const TPgResult Longest = FDb->Run(Sql + " FROM " + FTable, TPgParams());
  std::vector<int64_t> Lengths;
  for (size_t K = 0; K < Shrink.Measure.size(); ++K) Lengths.push_back(Longest.Int(0, static_cast<int>(K)));
  Shrink.Check(Lengths, FDb->Server("the"));
}
namespace {

// The server-side functions that make a post or delete one round trip. Each takes the writers'
// lock of the change log, writes the record, numbers its log entry from the table's sequence
// (which also gives the record its version), writes the entry and notifies the table's channel,
// all in the transaction of the one statement that calls it. A write that is refused draws no
// number; one that fails (a duplicate key) leaves a gap in the numbers. They answer (qf_seq,
// qf_rid, qf_outcome): outcome 0 stored as entry qf_seq, 1 refused because the stored version
// moved, 2 refused because the record is gone. A duplicate key raises the server's unique
// violation.
//
// Every value is an argument of the call; the bodies name the arguments by position and the
// columns by table alias, so no field name of a schema can be taken for one of them. A field
// missing from the call's array (an engine opened with the schema before fields were added at
// its end) is '' in a new record and keeps its value in an update.
struct TPgFunction {
  std::string Name;  // unquoted, as the catalogue holds it
  std::string Arguments;
  std::string Body;
};

std::vector<TPgFunction> WriteFunctions(const TSchema& Schema, const std::vector<std::string>& Columns,
                                        const std::string& Table, const std::string& Log,
                                        const std::string& Sequence, TPgConnection& Db, int64_t Keep) {
  const std::string Head =
      "#variable_conflict use_variable\nBEGIN\n  LOCK TABLE " + Log + " IN SHARE ROW EXCLUSIVE MODE;\n";
  const std::string Next = "nextval(" + Db.Literal(Sequence) + "::regclass)";
  // The write is the CTE w, which yields the entry's number as seq and the record's id as rid.
  // Only a written record gets a log entry and a notice (which carries the entry's number).
  auto Write = [&](const std::string& W, const std::string& OldKey, const std::string& Origin,
                   const std::string& Channel) {
    return "  WITH w AS (" + W + ")\n  INSERT INTO " + Log +
           " (seq, rid, origin, oldkey) SELECT w.seq, w.rid, " + Origin + ", " + OldKey +
           " FROM w, LATERAL pg_notify(" + Channel +
           ", w.seq::text) RETURNING seq, rid INTO qf_seq, qf_rid;\n";
  };
  const std::string Refused =
      "  IF NOT FOUND THEN\n    qf_outcome := CASE WHEN EXISTS (SELECT 1 FROM " + Table +
      " t WHERE t.qf_id = $1) THEN 1 ELSE 2 END;\n    qf_seq := 0;\n    RETURN;\n  END IF;\n";
  const std::string Tail = "  IF qf_seq % 1024 = 0 AND qf_seq > " + std::to_string(Keep) +
                           " THEN\n    DELETE FROM " + Log + " l WHERE l.seq <= qf_seq - " +
                           std::to_string(Keep) + ";\n  END IF;\n  qf_outcome := 0;\nEND\n";
  const std::string Out = "OUT qf_seq bigint, OUT qf_rid bigint, OUT qf_outcome bigint";
  std::string Cols, Vals, Set;
  for (size_t I = 0; I < Columns.size(); ++I) {
    const std::string& Col = Columns[I];
    const std::string At = std::to_string(I + 1);
    Cols += ", " + Col;
    Vals += ", coalesce($2[" + At + "], '')";
    Set += ", " + Col + " = coalesce($5[" + At + "], t." + Col + ")";
  }
  const std::string& Name = Schema.TableName;
  return {
      {"qf_ins_" + Name, "bytea, text[], bigint, text, " + Out,
       Head +
           Write("INSERT INTO " + Table + " (qf_ver, qf_key" + Cols + ") VALUES (" + Next + ", $1" + Vals +
                     ") RETURNING qf_ver AS seq, qf_id AS rid",
                 "NULL", "$3", "$4") +
           Tail},
      {"qf_upd_" + Name, "bigint, bigint, bytea, bytea, text[], bigint, text, " + Out,
       Head +
           Write("UPDATE " + Table + " t SET qf_ver = " + Next + ", qf_key = $4" + Set +
                     " WHERE t.qf_id = $1 AND t.qf_ver = $2 RETURNING t.qf_ver AS seq, t.qf_id AS rid",
                 "$3", "$6", "$7") +
           Refused + Tail},
      {"qf_del_" + Name, "bigint, bigint, bytea, bigint, text, " + Out,
       Head +
           Write("DELETE FROM " + Table + " t WHERE t.qf_id = $1 AND t.qf_ver = $2 RETURNING " + Next +
                     " AS seq, t.qf_id AS rid",
                 "$3", "$4", "$5") +
           Refused + Tail},
  };
}

}  // namespace

void TPgStore::CreateOrCheckWriteFunctions() {
  TPgConnection& Db = *FDb;
  const std::vector<TPgFunction> Want =
      WriteFunctions(FSchema, FColumnNames, FTable, FLog, FSequence, Db, LogKeep);
  std::vector<std::string_view> Names;
  for (const TPgFunction& F : Want) Names.push_back(F.Name);
  auto Current = [&]() {
    const TPgResult Have = Db.Run(
        "SELECT proname, prosrc FROM pg_proc WHERE pronamespace = "
        "current_schema()::regnamespace AND proname = ANY($1)",
        TPgParams().Array(PgTextType, Names));
    size_t Same = 0;
    for (const TPgFunction& F : Want)
      for (int I = 0; I < Have.Rows(); ++I)
        if (Have.Bytes(I, 0) == F.Name && Have.Bytes(I, 1) == F.Body) {
          ++Same;
          break;
        }
    return Same == Want.size();
  };
  if (Current()) return;
  // Replaced in turns, so that two programs opening at once do not update the same entries.
  TPgTransaction Tx(Db);
  Db.Run("SELECT pg_advisory_xact_lock($1)", TPgParams().Int(CreateLockKey));
  if (!Current())
    for (const TPgFunction& F : Want) {
      std::string Tag = "$qf$";
      for (int N = 0; F.Body.find(Tag) != std::string::npos; ++N) Tag = "$qf" + std::to_string(N) + "$";
      Db.Exec("CREATE OR REPLACE FUNCTION " + Db.Quote(F.Name) + "(" + F.Arguments +
              ") LANGUAGE plpgsql AS " + Tag + F.Body + Tag);
    }
  Tx.Commit();
}

void TPgStore::CheckLogNumbers() {
  // In one statement: the unique indexes of the key (a refusal by any other is no duplicate
  // key), how far the sequence has numbered and the newest log entry. After a restore from a
  // backup the sequence may lag behind the log, and every write would clash with an entry.
  TPgConnection& Db = *FDb;
  const TPgResult R = Db.Run(
      "SELECT (SELECT string_agg(ic.relname::text, E'\\n') FROM pg_index x JOIN pg_class ic ON ic.oid = "
      "x.indexrelid "
      "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = x.indkey[0] WHERE x.indrelid = "
      "$1::regclass "
      "AND x.indisunique AND x.indnkeyatts = 1 AND a.attname = 'qf_key'), "
      "pg_sequence_last_value($2::regclass), "
      "(SELECT coalesce(max(seq), 0) FROM " +
          FLog + ")",
      TPgParams().Text(FTable).Text(FSequence));
  FKeyIndexes.clear();
  const std::string Indexes = R.IsNull(0, 0) ? std::string() : std::string(R.Bytes(0, 0));
  for (size_t At = 0; At < Indexes.size();) {
    const size_t End = std::min(Indexes.find('\n', At), Indexes.size());
    FKeyIndexes.push_back(Indexes.substr(At, End - At));
    At = End + 1;
  }
  const int64_t LogNewest = R.Int(0, 2);
  // A sequence never drawn from shows no value; it was set to go on after the log when it was
  // made, unless a restore made it anew: then the log has entries and it is set again.
  const bool Behind = R.IsNull(0, 1) ? LogNewest > 0 : R.Int(0, 1) < LogNewest;
  if (!Behind) return;
  TPgTransaction Tx(Db);
  Db.Exec("LOCK TABLE " + FLog + " IN SHARE ROW EXCLUSIVE MODE");
  try {
    Db.Run("SELECT setval($1::regclass, greatest((SELECT max(seq) FROM " + FLog +
               "), (SELECT max(qf_ver) FROM " + FTable + "), 0) + 1, false)",
           TPgParams().Text(FSequence));
  } catch (const EEngineError&) {
    if (!Db.Connected() || Db.LastState() != "42501") throw;
    throw EEngineError(
        Db.Server() + " numbers the change log of table " + FSchema.TableName + " with the sequence qf_seq_" +
        FSchema.TableName +
        ", which is behind the log's newest entry (as after a restore from a backup), and the user "
        "may not set it. Open the table once as its owner, which sets it after the log");
  }
  Tx.Commit();
}

}  // namespace qf
