/*
 * Records each dialog request, answers it from the Answers queue, and renders the recorded
 * requests as text for tests to compare.
 */
#include "platform/toolkit/RecordingDialogService.h"

namespace qf {

int TRecordingDialogService::Show(const TDialogRequest& Request) {
  // The request is recorded before it is answered, so Trace and Count include it whichever answer
  // it gets.
  Requests.push_back(Request);
  if (!Answers.empty()) {
    int Answer = Answers.front();
    Answers.pop_front();
    return Answer;
  }
  return Request.Buttons == mbOKOnly ? mrOk : EmptyAnswer;
}

std::string TRecordingDialogService::Trace() const {
  std::string R;
  for (const TDialogRequest& Q : Requests) {
    // The separator goes before every entry but the first: two requests give
    // "Error:a;ShowMessage:b".
    if (!R.empty()) R += ';';
    switch (Q.Kind) {
      case TDialogKind::MessageDlg: R += MsgDlgTypeName(Q.Type); break;
      case TDialogKind::MessageBox: R += "MessageBox"; break;
      case TDialogKind::ShowMessage: R += "ShowMessage"; break;
      case TDialogKind::Error: R += "Error"; break;
    }
    R += ':' + Q.Text;
  }
  return R;
}

std::string TRecordingDialogService::LastText() const { return Requests.empty() ? std::string() : Requests.back().Text; }

}  // namespace qf
