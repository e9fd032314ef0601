#include "platform/toolkit/Messages.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* Domain = "qfcomponents";

bool HasCatalogues(const std::string& Folder) {
  return !Folder.empty() && access((Folder + "/zh_TW/LC_MESSAGES/" + Domain + ".mo").c_str(), R_OK) == 0;
}

std::string ProgramFolder() {
  char Path[4096];
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (N <= 0) return {};
  std::string S(Path, static_cast<size_t>(N));
  const size_t Slash = S.rfind('/');
  return Slash == std::string::npos ? std::string() : S.substr(0, Slash);
}

std::string FindCatalogueFolder() {
  if (const char* Env = std::getenv("QF_LOCALEDIR"); Env != nullptr && *Env != '\0') return Env;
  const std::string Program = ProgramFolder();
  // Beside the program, in an installed tree (bin/ and share/locale), in the build tree the
  // library was built in (tests and the demo run from there), where the library is installed.
  const std::string Folders[] = {
      Program + "/locale",
      Program + "/../" QF_INSTALL_LOCALEDIR,
      QF_BUILD_LOCALEDIR,
      QF_INSTALL_FULL_LOCALEDIR,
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
