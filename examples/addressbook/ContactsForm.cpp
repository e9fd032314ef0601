#include "ContactsForm.h"

#include <filesystem>
#include <fstream>

// snippet-begin: includes
#include "controls/DataAwareClasses.h"
#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDataSource.h"
#include "dataset/QorFileDataSet.h"
#include "engine/DbMethods.h"
#include "grid/GridClasses.h"
#include "grid/QorFileDBGrid.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/TypInfo.h"

// The components' names live in namespace qf.
using namespace qf;
// snippet-end

std::string WriteContactsSchema(const std::string& Folder, const std::string& Location) {
  namespace fs = std::filesystem;
  fs::create_directories(Folder);
  const fs::path Schema = fs::path(Folder) / "contacts.SFD";
  if (fs::exists(Schema)) return Schema.string();
  // snippet-begin: schema
  std::ofstream(Schema) << "# The address book: one line per field, sizes in characters.\n"
                           "table contacts\n"
                        << (Location.empty() ? "" : "data " + Location + "\n")
                        << "field Id     6  key\n"
                           "field Name  40\n"
                           "field Phone 20\n"
                           "field City  20\n";
  // snippet-end
  return Schema.string();
}

// snippet-begin: register
void RegisterAddressBookClasses() {
  RegisterToolkitClasses();    // forms, labels, edits, buttons, ...
  RegisterDataAwareClasses();  // data set, data source, bound edit and label, navigator
  RegisterGridClasses();       // the grid and its columns
  RegisterClass(TStoredContactsForm::StaticClass());
  RegisterRecordEngine();      // the engine behind every TQorFileDataSet
}
// snippet-end

std::string& TContactsForm::SchemaFile() {
  static std::string File = "contacts.SFD";
  return File;
}

TContactsForm::TContactsForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Address book");
  SetBounds(100, 100, 656, 444);  // a client area of 648 x 417 (FormFrameWidth, FormFrameHeight)

  // snippet-begin: open-table
  Contacts = new TQorFileDataSet(this);  // the form owns it and frees it
  Contacts->SetName("Contacts");
  Contacts->SetSchemaFileName(SchemaFile());
  Contacts->SetAccessUser("Clerk");  // the caller that triggers and procedures are told
  dsContacts = new TQorFileDataSource(this);
  dsContacts->SetDataSet(Contacts);
  // snippet-end

  // snippet-begin: controls-in-code
  Grid = new TQorFileDBGrid(this);
  Grid->SetParent(this);
  Grid->SetBounds(8, 8, 632, 331);  // the title row and ten records, without a scroll bar of its own
  Grid->SetDataSource(dsContacts);  // one column per field once the table is open

  auto* LabelName = new TLabel(this);
  LabelName->SetParent(this);
  LabelName->SetBounds(8, 351, 40, 17);
  LabelName->SetCaption("Name");
  EditName = new TQorFileDBEdit(this);
  EditName->SetParent(this);
  EditName->SetBounds(56, 347, 240, 21);
  EditName->SetMaxLength(40);
  EditName->SetDataSource(dsContacts);
  EditName->SetDataField("Name");

  Navigator = new TQorFileDBNavigator(this);
  Navigator->SetParent(this);
  Navigator->SetLeft(8);  // its size is its own: 630 x 31, ten buttons of 60 x 28
  Navigator->SetTop(378);
  Navigator->SetDataSource(dsContacts);
  // snippet-end

  LabelStatus = new TLabel(this);
  LabelStatus->SetParent(this);
  LabelStatus->SetBounds(312, 351, 200, 17);

  // snippet-begin: trigger
  auto* KeepContacts = static_cast<TDbProcItem*>(Contacts->DBMethods()->Add());
  KeepContacts->SetProcDescrip("Only a supervisor deletes contacts");
  KeepContacts->SetBeATrigger(true);
  KeepContacts->SetTriggerTime(trgBeforeDelete);
  KeepContacts->OnExecuteProc = [](TDbProcItem*, std::string CallUser, bool& AbortNextStep) {
    AbortNextStep = CallUser != "Supervisor";
  };
  // snippet-end

  // snippet-begin: trigger-post
  auto* NeedsName = static_cast<TDbProcItem*>(Contacts->DBMethods()->Add());
  NeedsName->SetProcDescrip("A contact has a name");
  NeedsName->SetBeATrigger(true);
  NeedsName->SetTriggerTime(trgBeforePost);
  // PendingValue reads the record being posted, with what the grid and the edit hold;
  // FieldByName would read the record as it is stored.
  NeedsName->OnExecuteProc = [this](TDbProcItem*, std::string, bool& AbortNextStep) {
    AbortNextStep = Trim(Contacts->PendingValue("Name")).empty();
  };
  // snippet-end

  // snippet-begin: events
  // Every move, insert, post, delete, cancel and filter change of the data set.
  dsContacts->OnDataChange = [this](TObject*) { ShowStatus(); };
  // A navigator button after its work is done; BtnName is "First", "Post", ...
  Navigator->OnAfterNavBtnClick = [this](TObject*, std::string BtnName) { ShowStatus(); };
  // Enter in a grid cell moved on to the next row.
  Grid->OnRowAdvance = [this](TObject*) { ShowStatus(); };
  // snippet-end

  // snippet-begin: activate
  Contacts->SetActive(true);  // opens the table; the grid builds its columns and fills its rows
  // snippet-end
  ShowStatus();
}

void TContactsForm::AddSampleContacts() {
  if (!Contacts->IsEmpty()) return;
  static const char* const Samples[][4] = {
      {"100", "Ada Brandt", "555-0100", "Kapaa"},     {"101", "Bo Chen", "555-0101", "Freeport"},
      {"102", "Cleo Duarte", "555-0102", "Paphos"},   {"103", "Dev Ekwueme", "555-0103", "Taipei"},
      {"104", "Emi Fujita", "555-0104", "Kaohsiung"}, {"105", "Finn Garza", "555-0105", "Honolulu"},
      {"106", "Gus Halvorsen", "555-0106", "Kona"},   {"107", "Hana Ito", "555-0107", "Freeport"},
      {"108", "Ivo Jansen", "555-0108", "Taipei"},    {"109", "Juno Kaur", "555-0109", "Kapaa"},
      {"110", "Kai Lund", "555-0110", "Paphos"},      {"111", "Lea Moreau", "555-0111", "Kona"}};
  // snippet-begin: write-records
  for (const auto& S : Samples) {
    Contacts->Insert();
    Contacts->FieldByName("Id")->SetAsString(S[0]);
    Contacts->FieldByName("Name")->SetAsString(S[1]);
    Contacts->FieldByName("Phone")->SetAsString(S[2]);
    Contacts->FieldByName("City")->SetAsString(S[3]);
    Contacts->Post();  // one transaction; throws when the engine or a trigger refuses
  }
  Contacts->Engine()->First();
  // snippet-end
}

void TContactsForm::ShowStatus() {
  if (LabelStatus == nullptr) return;
  LabelStatus->SetCaption(Contacts->Active() ? IntToStr(Contacts->RecordCount()) + " contacts" : "closed");
}
