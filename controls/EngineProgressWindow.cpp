#include "controls/EngineProgressWindow.h"

#include <string>
#include <utility>

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {
// 10000000 as "10,000,000".
std::string Grouped(int64_t N) {
  std::string Digits = std::to_string(N);
  for (int I = static_cast<int>(Digits.size()) - 3; I > 0; I -= 3) Digits.insert(static_cast<size_t>(I), ",");
  return Digits;
}
}  // namespace

TEngineProgressWindow::TEngineProgressWindow()
    : FPrevious(SetEngineProgressHandler([this](const TEngineProgress& P) { Show(P); })) {}

TEngineProgressWindow::~TEngineProgressWindow() {
  if (FShown) ShowProgress("", -1);
  SetEngineProgressHandler(std::move(FPrevious));
}

void TEngineProgressWindow::Show(const TEngineProgress& P) {
  if (P.Records < ShownFrom || P.Total <= 0) return;
  const int Percent = static_cast<int>(P.Done * 100 / P.Total);
  if (FShown && Percent == FPercent) return;
  FShown = true;
  FPercent = Percent;
  ShowProgress(Tr("Ordering %1 records by %2 for the first time…", {Grouped(P.Records), P.Field}), Percent);
}

}  // namespace qf
