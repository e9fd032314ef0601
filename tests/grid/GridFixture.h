// A form holding a data grid bound through a data source to a data set on the recording fake
// engine. The engine knows CustNo (key), Company and City; with MovingCursor its view holds
// RecordCount records whose fields read "<Field>#<RecNo>" (Company#7), so a test sees which
// record each row shows. The grid has no columns until a test builds or adds them; the trace
// starts empty.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/QorFileDataSource.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/FakeEngine.h"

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

  TFakeEngineScope Engines;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQorFileDataSet* DS = new TQorFileDataSet(Form.get());
  TFakeEngine& E = Engines.Last();
  TTrace& T = Engines.Trace();
  TQorFileDataSource* Source = new TQorFileDataSource(Form.get());
  TQorFileDBGrid* Grid = new TQorFileDBGrid(Form.get());
};
