#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/toolkit/Messages.h"

#include <map>
#include <mutex>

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

bool IsPlainFileName(const std::string& Name) {
  if (Name.empty() || Name == "." || Name == "..") return false;
  return Name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void TDatabaseAliases::Register(const std::string& Alias, const std::filesystem::path& Folder) {
  if (IsBlank(Alias)) throw EDesktopDbError(Tr("A database alias needs a name"));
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

std::filesystem::path TDatabaseAliases::Resolve(const std::string& Alias) {
  {
    std::lock_guard Lock(RegistryMutex());
    auto It = Registry().find(UpperCase(Alias));
    if (It != Registry().end()) return It->second;
  }
  if (Alias.empty()) return std::filesystem::current_path();
  if (!IsPlainFileName(Alias))
    throw EDesktopDbError(Tr("Database name '%1' is neither a registered alias nor a plain folder name", {Alias}));
  return std::filesystem::current_path() / Alias;
}
