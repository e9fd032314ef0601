// The demo program: initialise the application, create the main form from its stored
// definition, run the message loop until the main form closes.
//
// The customer table's schema (customer.SFD) and the desktop database folder (DBDEMOS) are looked
// up in the working directory; when the program is started elsewhere it works in its own folder,
// where the build puts both. With QF_DEMO_SCREENSHOT set, a picture of the shown main window is
// saved to that path once it is on screen. With QF_DEMO_FIRST_PAINT set, the program shows the
// main form, paints it once with the grid's rows, prints how long that took from the start of the
// process and how much memory is resident, and ends: how a large table's start is measured. When
// the main form cannot be created the error is shown in the standard error dialog and the program
// ends with status 1.
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "demo/MainForm.h"
#include "platform/com/Com.h"
#include "platform/toolkit/Messages.h"

using namespace qf;

namespace {

// Milliseconds since the kernel started this process (to its clock tick).
double MsSinceProcessStart() {
  std::ifstream Stat("/proc/self/stat");
  std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream Rest(Text.substr(Text.rfind(')') + 2));
  std::string Field;
  for (int I = 3; I <= 22 && Rest >> Field; ++I) {
  }
  timespec Now{};
  clock_gettime(CLOCK_BOOTTIME, &Now);
  const double StartMs = std::stod(Field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(Now.tv_sec) * 1e3 + static_cast<double>(Now.tv_nsec) / 1e6 - StartMs;
}

long StatusKb(const std::string& Name) {
  std::ifstream In("/proc/self/status");
  std::string Line;
  while (std::getline(In, Line))
    if (Line.rfind(Name, 0) == 0) return std::atol(Line.c_str() + Name.size());
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::error_code Ignored;
  if (!fs::exists("customer.SFD", Ignored)) {
    const fs::path Own = fs::canonical("/proc/self/exe", Ignored).parent_path();
    if (!Own.empty() && fs::exists(Own / "customer.SFD", Ignored)) fs::current_path(Own, Ignored);
  }

  RegisterDemoClasses();
  Application->Initialize(argc, argv);
  Application->SetTitle("Memory Table Demo App");
  // A failed start is shown in the standard error dialog, so that a person who started the
  // program from the desktop learns why no window comes.
  TForm1* Form1 = CreateMainForm();
  if (Form1 == nullptr) {
    Application->Finalize();
    return 1;
  }
  if (const char* Shot = std::getenv("QF_DEMO_SCREENSHOT"); Shot != nullptr && *Shot != '\0') {
    Form1->Show();
    for (int I = 0; I < 10; ++I) Application->ProcessMessages();
    if (!Form1->SaveScreenshot(Shot)) std::cerr << Tr("Could not write the screenshot %1", {Shot}) << "\n";
  }
  if (std::getenv("QF_DEMO_FIRST_PAINT") != nullptr) {
    Form1->Show();
    Application->ProcessMessages();
    const bool Painted = Form1->SaveScreenshot("/dev/null");  // renders the form, grid rows and all
    std::cout << "first painted rows after " << MsSinceProcessStart() << " ms; resident "
              << StatusKb("VmRSS:") / 1024 << " MB, peak " << StatusKb("VmHWM:") / 1024 << " MB"
              << (Painted ? "" : " (the form could not be rendered)") << std::endl;
    Application->Finalize();
    return 0;
  }
  Application->Run();
  Application->Finalize();
  return 0;
}
