// TRecordingDialogService: a dialog service for tests.
//
// It records every request and answers from a queue of modal results, first in first out. When
// the queue is empty, a dialog whose only button is OK (ShowMessage, the error dialog, MB_OK) is
// answered mrOk and any other with EmptyAnswer (mrNone unless a test sets it), so a question
// that a test did not expect cannot pass as a Yes.
//
//   TScopedDialogService<TRecordingDialogService> Dialogs;
//   Dialogs->Answers.push_back(mrYes);
//   ...
//   EXPECT_EQ(Dialogs->Trace(), "Confirmation:確定要刪除資料??");
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/toolkit/Dialogs.h"

namespace qf {

// The recording service of the file notes.
class TRecordingDialogService : public IDialogService {
 public:
  // Records Request and answers it from Answers, or as the file notes say when it is empty.
  int Show(const TDialogRequest& Request) override;

  // One line per request, joined with ';': "<kind>:<text>" where kind is the dialog type's name
  // for MessageDlg ("Confirmation", "Warning", ...), "MessageBox", "ShowMessage" or "Error".
  std::string Trace() const;
  // The text of the last request, empty when there was none.
  std::string LastText() const;
  // The number of requests so far.
  int Count() const { return static_cast<int>(Requests.size()); }

  // The answers still to give (modal results such as mrYes), first in first out.
  std::deque<int> Answers;
  // The answer to a dialog with more than an OK button once Answers is empty.
  int EmptyAnswer = mrNone;
  // Every request so far, in order.
  std::vector<TDialogRequest> Requests;
};

}  // namespace qf
