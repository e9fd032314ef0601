// The demo's main form started as the program starts it, in a fresh folder holding a copy of the
// demo's run folder (customer.SFD and DBDEMOS), with the dialog service recording what it shows,
// and the clicks a person makes on its widgets. With QF_DEMO_DATA=postgresql in the environment,
// the copied customer.SFD names a throw-away PostgreSQL server instead of its SQLite file (one
// cluster for the run, a schema of its own for each test), as a person points the demo at a
// server.
#pragma once

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "dataset/QorFileDataSet.h"
#include "demo/MainForm.h"
#include "engine/DbMethods.h"
#include "engine/FileDataSet.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/desktopdb/Table.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/support/PgTestServer.h"

using namespace qf;

namespace fs = std::filesystem;

namespace DemoData {

// The CustNo values of the sample CSV, in file order, read through the desktop table itself.
inline std::vector<std::string> CsvCustomerNumbers() {
  const fs::path Csv = QF_DEMO_CUSTOMER_CSV;
  TDatabaseAliases::Register("QFSAMPLECSV", Csv.parent_path().string());
  TTable Table(nullptr);
  Table.SetDatabaseName("QFSAMPLECSV");
  Table.SetTableName(Csv.filename().string());
  Table.Open();
  std::vector<std::string> Numbers;
  for (; !Table.Eof(); Table.Next()) Numbers.push_back(Table.FieldByName("CustNo").AsString());
  return Numbers;
}

// The rows that the demo's two filter lines keep: characters 1 to 2 of CustNo, as a number,
// from 13 to 45.
inline int FilteredCount(const std::vector<std::string>& Numbers) {
  return static_cast<int>(std::count_if(Numbers.begin(), Numbers.end(), [](const std::string& N) {
    const int Head = std::stoi(N.substr(0, 2));
    return Head >= 13 && Head <= 45;
  }));
}

inline int AsNumber(const std::string& S) { return std::stoi(S); }

inline void PointSchemaAtServer(const fs::path& SchemaFile);

// A fresh Folder holding a copy of the demo's run folder (customer.SFD, pointed at the test server
// with QF_DEMO_DATA=postgresql, and DBDEMOS), made the current folder as the program expects;
// gives the folder that was current before. The demo's classes are registered once.
inline fs::path EnterDemoFolder(const fs::path& Folder) {
  fs::remove_all(Folder);
  fs::create_directories(Folder);
  const fs::path Run = QF_DEMO_RUN_DIR;
  fs::copy_file(Run / "customer.SFD", Folder / "customer.SFD");
  if (const char* Data = std::getenv("QF_DEMO_DATA"); Data && std::string(Data) == "postgresql")
    PointSchemaAtServer(Folder / "customer.SFD");
  fs::copy(Run / "DBDEMOS", Folder / "DBDEMOS", fs::copy_options::recursive);
  fs::path Previous = fs::current_path();
  fs::current_path(Folder);
  static const bool Registered = (RegisterDemoClasses(), true);
  (void)Registered;
  return Previous;
}

// Replaces the schema's data line with one naming the test server, on a schema of this test.
inline void PointSchemaAtServer(const fs::path& SchemaFile) {
  try {
    TPgTestServer& Server = TPgTestServer::Server();
    static int Round = 0;
    const std::string Schema = "demo" + std::to_string(::getpid()) + "_" + std::to_string(++Round);
    Server.Exec("CREATE SCHEMA " + Schema);
    std::ifstream In(SchemaFile);
    std::string Text, Line;
    bool Replaced = false;
    while (std::getline(In, Line)) {
      if (Line.rfind("data ", 0) == 0) {
        Line = "data postgresql:" + Server.ConnInfo(Schema);
        Replaced = true;
      }
      Text += Line + "\n";
    }
    In.close();
    ASSERT_TRUE(Replaced) << SchemaFile << " has no data line";
    std::ofstream(SchemaFile, std::ios::trunc) << Text;
  } catch (const std::exception& E) {
    FAIL() << E.what();
  }
}

}  // namespace DemoData

using namespace DemoData;

class DemoFixture : public ::testing::Test {
 protected:
  DemoFixture() {
    Folder = fs::temp_directory_path() /
             ("qf_demo_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Previous = EnterDemoFolder(Folder);
    Numbers = CsvCustomerNumbers();
  }
  ~DemoFixture() override {
    Form.reset();
    fs::current_path(Previous);
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }

  // Starts the program's main form as the program does, and shows it.
  void Start() {
    Form.reset();
    Form = std::make_unique<TForm1>(nullptr);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
  }
  void Click(TControl* Control) {
    QWidget* W = WidgetOf(Control);
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(W->width() / 2, W->height() / 2));
  }
  void ClickNavigator(TNavButton Button) { Click(Form->QorFileDBNavigator1->Button(Button)); }
  void ChooseOrder(int Item) {
    auto Radios = WidgetOf(Form->RadioGroup1)->findChildren<QRadioButton*>();
    ASSERT_EQ(Radios.size(), 2);
    QTest::mouseClick(Radios[Item], Qt::LeftButton, Qt::NoModifier, QPoint(5, Radios[Item]->height() / 2));
  }
  std::string Count() const { return Form->Label2->Caption(); }
  std::string Shown() const { return Form->QorFileDBEdit1->Text(); }
  std::string State() const { return Form->TbMain->Engine()->GetState().ToString(); }
  std::string MinNumber() const {
    return *std::min_element(Numbers.begin(), Numbers.end(),
                             [](auto& A, auto& B) { return AsNumber(A) < AsNumber(B); });
  }
  std::string MaxNumber() const {
    return *std::max_element(Numbers.begin(), Numbers.end(),
                             [](auto& A, auto& B) { return AsNumber(A) < AsNumber(B); });
  }
  std::string Total() const { return std::to_string(Numbers.size()); }

  fs::path Folder;
  fs::path Previous;
  std::vector<std::string> Numbers;
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::unique_ptr<TForm1> Form;
};
