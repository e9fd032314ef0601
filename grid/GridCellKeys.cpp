// A data cell's keys: Up and Down move through the window and scroll the engine by one record at
// its edges, Home moves one column left, Enter walks from cell to cell (committing, and posting
// at the end of a row), and any other character starts an edit once the record on screen is
// known to be the engine's record. Keys reach here from the cell itself or from the in-place
// editor inside it; setting a character to 0 keeps it from the editor.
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
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/Utf8.h"

namespace qf {

namespace {
const char* const ChangedByOtherUser = "要修改的這筆資料已經被其他使用者修改過了!!\n\r準備更新目前最新資料!!";

}  // namespace

// The question is asked on the grid's current cell, which holds the editor and what was typed.
int TGridCell::AskSaveRecord(int Target) {
  TQorFileDBGrid* G = Grid();
  TGridCell* Asked = G->CurrentCell() != nullptr ? G->CurrentCell() : this;
  return Asked->AskSaveFollowing(Target);
}

void TGridCell::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (FIsTitleCell) return;
  TQorFileDBGrid* G = Grid();
  if (G == nullptr) return;
  // Ctrl+Tab leaves the grid at once (with Shift, backwards).
  if (Key == VK_TAB && (Shift & ssCtrl) != 0) {
    Key = 0;
    G->SelectNextOutside((Shift & ssShift) == 0);
    return;
  }
  // Ctrl+F (and F3) search the column; typing into a cell would start an edit instead.
  if ((Key == 'F' && (Shift & ssCtrl) != 0) || (Key == VK_F3 && Shift == 0)) {
    Key = 0;
    G->StartSearch();
    return;
  }
  {
    TComponentWatch Self(this);
    Application->ProcessMessages();
    if (!Self.Alive() || FColumn == nullptr) return;
  }
  if (G->CurrentCell() != nullptr) G->RepaintRow(G->CurrentCell()->Row());

  // The cell may go while the engine moves (its row removed by a redraw): everything needed
  // afterwards is taken now.
  TColumnItem* Column = FColumn;
  TQorFileDataSource* Source = BoundSource();
  IFileDataSet* Engine = BoundEngine();
  const int Col = FCol;
  const int Row = FRow;
  const auto AfterMove = [&] {
    if (Source == nullptr) return;
    Source->KeepGridTops();
    if (Engine != nullptr) G->ResyncEngine();
    Source->RefreshNavigators();
  };

  // One reading of the state serves both tests: the moves by record do nothing while a record is
  // inserted, and ask before they leave an edited one.
  const bool Arrow = Key == VK_UP || Key == VK_DOWN;
  const bool Page =
      Key == VK_PRIOR || Key == VK_NEXT || ((Key == VK_HOME || Key == VK_END) && (Shift & ssCtrl));
  const std::string State = (Arrow || Page) && Engine != nullptr ? Engine->GetState().ToString() : "";
  if (State == "Insert") return;
  if (Page) {
    if (Engine == nullptr) return;
    const int From = CellRecNo();
    if (Key == VK_PRIOR) MoveToRecord(From - TQorFileDBGrid::MaxWindowRows, Row);
    if (Key == VK_NEXT) MoveToRecord(From + TQorFileDBGrid::MaxWindowRows, Row);
    if (Key == VK_HOME) MoveToRecord(1, 0);
    if (Key == VK_END) MoveToRecord(Engine->GetRecordCount().ToInteger(), G->GetRowCount() - 1);
    return;
  }
  if (State == "Edit") {
    MoveToRecord(CellRecNo() + (Key == VK_UP ? -1 : 1), Row + (Key == VK_UP ? -1 : 1));
    return;
  }
  if (Key == VK_UP) {
    if (Row >= 1) {
      if (TGridCell* Target = Column->GetDataCell(Row - 1)) {
        G->ChangeCurrentCell(Target);
        Target->FocusCell(false);
      }
      if (Source != nullptr) Source->SyncGridCells(G, Col, Row - 1);
    } else if (Engine != nullptr) {
      Source->SyncGridCells(G, Col, 0);
      G->SetTopRecNo(-1);
      G->MarkEdgeMove();
      G->SetCurrentAtTop(true);
      G->SetCurrentAtBottom(false);
      Engine->Prior();
      TGridCell* Target = Column->GetDataCell(0);
      G->SetCurrentCell(Target);
      G->RepaintRow(0);
      if (Target != nullptr) Target->FocusCell(false);
    }
    AfterMove();
  } else if (Key == VK_DOWN) {
    if (Row + 1 <= Column->DataCellCount() - 1) {
      if (TGridCell* Target = Column->GetDataCell(Row + 1)) {
        G->ChangeCurrentCell(Target);
        Target->FocusCell(false);
      }
      if (Source != nullptr) Source->SyncGridCells(G, Col, Row + 1);
    } else if (Engine != nullptr) {
      Source->SyncGridCells(G, Col, Row);
      G->SetTopRecNo(-1);
      G->MarkEdgeMove();
      G->SetCurrentAtTop(false);
      G->SetCurrentAtBottom(true);
      Engine->Next();
      TGridCell* Target = Column->GetDataCell(Row);
      G->SetCurrentCell(Target);
      G->RepaintRow(Row);
      if (Target != nullptr) Target->FocusCell(false);
    }
    AfterMove();
  } else if (Key == VK_HOME) {
    if (Col < 1) return;
    if (TGridCell* Target = G->Columns()->GetCell(Col - 1, Row)) {
      G->ChangeCurrentCell(Target);
      Target->FocusCell(false);
    }
  }
}

// Leaving an edited record asks first, also at the window's edges, so that what was typed is never
// dropped without a word. The save redraws the window around the saved record, so the next record
// is found by its position in the view, not by the screen row it stood in. Every move is a jump
// to a position of the view, as quick on a million records as on a few.
void TGridCell::MoveToRecord(int To, int PreferredRow) {
  TQorFileDBGrid* G = Grid();
  TQorFileDataSource* Source = BoundSource();
  IFileDataSet* Engine = BoundEngine();
  if (G == nullptr || Source == nullptr || Engine == nullptr) return;
  const int Col = FCol;
  const int From = CellRecNo();
  To = std::clamp(To, 1, std::max(1, Engine->GetRecordCount().ToInteger()));
  // No record to move to (the view's first or last one): an edit goes on.
  if (From < 1 || To == From) return;
  const int Target = StateIs(*Engine, "Edit") ? AskSaveRecord(To) : To;
  G->GoToRecord(Target, Col, PreferredRow);
}

void TGridCell::KeyPress(char32_t& Key) {
  TQorFileDBGrid* G = Grid();
  if (FIsTitleCell || G == nullptr) return;
  // A character typed into a cell that holds the focus without being current (the window moved
  // under it) acts on the record the cell shows: the cell becomes current with its editor, as a
  // click makes it, and the character goes into that editor.
  if (Key >= 0x20 && Key != 0x7F && G->CurrentCell() != this) {
    const char32_t Typed = Key;
    Key = 0;
    TComponentWatch Self(this);
    GoToCell();
    if (!Self.Alive() || FColumn == nullptr || G->CurrentCell() != this) return;
    const auto Holds = [this](const TControl* Editor) {
      return Editor->Parent() == this && Editor->Visible();
    };
    if (!Holds(G->InplaceEdit()) && !Holds(G->InplaceComboBox())) return;
    char32_t Char = Typed;
    TypeKey(Char);
    // The editor was just placed with its caret after the cell's text.
    if (Char != 0) SetEditorText(EditorText() + Utf8Of(Char));
    return;
  }
  if (Key == VK_RETURN)
    EnterKey();
  else
    TypeKey(Key);
}

void TGridCell::EscapeKey() {
  TQorFileDBGrid* G = Grid();
  IFileDataSet* Engine = BoundEngine();
  if (G == nullptr || Engine == nullptr) return;
  if (EditorText() != FCellText) {
    SetEditorText(FCellText);
    // The cell stays changed only by what it took in before the editor opened.
    const std::string Field = Trim(FColumn->DataField());
    FIsModify = !Field.empty() && FCellText != Engine->GetFieldValue(Field).ToString();
    return;
  }
  // The cancel may free this cell (the grid drops its last row): only what was taken before it
  // is used afterwards.
  TQorFileDataSource* Source = BoundSource();
  Engine->Cancel();
  if (TGridCell* Current = G->CurrentCell()) Current->FocusCell(true);
  if (Source != nullptr) Source->RefreshNavigators();
}

void TGridCell::SetEditorText(const std::string& Text) {
  TQorFileDBGrid* G = Grid();
  if (FColumn->EditStyle() == CES_PickList) {
    TComboBox* Combo = G->InplaceComboBox();
    Combo->SetText(Text);
    Combo->SetSelStart(static_cast<int>(Utf8Length(Text)));
  } else {
    TEdit* Edit = G->InplaceEdit();
    Edit->SetText(Text);
    Edit->SetSelStart(static_cast<int>(Utf8Length(Text)));
  }
}

// Enter navigates in "Browse" and commits (posting at the end of a row) in "Insert" and "Edit";
// the character itself goes on to the editor.
void TGridCell::EnterKey() {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr) return;
  TQorFileDBGrid* G = Grid();
  TColumnItem* Column = FColumn;
  const int RowCount = Column->DataCellCount();
  const bool LastColumn = Column->Index() == G->Columns()->Count() - 1;
  const int NextCol = LastColumn ? 0 : FCol + 1;
  const int NextRow = LastColumn ? FRow + 1 : FRow;
  const bool Wrap = LastColumn;
  const auto FocusTarget = [G](TGridCell* Target, bool QuietMove) {
    if (Target == nullptr) return;
    G->ChangeCurrentCell(Target);
    Target->FocusCell(QuietMove);
  };

  if (StateIs(*Engine, "Browse")) {
    if (NextRow < RowCount) {
      TGridCell* Target = G->Columns()->GetCell(NextCol, NextRow);
      if (Wrap && G->OnRowAdvance.Assigned()) G->OnRowAdvance(G);
      FocusTarget(Target, Wrap);
    } else {
      if (G->OnRowWrap.Assigned()) G->OnRowWrap(G);
      FocusTarget(G->Columns()->GetCell(NextCol, 0), true);
    }
  }
  if (StateIs(*Engine, "Insert") || StateIs(*Engine, "Edit")) {
    CommitEdit();
    if (!Wrap) {
      FocusTarget(G->Columns()->GetCell(NextCol, FRow), true);
      return;
    }
    // The end of the row posts it; the post redraws the window around the saved record, which a
    // new key may have put anywhere in the order. The next cell is the first one of the record
    // after it; after the view's last record the focus stays on the saved record.
    const int Col = FCol;
    const int Row = FRow;
    if (G->OnRowAdvance.Assigned()) G->OnRowAdvance(G);
    Engine->Post();
    const int Posted = Engine->GetRecNo().ToInteger();
    const bool HasNext = Posted >= 1 && Posted < Engine->GetRecordCount().ToInteger();
    FocusTarget(G->BringRecordIntoView(HasNext ? Posted + 1 : Posted, HasNext ? 0 : Col, Row + 1), true);
  }
}

// Typing: the first character in "Browse" starts the engine's edit, after checking that nobody
// changed the record under the row; later ones only mark the cell modified. Every character, the
// first one too, then reaches the editor, which puts it where the person put the caret. Keys that
// put no character into the text (Escape closing a pick list, Ctrl+C, a Tab) start nothing;
// Backspace, Delete, pasting and cutting change the text, which EditorEdited hears.
void TGridCell::TypeKey(char32_t& Key) {
  TQorFileDBGrid* G = Grid();
  IFileDataSet* Engine = BoundEngine();
  if (G->IsReadOnly() || Engine == nullptr) return;
  if (!(Engine->GetDataReadOnly() == false)) return;
  const bool Browsing = StateIs(*Engine, "Browse");
  // Escape in an edited or inserted record undoes.
  if (!Browsing && Key == VK_ESCAPE) {
    Key = 0;
    EscapeKey();
    return;
  }
  if (Key < 0x20 || Key == 0x7F) return;
  if (KeyLocked()) {
    Key = 0;
    return;
  }
  // A record that another user changed takes no character: the row shows the stored values.
  if (Browsing && !StartEdit()) {
    Key = 0;
    return;
  }
  FIsModify = true;
}

bool TGridCell::StartEdit() {
  TQorFileDBGrid* G = Grid();
  IFileDataSet* Engine = BoundEngine();
  if (Engine->IsRecordChanged() == false && !G->RowDiffersFromRecord(FRow)) {
    Engine->Edit();
    return true;
  }

  FIsModify = false;
  TQorFileDataSource* Source = BoundSource();
  MessageDlg(ChangedByOtherUser, mtInformation, mbOKOnly);
  if (Engine->GetFiltered() == false) {
    if (TGridCell* Current = G->CurrentCell()) Current->FocusCell(true);
    // The row shows the stored values again, in the same window, instead of the stale ones.
    Source->KeepGridTops();
    Source->RefreshControls();
  } else {
    Engine->SetFiltered(false);
    Engine->SetFiltered(true);
  }
  // The redraw took the editors away: the current cell gets them back, so that its "..." button
  // stays while the edit and the pick list stay hidden.
  if (TGridCell* Current = G->CurrentCell()) Current->FocusCell(true);
  G->InplaceEdit()->Hide();
  G->InplaceComboBox()->Hide();
  return false;
}

}  // namespace qf
