/*
 * Builds a customers browser from a stored text definition. The constructor publishes FormCreate
 * and loads the definition. DefinitionLoaded binds the member pointers by name and hooks the
 * navigator. FormCreate writes the schema and sample records into the data folder, then opens the
 * table. EnsureData writes customer.SFD only when it is absent and feeds ImportRecords with
 * records from MakeCustomer, which yields the same fields for the same index on every run;
 * ShowStatus keeps the label at the current position.
 */
#include "examples/gridform/GridForm.h"

#include <filesystem>
#include <fstream>

#include "controls/DataAwareClasses.h"
#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDataSource.h"
#include "grid/GridClasses.h"
#include "grid/QorFileDBGrid.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

const TClassInfo& TGridForm::StaticClass() {
  static const TClassInfo Info{"TGridForm", &TForm::StaticClass(), {}, {}, {}};
  return Info;
}

// The SchemaFileName 'customer.SFD' given here is replaced in FormCreate by the path inside the
// data folder, before the data set is opened.
const std::string& TGridForm::Definition() {
  static const std::string Text = R"(object GridForm: TGridForm
  Left = 80
  Top = 80
  Width = 900
  Height = 420
  Caption = 'Customers'
  Color = clBtnFace
  OnCreate = FormCreate
  object Grid: TQorFileDBGrid
    Left = 8
    Top = 8
    Width = 876
    Height = 310
    TabOrder = 0
    DataSource = dsCustomer
  end
  object LabelCompany: TLabel
    Left = 8
    Top = 332
    Caption = 'Company'
  end
  object EditCompany: TQorFileDBEdit
    Left = 80
    Top = 328
    Width = 300
    Height = 21
    MaxLength = 40
    TabOrder = 1
    DataSource = dsCustomer
    DataField = 'Company'
  end
  object LabelStatus: TLabel
    Left = 400
    Top = 332
    Caption = ''
  end
  object Navigator: TQorFileDBNavigator
    Left = 8
    Top = 358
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

// FDataFolder is set in the initializer list, before the definition is loaded, and FormCreate
// reads it.
TGridForm::TGridForm(TComponent* AOwner, std::string DataFolder) : TForm(AOwner), FDataFolder(std::move(DataFolder)) {
  PublishMethod("FormCreate", std::function<void(TObject*)>([this](TObject* S) { FormCreate(S); }));
  InitFromDefinition(Definition(), "GridForm");
}

// Returns a reference to one static string, so an assignment through it changes the folder for
// every later call.
std::string& TGridForm::DefaultDataFolder() {
  static std::string Folder = "gridform-data";
  return Folder;
}

// The navigator's handler is attached in code, not in the definition, so each button click updates
// the record position in the status label.
void TGridForm::DefinitionLoaded() {
  TbCustomer = FindOwnedComponent<TQorFileDataSet>(*this, "TbCustomer");
  dsCustomer = FindOwnedComponent<TQorFileDataSource>(*this, "dsCustomer");
  Grid = FindOwnedComponent<TQorFileDBGrid>(*this, "Grid");
  EditCompany = FindOwnedComponent<TQorFileDBEdit>(*this, "EditCompany");
  Navigator = FindOwnedComponent<TQorFileDBNavigator>(*this, "Navigator");
  LabelStatus = FindOwnedComponent<TLabel>(*this, "LabelStatus");
  Navigator->OnAfterNavBtnClick = [this](TObject*, std::string) { ShowStatus(); };
}

// EnsureData runs first, so the schema and its records exist before the data set is pointed at the
// schema and opened.
void TGridForm::FormCreate(TObject*) {
  EnsureData(FDataFolder, SampleRecords);
  TbCustomer->SetSchemaFileName((std::filesystem::path(FDataFolder) / "customer.SFD").string());
  // Opening the data set builds the grid's columns from the engine's fields and fills its rows.
  TbCustomer->SetActive(true);
  ShowStatus();
}

namespace {

// The Pick moduli in MakeCustomer (16, 8, 6) match these array sizes, so every pick is a valid
// index.
const char* const Words[] = {"Kauai", "Dive", "Shoppe", "Unisco", "Sight", "Diver", "Cayman", "Underwater", "Blue",
                             "Jack", "Aqua", "Center", "Makai", "SCUBA", "Marine", "Reef"};
const char* const Cities[] = {"Kapaa Kauai", "Freeport", "Kato Paphos", "Christiansted", "Grand Cayman", "Kailua-Kona",
                              "Honolulu", "台北市"};
const char* const Countries[] = {"US", "Bahamas", "Cyprus", "US Virgin Islands", "British West Indies", "Taiwan"};

// Customer I (from 0) of the sample data; the same every time.
void MakeCustomer(int I, std::vector<std::string>& F) {
  const auto Pick = [I](int Salt, int N) { return static_cast<size_t>((I * 7919 + Salt * 104729 + I * I * 31) % N); };
  // Thirteen fields, in the order of the schema's field lines from CustNo to LastInvoiceDate; the
  // vector is reset on each call.
  F.assign(13, std::string());
  // Customer 0 gets CustNo 1001, and each later index gets the next number, so the keys stay
  // distinct.
  F[0] = std::to_string(1001 + I);
  F[1] = std::string(Words[Pick(1, 16)]) + " " + Words[Pick(2, 16)] + " " + std::to_string(I + 1);
  F[2] = std::to_string(1 + Pick(3, 9000)) + " " + Words[Pick(4, 16)] + " Street";
  // Only every fourth customer (I = 0, 4, 8, ...) gets a suite; the others leave Addr2 empty.
  F[3] = I % 4 == 0 ? "Suite " + std::to_string(100 + Pick(5, 800)) : std::string();
  F[4] = Cities[Pick(6, 8)];
  F[5] = Pick(7, 2) == 0 ? "HI" : "";
  F[6] = std::to_string(10000 + Pick(8, 89999));
  F[7] = Countries[Pick(9, 6)];
  F[8] = "808-555-" + std::to_string(1000 + Pick(10, 8999));
  F[9] = "808-555-" + std::to_string(1000 + Pick(11, 8999));
  // The tax rate has the form "d.d0", with a whole part from 0 to 8, as in "3.40".
  F[10] = std::to_string(Pick(12, 9)) + "." + std::to_string(Pick(13, 10)) + "0";
  F[11] = std::string(Words[Pick(14, 16)]) + " " + Words[Pick(15, 16)];
  // Builds a date in the 1990s, with month 01 to 09, day 10 to 19 and always noon.
  F[12] = "199" + std::to_string(Pick(16, 10)) + "-0" + std::to_string(1 + Pick(17, 9)) + "-1" +
          std::to_string(Pick(18, 10)) + " 12:00:00";
}

}  // namespace

void TGridForm::EnsureData(const std::string& Folder, int Records) {
  namespace fs = std::filesystem;
  fs::create_directories(Folder);
  const fs::path Schema = fs::path(Folder) / "customer.SFD";
  // An existing schema is kept as it is; only a missing one is written.
  if (!fs::exists(Schema))
    std::ofstream(Schema) << "# Customers of the grid example. Sizes count characters; CustNo is the key.\n"
                             "table customer\n"
                             "data customer.sqlite\n"
                             "field CustNo            8  key\n"
                             "field Company          40\n"
                             "field Addr1            40\n"
                             "field Addr2            40\n"
                             "field City             20\n"
                             "field State            20\n"
                             "field Zip              10\n"
                             "field Country          20\n"
                             "field Phone            15\n"
                             "field FAX              15\n"
                             "field TaxRate           8\n"
                             "field Contact          30\n"
                             "field LastInvoiceDate  20\n";
  // The callback fills Fields with customer Next and returns true, and returns false once Records
  // customers have been produced; with Records at zero it returns false on the first call.
  int Next = 0;
  ImportRecords(Schema.string(), [&](std::vector<std::string>& Fields) {
    if (Next == Records) return false;
    MakeCustomer(Next++, Fields);
    return true;
  });
}

void TGridForm::ShowStatus() {
  // Does nothing until DefinitionLoaded has bound both the label and the data set.
  if (LabelStatus == nullptr || TbCustomer == nullptr) return;
  if (!TbCustomer->Active()) {
    LabelStatus->SetCaption("closed");
    return;
  }
  // Shows text such as "record 3 of 40", read from the data set's RecNo and RecordCount.
  LabelStatus->SetCaption("record " + IntToStr(TbCustomer->RecNo()) + " of " + IntToStr(TbCustomer->RecordCount()));
}

// Registers every class the definition names, TGridForm itself, and the record engine behind
// TQorFileDataSet.
void RegisterGridFormClasses() {
  RegisterToolkitClasses();
  RegisterDataAwareClasses();
  RegisterGridClasses();
  RegisterClass(TGridForm::StaticClass());
  RegisterRecordEngine();
}
