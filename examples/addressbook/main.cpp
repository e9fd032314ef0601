// The address book: a grid of contacts with a navigator and a bound edit.
//
//   addressbook [--stored] [--server CONNECTION] [--check] [data-folder]
//
// The data folder (by default "addressbook-data") receives the schema contacts.SFD and the
// records beside it; --server keeps the records on a PostgreSQL server instead (CONNECTION as in
// "service=contacts"). --stored opens the form from its stored definition instead of the one put
// together in code. --check opens both forms offscreen, checks that their grids show the sample
// contacts, that every control lies inside its parent with every navigator button shown and
// the grid without a scroll bar of its own, that the triggers refuse the clerk's delete and a
// contact without a name, prints what it saw and exits.
#include <cstring>
#include <iostream>
#include <string>

#include "ContactsForm.h"
#include "controls/NavBtn.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDataSource.h"
#include "dataset/QorFileDataSet.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/com/Com.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/SysUtils.h"

using namespace qf;

namespace {

// The names the grid's window shows, top to bottom.
std::string ShownNames(TQorFileDBGrid* Grid) {
  std::string Names;
  for (int Row = 0; Row < Grid->GetRowCount(); ++Row)
    Names += (Row > 0 ? ", " : "") + Grid->Columns()->GetCell(1, Row)->CellText();
  return Names;
}

std::string NameOf(const TControl* C) { return C->Name().empty() ? C->ClassName() : C->Name(); }

// What of the form's layout does not fit: a control outside its parent's client area (the
// form's controls and the navigator's buttons), a hidden navigator button, a grid that needs a
// scroll bar of its own to show its rows. Empty when everything fits.
std::string LayoutFaults(TForm* Form, TQorFileDBGrid* Grid, TQorFileDBNavigator* Navigator) {
  std::string Faults;
  const auto Inside = [&](const TWinControl* Parent, const TControl* C) {
    if (C->Left() < 0 || C->Top() < 0 || C->Left() + C->Width() > Parent->ClientWidth() ||
        C->Top() + C->Height() > Parent->ClientHeight())
      Faults += "; " + NameOf(C) + " at " + IntToStr(C->Left()) + "," + IntToStr(C->Top()) + " size " +
                IntToStr(C->Width()) + "x" + IntToStr(C->Height()) + " is outside " + NameOf(Parent) + " (" +
                IntToStr(Parent->ClientWidth()) + "x" + IntToStr(Parent->ClientHeight()) + ")";
  };
  for (int I = 0; I < Form->ControlCount(); ++I) Inside(Form, Form->Controls(I));
  for (int B = 0; B < NavButtonCount; ++B) {
    const TNavBtn* Button = Navigator->Button(static_cast<TNavButton>(B));
    if (!Button->Visible()) Faults += "; navigator button " + IntToStr(B + 1) + " is hidden";
    Inside(Navigator, Button);
  }
  if (Grid->VertScrollBar()->IsScrollBarVisible())
    Faults += "; the grid needs a scroll bar of its own beside the one over its records";
  const int Rows = Grid->GetRowCount();
  if (Rows > 0) {
    const TGridCell* Last = Grid->Columns()->GetCell(0, Rows - 1);
    if (Last->Top() + Last->Height() > Grid->ClientHeight())
      Faults += "; the grid's last row ends at " + IntToStr(Last->Top() + Last->Height()) + ", below its " +
                IntToStr(Grid->ClientHeight()) + " pixels";
  }
  return Faults.empty() ? Faults : Faults.substr(2);
}

int Check() {
  const std::string Expected =
      "Ada Brandt, Bo Chen, Cleo Duarte, Dev Ekwueme, Emi Fujita, Finn Garza, Gus Halvorsen, Hana Ito, "
      "Ivo Jansen, Juno Kaur";
  TContactsForm* Form = nullptr;
  Application->CreateForm(Form);
  Form->AddSampleContacts();
  Form->Show();
  for (int I = 0; I < 10; ++I) Application->ProcessMessages();
  const std::string InCode = ShownNames(Form->Grid);
  std::cout << "form in code shows " << Form->Grid->GetRowCount() << " rows: " << InCode << "\n";

  const std::string InCodeLayout = LayoutFaults(Form, Form->Grid, Form->Navigator);
  std::cout << "form in code: " << (InCodeLayout.empty() ? "every control fits" : InCodeLayout) << "\n";

  bool Refused = false;
  try {
    Form->Contacts->Delete();  // the access user is "Clerk": the trigger stops the delete
  } catch (const Exception& E) {
    Refused = Form->Contacts->RecordCount() == 12;
    std::cout << "the clerk's delete is refused: " << E.what() << "\n";
  }
  // A new contact whose name is left empty in the bound edit: the before-post trigger reads the
  // values being posted, not the current record's name.
  bool NamelessRefused = false;
  Form->Contacts->Insert();
  Form->Contacts->FieldByName("Id")->SetAsString("200");
  try {
    Form->Contacts->Post();
  } catch (const Exception& E) {
    NamelessRefused = Form->Contacts->RecordCount() == 12;
    std::cout << "a contact without a name is refused: " << E.what() << "\n";
  }
  Form->Contacts->Engine()->Cancel();

  auto* Stored = new TStoredContactsForm(Application);
  Stored->Show();
  for (int I = 0; I < 10; ++I) Application->ProcessMessages();
  const std::string InStored = ShownNames(Stored->Grid);
  std::cout << "stored form shows " << Stored->Grid->GetRowCount() << " rows: " << InStored << "\n";
  const std::string StoredLayout = LayoutFaults(Stored, Stored->Grid, Stored->Navigator);
  std::cout << "stored form: " << (StoredLayout.empty() ? "every control fits" : StoredLayout) << "\n";

  const bool Ok = InCode == Expected && InStored == Expected && Refused && NamelessRefused && InCodeLayout.empty() &&
                  StoredLayout.empty();
  if (!Ok)
    std::cout << "expected the rows: " << Expected << (Refused ? "" : "; and the clerk's delete refused")
              << (NamelessRefused ? "" : "; and a contact without a name refused") << "; and every control to fit\n";
  return Ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string Folder = "addressbook-data";
  std::string Server;
  bool Stored = false, CheckOnly = false;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--stored") == 0) Stored = true;
    else if (std::strcmp(argv[I], "--check") == 0) CheckOnly = true;
    else if (std::strcmp(argv[I], "--server") == 0 && I + 1 < argc) Server = argv[++I];
    else Folder = argv[I];
  }

  // snippet-begin: start
  CoInitialize();                 // the component-object runtime, once per thread
  RegisterAddressBookClasses();   // before the first data set or stored form
  Application->Initialize(argc, argv);
  Application->SetTitle("Address book");
  // snippet-end

  // snippet-begin: server
  const std::string Location = Server.empty() ? std::string() : "postgresql:" + Server;
  TContactsForm::SchemaFile() = WriteContactsSchema(Folder, Location);
  // snippet-end

  if (CheckOnly) {
    const int Status = Check();
    Application->Finalize();
    return Status;
  }

  // snippet-begin: errors
  // An exception that leaves an event handler (the trigger refusing a person's click on the
  // navigator's Delete) is caught where the event entered the program and shown in the error
  // dialog; a program that wants more than the dialog assigns OnException.
  Application->OnException = [](TObject*, const std::exception& E) {
    std::cerr << "Address book: " << E.what() << "\n";
    Application->ShowException(E);
  };
  // What the program calls itself throws to the caller: here the opening of the table.
  try {
    if (Stored) {
      TStoredContactsForm* Form = nullptr;
      Application->CreateForm(Form);
    } else {
      TContactsForm* Form = nullptr;
      Application->CreateForm(Form);
      Form->AddSampleContacts();
    }
  } catch (const Exception& E) {  // a malformed schema, a server out of reach, ...
    std::cerr << "The address book could not be opened: " << E.what() << "\n";
    return 1;
  }
  // snippet-end
  // snippet-begin: run
  Application->Run();       // until the main form closes
  Application->Finalize();  // frees the forms while the platform is whole
  return 0;
  // snippet-end
}
