// The address book from its stored form definition (see ContactsForm.h).
#include <functional>

#include "ContactsForm.h"
#include "dataset/QorFileDataSet.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/TypInfo.h"

const TClassInfo& TStoredContactsForm::StaticClass() {
  static const TClassInfo Info{"TStoredContactsForm", &TForm::StaticClass(), {}, {}, {}};
  return Info;
}

// snippet-begin: stored-form
const std::string& TStoredContactsForm::Definition() {
  static const std::string Text = R"(object StoredContactsForm: TStoredContactsForm
  Left = 120
  Top = 120
  Width = 620
  Height = 340
  Caption = 'Address book (stored form)'
  OnCreate = FormCreate
  object Grid: TQorFileDBGrid
    Left = 8
    Top = 8
    Width = 596
    Height = 250
    DataSource = dsContacts
  end
  object EditName: TQorFileDBEdit
    Left = 8
    Top = 268
    Width = 240
    Height = 21
    MaxLength = 40
    DataSource = dsContacts
    DataField = 'Name'
  end
  object Navigator: TQorFileDBNavigator
    Left = 256
    Top = 266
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
  InitFromDefinition(Definition(), "StoredContactsForm");
}

void TStoredContactsForm::DefinitionLoaded() {
  Contacts = FindOwnedComponent<TQorFileDataSet>(*this, "Contacts");
  Grid = FindOwnedComponent<TQorFileDBGrid>(*this, "Grid");
}

void TStoredContactsForm::FormCreate(TObject*) {
  Contacts->SetSchemaFileName(TContactsForm::SchemaFile());
  Contacts->SetActive(true);
}
// snippet-end
