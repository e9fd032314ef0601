// A shown form on the real record engine, in a temporary folder: a data set with a data source, a
// grid of three columns (CustNo, Company, City), a navigator and a bound edit on CustNo, plus a
// second data set on the same table standing for another user. The bound edit shows the key,
// which an edit never rewrites, so it does not overwrite the grid's cells when a record is
// posted (the later of two controls on one field wins). The table starts with the records that
// the test hands to Start; the dialog service records and answers every message.
#pragma once

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDataSource.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "tests/recordengine/EngineFixture.h"

using namespace qf;

class GridEditingRealFixture : public ::testing::Test {
 protected:
  struct TRow {
    const char* CustNo;
    const char* Company;
    const char* City;
  };

  GridEditingRealFixture() {
    Dir.Write("customer.SFD", CustomerSchema);
    Form->SetBounds(100, 100, 640, 420);
    for (TQorFileDataSet* D : {DS, OtherDS}) {
      D->SetAccessUser("Designer");
      D->SetSchemaFileName(Dir.File("customer.SFD"));
    }
    Source->SetDataSet(DS);
    Grid->SetName("Grid1");
    Grid->SetParent(Form.get());
    Grid->SetBounds(8, 8, 620, 300);
    for (const char* Field : {"CustNo", "Company", "City"}) {
      TColumnItem* Column = Grid->Columns()->Add();
      Column->SetTitle(Field);
      Column->SetDataField(Field);
      Column->SetColumnWidth(Field == std::string("CustNo") ? 80 : 160);
    }
    Nav->SetName("Nav1");
    Nav->SetParent(Form.get());
    Nav->SetBounds(8, 316, 620, 28);
    BoundEdit->SetName("EditCustNo");
    BoundEdit->SetParent(Form.get());
    BoundEdit->SetBounds(8, 352, 200, 24);
  }
  ~GridEditingRealFixture() override {
    Form.reset();
    OtherDS = nullptr;
  }

  // Writes Rows through the other user's data set, then opens this one and shows the form.
  void Start(const std::vector<TRow>& Rows) {
    OtherDS->SetActive(true);
    IFileDataSet& Other = *OtherDS->Engine();
    for (const TRow& R : Rows) {
      Other.Insert();
      Other.SetFieldValue("CustNo", R.CustNo);
      Other.SetFieldValue("Company", R.Company);
      Other.SetFieldValue("City", R.City);
      Other.Post();
    }
    Grid->SetDataSource(Source);
    Nav->SetDataSource(Source);
    BoundEdit->SetDataSource(Source);
    BoundEdit->SetDataField("CustNo");
    DS->SetActive(true);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form.get())));
  }

  TGridCell* Cell(int Col, int Row) const { return Grid->Columns()->GetCell(Col, Row); }
  // A press and, while the cell's panel still exists, a release (answering a save prompt may
  // rebuild the clicked row).
  void ClickCell(int Col, int Row) {
    QPointer<QWidget> Panel = WidgetOf(Cell(Col, Row));
    QTest::mousePress(Panel, Qt::LeftButton, {}, QPoint(6, 6));
    if (!Panel.isNull()) QTest::mouseRelease(Panel, Qt::LeftButton, {}, QPoint(6, 6));
  }
  std::string State() const { return DS->Engine()->GetState().ToString(); }
  // What a fresh engine reads from the table for Field of the record at RecNo.
  std::string Stored(int RecNo, const char* Field) const {
    TComPtr<IFileDataSet> Fresh = CoFileDataSet::Create();
    Fresh->SetSchemaFileName(Dir.File("customer.SFD"));
    Fresh->Open();
    Fresh->GotoRecNo(RecNo);
    return Fresh->GetFieldValue(Field).ToString();
  }

  // The real engine answers for CoFileDataSet before the data sets below are made.
  struct TRealEngine {
    TRealEngine() {
      CoInitialize();
      RegisterRecordEngine();
    }
  } RealEngine;
  TTempFolder Dir;
  TScopedDialogService<TRecordingDialogService> Dialogs;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQorFileDataSet* DS = new TQorFileDataSet(Form.get());
  TQorFileDataSet* OtherDS = new TQorFileDataSet(Form.get());
  TQorFileDataSource* Source = new TQorFileDataSource(Form.get());
  TQorFileDBGrid* Grid = new TQorFileDBGrid(Form.get());
  TQorFileDBNavigator* Nav = new TQorFileDBNavigator(Form.get());
  TQorFileDBEdit* BoundEdit = new TQorFileDBEdit(Form.get());
};
