// The platform's own translations, for the user's locale.
//
// The platform ships the words of its standard widgets (the Yes, No, OK and Cancel buttons of a
// message box, an edit's context menu) as translation catalogues in its translations folder
// (Debian: qt6-translations-l10n); without them every dialog speaks English whatever the desktop
// does. Our own words, dialog titles included, come from our message catalogue (Messages.h).
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "platform/toolkit/QtBridge_p.h"

namespace qf {

namespace {

std::unique_ptr<QTranslator>& PlatformCatalogue() {
  static std::unique_ptr<QTranslator> Catalogue;
  return Catalogue;
}

}  // namespace

void LoadTranslations() {
  if (QCoreApplication::instance() == nullptr) return;
  if (PlatformCatalogue()) QCoreApplication::removeTranslator(PlatformCatalogue().get());
  PlatformCatalogue().reset();
  const QLocale Locale;
  auto Catalogue = std::make_unique<QTranslator>();
  // An English desktop, or one whose language has no catalogue, keeps the platform's own words.
  if (Catalogue->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(Catalogue.get());
    PlatformCatalogue() = std::move(Catalogue);
  }
}

}  // namespace qf
