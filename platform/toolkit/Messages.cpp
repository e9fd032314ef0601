#include "platform/toolkit/Messages.h"

#include <dlfcn.h>
#include <libintl.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qf {

// The catalogue folder of the installed package that a program was built against with CMake:
// the package defines it in the program, found from where the package is at that time
// (cmake/PackageConfig.cmake.in). Absent in other programs.
extern "C" __attribute__((weak)) const char qf_package_localedir[];

namespace {

constexpr const char* Domain = "qfcomponents";

bool HasCatalogues(const std::string& Folder) {
  return !Folder.empty() && access((Folder + "/zh_TW/LC_MESSAGES/" + Domain + ".mo").c_str(), R_OK) == 0;
}

std::string FolderOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
}

std::string ProgramFolder() {
  char Path[4096];
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (N <= 0) return {};
  return FolderOf(std::string(Path, static_cast<size_t>(N)));
}

// The folder of the file this code was loaded from: the shared library, or the program that a
// static library became part of.
std::string LibraryFolder() {
  Dl_info Info{};
  if (dladdr(reinterpret_cast<const void*>(&ProgramFolder), &Info) == 0 || Info.dli_fname == nullptr) return {};
  char Resolved[PATH_MAX];
  if (realpath(Info.dli_fname, Resolved) == nullptr) return {};
  return FolderOf(Resolved);
}

// A program or library run from the build tree: the first folder above it that holds the
// build's cache and the catalogues the build compiled. Found by looking, so that no path of the
// build tree is written into a library that is installed elsewhere.
std::string BuildTreeFolder(std::string Folder) {
  for (; !Folder.empty(); Folder = FolderOf(Folder))
    if (access((Folder + "/CMakeCache.txt").c_str(), R_OK) == 0) return Folder + "/locale";
  return {};
}

std::string FindCatalogueFolder() {
  if (const char* Env = std::getenv("QF_LOCALEDIR"); Env != nullptr && *Env != '\0') return Env;
  const std::string Program = ProgramFolder();
  const std::string Library = LibraryFolder();
  // Beside the program; where the installed library keeps them (share/locale beside its lib/,
  // which is also where a program installed under bin/ of the same prefix finds them); where the
  // package that a program was built against keeps them (static libraries); the build tree.
  const std::string Folders[] = {
      Program + "/locale",
      Library.empty() ? std::string() : Library + "/" QF_LIBDIR_TO_LOCALEDIR,
      qf_package_localedir != nullptr ? std::string(qf_package_localedir) : std::string(),
      BuildTreeFolder(Library),
      BuildTreeFolder(Program),
  };
  for (const std::string& F : Folders)
    if (HasCatalogues(F)) return F;
  return {};
}

const std::string& CatalogueFolder() {
  static std::once_flag Once;
  static std::string Folder;
  std::call_once(Once, [] {
    Folder = FindCatalogueFolder();
    if (!Folder.empty()) bindtextdomain(Domain, Folder.c_str());
    bind_textdomain_codeset(Domain, "UTF-8");
  });
  return Folder;
}

bool IsCLocale(const char* Name) {
  return Name == nullptr || *Name == '\0' || std::strcmp(Name, "C") == 0 || std::strcmp(Name, "POSIX") == 0;
}

}  // namespace

const char* Tr(const char* Id) {
  // The empty message id names a catalogue's header, which is no message.
  if (Id == nullptr || *Id == '\0') return Id;
  (void)CatalogueFolder();
  return dgettext(Domain, Id);
}

std::string Tr(const char* Id, std::initializer_list<std::string_view> Args) {
  const char* Pattern = Tr(Id);
  std::string R;
  for (const char* P = Pattern; *P != '\0'; ++P) {
    const size_t Index = P[1] >= '1' && P[1] <= '9' ? static_cast<size_t>(P[1] - '1') : Args.size();
    if (*P == '%' && Index < Args.size()) {
      R += Args.begin()[Index];
      ++P;
    } else {
      R += *P;
    }
  }
  return R;
}

std::string MessageCatalogueFolder() { return CatalogueFolder(); }

void UseEnvironmentMessageLanguage() {
  if (!IsCLocale(std::setlocale(LC_MESSAGES, nullptr))) return;
  const char* Asked = nullptr;
  for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* V = std::getenv(Name);
    if (V != nullptr && *V != '\0') {
      Asked = V;
      break;
    }
  }
  if (IsCLocale(Asked) || std::strncmp(Asked, "C.", 2) == 0) return;
  if (std::setlocale(LC_MESSAGES, "") != nullptr) return;  // the locale exists after all
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) return;
  const char* Language = std::getenv("LANGUAGE");
  if (Language == nullptr || *Language == '\0') {
    // "zh_TW.UTF-8@modifier" asks for the language zh_TW.
    const std::string Name(Asked, std::strcspn(Asked, ".@"));
    setenv("LANGUAGE", Name.c_str(), 1);
  }
}

}  // namespace qf
