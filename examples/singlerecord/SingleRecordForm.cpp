/*
 * Builds a one-customer-at-a-time form from the text definition kept in Definition, with fields
 * for number, company and city. The constructor publishes FormCreate and then reads the
 * definition; DefinitionLoaded binds the member pointers by component name. FormCreate then
 * creates the schema when needed, points the data set at the schema in the form's folder, opens it
 * and shows the status. AddSampleCustomers only acts once FormCreate has opened the table, so
 * callers run it after the form is created, as main does after CreateForm. ShowStatus refreshes
 * the "record n of m" label after each navigator button.
 */
#include "examples/singlerecord/SingleRecordForm.h"

#include <filesystem>
#include <fstream>

#include "controls/DataAwareClasses.h"
#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "controls/QorFileDataSource.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

const TClassInfo& TSingleRecordForm::StaticClass() {
  // The class info names TForm's as its parent and leaves its remaining lists empty.
  static const TClassInfo Info{"TSingleRecordForm", &TForm::StaticClass(), {}, {}, {}};
  return Info;
}

const std::string& TSingleRecordForm::Definition() {
  // The SchemaFileName here is a bare file name; FormCreate replaces it with the path inside the
  // form's data folder before the table is opened.
  static const std::string Text = R"(object SingleRecordForm: TSingleRecordForm
  Left = 120
  Top = 120
  Width = 660
  Height = 190
  Caption = 'Customers'
  Color = clBtnFace
  OnCreate = FormCreate
  object LabelCustNo: TLabel
    Left = 12
    Top = 16
    Caption = 'CustNo'
  end
  object LabelCompany: TLabel
    Left = 12
    Top = 46
    Caption = 'Company'
  end
  object LabelCity: TLabel
    Left = 12
    Top = 76
    Caption = 'City'
  end
  object TextCity: TQorFileDBText
    Left = 80
    Top = 76
    DataSource = dsCustomer
    DataField = 'City'
  end
  object LabelStatus: TLabel
    Left = 320
    Top = 16
    Caption = ''
  end
  object EditCustNo: TQorFileDBEdit
    Left = 80
    Top = 12
    Width = 121
    Height = 21
    MaxLength = 8
    TabOrder = 0
    DataSource = dsCustomer
    DataField = 'CustNo'
  end
  object EditCompany: TQorFileDBEdit
    Left = 80
    Top = 42
    Width = 220
    Height = 21
    MaxLength = 40
    TabOrder = 1
    DataSource = dsCustomer
    DataField = 'Company'
  end
  object Navigator: TQorFileDBNavigator
    Left = 8
    Top = 110
    TabOrder = 2
    DataSource = dsCustomer
  end
  object TbCustomer: TQorFileDataSet
    AccessUser = 'Designer'
    SchemaFileName = 'customer.SFD'
    DataReadOnly = False
    OrderByDesc = False
  end
  object dsCustomer: TQorFileDataSource
    DataSet = TbCustomer
  end
end
)";
  return Text;
}

TSingleRecordForm::TSingleRecordForm(TComponent* AOwner, std::string DataFolder)
    : TForm(AOwner), FDataFolder(std::move(DataFolder)) {
  // Published before the definition is read, because the definition's OnCreate line refers to
  // FormCreate by name.
  PublishMethod("FormCreate", std::function<void(TObject*)>([this](TObject* S) { FormCreate(S); }));
  InitFromDefinition(Definition(), "SingleRecordForm");
}

std::string& TSingleRecordForm::DefaultDataFolder() {
  static std::string Folder = "singlerecord-data";
  return Folder;
}

void TSingleRecordForm::DefinitionLoaded() {
  TbCustomer = FindOwnedComponent<TQorFileDataSet>(*this, "TbCustomer");
  dsCustomer = FindOwnedComponent<TQorFileDataSource>(*this, "dsCustomer");
  EditCustNo = FindOwnedComponent<TQorFileDBEdit>(*this, "EditCustNo");
  EditCompany = FindOwnedComponent<TQorFileDBEdit>(*this, "EditCompany");
  TextCity = FindOwnedComponent<TQorFileDBText>(*this, "TextCity");
  Navigator = FindOwnedComponent<TQorFileDBNavigator>(*this, "Navigator");
  LabelStatus = FindOwnedComponent<TLabel>(*this, "LabelStatus");
  // The status label follows the navigator: each button click ends in a fresh "record n of m".
  Navigator->OnAfterNavBtnClick = [this](TObject*, std::string) { ShowStatus(); };
}

void TSingleRecordForm::FormCreate(TObject*) {
  // The schema file must exist before SetActive opens the table, so it is written first on a
  // folder that has none.
  EnsureSchema(FDataFolder);
  // For the default folder this gives "singlerecord-data/customer.SFD".
  TbCustomer->SetSchemaFileName((std::filesystem::path(FDataFolder) / "customer.SFD").string());
  TbCustomer->SetActive(true);
  ShowStatus();
}

void TSingleRecordForm::EnsureSchema(const std::string& Folder) {
  namespace fs = std::filesystem;
  // Creating an existing folder is not an error, so repeated starts reach the existence check.
  fs::create_directories(Folder);
  const fs::path Schema = fs::path(Folder) / "customer.SFD";
  // An existing schema is kept as it is, even when its fields differ from the three written below.
  if (fs::exists(Schema)) return;
  std::ofstream(Schema) << "# Customers of the single-record example.\n"
                           "table customer\n"
                           "field CustNo 8 key\n"
                           "field Company 40\n"
                           "field City 20\n";
}

void TSingleRecordForm::AddSampleCustomers() {
  // Does nothing on a closed table or one that already has records, so only a first start with
  // empty data gets the samples.
  if (!TbCustomer->Active() || !TbCustomer->IsEmpty()) return;
  const char* Samples[][3] = {{"1221", "Kauai Dive Shoppe", "Kapaa Kauai"},
                              {"1231", "Unisco", "Freeport"},
                              {"1351", "Sight Diver", "Kato Paphos"}};
  for (const auto& S : Samples) {
    // Each sample is its own Insert, three field writes and Post.
    TbCustomer->Insert();
    TbCustomer->FieldByName("CustNo")->SetAsString(S[0]);
    TbCustomer->FieldByName("Company")->SetAsString(S[1]);
    TbCustomer->FieldByName("City")->SetAsString(S[2]);
    TbCustomer->Post();
  }
  // Returns the engine to the first record after the inserts, so the form does not stay on the
  // last one posted.
  TbCustomer->Engine()->First();
  ShowStatus();
}

void TSingleRecordForm::ShowStatus() {
  // Guards against calls made before DefinitionLoaded has bound the pointers.
  if (LabelStatus == nullptr || TbCustomer == nullptr) return;
  if (!TbCustomer->Active()) {
    LabelStatus->SetCaption("closed");
    return;
  }
  // With three records and the second one current, this shows "record 2 of 3".
  LabelStatus->SetCaption("record " + IntToStr(TbCustomer->RecNo()) + " of " + IntToStr(TbCustomer->RecordCount()));
}

void RegisterSingleRecordClasses() {
  // Registers the toolkit's classes, then the data-aware components', this form's class, and the
  // record engine.
  RegisterToolkitClasses();
  RegisterDataAwareClasses();
  RegisterClass(TSingleRecordForm::StaticClass());
  RegisterRecordEngine();
}
