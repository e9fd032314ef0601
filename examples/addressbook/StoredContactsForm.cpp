// The address book from its stored form definition (see ContactsForm.h).
#include <functional>

#include "ContactsForm.h"
#include "dataset/QorFileDataSet.h"
#include "controls/QorFileDBNavigator.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

// The class info gives TForm as the parent and leaves its remaining entries empty; once
// RegisterAddressBookClasses registers it, a stored definition can name TStoredContactsForm as its
// class.
const TClassInfo& TStoredContactsForm::StaticClass() {
  static const TClassInfo Info{"TStoredContactsForm", &TForm::StaticClass(), {}, {}, {}};
  return Info;
}

// snippet-begin: stored-form
const std::string& TStoredContactsForm::Definition() {
  // The definition gives Contacts no SchemaFileName; FormCreate supplies the schema from
  // TContactsForm::SchemaFile, so this form opens the same table as the form built in code.
  static const std::string Text = R"(object StoredContactsForm: TStoredContactsForm
  Left = 120
  Top = 120
  Width = 656
  Height = 444
  Caption = 'Address book (stored form)'
  OnCreate = FormCreate
  object Grid: TQorFileDBGrid
    Left = 8
    Top = 8
    Width = 632
    Height = 331
    DataSource = dsContacts
  end
  object EditName: TQorFileDBEdit
    Left = 8
    Top = 347
    Width = 240
    Height = 21
    MaxLength = 40
    DataSource = dsContacts
    DataField = 'Name'
  end
  object Navigator: TQorFileDBNavigator
    Left = 8
    Top = 378
    DataSource = dsContacts
  end
  object Contacts: TQorFileDataSet
    AccessUser = 'Clerk'
  end
  object dsContacts: TQorFileDataSource
    DataSet = Contacts
  end
end
)";
  return Text;
}

TStoredContactsForm::TStoredContactsForm(TComponent* AOwner) : TForm(AOwner) {
  // Handlers named in the definition (OnCreate = FormCreate) are looked up by name.
  PublishMethod("FormCreate", std::function<void(TObject*)>([this](TObject* S) { FormCreate(S); }));
  // FormCreate is published first, so the name in OnCreate = FormCreate can be found while this
  // definition loads.
  InitFromDefinition(Definition(), "StoredContactsForm");
}

// Binds the typed members by name to the components the definition created; dsContacts and
// EditName are owned by the form too but have no member here.
void TStoredContactsForm::DefinitionLoaded() {
  Contacts = FindOwnedComponent<TQorFileDataSet>(*this, "Contacts");
  Grid = FindOwnedComponent<TQorFileDBGrid>(*this, "Grid");
  Navigator = FindOwnedComponent<TQorFileDBNavigator>(*this, "Navigator");
}

// The schema file name has to be set before SetActive(true), because the table is opened from that
// schema.
void TStoredContactsForm::FormCreate(TObject*) {
  Contacts->SetSchemaFileName(TContactsForm::SchemaFile());
  Contacts->SetActive(true);
}
// snippet-end
