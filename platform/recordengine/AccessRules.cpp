/*
 * Turns the text of an access file into a TAccessRules and answers each user's rights from it.
 * LoadAccessRules checks and resolves the name, reads the file and hands the text to
 * ParseAccessRules. ParseAccessRules walks the text line by line, skipping blank and # lines, and
 * splits each rule at its first colon; ParseRights turns the words after the colon into a bit set.
 * Every parse error goes through Fail, so its message always carries the file and the 1-based
 * line. RightsOf then searches the parsed users and falls back to the default line.
 */
#include "platform/recordengine/AccessRules.h"

#include "engine/FileDataSet.h"
#include "platform/recordengine/FileText.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

[[noreturn]] void Fail(const std::string& File, size_t Line, const std::string& What) {
  throw EEngineError(Tr("%1: %2", {Tr("%1 line %2", {File, std::to_string(Line)}), What}));
}

// rights = right { ( blank | "," ) right }, with blanks allowed around a comma ("insert, edit").
unsigned ParseRights(std::string_view Text, const std::string& File, size_t Line) {
  // Any records that a word was seen and Comma that the last token was a comma; together they
  // refuse a leading comma, two commas in a row and, after the loop, a trailing one. Example:
  // "insert edit" gives 1|2 = 3, while "insert,, edit" fails at the second comma.
  unsigned Rights = 0;
  bool Any = false, Comma = false;
  auto IsBlank = [](char C) { return C == ' ' || C == '\t'; };
  for (size_t I = 0; I < Text.size();) {
    if (IsBlank(Text[I])) {
      ++I;
      continue;
    }
    if (Text[I] == ',') {
      if (!Any || Comma) Fail(File, Line, Tr("a comma must stand between two rights"));
      Comma = true;
      ++I;
      continue;
    }
    size_t End = I;
    while (End < Text.size() && !IsBlank(Text[End]) && Text[End] != ',') ++End;
    const std::string Word(Text.substr(I, End - I));
    I = End;
    Any = true;
    Comma = false;
    // read adds no bit but still counts as a right, so "read" alone yields 0 (reading only)
    // instead of the empty-list error; repeated or overlapping words such as "all, edit" just OR
    // the same bits again.
    if (SameText(Word, "read"))
      continue;
    else if (SameText(Word, "insert"))
      Rights |= arInsert;
    else if (SameText(Word, "edit"))
      Rights |= arEdit;
    else if (SameText(Word, "delete"))
      Rights |= arDelete;
    else if (SameText(Word, "all"))
      Rights |= arAll;
    else
      Fail(File, Line, Tr("unknown right \"%1\"; the rights are read, insert, edit, delete and all", {Word}));
  }
  if (!Any) Fail(File, Line, Tr("no rights after the colon; write read, insert, edit, delete or all"));
  if (Comma) Fail(File, Line, Tr("a comma must stand between two rights"));
  return Rights;
}

}  // namespace

// The parser refuses a second line for the same name (letter case ignored), so at most one entry
// can match; an unlisted user without a default line gets 0.
unsigned TAccessRules::RightsOf(const std::string& User) const {
  for (const auto& [Name, Rights] : Users)
    if (SameText(Name, User)) return Rights;
  return HasDefault ? Default : 0;
}

TAccessRules ParseAccessRules(std::string_view Text, const std::string& FileName) {
  TAccessRules Rules;
  Rules.FileName = FileName;
  const auto Lines = SplitLines(Text);
  for (size_t I = 0; I < Lines.size(); ++I) {
    const size_t LineNo = I + 1;
    const std::string_view Line = TrimBlanks(Lines[I]);
    if (Line.empty() || Line.front() == '#') continue;
    // Only the first colon splits the line, so a later colon stays in the rights text and is
    // refused there as part of an unknown right ("read:edit").
    const size_t Colon = Line.find(':');
    if (Colon == std::string_view::npos)
      Fail(FileName, LineNo, Tr("a rule is \"user <name>: <rights>\" or \"default: <rights>\"; the colon is missing"));
    const std::string_view Head = TrimBlanks(Line.substr(0, Colon));
    // Rights are parsed before the head is checked, so a line with both a bad head and bad rights
    // reports the rights.
    const unsigned Rights = ParseRights(Line.substr(Colon + 1), FileName, LineNo);
    const auto HeadWords = SplitWords(Head);
    // default must be the only word before the colon; "default x:" falls through and fails for not
    // beginning with user.
    if (HeadWords.size() == 1 && SameText(std::string(HeadWords[0]), "default")) {
      if (Rules.HasDefault) Fail(FileName, LineNo, Tr("the default rights are given twice"));
      Rules.HasDefault = true;
      Rules.Default = Rights;
      continue;
    }
    if (HeadWords.empty() || !SameText(std::string(HeadWords[0]), "user"))
      Fail(FileName, LineNo, Tr("a rule begins with \"user <name>:\" or \"default:\""));
    // The name is everything after the first word, trimmed, so it may hold inner blanks ("user Ann
    // Lee:").
    const std::string Name(TrimBlanks(Head.substr(HeadWords[0].size())));
    if (Name.empty()) Fail(FileName, LineNo, Tr("the user name is missing before the colon"));
    for (const auto& Existing : Rules.Users)
      if (SameText(Existing.first, Name)) Fail(FileName, LineNo, Tr("user \"%1\" is listed twice", {Name}));
    Rules.Users.emplace_back(Name, Rights);
  }
  return Rules;
}

TAccessRules LoadAccessRules(const std::string& Name) {
  if (Trim(Name).empty()) throw EEngineError(Tr("No access file is given"));
  CheckFileName(Name, Tr("access file"));
  // A relative name resolves against the current folder, and this resolved path is what FileName
  // and every message carry.
  const std::string Path = ResolvePath(Name, CurrentFolder());
  return ParseAccessRules(ReadTextFile(Path, Tr("access file")), Path);
}

}  // namespace qf
