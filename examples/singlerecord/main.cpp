// The single-record example: a customer form on the real record engine.
//
//   qf_singlerecord [data-folder]
//
// The data folder (by default "singlerecord-data" in the working directory) receives the schema
// on the first start and keeps the records between runs; an empty table gets three sample
// customers. With QF_SCREENSHOT set, a picture of the shown window is saved to that path.
#include <cstdlib>
#include <iostream>

#include "examples/singlerecord/SingleRecordForm.h"
#include "platform/com/Com.h"

using namespace qf;

int main(int argc, char** argv) {
  const std::string Folder = argc > 1 ? argv[1] : "singlerecord-data";
  CoInitialize();
  RegisterSingleRecordClasses();
  Application->Initialize(argc, argv);
  Application->SetTitle("Customers");
  TSingleRecordForm* Form = nullptr;
  try {
    TSingleRecordForm::DefaultDataFolder() = Folder;
    Application->CreateForm(Form);
    Form->AddSampleCustomers();
  } catch (const std::exception& E) {
    std::cerr << "The customer form could not be opened: " << E.what() << "\n";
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
