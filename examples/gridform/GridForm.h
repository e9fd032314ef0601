// TGridForm: customers in a grid, on the real record engine.
//
// The form is read from its stored definition (built into the program): a data set on the
// thirteen-field customer schema of a data folder, its data source, a grid without stored columns
// (it builds one column per field when the data set opens), a bound edit for the company, a
// status label and a navigator. The form owns every component; once the definition is read it
// finds its fields by name, and OnCreate opens the table. The schema file and the generated
// customers are written before that, by EnsureData, when the folder has none.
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

class TGridForm : public qf::TForm {
  T_DECLARE_CLASS()

 public:
  // DataFolder holds customer.SFD and the records beside it; the one-argument form (as the
  // application's CreateForm calls it) uses DefaultDataFolder.
  TGridForm(qf::TComponent* AOwner, std::string DataFolder);
  explicit TGridForm(qf::TComponent* AOwner) : TGridForm(AOwner, DefaultDataFolder()) {}
  static std::string& DefaultDataFolder();

  static const std::string& Definition();
  // Writes the customer schema into Folder unless it has one, and fills an empty table with
  // Records generated customers (CustNo 1001, 1002, ... in key order) in one import.
  static void EnsureData(const std::string& Folder, int Records);
  static constexpr int SampleRecords = 300;

  void FormCreate(qf::TObject* Sender);

  qf::TQorFileDataSet* TbCustomer = nullptr;
  qf::TQorFileDataSource* dsCustomer = nullptr;
  qf::TQorFileDBGrid* Grid = nullptr;
  qf::TQorFileDBEdit* EditCompany = nullptr;
  qf::TQorFileDBNavigator* Navigator = nullptr;
  qf::TLabel* LabelStatus = nullptr;

 protected:
  void DefinitionLoaded() override;

 private:
  void ShowStatus();
  std::string FDataFolder;
};

// Registers the toolkit's, the components' (grid included) and this form's classes.
void RegisterGridFormClasses();
