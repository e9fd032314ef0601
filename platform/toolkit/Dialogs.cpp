#include "platform/toolkit/Dialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <algorithm>
#include <memory>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/QtBridge_p.h"

namespace qf {

namespace {

struct TButtonMap {
  TMsgDlgBtn Btn;
  QMessageBox::StandardButton Qt;
  int Result;
};

const TButtonMap ButtonMaps[] = {
    {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrNone},
};

TMsgDlgButtons ButtonsOfFlags(unsigned Flags) {
  switch (Flags & 0x0F) {
    case MB_OKCANCEL: return mbOKCancel;
    case MB_ABORTRETRYIGNORE: return MsgDlgButton(mbAbort) | MsgDlgButton(mbRetry) | MsgDlgButton(mbIgnore);
    case MB_YESNOCANCEL: return mbYesNoCancel;
    case MB_YESNO: return mbYesNo;
    case MB_RETRYCANCEL: return MsgDlgButton(mbRetry) | MsgDlgButton(mbCancel);
    default: return mbOKOnly;
  }
}

TMsgDlgType TypeOfFlags(unsigned Flags) {
  switch (Flags & 0xF0) {
    case MB_ICONERROR: return mtError;
    case MB_ICONQUESTION: return mtConfirmation;
    case MB_ICONWARNING: return mtWarning;
    case MB_ICONINFORMATION: return mtInformation;
    default: return mtCustom;
  }
}

// The window that asks: a dialog asking in its turn, else the program's active window (the form
// the person works in, whose control raised the question), else the window holding the keyboard
// focus, else the window that asked last, else the main form while it is on screen. A message box without a parent is placed in
// the middle of the screen, owned by no window, and may end up over another program's window.
QPointer<QWidget>& LastAsking() {
  static QPointer<QWidget> Window;
  return Window;
}

QWidget* AskingWindow() {
  if (QWidget* W = QApplication::activeModalWidget()) return W;
  if (QWidget* W = QApplication::activeWindow()) return W;
  if (QWidget* W = QApplication::focusWidget()) return W->window();
  // The window system may not give the activation back when a dialog closes: the window that
  // asked last, while it is still on screen, is the one the person works in.
  if (LastAsking() != nullptr && LastAsking()->isVisible()) return LastAsking();
  QWidget* Main = Application->MainForm() != nullptr ? WidgetOf(Application->MainForm()) : nullptr;
  if (Main != nullptr && Main->isVisible()) return Main->window();
  return nullptr;
}

// Platform message boxes, each owned by the window that asked and centred on it.
class TPlatformDialogService : public IDialogService {
 public:
  int Show(const TDialogRequest& R) override {
    EnsureQtApplication();
    TMsgDlgButtons Buttons = R.Kind == TDialogKind::MessageBox ? ButtonsOfFlags(R.Flags) : R.Buttons;
    TMsgDlgType Type = R.Kind == TDialogKind::MessageBox ? TypeOfFlags(R.Flags) : R.Type;
    QWidget* Asking = AskingWindow();
    QMessageBox Box(Asking);
    // The whole program waits for the answer, as the toolkit's modal dialogs always made it:
    // the question was asked from inside an event handler that resumes when it is answered.
    Box.setWindowModality(Qt::ApplicationModal);
    Box.setWindowTitle(ToQString(R.Caption));
    // A line ends once however the text ends it ("\r\n", "\n\r" or "\r" alone): Qt would show
    // "\n\r" as an empty line between the two.
    QString Text = ToQString(R.Text);
    Text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Box.setText(Text);
    switch (Type) {
      case mtWarning: Box.setIcon(QMessageBox::Warning); break;
      case mtError: Box.setIcon(QMessageBox::Critical); break;
      case mtInformation: Box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: Box.setIcon(QMessageBox::Question); break;
      default: break;
    }
    QMessageBox::StandardButtons Standard;
    for (const TButtonMap& M : ButtonMaps)
      if ((Buttons & MsgDlgButton(M.Btn)) != 0) Standard |= M.Qt;
    if (Standard == QMessageBox::NoButton) Standard = QMessageBox::Ok;
    Box.setStandardButtons(Standard);
    if (Asking != nullptr) {
      // The box takes its final size when shown; then it is centred on the asking window, which
      // the platform does by itself on some window systems only.
      LastAsking() = Asking;
      Box.show();
      QRect Frame = Box.frameGeometry();
      Frame.moveCenter(Asking->frameGeometry().center());
      Box.move(Frame.topLeft());
    }
    auto Chosen = static_cast<QMessageBox::StandardButton>(Box.exec());
    for (const TButtonMap& M : ButtonMaps)
      if (M.Qt == Chosen && (Buttons & MsgDlgButton(M.Btn)) != 0) return M.Result;
    return (Buttons & MsgDlgButton(mbCancel)) != 0 ? mrCancel : mrNone;
  }

  void Progress(const std::string& Text, int Percent) override {
    if (Percent < 0) {
      FProgress.reset();
      return;
    }
    EnsureQtApplication();
    if (!FProgress) {
      QWidget* Asking = AskingWindow();
      FProgress = std::make_unique<QProgressDialog>(Asking);
      FProgress->setWindowModality(Qt::ApplicationModal);
      FProgress->setWindowTitle(ToQString(Application->Title()));
      FProgress->setCancelButton(nullptr);
      FProgress->setMinimumDuration(0);
      FProgress->setRange(0, 100);
      FProgress->setMinimumWidth(360);
      FProgress->setLabelText(ToQString(Text));
      FProgress->show();
      if (Asking != nullptr) {
        QRect Frame = FProgress->frameGeometry();
        Frame.moveCenter(Asking->frameGeometry().center());
        FProgress->move(Frame.topLeft());
      }
    }
    FProgress->setLabelText(ToQString(Text));
    FProgress->setValue(std::clamp(Percent, 0, 100));
    // The window is shown and repainted; the person's input waits until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  std::unique_ptr<QProgressDialog> FProgress;
};

std::unique_ptr<IDialogService>& Current() {
  static std::unique_ptr<IDialogService> Service;
  return Service;
}

}  // namespace

std::unique_ptr<IDialogService> ExchangeDialogService(std::unique_ptr<IDialogService> Service) {
  std::unique_ptr<IDialogService> Previous = std::move(Current());
  Current() = std::move(Service);
  return Previous;
}

void SetDialogService(std::unique_ptr<IDialogService> Service) { ExchangeDialogService(std::move(Service)); }

IDialogService& DialogService() {
  if (!Current()) Current() = std::make_unique<TPlatformDialogService>();
  return *Current();
}

namespace {
// Every dialog goes through here: input that waited behind the handler that asks is dropped.
int ShowRequest(const TDialogRequest& R) {
  NoteDialogOpening();
  struct TClosed {
    ~TClosed() { NoteDialogClosed(); }
  } Closed;
  return DialogService().Show(R);
}
}  // namespace

const char* DialogTitle(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning: return Tr("Warning");
    case mtError: return Tr("Error");
    case mtInformation: return Tr("Information");
    case mtConfirmation: return Tr("Confirm");
    default: return "";
  }
}

const char* MsgDlgTypeName(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirmation";
    default: return "Custom";
  }
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  TDialogRequest R;
  R.Kind = TDialogKind::MessageDlg;
  R.Type = DlgType;
  R.Text = Msg;
  R.Caption = DlgType == mtCustom ? Application->Title() : DialogTitle(DlgType);
  R.Buttons = Buttons;
  R.HelpCtx = HelpCtx;
  return ShowRequest(R);
}

int MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags) {
  TDialogRequest R;
  R.Kind = TDialogKind::MessageBox;
  R.Type = TypeOfFlags(Flags);
  R.Text = Text;
  R.Caption = Caption;
  R.Buttons = ButtonsOfFlags(Flags);
  R.Flags = Flags;
  return ShowRequest(R);
}

void ShowMessage(const std::string& Msg) {
  TDialogRequest R;
  R.Kind = TDialogKind::ShowMessage;
  R.Type = mtCustom;
  R.Text = Msg;
  R.Caption = Application->Title();
  ShowRequest(R);
}

void ShowErrorDialog(const std::string& Msg, const std::string& Caption) {
  TDialogRequest R;
  R.Kind = TDialogKind::Error;
  R.Type = mtError;
  R.Text = Msg;
  R.Caption = Caption;
  R.Flags = MB_OK | MB_ICONSTOP;
  ShowRequest(R);
}

void ShowProgress(const std::string& Text, int Percent) { DialogService().Progress(Text, Percent); }

}  // namespace qf
