// The platform's own translations and the toolkit's dialog titles, for the user's locale.
//
// The platform ships the words of its standard widgets (the Yes, No, OK and Cancel buttons of a
// message box, an edit's context menu) as translation catalogues in its translations folder
// (Debian: qt6-translations-l10n); without them every dialog speaks English whatever the desktop
// does. The titles that MessageDlg gives its dialogs are the toolkit's own and are translated
// here, for the Chinese locales of the programs built on the toolkit.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>
#include <memory>

#include "platform/toolkit/QtBridge_p.h"

namespace {

struct TTitle {
  const char* English;
  const char* Traditional;
  const char* Simplified;
};

constexpr TTitle Titles[] = {
    {"Confirm", "確認", "确认"},
    {"Warning", "警告", "警告"},
    {"Error", "錯誤", "错误"},
    {"Information", "資訊", "信息"},
};

// Answers the context "TMessageDlg" only; everything else is left to the platform's catalogues.
class TDialogTitleTranslator : public QTranslator {
 public:
  explicit TDialogTitleTranslator(bool Traditional) : FTraditional(Traditional) {}
  QString translate(const char* Context, const char* Source, const char* /*Disambiguation*/,
                    int /*N*/) const override {
    if (Context == nullptr || Source == nullptr || std::strcmp(Context, "TMessageDlg") != 0) return {};
    for (const TTitle& T : Titles)
      if (std::strcmp(Source, T.English) == 0)
        return QString::fromUtf8(FTraditional ? T.Traditional : T.Simplified);
    return {};
  }
  bool isEmpty() const override { return false; }

 private:
  bool FTraditional;
};

bool IsTraditionalChinese(const QLocale& L) {
  if (L.script() == QLocale::TraditionalChineseScript) return true;
  if (L.script() == QLocale::SimplifiedChineseScript) return false;
  const QLocale::Territory T = L.territory();
  return T == QLocale::Taiwan || T == QLocale::HongKong || T == QLocale::Macao;
}

std::unique_ptr<QTranslator>& PlatformCatalogue() {
  static std::unique_ptr<QTranslator> Catalogue;
  return Catalogue;
}

std::unique_ptr<QTranslator>& TitleCatalogue() {
  static std::unique_ptr<QTranslator> Catalogue;
  return Catalogue;
}

}  // namespace

void LoadTranslations() {
  if (QCoreApplication::instance() == nullptr) return;
  for (auto* Slot : {&PlatformCatalogue(), &TitleCatalogue()}) {
    if (*Slot) QCoreApplication::removeTranslator(Slot->get());
    Slot->reset();
  }
  const QLocale Locale;
  auto Catalogue = std::make_unique<QTranslator>();
  // An English desktop, or one whose language has no catalogue, keeps the platform's own words.
  if (Catalogue->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(Catalogue.get());
    PlatformCatalogue() = std::move(Catalogue);
  }
  if (Locale.language() == QLocale::Chinese) {
    TitleCatalogue() = std::make_unique<TDialogTitleTranslator>(IsTraditionalChinese(Locale));
    QCoreApplication::installTranslator(TitleCatalogue().get());
  }
}
