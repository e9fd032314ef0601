/*
 * Keeps one process-wide map, guarded by a mutex, from upper-cased alias to folder, and resolves
 * database names against it. A registered alias gives its folder. Otherwise an empty name gives
 * the current working folder, and a plain name gives a subfolder of it. Names holding a NUL are
 * refused, and the error shows the text only up to the NUL.
 */
#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/toolkit/Messages.h"

#include <map>
#include <mutex>

namespace qf {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex M;
  return M;
}

// Keys are upper-cased so that lookups ignore letter case, as database names always have.
std::map<std::string, std::filesystem::path>& Registry() {
  static std::map<std::string, std::filesystem::path> R;
  return R;
}

}  // namespace

// For example, "data" passes, while "a/b", "." and "" fail; the three-character string is needed
// because a plain literal would stop at its NUL.
bool IsPlainFileName(const std::string& Name) {
  if (Name.empty() || Name == "." || Name == "..") return false;
  return Name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void CheckNoNulInPath(const std::filesystem::path& File) {
  const std::string& Name = File.native();
  if (const size_t Nul = Name.find('\0'); Nul != std::string::npos)
    throw EDesktopDbError(
        Tr("Cannot open the table file %1: its name is followed by a NUL character, which a file "
           "name cannot hold",
           {std::string_view(Name).substr(0, Nul)}));
}

// All checks run before locking. An alias "Work" is stored under "WORK", and a second Register
// replaces the folder.
void TDatabaseAliases::Register(const std::string& Alias, const std::filesystem::path& Folder) {
  if (IsBlank(Alias)) throw EDesktopDbError(Tr("A database alias needs a name"));
  if (const size_t Nul = Alias.find('\0'); Nul != std::string::npos)
    throw EDesktopDbError(Tr("Database alias '%1' is followed by a NUL character, which an alias cannot hold",
                             {std::string_view(Alias).substr(0, Nul)}));
  if (const size_t Nul = Folder.native().find('\0'); Nul != std::string::npos)
    throw EDesktopDbError(
        Tr("Database alias '%1' cannot stand for the folder %2: its name is followed by a NUL "
           "character, which a folder name cannot hold",
           {Alias, std::string_view(Folder.native()).substr(0, Nul)}));
  std::lock_guard Lock(RegistryMutex());
  Registry()[UpperCase(Alias)] = Folder;
}

void TDatabaseAliases::Unregister(const std::string& Alias) {
  std::lock_guard Lock(RegistryMutex());
  Registry().erase(UpperCase(Alias));
}

bool TDatabaseAliases::IsRegistered(const std::string& Alias) {
  std::lock_guard Lock(RegistryMutex());
  return Registry().count(UpperCase(Alias)) != 0;
}

// Registered aliases are looked up first, so the NUL and plain-name checks apply only to
// unregistered names. An unregistered "data" resolves to the current folder plus "data".
std::filesystem::path TDatabaseAliases::Resolve(const std::string& Alias) {
  {
    std::lock_guard Lock(RegistryMutex());
    auto It = Registry().find(UpperCase(Alias));
    if (It != Registry().end()) return It->second;
  }
  if (const size_t Nul = Alias.find('\0'); Nul != std::string::npos)
    throw EDesktopDbError(
        Tr("Database name '%1' is followed by a NUL character, which a folder name cannot hold",
           {std::string_view(Alias).substr(0, Nul)}));
  // An empty unregistered name means the current working folder itself.
  if (Alias.empty()) return std::filesystem::current_path();
  if (!IsPlainFileName(Alias))
    throw EDesktopDbError(Tr("Database name '%1' is neither a registered alias nor a plain folder name", {Alias}));
  return std::filesystem::current_path() / Alias;
}

}  // namespace qf
