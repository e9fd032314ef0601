// A data cell taking the focus: the engine move to its record, the in-place editor placed inside
// it, committing what was typed, the routing of the editors' events, the save prompt and the
// mouse click.
#include <algorithm>

#include "controls/QorFileDataSource.h"
#include "dataset/EngineState.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/GridEditors.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/ComponentWatch.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"

namespace qf {

namespace {
const char* const SaveQuestion = "資料已經被修改!! 是否要儲存 ??";

// A placed editor takes the focus on a shown form, unless a search moved the record and the
// person goes on typing into the search edit.
bool EditorTakesFocus(const TQorFileDBGrid& Grid) {
  return Grid.Parent() != nullptr && Grid.Parent()->Visible() && !Grid.SearchKeepsFocus();
}

void FocusEditor(TWinControl& Editor) {
  if (Editor.CanFocus()) Editor.SetFocus();
}
}  // namespace

void TGridCell::FocusCell(bool QuietMove) {
  if (FIsTitleCell) return;
  TQorFileDBGrid* G = Grid();
  if (G == nullptr) return;
  G->SetEditRow(FRow);
  // While a record is edited the focus moves only within its row (leaving the row asks first), and
  // the engine stays on it: a position read before other programs' changes were taken in could
  // name another record, whose row the typing would then be shown in.
  if (IFileDataSet* Engine = BoundEngine();
      Engine != nullptr && Engine->GetActive() == true && !StateIs(*Engine, "Edit")) {
    const int Number = CellRecNo();
    if (Number >= 0) {
      if (QuietMove) {
        Engine->GotoFilteredPosition(static_cast<int32_t>(Number));
      } else {
        Engine->GotoRecNo(static_cast<int32_t>(Number));
        BoundSource()->RefreshFieldControls();
      }
    }
  }
  if (G->IsDesigning()) return;
  TComboBox* Combo = G->InplaceComboBox();
  if (Combo->Parent() != nullptr) {
    Combo->SetText("");
    Combo->SetItemIndex(-1);
  }
  G->InplaceEdit()->Hide();
  Combo->Hide();
  G->EllipsisButton()->Hide();
  TComponentWatch Self(this);
  Application->ProcessMessages();
  // A handler run by the pending messages may have taken this cell's row away.
  if (!Self.Alive() || FColumn == nullptr) return;
  PlaceEditors();
  // The cell that takes the typing is wholly in view, its editor included.
  G->ScrollInView(this);
}

void TGridCell::PlaceEditors() {
  TQorFileDBGrid* G = Grid();
  TGridInplaceEdit* Edit = G->InplaceEdit();
  TComboBox* Combo = G->InplaceComboBox();
  TButton* Ellipsis = G->EllipsisButton();
  // The editors stay bound to this cell until another cell takes them; a handler only reaches
  // the cell while the editor still sits in it.
  const auto BindKeys = [this](TWinControl& Editor) {
    Editor.OnKeyDown = [this, &Editor](TObject* Sender, uint16_t& Key, TShiftState Shift) {
      if (Editor.Parent() == this) EditorKeyDown(Sender, Key, Shift);
    };
    Editor.OnKeyPress = [this, &Editor](TObject* Sender, char32_t& Key) {
      if (Editor.Parent() == this) EditorKeyPress(Sender, Key);
    };
  };
  const int Size = FieldSize();
  const auto PlaceEdit = [&] {
    Edit->SetReadOnly(EditorLocked());
    Edit->SetMaxLength(Size);
    Edit->SetImeName(FColumn->ImeName());
    Edit->SetParent(this);
    Edit->Show();
    BindKeys(*Edit);
    Edit->SetFont(Font());
    Edit->SetText(FCellText);
    Edit->OnEdited = [this, Edit](TObject*) {
      if (Edit->Parent() == this) EditorEdited();
    };
    Edit->SetAlign(alClient);
    if (EditorTakesFocus(*G)) FocusEditor(*Edit);
  };

  switch (FColumn->EditStyle()) {
    case CES_None:
      PlaceEdit();
      break;
    case CES_PickList: {
      Combo->SetEnabled(!EditorLocked());
      Combo->SetMaxLength(Size);
      Combo->SetImeName(FColumn->ImeName());
      Combo->SetFont(Font());
      Combo->SetParent(this);
      Combo->SetAlign(alClient);
      Combo->SetText(FCellText);
      Combo->Items()->Clear();
      BindKeys(*Combo);
      Combo->OnChange = [this, Combo](TObject* Sender) {
        if (Combo->Parent() == this) PickListChange(Sender);
      };
      Combo->Show();
      if (FColumn->CellPickListInit.Assigned())
        FColumn->CellPickListInit(FColumn);
      else
        Combo->Items()->AddStrings(*FColumn->PickList());
      if (EditorTakesFocus(*G)) FocusEditor(*Combo);
      break;
    }
    case CES_Ellipsis:
      Ellipsis->SetWidth(20);
      Ellipsis->SetAlign(alRight);
      Ellipsis->SetParent(this);
      Ellipsis->Show();
      Ellipsis->OnClick = [this, Ellipsis](TObject* Sender) {
        if (Ellipsis->Parent() == this) EllipsisClick(Sender);
      };
      if (EditorTakesFocus(*G)) FocusEditor(*Ellipsis);
      PlaceEdit();
      break;
  }
}

bool TGridCell::KeyLocked() const {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || FColumn == nullptr || !(Engine->GetActive() == true)) return false;
  const std::string Field = Trim(FColumn->DataField());
  return !Field.empty() && !(Engine->IsKeyField(Field) == false) && !StateIs(*Engine, "Insert");
}

bool TGridCell::EditorLocked() const {
  TQorFileDBGrid* G = Grid();
  IFileDataSet* Engine = BoundEngine();
  if (G != nullptr && G->IsReadOnly()) return true;
  if (Engine != nullptr && Engine->GetActive() == true && !(Engine->GetDataReadOnly() == false)) return true;
  return KeyLocked();
}

int TGridCell::FieldSize() const {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || FColumn == nullptr || !(Engine->GetActive() == true)) return 0;
  const std::string Field = Trim(FColumn->DataField());
  if (Field.empty() || Engine->FieldExists(Field) == false) return 0;
  return std::max(0, Engine->GetFieldSize(Field).ToInteger());
}

void TGridCell::EditorEdited() {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || !(Engine->GetActive() == true) || EditorLocked()) return;
  if (StateIs(*Engine, "Browse") && !StartEdit()) return;
  FIsModify = true;
}

std::string TGridCell::EditorText() const {
  TQorFileDBGrid* G = Grid();
  if (G == nullptr || FColumn == nullptr) return FCellText;
  return FColumn->EditStyle() == CES_PickList ? G->InplaceComboBox()->Text() : G->InplaceEdit()->Text();
}

void TGridCell::CommitEdit() {
  if (!FIsModify) return;
  if (IFileDataSet* Engine = BoundEngine(); Engine != nullptr && StateIs(*Engine, "Browse")) Engine->Edit();
  FCellText = EditorText();
  AccessibleChanged();
  if (FColumn != nullptr && FColumn->CellGetValue.Assigned()) FColumn->CellGetValue(FColumn, this);
}

// ---- The editors' events ------------------------------------------------------------------------

// The arrows up and down, the page keys and Ctrl+Home / Ctrl+End belong to the grid: once it has
// moved the focus, the editor that now sits in another cell must not take the same key as well (a
// pick list would change that cell's value).
void TGridCell::EditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
  const bool GridKey = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT ||
                       ((Key == VK_HOME || Key == VK_END) && (Shift & ssCtrl));
  KeyDown(Key, Shift);
  if (GridKey) Key = 0;
}

void TGridCell::EditorKeyPress(TObject* Sender, char32_t& Key) { KeyPress(Key); }

void TGridCell::EllipsisClick(TObject* Sender) {
  if (FColumn != nullptr && FColumn->CellBtnPressed.Assigned()) FColumn->CellBtnPressed(FColumn, this);
}

// The pick list also reports a choice when it merely loses the focus with an item's text in it
// (the grid moving it to another cell): only a text other than the cell's is a change.
void TGridCell::PickListChange(TObject* Sender) {
  if (!FIsModify && EditorText() == FCellText) return;
  if (IFileDataSet* Engine = BoundEngine(); Engine != nullptr && StateIs(*Engine, "Browse") && !StartEdit())
    return;
  FIsModify = true;
  CommitEdit();
  if (FColumn != nullptr && FColumn->CellComboBoxSelected.Assigned())
    FColumn->CellComboBoxSelected(FColumn, this);
}

// ---- Save prompt, mouse and resync --------------------------------------------------------------

// The answer redraws the window and may free this cell (a cancel drops the last row): after the
// question only what was taken before it is used.
bool TGridCell::SaveRecordPrompt(bool TakeTextOnly) {
  std::string Text;
  if (FIsModify) {
    Text = EditorText();
    FCellText = Text;
  }
  if (TakeTextOnly) return false;
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr) return false;
  const std::string Field = FColumn != nullptr ? FColumn->DataField() : std::string();
  // A key is written only into a record being inserted.
  const bool Modified = FIsModify && !KeyLocked();
  if (MessageDlg(SaveQuestion, mtConfirmation, mbYesNo) == mrYes) {
    if (Modified) Engine->SetFieldValue(Field, Text);
    Engine->Post();
    return true;
  }
  Engine->Cancel();
  return false;
}

// A post puts the saved record in its place in the key order: an edited record leaves its old
// place (Edited) and a new one comes in (Edited -1); the records between shift by one.
int TGridCell::AskSaveFollowing(int Target) {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr) return Target;
  const int Edited = StateIs(*Engine, "Insert") ? -1 : Engine->GetRecNo().ToInteger();
  if (!SaveRecordPrompt(false)) return Target;
  const int Posted = Engine->GetRecNo().ToInteger();
  if (Edited >= 1 && Target > Edited) --Target;
  if (Posted >= 1 && Target >= Posted) ++Target;
  return Target;
}

void TGridCell::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FIsTitleCell)
    TitleMouseDown(Button, Shift, X);
  else
    GoToCell();
}

void TGridCell::GoToCell() {
  if (FIsTitleCell) return;
  TQorFileDBGrid* G = Grid();
  if (G == nullptr) return;
  TQorFileDataSet* DataSet = BoundSource() != nullptr ? BoundSource()->DataSet() : nullptr;
  // Without a data set the other grids are neither synchronised nor re-anchored.
  TQorFileDataSource* Source = DataSet != nullptr ? BoundSource() : nullptr;
  TGridCell* Current = G->CurrentCell();
  if (DataSet != nullptr && DataSet->Active() && Current != nullptr && Current != this &&
      (StateIs(*DataSet->Engine(), "Edit") || StateIs(*DataSet->Engine(), "Insert"))) {
    if (Current->Row() == FRow) {
      Current->SaveRecordPrompt(true);
    } else {
      // The answer redraws the window around the saved record (and may free this cell): the
      // click goes on in the cell of the clicked record, brought back to the clicked row.
      const int AtCol = FCol;
      const int AtRow = FRow;
      const int Clicked = CellRecNo();
      const int Target = Current->AskSaveFollowing(Clicked);
      TGridCell* Again =
          Clicked >= 1 ? G->BringRecordIntoView(Target, AtCol, AtRow) : G->Columns()->GetCell(AtCol, AtRow);
      if (Again != nullptr) Again->GoToCell();
      return;
    }
  }
  G->ChangeCurrentCell(this);
  if (Source != nullptr) Source->SyncGridCells(G, FCol, FRow);
  {
    TComponentWatch Self(this);
    FocusCell(false);
    if (!Self.Alive()) return;
  }
  if (DataSet != nullptr && DataSet->Active() && !StateIs(*DataSet->Engine(), "Edit")) {
    IFileDataSet& Engine = *DataSet->Engine();
    // The cell's own record once more, now that the focus change is over.
    if (Engine.GetFiltered() == false) {
      if (FRecNo >= 0) {
        Engine.GotoRecNo(static_cast<int32_t>(FRecNo));
        Source->RefreshFieldControls();
      }
    } else if (FFilteredRecNo > 0) {
      Engine.GotoRecNo(static_cast<int32_t>(FFilteredRecNo));
      Source->RefreshFieldControls();
    }
    ResyncEngine();
  }
  if (Source != nullptr) {
    Source->KeepGridTops();
    Source->RefreshNavigators();
  }
}

bool TGridCell::DoTabKey(bool GoForward) {
  TQorFileDBGrid* G = Grid();
  if (FIsTitleCell || G == nullptr || FColumn == nullptr) return false;
  const int Col = FColumn->Index() + (GoForward ? 1 : -1);
  TGridCell* Target = Col >= 0 && Col < G->Columns()->Count() ? G->Columns()->GetCell(Col, FRow) : nullptr;
  if (Target != nullptr)
    Target->GoToCell();
  else
    G->SelectNextOutside(GoForward);
  return true;
}

void TGridCell::ResyncEngine() {
  if (TQorFileDBGrid* G = Grid()) G->ResyncEngine();
}

}  // namespace qf
