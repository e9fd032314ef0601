// TAccessRules: what each user may change in a table, read from an access file.
//
// An access file is UTF-8 text, one rule per line (grammar in README.md):
//   user Explorer: read
//   user Designer: insert, edit, delete
//   default: read
// Everyone who can open the table may read it; the rights are insert, edit and delete ("all" is
// the three, "read" none of them). A user the file does not list gets the default line's rights,
// or none at all when there is no default line. User names are compared with ASCII letter case
// ignored.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf {

// The rights, as bits of a rights value; arAll is the three, 0 reading only.
enum TAccessRight : unsigned { arInsert = 1, arEdit = 2, arDelete = 4, arAll = 7 };

// The rules of one access file.
struct TAccessRules {
  // The access file, absolute; empty when none could be loaded.
  std::string FileName;
  // Each "user" line: the name as written and its rights, in file order.
  std::vector<std::pair<std::string, unsigned>> Users;
  // True when the file has a "default" line.
  bool HasDefault = false;
  // The default line's rights.
  unsigned Default = 0;

  // The rights of User: those of the first line naming it (ASCII letter case ignored), else the
  // default line's, else 0.
  unsigned RightsOf(const std::string& User) const;
};

// Parses Text as the access file FileName. Throws EEngineError "<file> line <n>: <what is wrong>".
TAccessRules ParseAccessRules(std::string_view Text, const std::string& FileName);
// Reads and parses an access file; a relative name is taken from the current folder.
TAccessRules LoadAccessRules(const std::string& Name);

}  // namespace qf
