/*
 * The constructor swaps in a handler that feeds engine progress reports to Show and keeps the old
 * one, which the destructor swaps back in.
 */
#include "controls/EngineProgressWindow.h"

#include <string>
#include <utility>

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/SysUtils.h"

namespace qf {

TEngineProgressWindow::TEngineProgressWindow()
    : FPrevious(SetEngineProgressHandler([this](const TEngineProgress& P) { Show(P); })) {}

TEngineProgressWindow::~TEngineProgressWindow() {
  if (FShown) ShowProgress("", -1);
  SetEngineProgressHandler(std::move(FPrevious));
}

void TEngineProgressWindow::Show(const TEngineProgress& P) {
  if (P.Records < ShownFrom || P.Total <= 0) return;
  // Total above zero is checked first, so there is no division by zero; Done 37500 of Total 150000
  // gives 25, and further reports at 25 are dropped.
  const int Percent = static_cast<int>(P.Done * 100 / P.Total);
  if (FShown && Percent == FPercent) return;
  FShown = true;
  FPercent = Percent;
  ShowProgress(Tr("Ordering %1 records by %2 for the first time…", {IntToGroupedStr(P.Records), P.Field}), Percent);
}

}  // namespace qf
