// Sets the language of the program's own messages for one test, and puts back the one before.
//
// Messages follow gettext's rules: LANGUAGE names the language as long as the LC_MESSAGES locale
// is not "C". A fresh machine may have no zh_TW locale generated, so the messages take the
// built-in C.UTF-8 locale and the language comes from LANGUAGE alone; setting the locale also
// tells gettext to forget the translations it looked up before. "C" is the untranslated locale.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

class TScopedMessageLanguage {
 public:
  explicit TScopedMessageLanguage(const std::string& Language) {
    if (const char* L = std::getenv("LANGUAGE")) FLanguage = L;
    FLocale = std::setlocale(LC_MESSAGES, nullptr);
    if (Language == "C") {
      unsetenv("LANGUAGE");
      std::setlocale(LC_MESSAGES, "C");
    } else {
      setenv("LANGUAGE", Language.c_str(), 1);
      // Through "C": only a change of the locale makes gettext look again.
      std::setlocale(LC_MESSAGES, "C");
      std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
  }
  ~TScopedMessageLanguage() {
    if (FLanguage)
      setenv("LANGUAGE", FLanguage->c_str(), 1);
    else
      unsetenv("LANGUAGE");
    std::setlocale(LC_MESSAGES, "C");
    std::setlocale(LC_MESSAGES, FLocale.c_str());
  }
  TScopedMessageLanguage(const TScopedMessageLanguage&) = delete;
  TScopedMessageLanguage& operator=(const TScopedMessageLanguage&) = delete;

 private:
  std::optional<std::string> FLanguage;
  std::string FLocale;
};
