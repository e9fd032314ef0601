// Modal message dialogs.
//
// MessageDlg, MessageBox, ShowMessage and the application's error dialog all go through one
// replaceable dialog service. The default service shows platform message boxes; tests install a
// TRecordingDialogService (RecordingDialogService.h) that answers from a queue and records what
// was asked. The service in place owns nothing but itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qf {

// The kind of a message: it picks the icon and, in MessageDlg, the standard caption.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// One button a dialog may offer. mbAll shows as the platform's "Yes to All" button (there is no
// plain "All" button); mbHelp closes the dialog with mrNone.
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = uint32_t;  // bit n = TMsgDlgBtn n
// The set holding the one button B.
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn B) { return 1u << B; }
constexpr TMsgDlgButtons mbYesNo = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);  // Yes and No
constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | MsgDlgButton(mbCancel);  // Yes, No and Cancel
constexpr TMsgDlgButtons mbOKCancel = MsgDlgButton(mbOK) | MsgDlgButton(mbCancel);  // OK and Cancel
constexpr TMsgDlgButtons mbOKOnly = MsgDlgButton(mbOK);  // OK alone

// Modal results; MessageBox's IDOK .. IDNO have the same values. mrNone: no button answered (the
// dialog was closed without one of its buttons, or with Help).
constexpr int mrNone = 0;
constexpr int mrOk = 1;  // OK was chosen
constexpr int mrCancel = 2;  // Cancel was chosen
constexpr int mrAbort = 3;  // Abort was chosen
constexpr int mrRetry = 4;  // Retry was chosen
constexpr int mrIgnore = 5;  // Ignore was chosen
constexpr int mrYes = 6;  // Yes was chosen
constexpr int mrNo = 7;  // No was chosen
constexpr int mrAll = 8;  // All was chosen
constexpr int mrNoToAll = 9;  // No to All was chosen
constexpr int mrYesToAll = 10;  // Yes to All was chosen

// MessageBox's answers: the button chosen (the same values as mrOk .. mrNo).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;  // Cancel
constexpr int IDABORT = 3;  // Abort
constexpr int IDRETRY = 4;  // Retry
constexpr int IDIGNORE = 5;  // Ignore
constexpr int IDYES = 6;  // Yes
constexpr int IDNO = 7;  // No

// MessageBox's flags: one button set (the low 4 bits; an unknown value gives OK alone) or-ed with
// one icon (bits 4 to 7; none, or an unknown value, gives no icon). The icon also sets the
// request's message type: error, confirmation, warning, information, else mtCustom.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;  // buttons OK and Cancel
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;  // buttons Abort, Retry and Ignore
constexpr unsigned MB_YESNOCANCEL = 0x03;  // buttons Yes, No and Cancel
constexpr unsigned MB_YESNO = 0x04;  // buttons Yes and No
constexpr unsigned MB_RETRYCANCEL = 0x05;  // buttons Retry and Cancel
constexpr unsigned MB_ICONERROR = 0x10;  // the error icon (mtError)
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;  // the same as MB_ICONERROR
constexpr unsigned MB_ICONQUESTION = 0x20;  // the question icon (mtConfirmation)
constexpr unsigned MB_ICONWARNING = 0x30;  // the warning icon (mtWarning)
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;  // the same as MB_ICONWARNING
constexpr unsigned MB_ICONINFORMATION = 0x40;  // the information icon (mtInformation)

// Which function asked: MessageDlg, MessageBox, ShowMessage, or the application's error dialog
// (ShowErrorDialog).
enum class TDialogKind { MessageDlg, MessageBox, ShowMessage, Error };

// One question to the user, as the service receives it.
struct TDialogRequest {
  TDialogKind Kind = TDialogKind::ShowMessage;  // the function that asked
  TMsgDlgType Type = mtInformation;  // the icon; for MessageBox, the one its Flags give
  std::string Text;  // the message, as given
  std::string Caption;  // the title of the dialog
  TMsgDlgButtons Buttons = mbOKOnly;  // MessageDlg, ShowMessage, Error (OK only)
  unsigned Flags = MB_OK;             // MessageBox
  int HelpCtx = 0;  // MessageDlg's help context, passed on (the platform service ignores it)
};

// Shows the dialogs of the program: the default one shows platform message boxes, modal for the
// whole application and centred on the window that asks; a test installs its own.
class IDialogService {
 public:
  virtual ~IDialogService() = default;
  // Shows the dialog modally and returns the modal result of the button chosen.
  virtual int Show(const TDialogRequest& Request) = 0;
  // Shows (or updates) the progress window of ShowProgress: Text above a bar at Percent; a
  // Percent below 0 closes it. The default shows nothing.
  virtual void Progress([[maybe_unused]] const std::string& Text, [[maybe_unused]] int Percent) {}
};

// Installs Service (nullptr: the default platform service) and returns the one it replaces.
std::unique_ptr<IDialogService> ExchangeDialogService(std::unique_ptr<IDialogService> Service);
// ExchangeDialogService, dropping (and so freeing) the service replaced.
void SetDialogService(std::unique_ptr<IDialogService> Service);
// The service in place; the first call without one installs the default platform service.
IDialogService& DialogService();

// Installs a service of class T for the lifetime of this object and restores the previous one.
template <class T>
class TScopedDialogService {
 public:
  // Installs a new T, keeping the service it replaces.
  TScopedDialogService() : FService(new T) {
    FPrevious = ExchangeDialogService(std::unique_ptr<IDialogService>(FService));
  }
  // Puts the previous service back, which frees the T.
  ~TScopedDialogService() { ExchangeDialogService(std::move(FPrevious)); }
  TScopedDialogService(const TScopedDialogService&) = delete;
  TScopedDialogService& operator=(const TScopedDialogService&) = delete;
  // The installed service, to queue answers and read what was asked.
  T* operator->() const { return FService; }
  // The installed service.
  T& operator*() const { return *FService; }

 private:
  T* FService;
  std::unique_ptr<IDialogService> FPrevious;
};

// Shows Msg with the icon of DlgType and the Buttons and returns the modal result of the button
// chosen (with no Buttons an OK button shows, which answers mrNone); closed without one of them it
// gives mrCancel when Cancel was offered, else mrNone. The caption is the standard title of the
// kind ("Warning", "Error", "Information", "Confirm"), in the user's language, or, for mtCustom,
// the application's title. Input that waited behind the handler that asks is dropped, as for every
// dialog here.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// Shows Text under Caption with the buttons and the icon that Flags (MB_...) give and returns the
// button chosen: IDOK, IDCANCEL, IDYES, ... (0 when closed without one of them and Cancel was not
// offered).
int MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags);
// Shows Msg with OK, captioned with the application's title. The request's type is mtCustom, so
// the platform service shows no icon.
void ShowMessage(const std::string& Msg);
// The error dialog used by Application->ShowException: Msg with the error icon and OK, under
// Caption.
void ShowErrorDialog(const std::string& Msg, const std::string& Caption);

// Shows Text above a bar at Percent (0 to 100) in a window centred on the one the person works
// in, modal while it is shown, and paints it at once: for work that runs on the program's own
// thread and calls this between its steps. The person's input waits meanwhile; what a program does
// on its own (Application->AtRest) waits too. A Percent below 0 closes the window.
void ShowProgress(const std::string& Text, int Percent);

// The standard title of a dialog of the type in the user's language ("Error" reads 錯誤 in
// Traditional Chinese); empty for mtCustom.
const char* DialogTitle(TMsgDlgType Type);

// The type's name in English, untranslated ("Warning", "Error", "Information", "Confirmation",
// "Custom"), as TRecordingDialogService records it.
const char* MsgDlgTypeName(TMsgDlgType Type);

}  // namespace qf
