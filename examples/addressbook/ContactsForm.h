// TContactsForm: an address book on a table of its own, put together in code: a data set on the
// contacts schema, its data source, a grid, a bound edit for the name, a status label and a
// navigator. The form owns every component it creates. A before-delete trigger lets only the
// access user "Supervisor" delete contacts, a before-post trigger refuses a contact without a
// name; the status label follows every data change.
//
// TStoredContactsForm shows the same table from a stored form definition, the way a form
// designed once and kept as text is loaded.
#pragma once

#include <string>

#include "platform/toolkit/Forms.h"

namespace qf {
class TLabel;
class TQorFileDataSet;
class TQorFileDataSource;
class TQorFileDBEdit;
class TQorFileDBGrid;
class TQorFileDBNavigator;
}  // namespace qf

// Writes Folder/contacts.SFD unless it is there. Location is the schema's data line: empty for
// the SQLite file beside the schema, or a PostgreSQL server ("postgresql:service=contacts").
std::string WriteContactsSchema(const std::string& Folder, const std::string& Location);

// Registers the classes a stored form may name, and the record engine.
void RegisterAddressBookClasses();

class TContactsForm : public qf::TForm {
 public:
  // The schema the next form opens (Application->CreateForm passes only the owner).
  static std::string& SchemaFile();
  explicit TContactsForm(qf::TComponent* AOwner);

  // Adds the sample contacts to an empty table, through the data set as a person would.
  void AddSampleContacts();

  qf::TQorFileDataSet* Contacts = nullptr;
  qf::TQorFileDataSource* dsContacts = nullptr;
  qf::TQorFileDBGrid* Grid = nullptr;
  qf::TQorFileDBEdit* EditName = nullptr;
  qf::TQorFileDBNavigator* Navigator = nullptr;
  qf::TLabel* LabelStatus = nullptr;

 private:
  void ShowStatus();
};

class TStoredContactsForm : public qf::TForm {
  T_DECLARE_CLASS()

 public:
  explicit TStoredContactsForm(qf::TComponent* AOwner);
  static const std::string& Definition();

  qf::TQorFileDataSet* Contacts = nullptr;
  qf::TQorFileDBGrid* Grid = nullptr;
  qf::TQorFileDBNavigator* Navigator = nullptr;

 protected:
  void DefinitionLoaded() override;

 private:
  void FormCreate(qf::TObject* Sender);
};
