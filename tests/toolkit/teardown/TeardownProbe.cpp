// A program that ends in one of the ways a C++ program may end, with the toolkit's application,
// forms and controls still alive (or already finalized): the child that
// application_teardown_test.cpp runs for each way. A form says on stdout when it is freed.
//   qf_teardown_probe <return|exit|exit-in-handler|throw|finalize-twice|outlive-finalize|
//                      failed-form|no-initialize>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/Timers.h"

using namespace qf;

namespace {

// A form with a few controls, shown and painted, so that the platform holds windows, fonts and
// a style when the program ends.
class TProbeForm : public TForm {
 public:
  explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
    SetBounds(10, 10, 300, 120);
    auto* Label = new TLabel(this);
    Label->SetParent(this);
    Label->SetCaption("Name");
    auto* Edit = new TEdit(this);
    Edit->SetParent(this);
    Edit->SetBounds(60, 8, 200, 21);
    Edit->SetText("text");
    auto* Button = new TButton(this);
    Button->SetParent(this);
    Button->SetBounds(60, 40, 75, 25);
    Button->SetCaption("OK");
    OnDestroy = [](TObject*) { std::cout << "form freed" << std::endl; };
  }
};

// A form whose construction fails, as a form that cannot open its table does.
class TFailingForm : public TProbeForm {
 public:
  explicit TFailingForm(TComponent* AOwner) : TProbeForm(AOwner) { throw Exception("the table could not be opened"); }
};

void ShowForm() {
  TProbeForm* Form = nullptr;
  Application->CreateForm(Form);
  Form->Show();
  Application->ProcessMessages();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc > 1 ? argv[1] : "";
  if (Mode == "no-initialize") {
    // Controls alone create the platform application.
    auto* Form = new TProbeForm(Application);
    Form->Show();
    Application->ProcessMessages();
    return 0;
  }
  Application->Initialize(argc, argv);
  if (Mode == "failed-form") {
    try {
      TFailingForm* Form = nullptr;
      Application->CreateForm(Form);
    } catch (const Exception&) {
      return 1;
    }
    return 0;
  }
  if (Mode == "outlive-finalize") {
    // A form of no owner outlives Finalize and goes at the end of main.
    auto Form = std::make_unique<TProbeForm>(nullptr);
    Form->Show();
    Application->ProcessMessages();
    Application->Finalize();
    return 0;
  }
  ShowForm();
  if (Mode == "return") return 0;
  if (Mode == "exit") std::exit(0);
  if (Mode == "throw") throw std::runtime_error("thrown out of main");
  if (Mode == "finalize-twice") {
    Application->Finalize();
    Application->Finalize();
    return 0;
  }
  if (Mode == "exit-in-handler") {
    TTimer Timer;
    Timer.SetInterval(10);
    Timer.OnTimer = [] { std::exit(0); };
    Timer.SetEnabled(true);
    Application->Run();
    return 2;  // not reached: the timer ends the program
  }
  return 3;
}
