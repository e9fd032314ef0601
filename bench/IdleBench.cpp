// qf_idle_bench: the processor time an idle demo takes, with the live window on and off.
//
//   qf_idle_bench [seconds]     (default 60 for each half)
//
// Runs the demo's main form on a copy of its run folder (the sample customers imported), shown on
// whatever display Qt finds (QT_QPA_PLATFORM=offscreen works), and lets its message loop wait for
// a person who never comes: first with the data source's LiveUpdates on, then off. Prints the
// processor time (user + system) each half took, in milliseconds per minute.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "controls/QorFileDataSource.h"
#include "demo/MainForm.h"
#include "platform/com/Com.h"
#include "platform/toolkit/StdCtrls.h"

using namespace qf;

namespace {

double CpuMs() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  const auto Ms = [](const timeval& T) { return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_usec) / 1e3; };
  return Ms(U.ru_utime) + Ms(U.ru_stime);
}

// The processor time of Seconds of waiting in the message loop, per minute.
double IdleCpuPerMinute(int Seconds) {
  QEventLoop Loop;
  QTimer::singleShot(Seconds * 1000, &Loop, &QEventLoop::quit);
  const double Before = CpuMs();
  Loop.exec();
  return (CpuMs() - Before) * 60.0 / Seconds;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const int Seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const fs::path Folder = fs::temp_directory_path() / ("qf_idle_bench_" + std::to_string(::getpid()));
  fs::remove_all(Folder);
  fs::create_directories(Folder);
  fs::copy_file(fs::path(QF_DEMO_RUN_DIR) / "customer.SFD", Folder / "customer.SFD");
  fs::copy(fs::path(QF_DEMO_RUN_DIR) / "DBDEMOS", Folder / "DBDEMOS", fs::copy_options::recursive);
  fs::current_path(Folder);

  RegisterDemoClasses();
  Application->Initialize(argc, argv);
  TForm1* Form = CreateMainForm();
  if (Form == nullptr) return 1;
  Form->Show();
  Form->Button1->Click();  // the sample customers
  Application->ProcessMessages();

  const double On = IdleCpuPerMinute(Seconds);
  Form->dsMain->SetLiveUpdates(false);
  const double Off = IdleCpuPerMinute(Seconds);
  std::printf("idle demo, %d s each: live window on %.1f ms CPU per minute, off %.1f ms CPU per minute\n", Seconds, On,
              Off);
  Application->Finalize();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(Folder);
  return 0;
}
