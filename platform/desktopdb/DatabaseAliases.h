// TDatabaseAliases: the process-wide map from database names to folders, and the rule that keeps
// a table inside its folder.
//
// A database name is an alias for a folder. A program registers the aliases it knows; a name that
// nobody registered stands for the folder of that name in the current working directory, so a
// program started next to its DBDEMOS folder finds it without any set-up. An empty database name
// is the current working directory itself. Alias names ignore ASCII letter case.
//
// Database and table names come from stored forms and users, so they are never trusted as paths:
// an unregistered alias and every table name must be a plain name (no separator, not "." or
// ".."). Registered folders are chosen by the program and may be any path.
//
// The registry is guarded by a mutex; registering while another thread resolves is safe.
#pragma once

#include <filesystem>
#include <string>

#include "platform/toolkit/SysUtils.h"

namespace qf {

// Raised by the desktop tables for a bad name, a missing or unreadable file, or misuse of a table.
class EDesktopDbError : public Exception {
  using Exception::Exception;
};

// The registry of database aliases: names that stand for folders of desktop tables, for the
// whole program.
class TDatabaseAliases {
 public:
  // Maps Alias to Folder, replacing an earlier mapping. Raises EDesktopDbError for a blank alias
  // and for an alias or folder that holds a NUL character.
  static void Register(const std::string& Alias, const std::filesystem::path& Folder);
  // Forgets Alias; unknown aliases are ignored.
  static void Unregister(const std::string& Alias);
  // True when Alias is registered (ASCII letter case ignored).
  static bool IsRegistered(const std::string& Alias);
  // The folder that Alias stands for (see above). Raises EDesktopDbError when Alias holds a NUL
  // character and when an unregistered alias is not a plain name.
  static std::filesystem::path Resolve(const std::string& Alias);
};

// True when Name is a single path component: not empty, not "." or "..", and free of '/', '\\'
// and NUL.
bool IsPlainFileName(const std::string& Name);

// Raises EDesktopDbError when File holds a NUL character, which the system would take for the end
// of the name and open the file named by the text before it. The message shows that text only.
void CheckNoNulInPath(const std::filesystem::path& File);

}  // namespace qf
