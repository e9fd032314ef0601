// A bound grid of three columns (CustNo, Company, City) on a view of 25 records, with the engine
// on record 5, so that the window shows records 1 to 10 (row r shows record r + 1, "Company#4"
// in row 3). Beside the grid the data source holds a bound label on City, a navigator and a
// stand-in for a second grid, so that the trace shows what a cell asks of them:
//   RefreshFieldControls  "GetState;GetActive;GetFieldValue(City)" (the label; "GetState" in "Edit")
//   RefreshNavigators     NavTrace(state)
//   SyncGridCells         "other.SyncToCell(col,row)"
//   KeepGridTops          "other.KeepTop"
//   placing the editor    Place(field)
// The engine's handlers are silent, so a trace holds exactly the calls of the operation under
// test; a test that wants the redraws they cause turns them on. Dialogs are answered by the
// recording service (an unexpected question gets no Yes).
#pragma once

#include <string>

#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "platform/toolkit/RecordingDialogService.h"
#include "tests/controls/GridStub.h"
#include "tests/grid/GridFixture.h"

using namespace qf;

class GridEditingFixture : public GridFixture {
 protected:
  GridEditingFixture() {
    AddColumns({"CustNo", "Company", "City"});
    Open(25, 5);
    Bind();
    Label = new TQorFileDBText(Form.get());
    Label->SetName("TextCity");
    Label->SetParent(Form.get());
    Label->SetDataSource(Source);
    Label->SetDataField("City");
    Nav = new TQorFileDBNavigator(Form.get());
    Nav->SetName("Nav1");
    Nav->SetParent(Form.get());
    Nav->SetTop(400);
    Nav->SetDataSource(Source);
    Source->RegisterDBGrid(&Other);
    E.FireHandlers = false;
    T.Clear();
  }
  ~GridEditingFixture() override { Source->UnregisterDBGrid(&Other); }

  static constexpr const char* Fields = "GetState;GetActive;GetFieldValue(City)";
  // Placing the editor in a cell of Field: the field's size, and whether the cell takes input (a
  // key field's cell only in "Insert").
  static std::string Place(const std::string& Field) {
    return ";GetActive;FieldExists(" + Field + ");GetFieldSize(" + Field +
           ");GetActive;GetDataReadOnly;GetActive;IsKeyField(" + Field + ")" +
           (Field == "CustNo" ? ";GetState" : "");
  }
  // The navigator's recomputation in a state ("Browse" reads the flags).
  static std::string NavTrace(const std::string& State = "Browse") {
    return State == "Browse" ? "GetState;GetState;GetDataReadOnly;GetBof;GetEof;GetState;GetState"
                             : "GetState;GetState;GetState;GetState";
  }

  TColumnItem* Column(int Col) const { return Grid->Columns()->GetColumn(Col); }
  TEdit* Edit() const { return Grid->InplaceEdit(); }
  TComboBox* Combo() const { return Grid->InplaceComboBox(); }
  TButton* Ellipsis() const { return Grid->EllipsisButton(); }

  // A click on the cell, without tracing it.
  void Click(int Col, int Row) {
    Cell(Col, Row)->MouseDown(mbLeft, 0, 2, 2);
    T.Clear();
  }
  // The cell clicked, the editor holding Typed, the cell marked modified, the engine in State.
  void Typed(int Col, int Row, const std::string& Typed, const std::string& State = "Edit") {
    Click(Col, Row);
    Edit()->SetText(Typed);
    Cell(Col, Row)->SetIsModify(true);
    E.State = State;
  }
  // Records the column events of every column in the trace: "CellGetValue(col,row)",
  // "Selected(col,row)", "BtnPressed(col,row)".
  void TraceColumnEvents() {
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
      const auto Entry = [this](const char* Name) {
        return [this, Name](TColumnItem* C, TGridCell* Cell) {
          T.Add(std::string(Name) + "(" + std::to_string(C->Index()) + "," + std::to_string(Cell->Row()) +
                ")");
        };
      };
      Column(I)->CellGetValue = Entry("CellGetValue");
      Column(I)->CellComboBoxSelected = Entry("Selected");
      Column(I)->CellBtnPressed = Entry("BtnPressed");
    }
  }

  TScopedDialogService<TRecordingDialogService> Dialogs;
  TQorFileDBText* Label = nullptr;
  TQorFileDBNavigator* Nav = nullptr;
  TGridStub Other{T, "other"};
};
