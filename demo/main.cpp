// The demo program: initialise the application, create the main form from its stored
// definition, run the message loop until the main form closes.
//
// The customer table's schema (customer.SFD) and the desktop database folder (DBDEMOS) are looked
// up in the working directory; when the program is started elsewhere it works in its own folder,
// where the build puts both. With QF_DEMO_SCREENSHOT set, a picture of the shown main window is
// saved to that path once it is on screen. When the main form cannot be created the error is
// shown in the standard error dialog and the program ends with status 1.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "demo/MainForm.h"
#include "platform/com/Com.h"
#include "platform/toolkit/Messages.h"

using namespace qf;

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
  Application->Run();
  Application->Finalize();
  return 0;
}
