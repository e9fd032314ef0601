// TSingleRecordForm: one customer at a time, on the real record engine.
//
// The form is read from its stored definition (built into the program): a data set on the
// customer schema of a data folder, its data source, bound edits for the customer number and the
// company, a bound label for the city, and a navigator. The form owns every component; once the
// definition is read it finds its fields by name, and OnCreate opens the table (creating the
// schema file first when the folder has none).
#pragma once

#include <string>

#include "platform/toolkit/Forms.h"

namespace qf {
class TLabel;
class TQorFileDataSet;
class TQorFileDataSource;
class TQorFileDBEdit;
class TQorFileDBText;
class TQorFileDBNavigator;
}  // namespace qf

class TSingleRecordForm : public qf::TForm {
  T_DECLARE_CLASS()

 public:
  // DataFolder holds customer.SFD and the records beside it; the one-argument form (as the
  // application's CreateForm calls it) uses DefaultDataFolder.
  TSingleRecordForm(qf::TComponent* AOwner, std::string DataFolder);
  explicit TSingleRecordForm(qf::TComponent* AOwner) : TSingleRecordForm(AOwner, DefaultDataFolder()) {}
  static std::string& DefaultDataFolder();

  static const std::string& Definition();
  // Writes a three-field customer schema into Folder unless it has one.
  static void EnsureSchema(const std::string& Folder);

  void FormCreate(qf::TObject* Sender);
  // Adds a few customers when the table is empty, so a first start has something to show.
  void AddSampleCustomers();

  qf::TQorFileDataSet* TbCustomer = nullptr;
  qf::TQorFileDataSource* dsCustomer = nullptr;
  qf::TQorFileDBEdit* EditCustNo = nullptr;
  qf::TQorFileDBEdit* EditCompany = nullptr;
  qf::TQorFileDBText* TextCity = nullptr;
  qf::TQorFileDBNavigator* Navigator = nullptr;
  qf::TLabel* LabelStatus = nullptr;

 protected:
  void DefinitionLoaded() override;

 private:
  void ShowStatus();
  std::string FDataFolder;
};

// Registers the toolkit's, the components' and this form's classes.
void RegisterSingleRecordClasses();
