/*
 * Turns the text of a schema file into a TSchema, one line at a time: blank lines and lines
 * starting with # are skipped, and the "table", "data" and "field" statements fill in the schema
 * as they come. The parser keeps the current line number, so every error raised through Fail names
 * the file and the line; once the last line is read the number is cleared, and the checks on the
 * whole schema name only the file. A schema needs a table line, a field line and a key field.
 * Without a data line, the data file is a SQLite file beside the schema that takes the schema's
 * name. LoadSchemaFile resolves the name against the current folder, reads the file and hands the
 * text to ParseSchema.
 */
#include "platform/recordengine/Schema.h"

#include <filesystem>

#include "engine/FileDataSet.h"
#include "platform/recordengine/FileText.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

// Only the first Prefix.size() bytes are compared, with letter case ignored; an S shorter than
// Prefix never matches.
bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
  return S.size() >= Prefix.size() && SameText(std::string(S.substr(0, Prefix.size())), std::string(Prefix));
}

class TSchemaParser {
 public:
  // FFileName is a reference to FileName, not a copy, so the string must outlive the parser;
  // ParseSchema keeps it alive for its one call to Parse.
  TSchemaParser(const std::string& FileName) : FFileName(FileName) { FSchema.FileName = FileName; }

  TSchema Parse(std::string_view Text) {
    const auto Lines = SplitLines(Text);
    for (size_t I = 0; I < Lines.size(); ++I) {
      FLine = I + 1;
      ParseLine(Lines[I]);
    }
    FLine = 0;
    if (FSchema.TableName.empty()) Fail(Tr("there is no \"table <name>\" line"));
    if (FSchema.Fields.empty()) Fail(Tr("there is no \"field <name> <size>\" line"));
    if (FSchema.KeyFields.empty()) Fail(Tr("no field is marked \"key\"; at least one key field is needed"));
    if (FSchema.DataLocation.empty()) {
      const std::filesystem::path P(FFileName);
      // The schema's folder and stem with a new extension: "/data/customer.schema" gives
      // "/data/customer.sqlite".
      FSchema.DataLocation = (P.parent_path() / P.stem()).string() + ".sqlite";
    }
    // FSchema is moved out, so each parser serves one Parse.
    return std::move(FSchema);
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const {
    const std::string Where = FLine ? Tr("%1 line %2", {FFileName, std::to_string(FLine)}) : FFileName;
    throw EEngineError(Tr("%1: %2", {Where, What}));
  }

  void CheckName(std::string_view Name, const char* Kind) const {
    if (!IsValidIdentifier(Name))
      Fail(Tr("%1 name \"%2\" is not allowed; use 1 to 64 ASCII letters, digits or underscores, starting with a "
              "letter or underscore",
              {Kind, Name}));
    // The test ignores letter case, so "QF_x" and "Sqlite_t" are refused as well.
    if (StartsWithNoCase(Name, "qf_") || StartsWithNoCase(Name, "sqlite_"))
      Fail(Tr("%1 name \"%2\" is reserved (it begins with qf_ or sqlite_)", {Kind, Name}));
  }

  void ParseLine(std::string_view Line) {
    const std::string_view Trimmed = TrimBlanks(Line);
    // The test runs on the trimmed line, so indented comments and lines of blanks are skipped too.
    if (Trimmed.empty() || Trimmed.front() == '#') return;
    const auto Words = SplitWords(Trimmed);
    const std::string Keyword(Words[0]);
    if (SameText(Keyword, "table")) {
      if (Words.size() != 2) Fail(Tr("write \"table <name>\""));
      if (!FSchema.TableName.empty()) Fail(Tr("the table is named twice"));
      CheckName(Words[1], Tr("table"));
      FSchema.TableName = Words[1];
    } else if (SameText(Keyword, "data")) {
      if (!FSchema.DataLocation.empty()) Fail(Tr("the data location is given twice"));
      // The location is the whole rest of the line after the keyword, trimmed, so a file name may
      // contain spaces.
      const std::string_view Location = TrimBlanks(Trimmed.substr(Words[0].size()));
      if (Location.empty()) Fail(Tr("write \"data <file>\", \"data :memory:\" or \"data postgresql:<connection>\""));
      if (Location.find('\0') != std::string_view::npos) Fail(Tr("the data file name holds a NUL character"));
      if (Location == ":memory:")
        FSchema.DataLocation = std::string(Location);
      else if (StartsWithNoCase(Location, TSchema::ServerPrefix))
        FSchema.DataLocation = std::string(TSchema::ServerPrefix) + std::string(Location.substr(TSchema::ServerPrefix.size()));
      else
        FSchema.DataLocation = ResolvePath(std::string(Location), FolderOf(FFileName));
    } else if (SameText(Keyword, "field")) {
      ParseField(Words);
    } else {
      Fail(Tr("unknown statement \"%1\"; a line is \"table\", \"data\", \"field\", a # comment or blank", {Keyword}));
    }
  }

  void ParseField(const std::vector<std::string_view>& Words) {
    if (Words.size() < 3 || Words.size() > 4) Fail(Tr("write \"field <name> <size>\" or \"field <name> <size> key\""));
    CheckName(Words[1], Tr("field"));
    // These names are compared with letter case ignored.
    static const char* const Reserved[] = {"rowid", "oid", "_rowid_"};
    for (const char* R : Reserved)
      if (SameText(std::string(Words[1]), R)) Fail(Tr("field name \"%1\" is reserved by SQLite", {Words[1]}));
    TFieldDef F;
    F.Name = Words[1];
    // FieldIndex ignores letter case, so "Name" after "NAME" counts as declared twice.
    if (FSchema.FieldIndex(F.Name) >= 0) Fail(Tr("field \"%1\" is declared twice", {F.Name}));
    const std::string_view Size = Words[2];
    int Value = 0;
    if (!ParseWholeNumber(Size, TSchema::MaxFieldSize, Value) || Value < 1)
      Fail(Tr("size \"%1\" of field %2 must be a whole number from 1 to %3 (characters)",
              {Size, F.Name, std::to_string(TSchema::MaxFieldSize)}));
    F.Size = Value;
    if (Words.size() == 4) {
      if (!SameText(std::string(Words[3]), "key"))
        Fail(Tr("\"%1\" after the size of field %2 should be \"key\" or nothing", {Words[3], F.Name}));
      F.Key = true;
      // The index is the one the field is about to get, since the push comes at the end; key
      // indexes therefore ascend in field order.
      FSchema.KeyFields.push_back(static_cast<int>(FSchema.Fields.size()));
    }
    // The check comes before the push, so the field line after MaxFields is refused; the throw
    // ends the whole parse, key index included.
    if (FSchema.Fields.size() >= static_cast<size_t>(TSchema::MaxFields))
      Fail(Tr("a table has at most %1 fields", {std::to_string(TSchema::MaxFields)}));
    FSchema.Fields.push_back(std::move(F));
  }

  const std::string& FFileName;
  size_t FLine = 0;
  TSchema FSchema;
};

}  // namespace

// A name of 1 to MaxNameLength bytes, ASCII letters, digits and underscores only, not starting
// with a digit: "_a1" passes, while "1a" and "a-b" fail.
bool IsValidIdentifier(std::string_view Name) {
  if (Name.empty() || Name.size() > TSchema::MaxNameLength) return false;
  auto Letter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
  if (!Letter(Name.front())) return false;
  for (char C : Name)
    if (!Letter(C) && !(C >= '0' && C <= '9')) return false;
  return true;
}

// A linear search that ignores letter case and returns the first match.
int TSchema::FieldIndex(std::string_view Name) const {
  const std::string N(Name);
  for (size_t I = 0; I < Fields.size(); ++I)
    if (SameText(Fields[I].Name, N)) return static_cast<int>(I);
  return -1;
}

std::string TSchema::ServerConnection() const {
  // Callers must have checked OnServer: the prefix's length is cut off without a test.
  const std::string Rest = DataLocation.substr(ServerPrefix.size());
  // "postgresql://host/db" is libpq's address form as a whole.
  return Rest.rfind("//", 0) == 0 ? DataLocation : Rest;
}

TSchema ParseSchema(std::string_view Text, const std::string& FileName) {
  return TSchemaParser(FileName).Parse(Text);
}

TSchema LoadSchemaFile(const std::string& Name) {
  // A name that is empty or made only of blanks is refused before the file system is touched.
  if (Trim(Name).empty()) throw EEngineError(Tr("No schema file is set; set the schema file name before opening"));
  CheckFileName(Name, Tr("schema file"));
  // The resolved, absolute path becomes the schema's FileName, which is used in messages and to
  // place a default data file.
  const std::string Path = ResolvePath(Name, CurrentFolder());
  return ParseSchema(ReadTextFile(Path, Tr("schema file")), Path);
}

}  // namespace qf
