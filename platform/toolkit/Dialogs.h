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

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = uint32_t;  // bit n = TMsgDlgBtn n
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn B) { return 1u << B; }
constexpr TMsgDlgButtons mbYesNo = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | MsgDlgButton(mbCancel);
constexpr TMsgDlgButtons mbOKCancel = MsgDlgButton(mbOK) | MsgDlgButton(mbCancel);
constexpr TMsgDlgButtons mbOKOnly = MsgDlgButton(mbOK);

// Modal results; MessageBox's IDOK .. IDNO have the same values.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned MB_ICONINFORMATION = 0x40;

enum class TDialogKind { MessageDlg, MessageBox, ShowMessage, Error };

// One question to the user, as the service receives it.
struct TDialogRequest {
  TDialogKind Kind = TDialogKind::ShowMessage;
  TMsgDlgType Type = mtInformation;
  std::string Text;
  std::string Caption;
  TMsgDlgButtons Buttons = mbOKOnly;  // MessageDlg, ShowMessage, Error (OK only)
  unsigned Flags = MB_OK;             // MessageBox
  int HelpCtx = 0;
};

class IDialogService {
 public:
  virtual ~IDialogService() = default;
  // Shows the dialog modally and returns the modal result of the button chosen.
  virtual int Show(const TDialogRequest& Request) = 0;
};

// Installs Service (nullptr: the default platform service) and returns the one it replaces.
std::unique_ptr<IDialogService> ExchangeDialogService(std::unique_ptr<IDialogService> Service);
void SetDialogService(std::unique_ptr<IDialogService> Service);
IDialogService& DialogService();

// Installs a service of class T for the lifetime of this object and restores the previous one.
template <class T>
class TScopedDialogService {
 public:
  TScopedDialogService() : FService(new T) {
    FPrevious = ExchangeDialogService(std::unique_ptr<IDialogService>(FService));
  }
  ~TScopedDialogService() { ExchangeDialogService(std::move(FPrevious)); }
  TScopedDialogService(const TScopedDialogService&) = delete;
  TScopedDialogService& operator=(const TScopedDialogService&) = delete;
  T* operator->() const { return FService; }
  T& operator*() const { return *FService; }

 private:
  T* FService;
  std::unique_ptr<IDialogService> FPrevious;
};

// The caption is the standard title of the kind ("Warning", "Error", "Information", "Confirm"),
// in the user's language, or, for mtCustom, the application's title.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// Returns IDOK, IDCANCEL, IDYES, ...
int MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags);
// An information message with OK, captioned with the application's title.
void ShowMessage(const std::string& Msg);
// The error dialog used by Application->ShowException.
void ShowErrorDialog(const std::string& Msg, const std::string& Caption);

// The standard title of a dialog of the type in the user's language ("Error" reads 錯誤 in
// Traditional Chinese); empty for mtCustom.
const char* DialogTitle(TMsgDlgType Type);

const char* MsgDlgTypeName(TMsgDlgType Type);
