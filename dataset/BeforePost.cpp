// The data set's before-post handler: copies what the user typed into the bound edits and the
// grids' edited rows into the engine's pending record, so that the engine stores it with the
// record it is posting.
#include "dataset/DataSourceLink.h"
#include "dataset/EngineState.h"
#include "dataset/PostedControls.h"
#include "dataset/QorFileDataSet.h"

namespace qf {

void TQorFileDataSet::DoBeforePost() {
  if (FDataSourceLink == nullptr) return;
  // The walks cover the entries present now, even if an event handler registers more.
  const int Count = FDataSourceLink->BoundControlCount();
  if (StateIs(*FEngine, "Insert")) InsertWalk(Count);
  if (StateIs(*FEngine, "Edit")) EditWalk(Count);
}

namespace {
// The bound edit's events around one write; the edit's own text stays as the user typed it.
void WriteEditValue(IFileDataSet& Engine, IPostedEdit& Edit, const std::string& Field, std::string OldValue,
                    std::string NewValue) {
  Edit.DoBeforeSetData(OldValue, NewValue);
  Engine.SetFieldValue(Field, NewValue);
  Edit.DoAfterSetData(NewValue);
}
}  // namespace

void TQorFileDataSet::InsertWalk(int Count) {
  for (int I = 0; I < Count && I < FDataSourceLink->BoundControlCount(); ++I) {
    // One fetch per entry: an event handler may change the registry, and an object is an edit or
    // a grid, never both.
    TObject* Entry = FDataSourceLink->BoundControl(I);
    if (IPostedEdit* Edit = AsPostedEdit(Entry)) {
      const std::string Field = Edit->PostedField();
      const std::string Text = Edit->PostedText();
      if (!IsBlank(Field) && !IsBlank(Text)) WriteEditValue(*FEngine, *Edit, Field, std::string(), Text);
    } else if (IPostedGrid* Grid = AsPostedGrid(Entry)) {
      if (Grid->PostedReadOnly() || Grid->EditRow() < 0) continue;
      const int Row = Grid->EditRow();
      for (int Col = 0; Col < Grid->PostedColumnCount(); ++Col) {
        std::string Text;
        bool Modified = false;
        if (!Grid->PostedCell(Col, Row, Text, Modified)) continue;
        const std::string Field = Grid->PostedColumnField(Col);
        if (!IsBlank(Text) && !IsBlank(Field)) FEngine->SetFieldValue(Field, Text);
      }
      Grid->SetEditRow(-1);
    }
  }
}

void TQorFileDataSet::EditWalk(int Count) {
  for (int I = 0; I < Count && I < FDataSourceLink->BoundControlCount(); ++I) {
    TObject* Entry = FDataSourceLink->BoundControl(I);
    if (IPostedEdit* Edit = AsPostedEdit(Entry)) {
      const std::string Field = Edit->PostedField();
      const std::string Text = Edit->PostedText();
      // Key fields are never rewritten while a record is edited; an emptied edit clears its field.
      if (!IsBlank(Field) && FEngine->IsKeyField(Field) == false)
        WriteEditValue(*FEngine, *Edit, Field, FEngine->GetFieldValue(Field).ToString(), Text);
    } else if (IPostedGrid* Grid = AsPostedGrid(Entry)) {
      if (Grid->PostedReadOnly() || Grid->EditRow() < 0) continue;
      const int Row = Grid->EditRow();
      for (int Col = 0; Col < Grid->PostedColumnCount(); ++Col) {
        std::string Text;
        bool Modified = false;
        if (!Grid->PostedCell(Col, Row, Text, Modified) || !Modified) continue;
        const std::string Field = Grid->PostedColumnField(Col);
        if (!IsBlank(Field) && FEngine->IsKeyField(Field) == false) FEngine->SetFieldValue(Field, Text);
      }
      Grid->SetEditRow(-1);
    }
  }
}

}  // namespace qf
