/*
 * Builds the demo form from its stored definition. The constructor publishes each handler by name
 * before InitFromDefinition reads the definition, and DefinitionLoaded then finds every field by
 * component name. FormCreate opens TbMain over the customer schema. The buttons import Table1's
 * rows, empty the table, set or clear filter lines and show the position, and RadioGroup1 switches
 * the key direction. Label2's record count is refreshed by dsMain's OnDataChange, by handlers
 * after steps that raise no data change, and by the procedure handler.
 */
#include "demo/MainForm.h"

#include <functional>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDataSource.h"
#include "dataset/QorFileDataSet.h"
#include "demo/MainFormDefinition.h"
#include "engine/DbMethods.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/desktopdb/Table.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

const TClassInfo& TForm1::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TForm1", &TForm::StaticClass(), {}, {}, {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TForm1(AOwner); };
    return I;
  }();
  return Info;
}

const std::string& TForm1::Definition() { return MainFormDefinition(); }

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  using TNotify = std::function<void(TObject*)>;
  PublishMethod("FormCreate", TNotify([this](TObject* S) { FormCreate(S); }));
  PublishMethod("Button1Click", TNotify([this](TObject* S) { Button1Click(S); }));
  PublishMethod("Button2Click", TNotify([this](TObject* S) { Button2Click(S); }));
  PublishMethod("Button3Click", TNotify([this](TObject* S) { Button3Click(S); }));
  PublishMethod("Button4Click", TNotify([this](TObject* S) { Button4Click(S); }));
  PublishMethod("Button5Click", TNotify([this](TObject* S) { Button5Click(S); }));
  PublishMethod("RadioGroup1Click", TNotify([this](TObject* S) { RadioGroup1Click(S); }));
  PublishMethod("QorFileDBGrid1Columns0CellBtnPressed",
                std::function<void(TColumnItem*, TGridCell*)>([this](TColumnItem* Column, TGridCell* Cell) {
                  QorFileDBGrid1Columns0CellBtnPressed(Column, Cell);
                }));
  PublishMethod("TbMainDBMethods0ExecuteProc", std::function<void(TDbProcItem*, std::string, bool&)>(
                                                   [this](TDbProcItem* S, std::string User, bool& Abort) {
                                                     TbMainDBMethods0ExecuteProc(S, std::move(User), Abort);
                                                   }));
  InitFromDefinition(Definition(), "MainForm.txt");
}

TForm1::~TForm1() {
  // The components go after this body; none may call back into a form that is half gone.
  if (auto* Source = Field<TQorFileDataSource>("dsMain")) Source->OnDataChange.Clear();
}

TForm1* CreateMainForm() {
  TForm1* Form = nullptr;
  try {
    Application->CreateForm(Form);
  } catch (const std::exception& E) {
    Application->HandleException(E);
    // The error has already been shown, so a null result alone tells the caller that creation
    // failed.
    return nullptr;
  }
  return Form;
}

// The handlers use these fields without testing them; only ShowRecordCount checks for null.
void TForm1::DefinitionLoaded() {
  QorFileDBGrid1 = Field<TQorFileDBGrid>("QorFileDBGrid1");
  GroupBox1 = Field<TGroupBox>("GroupBox1");
  Label3 = Field<TLabel>("Label3");
  Label4 = Field<TLabel>("Label4");
  Label7 = Field<TLabel>("Label7");
  Label5 = Field<TLabel>("Label5");
  Label6 = Field<TLabel>("Label6");
  Edit1 = Field<TEdit>("Edit1");
  Edit2 = Field<TEdit>("Edit2");
  Button3 = Field<TButton>("Button3");
  Button4 = Field<TButton>("Button4");
  Button1 = Field<TButton>("Button1");
  Button2 = Field<TButton>("Button2");
  Edit3 = Field<TEdit>("Edit3");
  Button5 = Field<TButton>("Button5");
  RadioGroup1 = Field<TRadioGroup>("RadioGroup1");
  Panel1 = Field<TPanel>("Panel1");
  Lb_30073719 = Field<TLabel>("Lb_30073719");
  Label1 = Field<TLabel>("Label1");
  Label2 = Field<TLabel>("Label2");
  QorFileDBNavigator1 = Field<TQorFileDBNavigator>("QorFileDBNavigator1");
  QorFileDBEdit1 = Field<TQorFileDBEdit>("QorFileDBEdit1");
  TbMain = Field<TQorFileDataSet>("TbMain");
  dsMain = Field<TQorFileDataSource>("dsMain");
  Table1 = Field<TTable>("Table1");
  // The count follows the table: the handlers below set it at their own moments too.
  if (dsMain != nullptr) dsMain->OnDataChange = [this](TObject*) { ShowRecordCount(); };
}

void TForm1::ShowRecordCount() {
  // A form whose creation failed goes without its own destructor: nothing may reach it then.
  if ((ComponentState() & csDestroying) != 0 || Label2 == nullptr || TbMain == nullptr) return;
  // RecordCount counts the records in view, so with the filter on this shows only the records that
  // pass every line.
  Label2->SetCaption(IntToStr(TbMain->RecordCount()));
}

void TForm1::FormCreate(TObject* Sender) {
  TbMain->SetSchemaFileName("customer.SFD");
  TbMain->SetActive(true);
  // Opening the table is no change of its records, so nothing else shows the count now.
  ShowRecordCount();
}

void TForm1::Button1Click(TObject* Sender) {
  // Field I's name is taken from TbMain's schema and looked up by name in Table1, so both tables
  // need matching names. Table1's field count bounds the loop, so TbMain needs at least that many
  // fields or FieldName throws. A name TbMain lacks leaves that field's write dropped. A refused
  // Post throws and ends the import, but rows already posted stay stored.
  Table1->Open();
  while (!Table1->Eof()) {
    TbMain->Insert();
    for (int I = 0; I < Table1->FieldCount(); ++I) {
      const std::string Name = TbMain->FieldName(I);
      const std::string Text = Table1->FieldByName(Name).AsString();
      TbMain->FieldByName(Name)->SetAsString(Text);
    }
    TbMain->Post();
    Table1->Next();
  }
  Table1->Close();
}

void TForm1::Button2Click(TObject* Sender) {
  // With five records, Before is 5 and a working delete leaves 4, so the loop goes on. If the
  // count stays 5, the exception ends the loop.
  while (!TbMain->IsEmpty()) {
    // A delete that removes nothing (a filter hiding the rest, say) would loop for ever.
    const int Before = TbMain->RecordCount();
    TbMain->Delete();
    if (!TbMain->IsEmpty() && TbMain->RecordCount() >= Before)
      throw Exception(Tr("Empty Table stopped: deleting a record removed nothing (%1 records remain).",
                         {IntToStr(Before)}));
  }
  ShowRecordCount();
}

void TForm1::Button3Click(TObject* Sender) {
  // Filtering goes off first because new lines apply only at the next SetFiltered(true). Earlier
  // lines are never cleared here, so they stay in force with the new ones. A malformed line throws
  // and leaves filtering off.
  TbMain->SetFiltered(false);
  if (!Edit1->Text().empty()) TbMain->AddFilterCommand(Edit1->Text());
  if (!Edit2->Text().empty()) TbMain->AddFilterCommand(Edit2->Text());
  TbMain->SetFiltered(true);
  ShowRecordCount();
}

void TForm1::Button4Click(TObject* Sender) {
  TbMain->SetFiltered(false);
  TbMain->ClearFilterCommands();
  ShowRecordCount();
}

// RecNo counts from 1; a closed data set gives -1, which is shown unchanged.
void TForm1::Button5Click(TObject* Sender) { Edit3->SetText(IntToStr(TbMain->RecNo())); }

// A record being edited is settled first; when it stays (or the switch fails), the buttons show
// the order that holds.
void TForm1::RadioGroup1Click(TObject* Sender) {
  // Item 0 means ascending and any later item descending. The early return skips a switch that
  // would change nothing, so no pending edit is settled for it.
  const bool Descending = RadioGroup1->ItemIndex() > 0;
  if (Descending == TbMain->OrderByDesc()) return;
  try {
    TbMain->SetOrderByDesc(Descending);
  } catch (...) {
    RadioGroup1->SetItemIndex(TbMain->OrderByDesc() ? 1 : 0);
    throw;
  }
}

void TForm1::QorFileDBGrid1Columns0CellBtnPressed(TColumnItem* Column, TGridCell* DataCell) {
  const std::string DataField = Column != nullptr ? Column->DataField() : std::string();
  MessageBox("Field:(" + DataField + ") Button Is Clicked !!", Application->Title(), MB_OK);
}

// Only refreshes the count and never sets AbortNextStep.
void TForm1::TbMainDBMethods0ExecuteProc(TDbProcItem* Sender, std::string CallUser, bool& AbortNextStep) {
  ShowRecordCount();
}
