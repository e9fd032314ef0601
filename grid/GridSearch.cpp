// Searching a column by the start of its values: Ctrl+F in a cell, then typing into the search
// edit (the form's SearchEdit, or the grid's own over its lower right corner). Each change of the
// text moves to the first record of the view, in its order, whose field starts with the text;
// Enter and F3 go on to the next one (after the last, from the top again); Escape ends the search
// and gives the focus back to the current cell. When nothing matches, the grid says so and does
// not move. The engine finds the record (IFieldOrder::FindPrefix): by binary search in the field
// that orders the view, through that field's index in another, so a key costs the same on ten
// records as on ten million.
#include <algorithm>

#include "controls/QorFileDataSource.h"
#include "dataset/EngineState.h"
#include "dataset/QorFileDataSet.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/ComponentWatch.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/SysUtils.h"

namespace qf {

namespace {

// The grid's own search edit: named after the column it searches, and after the outcome when
// nothing matched, so that a screen reader tells both.
class TGridSearchEdit : public TEdit {
 public:
  TGridSearchEdit() : TEdit(nullptr) {}
  std::string AccessibleName() const override { return FName; }
  void SetName(const std::string& Value) {
    if (Value == FName) return;
    FName = Value;
    AccessibleChanged();
  }

 private:
  std::string FName;
};

constexpr int OwnSearchWidth = 200;
constexpr int OwnSearchHeight = 22;

}  // namespace

TColumnItem* TQorFileDBGrid::SearchColumn() const {
  if (FCurrentCell != nullptr && FCurrentCell->Column() != nullptr && !IsBlank(FCurrentCell->Column()->DataField()))
    return FCurrentCell->Column();
  for (int I = 0; I < FColumns->Count(); ++I)
    if (!IsBlank(FColumns->GetColumn(I)->DataField())) return FColumns->GetColumn(I);
  return nullptr;
}

TGridFindResult TQorFileDBGrid::FindInColumn(const std::string& Text, bool FindNext) {
  TColumnItem* Column = SearchColumn();
  IFileDataSet* Engine = BoundEngine();
  if (Column == nullptr || Engine == nullptr || !(Engine->GetActive() == true)) return gfCannotSearch;
  TComPtr<IFieldOrder> Order = FieldOrderOf(Engine);
  if (!Order) return gfCannotSearch;
  if (Text.empty()) return gfNotFound;
  const std::string Field = Column->DataField();
  const auto Find = [&] {
    const int Current = StateIs(*Engine, "Browse") ? Engine->GetRecNo().ToInteger() : 0;
    const int From = FindNext && Current >= 1 ? Current + 1 : 1;
    int Found = Order->FindPrefix(Field, Text, From);
    if (Found == 0 && From > 1) Found = Order->FindPrefix(Field, Text, 1);
    return Found;
  };
  int Found = Find();
  if (Found == 0) return gfNotFound;
  TComponentWatch Self(this);
  if (!StateIs(*Engine, "Browse")) {
    // What was typed into the record is settled before the search moves away from it; the post
    // may move records, so the search runs again on the view as it stands then.
    if (FCurrentCell != nullptr)
      FCurrentCell->AskSaveRecord(Found);
    else if (!FDataSource->SettleEditedRecord())
      return gfCannotSearch;
    if (!Self.Alive()) return gfCannotSearch;
    if (!StateIs(*Engine, "Browse")) return gfCannotSearch;
    Found = Find();
    if (Found == 0) return gfNotFound;
  }
  const int Col = std::max(0, Column->Index());
  const int Row = FCurrentCell != nullptr ? FCurrentCell->Row() : 0;
  TEdit* Edit = ActiveSearchEdit();
  const bool KeepFocus = Edit != nullptr && Edit->Focused();
  FSearchKeepsFocus = KeepFocus;
  try {
    GoToRecord(Found, Col, Row);
  } catch (...) {
    if (Self.Alive()) FSearchKeepsFocus = false;
    throw;
  }
  if (!Self.Alive()) return gfFound;
  FSearchKeepsFocus = false;
  return gfFound;
}

void TQorFileDBGrid::StartSearch() {
  if (FSearchEdit == nullptr && FOwnSearchEdit == nullptr && Parent() != nullptr) {
    FOwnSearchEdit = new TGridSearchEdit();
    // It lives in the grid's parent, which frees it when it goes first.
    FOwnSearchEdit->FreeNotification(this);
    FOwnSearchEdit->SetVisible(false);
    BindSearchEdit(*FOwnSearchEdit);
  }
  TEdit* Edit = ActiveSearchEdit();
  if (Edit == nullptr) return;
  if (Edit == FOwnSearchEdit) {
    // Over the grid's lower right corner, in the grid's parent, so that it does not scroll.
    FOwnSearchEdit->SetParent(Parent());
    FOwnSearchEdit->SetBounds(Left() + std::max(0, Width() - OwnSearchWidth - 20),
                              Top() + std::max(0, Height() - OwnSearchHeight - 4), OwnSearchWidth, OwnSearchHeight);
    FOwnSearchEdit->Show();
    FOwnSearchEdit->BringToFront();
    ShowSearchOutcome(gfFound, "");
  }
  if (Edit->CanFocus()) Edit->SetFocus();
  Edit->SelectAll();
}

void TQorFileDBGrid::EndSearch() {
  if (FOwnSearchEdit != nullptr && FOwnSearchEdit->Visible()) FOwnSearchEdit->Hide();
  if (FSearchStatus != nullptr) {
    FSearchStatus->SetCaption("");
    FSearchStatus->SetVisible(false);
  }
  if (FCurrentCell != nullptr)
    FCurrentCell->FocusCell(true);
  else if (CanFocus())
    SetFocus();
}

void TQorFileDBGrid::SetSearchEdit(TEdit* Value) {
  if (Value == FSearchEdit) return;
  if (FSearchEdit != nullptr) {
    FSearchEdit->RemoveFreeNotification(this);
    FSearchEdit->OnChange = nullptr;
    FSearchEdit->OnKeyDown = nullptr;
  }
  FSearchEdit = Value;
  if (Value == nullptr) return;
  Value->FreeNotification(this);
  if (FOwnSearchEdit != nullptr) FOwnSearchEdit->Hide();
  BindSearchEdit(*Value);
}

void TQorFileDBGrid::SetSearchStatus(TLabel* Value) {
  if (Value == FSearchStatus) return;
  if (FSearchStatus != nullptr) FSearchStatus->RemoveFreeNotification(this);
  FSearchStatus = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

void TQorFileDBGrid::BindSearchEdit(TEdit& Edit) {
  Edit.OnChange = [this](TObject*) { SearchTextChanged(); };
  Edit.OnKeyDown = [this, &Edit](TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
      Key = 0;
      EndSearch();
    } else if (Key == VK_RETURN || Key == VK_F3) {
      Key = 0;
      const std::string Text = Edit.Text();
      ShowSearchOutcome(FindInColumn(Text, true), Text);
    } else if (Key == 'F' && (Shift & ssCtrl) != 0) {
      Key = 0;
      Edit.SelectAll();
    }
  };
}

// Typing runs ahead of a search that redraws the window (which lets events run): a text changed
// meanwhile is searched for once the running search is done, so every key counts and none
// searches inside another.
void TQorFileDBGrid::SearchTextChanged() {
  if (FSearching) {
    FSearchTextWaits = true;
    return;
  }
  TComponentWatch Self(this);
  FSearching = true;
  try {
    do {
      FSearchTextWaits = false;
      TEdit* Edit = ActiveSearchEdit();
      if (Edit == nullptr) break;
      const std::string Text = Edit->Text();
      const TGridFindResult Result = Text.empty() ? gfFound : FindInColumn(Text, false);
      if (!Self.Alive()) return;
      ShowSearchOutcome(Result, Text);
    } while (FSearchTextWaits);
  } catch (...) {
    if (Self.Alive()) FSearching = false;
    throw;
  }
  FSearching = false;
}

void TQorFileDBGrid::ShowSearchOutcome(TGridFindResult Result, const std::string& Text) {
  const TColumnItem* Column = SearchColumn();
  const std::string Title = Column != nullptr ? Column->Title() : std::string();
  std::string Message;
  if (Result == gfNotFound && !Text.empty())
    Message = Tr("Nothing matches");
  else if (Result == gfCannotSearch)
    Message = Tr("Cannot search now");
  if (FSearchStatus != nullptr) {
    FSearchStatus->SetCaption(Message);
    FSearchStatus->SetVisible(!Message.empty());
  }
  if (auto* Own = dynamic_cast<TGridSearchEdit*>(FOwnSearchEdit)) {
    const std::string Name = Tr("Find in %1", {Title});
    Own->SetName(Message.empty() ? Name : Name + ": " + Message);
    Own->SetHint(Message);
    Own->SetShowHint(!Message.empty());
  }
}

}  // namespace qf
