#include <QString>
#include <cerrno>

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {
TApplication TheApplication(nullptr);
}  // namespace

TApplication* Application = &TheApplication;

const TClassInfo& TApplication::StaticClass() {
  static const TClassInfo Info{"TApplication", &TComponent::StaticClass(), {}, {}, {}};
  return Info;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // The title defaults to the program's name, as the toolkit's does.
  FTitle = program_invocation_short_name != nullptr ? program_invocation_short_name : "";
  // Errors that the layers without the platform cannot hand to a caller are shown here.
  if (Application == nullptr || Application == this)
    SetApplicationExceptionHandler([this](const std::exception& E) { HandleException(E); });
}

TApplication::~TApplication() {
  Finalize();
  if (Application == this) SetApplicationExceptionHandler(nullptr);
}

void TApplication::Finalize() {
  DestroyComponents();
  FMainForm = nullptr;
  DeleteOwnedQtApplication();
}

void TApplication::Initialize(int argc, char** argv) {
  // The platform application keeps the argument count for its whole life.
  static int Argc = 0;
  if (QCoreApplication::instance() == nullptr && argc > 0 && argv != nullptr) {
    Argc = argc;
    EnsureQtApplication(Argc, argv);
  }
  EnsureQtApplication();
  // The platform application set the locale from the environment; our messages follow it.
  UseEnvironmentMessageLanguage();
}

void TApplication::Run() {
  EnsureQtApplication();
  if (FTerminated) return;
  FRunning = true;
  if (FMainForm != nullptr && !FMainForm->Visible()) GuardCall([this] { FMainForm->Show(); });
  if (!FTerminated) QApplication::exec();
  FRunning = false;
}

void TApplication::ProcessMessages() {
  EnsureQtApplication();
  ++FProcessingDepth;
  struct TLeave {
    int& Depth;
    ~TLeave() { --Depth; }
  } Leave{FProcessingDepth};
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TApplication::AtRest() const {
  if (FProcessingDepth > 0 || QCoreApplication::instance() == nullptr) return false;
  return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

void TApplication::AddInputHandledHook(const void* Owner, std::function<void()> Hook) {
  qf::AddInputHandledHook(Owner, std::move(Hook));
}

void TApplication::RemoveInputHandledHook(const void* Owner) { qf::RemoveInputHandledHook(Owner); }

void TApplication::Terminate() {
  FTerminated = true;
  if (QCoreApplication::instance() != nullptr) QCoreApplication::quit();
}

void TApplication::HandleException(const std::exception& E) {
  if (dynamic_cast<const EAbort*>(&E) != nullptr) return;
  if (OnException)
    OnException(this, E);
  else
    ShowException(E);
}

namespace {

// A message that ends in a letter or digit gets its full stop, as the toolkit's error box does,
// unless it ends in punctuation of any script (?, !, 。, ）…) or its last words are Chinese,
// Japanese or Korean ("記錄 1005" too), where "." is no full stop.
std::string AsShownInTheErrorBox(std::string Msg) {
  const QList<uint> Chars = QString::fromStdString(Msg).toUcs4();
  if (Chars.isEmpty() || !QChar::isLetterOrNumber(Chars.back())) return Msg;
  for (auto It = Chars.crbegin(); It != Chars.crend(); ++It) {
    switch (QChar::script(*It)) {
      case QChar::Script_Common:
      case QChar::Script_Inherited: continue;
      case QChar::Script_Han:
      case QChar::Script_Hiragana:
      case QChar::Script_Katakana:
      case QChar::Script_Hangul:
      case QChar::Script_Bopomofo: return Msg;
      default: return Msg + '.';
    }
  }
  return Msg + '.';
}

}  // namespace

void TApplication::ShowException(const std::exception& E) {
  const std::string Msg = AsShownInTheErrorBox(E.what());
  // The standard title of an error in the user's language, as the platform's own errors have.
  ShowErrorDialog(Msg, DialogTitle(mtError));
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == FMainForm) FMainForm = nullptr;
}

}  // namespace qf
