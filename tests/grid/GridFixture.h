// A form holding a data grid bound through a data source to a data set on the recording fake
// engine. The engine knows CustNo (key), Company and City; with MovingCursor its view holds
// RecordCount records whose fields read "<Field>#<RecNo>" (Company#7), so a test sees which
// record each row shows. The grid has no columns until a test builds or adds them; the trace
// starts empty.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "controls/QorFileDataSource.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "tests/support/FakeEngine.h"

using namespace qf;

// Lets pending window messages (repaints among them) run.
inline void SettleGrid() {
  for (int I = 0; I < 3; ++I) Application->ProcessMessages();
}

class GridFixture : public ::testing::Test {
 protected:
  GridFixture() {
    Form->SetBounds(0, 0, 900, 500);
    Source->SetDataSet(DS);
    E.FieldNames = {"CustNo", "Company", "City"};
    E.KeyFields = {"CustNo"};
    E.Values = {{"CustNo", "1221"}, {"Company", "Kauai Dive Shoppe"}, {"City", "Kapaa"}};
    E.RecordValue = [](int RecNo, const std::string& Field) { return Field + "#" + std::to_string(RecNo); };
    E.MovingCursor = true;
    Grid->SetName("Grid1");
    Grid->SetParent(Form.get());
    T.Clear();
  }

  // Opens the data set without tracing the opening or redrawing.
  void Open(int RecordCount, int RecNo) {
    E.RecordCount = RecordCount;
    E.RecNo = RecNo;
    E.FireHandlers = false;
    DS->SetAccessUser("Designer");
    DS->SetSchemaFileName("customer.SFD");
    DS->SetActive(true);
    E.FireHandlers = true;
    T.Clear();
  }
  // A column per field name, bound to that field; the grid is bound to the data source after.
  void AddColumns(std::initializer_list<const char*> Fields) {
    for (const char* Field : Fields) {
      TColumnItem* Column = Grid->Columns()->Add();
      Column->SetTitle(Field);
      Column->SetDataField(Field);
    }
  }
  void Bind() {
    Grid->SetDataSource(Source);
    T.Clear();
  }
  TGridCell* Cell(int Col, int Row) const { return Grid->Columns()->GetCell(Col, Row); }
  // The texts of a column's data cells, "|"-separated.
  std::string ColumnTexts(int Col) const {
    std::string S;
    for (int R = 0; R < Grid->GetRowCount(); ++R) {
      if (R > 0) S += '|';
      S += Cell(Col, R)->CellText();
    }
    return S;
  }

  // Shows the form and lets the cells paint (painting may widen them).
  void ShowForm() {
    Form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
    Settle();
  }
  static void Settle() { SettleGrid(); }

  TFakeEngineScope Engines;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQorFileDataSet* DS = new TQorFileDataSet(Form.get());
  TFakeEngine& E = Engines.Last();
  TTrace& T = Engines.Trace();
  TQorFileDataSource* Source = new TQorFileDataSource(Form.get());
  TQorFileDBGrid* Grid = new TQorFileDBGrid(Form.get());
};

// Which of a grid's cells repaint: watches the paint events of the cells that exist when it is
// made (the form must be shown). Take names them in column order, "T0" for the title cell of
// column 0 and "0.3" for its data cell of row 3, separated by spaces.
class TRepaintProbe : public QObject {
 public:
  explicit TRepaintProbe(TQorFileDBGrid* Grid) {
    SettleGrid();
    for (int C = 0; C < Grid->Columns()->Count(); ++C) {
      TColumnItem* Column = Grid->Columns()->GetColumn(C);
      Watch(Column->TitleCell(), "T" + std::to_string(C));
      for (int R = 0; R < Column->DataCellCount(); ++R)
        Watch(Column->GetDataCell(R), std::to_string(C) + "." + std::to_string(R));
    }
  }
  std::string Take() {
    SettleGrid();
    std::string S;
    for (const auto& [Order, Name] : FPainted) S += (S.empty() ? "" : " ") + Name;
    FPainted.clear();
    return S;
  }
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) {
      auto It = FNames.find(Object);
      if (It != FNames.end()) FPainted.insert(It->second);
    }
    return false;
  }

 private:
  void Watch(TGridCell* Cell, const std::string& Name) {
    QWidget* W = WidgetOf(Cell);
    FNames[W] = {static_cast<int>(FNames.size()), Name};
    W->installEventFilter(this);
  }
  std::map<QObject*, std::pair<int, std::string>> FNames;
  std::set<std::pair<int, std::string>> FPainted;
};
