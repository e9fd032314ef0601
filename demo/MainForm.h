// TForm1: the demo's main form, "Memory Table Demo App".
//
// Every control and component of the form comes from its stored definition (MainForm.txt, built
// into the program); the form owns them. Before the definition is read the form publishes its
// handlers so the definition can bind events to them by name; after it is read the form looks up
// its fields by component name, and then OnCreate (FormCreate) opens the customer table.
//
// The handlers import the desktop table into the engine ("Add Datas"), empty the table, apply and
// remove the two filter command lines, show the current position and switch the key order; the
// trigger stored with the data set shows the record count after each post. Beyond those moments
// the count follows every change of the records or their view (dsMain's OnDataChange) and is
// shown as soon as the table is open, so it is never stale.
#pragma once

#include <string>

#include "platform/toolkit/Forms.h"

namespace qf {
class TGroupBox;
class TLabel;
class TEdit;
class TButton;
class TRadioGroup;
class TPanel;
class TQorFileDBGrid;
class TColumnItem;
class TGridCell;
class TQorFileDBNavigator;
class TQorFileDBEdit;
class TQorFileDataSet;
class TQorFileDataSource;
class TTable;
class TDbProcItem;
}  // namespace qf

class TForm1 : public qf::TForm {
  T_DECLARE_CLASS()

 public:
  explicit TForm1(qf::TComponent* AOwner);
  ~TForm1() override;

  // The stored definition this form is read from.
  static const std::string& Definition();

  // Handlers bound by the stored definition.
  void FormCreate(qf::TObject* Sender);
  void Button1Click(qf::TObject* Sender);
  void Button2Click(qf::TObject* Sender);
  void Button3Click(qf::TObject* Sender);
  void Button4Click(qf::TObject* Sender);
  void Button5Click(qf::TObject* Sender);
  void RadioGroup1Click(qf::TObject* Sender);
  // The cell button of the grid's column 0: names the column's field; DataCell is not used.
  void QorFileDBGrid1Columns0CellBtnPressed(qf::TColumnItem* Column, qf::TGridCell* DataCell);
  void TbMainDBMethods0ExecuteProc(qf::TDbProcItem* Sender, std::string CallUser, bool& AbortNextStep);

  // Fields, found by name once the definition is read.
  qf::TQorFileDBGrid* QorFileDBGrid1 = nullptr;
  qf::TGroupBox* GroupBox1 = nullptr;
  qf::TLabel* Label3 = nullptr;
  qf::TLabel* Label4 = nullptr;
  qf::TLabel* Label7 = nullptr;
  qf::TLabel* Label5 = nullptr;
  qf::TLabel* Label6 = nullptr;
  qf::TEdit* Edit1 = nullptr;
  qf::TEdit* Edit2 = nullptr;
  qf::TButton* Button3 = nullptr;
  qf::TButton* Button4 = nullptr;
  qf::TButton* Button1 = nullptr;
  qf::TButton* Button2 = nullptr;
  qf::TEdit* Edit3 = nullptr;
  qf::TButton* Button5 = nullptr;
  qf::TRadioGroup* RadioGroup1 = nullptr;
  qf::TPanel* Panel1 = nullptr;
  qf::TLabel* Lb_30073719 = nullptr;
  qf::TLabel* Label1 = nullptr;
  qf::TLabel* Label2 = nullptr;
  qf::TQorFileDBNavigator* QorFileDBNavigator1 = nullptr;
  qf::TQorFileDBEdit* QorFileDBEdit1 = nullptr;
  qf::TQorFileDataSet* TbMain = nullptr;
  qf::TQorFileDataSource* dsMain = nullptr;
  qf::TTable* Table1 = nullptr;

 protected:
  void DefinitionLoaded() override;

 private:
  void ShowRecordCount();
  template <class T>
  T* Field(const std::string& Name) {
    return qf::FindOwnedComponent<T>(*this, Name);
  }
};

// Registers every class that the demo's stored definition names.
void RegisterDemoClasses();

// Creates the main form as the program starts it (Application->CreateForm). When that fails (the
// schema missing or malformed, the table locked) the error is shown in the application's standard
// error dialog and the result is null: the program then ends with a failure status.
TForm1* CreateMainForm();
