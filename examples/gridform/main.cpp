// The grid example: customers in a grid on the real record engine.
//
//   qf_gridform [data-folder]
//
// The data folder (by default "gridform-data" in the working directory) receives the schema and
// 300 generated customers on the first start and keeps the records between runs. With
// QF_SCREENSHOT set, a picture of the shown window is saved to that path.
#include <cstdlib>
#include <iostream>

#include "examples/gridform/GridForm.h"
#include "platform/com/Com.h"

using namespace qf;

int main(int argc, char** argv) {
  const std::string Folder = argc > 1 ? argv[1] : "gridform-data";
  CoInitialize();
  RegisterGridFormClasses();
  Application->Initialize(argc, argv);
  Application->SetTitle("Customers");
  TGridForm* Form = nullptr;
  try {
    TGridForm::DefaultDataFolder() = Folder;
    Application->CreateForm(Form);
  } catch (const std::exception& E) {
    std::cerr << "The customer grid could not be opened: " << E.what() << "\n";
    return 1;
  }
  if (const char* Shot = std::getenv("QF_SCREENSHOT"); Shot != nullptr && *Shot != '\0') {
    Form->Show();
    for (int I = 0; I < 10; ++I) Application->ProcessMessages();
    if (!Form->SaveScreenshot(Shot)) std::cerr << "Could not write the screenshot " << Shot << "\n";
  }
  Application->Run();
  Application->Finalize();
  return 0;
}
