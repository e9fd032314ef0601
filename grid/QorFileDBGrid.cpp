// The grid control: creation, binding to a data source, the column build, rows, the popup menu,
// removal notices and the posted row. The record window is GridWindow.cpp.
#include "grid/QorFileDBGrid.h"

#include <utility>

#include "controls/EngineProgressWindow.h"
#include "controls/QorFileDataSource.h"
#include "dataset/EngineState.h"
#include "dataset/QorFileDataSet.h"
#include "grid/GridAccessibleTable.h"
#include "grid/GridCell.h"
#include "grid/GridEditors.h"
#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {
// The grid's own background colour, also the default that StaticClass gives the published Color
// property.
constexpr TColor GridColor = 12632256;  // silver
// These defaults go into the fields in the constructor; the published RecordFocusColor and
// KeyFieldColor properties then read and write those fields through GridColourProperty.
constexpr TColor DefaultRecordFocusColor = 9632493;
constexpr TColor DefaultKeyFieldColor = 7923673;
constexpr int EllipsisFontSize = 4;

// Publishes a TColor getter and setter pair as an integer property: a read passes the colour
// through ColorToInt, a written integer is cast back to TColor, and WithColorIdents adds the
// colour identifiers to it.
TPropInfo GridColourProperty(const std::string& Name, TColor (TQorFileDBGrid::*Get)() const,
                             void (TQorFileDBGrid::*Set)(TColor)) {
  TPropInfo P = IntProperty<TQorFileDBGrid>(
      Name, [Get](TQorFileDBGrid& G) { return ColorToInt((G.*Get)()); },
      [Set](TQorFileDBGrid& G, int V) { (G.*Set)(static_cast<TColor>(V)); });
  return WithColorIdents(P);
}

// Clears FBuildingColumns on every way out of the column build.
class TBuildingColumnsGuard {
 public:
  explicit TBuildingColumnsGuard(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TBuildingColumnsGuard() { FFlag = false; }
  // Not copyable, since each copy's destructor would lower the shared flag again.
  TBuildingColumnsGuard(const TBuildingColumnsGuard&) = delete;
  TBuildingColumnsGuard& operator=(const TBuildingColumnsGuard&) = delete;

 private:
  bool& FFlag;
};
}  // namespace

// Built once, on the first call, by the function-local static; it lists the published properties
// with their defaults and a factory that makes a grid for a given owner.
const TClassInfo& TQorFileDBGrid::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TQorFileDBGrid;
    TClassInfo I{"TQorFileDBGrid", &TScrollingWinControl::StaticClass(), {}, {}, {}};
    I.Props = {
        CommonProp("Align", alNone),
        CommonProp("Font"),
        CommonProp("Color", ColorToInt(GridColor)),
        CommonProp("TabStop", 0),
        CommonProp("TabOrder"),
        ComponentProperty<C, TQorFileDataSource>("DataSource", &C::DataSource, &C::SetDataSource),
        CollectionProperty<C>("Columns", &C::Columns),
        BoolProperty<C>("IsReadOnly", &C::IsReadOnly, &C::SetIsReadOnly),
        GridColourProperty("RecordFocusColor", &C::RecordFocusColor, &C::SetRecordFocusColor),
        GridColourProperty("KeyFieldColor", &C::KeyFieldColor, &C::SetKeyFieldColor),
        ComponentProperty<C, TPopupMenu>("PopUpMenu", &C::PopUpMenu, &C::SetPopUpMenu),
        EventProperty<C>("OnGridPopUpMenuClick", &C::OnGridPopUpMenuClick),
        ComponentProperty<C, TEdit>("SearchEdit", &C::SearchEdit, &C::SetSearchEdit),
        ComponentProperty<C, TLabel>("SearchStatus", &C::SearchStatus, &C::SetSearchStatus),
    };
    I.CreateComponent = [](TComponent* AOwner) { return new TQorFileDBGrid(AOwner); };
    return I;
  }();
  return Info;
}

TQorFileDBGrid::TQorFileDBGrid(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetTabStop(false);
  SetColor(GridColor);
  SetWidth(460);
  SetHeight(310);
  // The collection gets the grid twice: once as its owner and once through SetGrid, both before
  // any column exists.
  FColumns = std::make_unique<TGridColumns>(this);
  FColumns->SetGrid(this);
  FAccessibleTable = std::make_unique<TGridAccessibleTable>(this);
  FLeftMargin = 5;
  FRecordFocusColor = DefaultRecordFocusColor;
  FKeyFieldColor = DefaultKeyFieldColor;
  // The three editors are made with no owner, so the grid frees them itself in the destructor.
  FInplaceEdit = new TGridInplaceEdit();
  FInplaceEdit->SetImeName("");
  FInplaceComboBox = new TGridInplaceComboBox();
  FInplaceComboBox->SetImeName("");
  FEllipsisButton = new TGridEllipsisButton();
  FEllipsisButton->Font()->SetName("MS Sans Serif");
  FEllipsisButton->Font()->SetStyle(0);
  FEllipsisButton->Font()->SetSize(EllipsisFontSize);
  FEllipsisButton->SetCaption("...");
  // -1 means no row is being edited.
  FEditRow = -1;
  FIsReadOnly = false;
  FBuildingColumns = false;
  FCurrentAtTop = false;
  FCurrentAtBottom = false;
  // The record bar is shown from the start, even while the grid has no rows.
  DrivenScrollBar()->SetVisible(true);
  DrivenScrollBar()->SetAccessibleName(Tr("Records"));
}

TQorFileDBGrid::~TQorFileDBGrid() {
  // Marks the component as going before anything is freed; DoTabInto checks csDestroying and then
  // refuses the focus.
  Destroying();
  // From here on the grid is no table to assistive technology.
  FAccessibleTable.reset();
  // Cleared before the cells are freed, so that CurrentCell never gives a freed cell.
  FCurrentCell = nullptr;
  // Leaves the registry, so the data source stops redrawing a grid that is being freed.
  if (FDataSource != nullptr) FDataSource->UnregisterDBGrid(this);
  // The editors go before the cells, so that none is still a child of a cell being freed.
  delete FInplaceEdit;
  FInplaceEdit = nullptr;
  delete FInplaceComboBox;
  FInplaceComboBox = nullptr;
  delete FEllipsisButton;
  FEllipsisButton = nullptr;
  delete FOwnSearchEdit;
  FOwnSearchEdit = nullptr;
  // Freeing the columns frees their cells; by now no editor has a cell as its parent.
  FColumns.reset();
}

// Example: a schema file "data/Clients.qsf" loses its folder and becomes "Clients.qsf", then loses
// its extension and becomes "Clients". A name such as ".cfg" keeps its dot, because the cut needs
// Dot > 0.
std::string TQorFileDBGrid::AccessibleName() const {
  if (!FAccessibleName.empty()) return FAccessibleName;
  if (FDataSource == nullptr || FDataSource->DataSet() == nullptr) return {};
  std::string Table = FDataSource->DataSet()->SchemaFileName();
  if (const size_t Slash = Table.find_last_of("/\\"); Slash != std::string::npos) Table.erase(0, Slash + 1);
  if (const size_t Dot = Table.rfind('.'); Dot != std::string::npos && Dot > 0) Table.erase(Dot);
  return Table;
}

// AccessibleChanged lets assistive technology read the new name.
void TQorFileDBGrid::SetAccessibleName(const std::string& Value) {
  FAccessibleName = Value;
  AccessibleChanged();
}

IFileDataSet* TQorFileDBGrid::BoundEngine() const {
  if (FDataSource == nullptr || FDataSource->DataSet() == nullptr) return nullptr;
  return FDataSource->DataSet()->Engine();
}

void TQorFileDBGrid::SetColumns(TGridColumns* Value) {
  // A null Value changes nothing, and assigning the grid's own collection to itself is skipped.
  if (Value != nullptr && Value != FColumns.get()) FColumns->Assign(Value);
}

// ---- Data source and the column build -----------------------------------------------------------

void TQorFileDBGrid::SetDataSource(TQorFileDataSource* Value) {
  // While loading, or when Value is the current source, the old registration and removal notice
  // stay as they are.
  if (!IsLoading() && Value != FDataSource && FDataSource != nullptr) {
    // Lowered so that the BuildColumns run for the new source is not refused.
    FBuildingColumns = false;
    FDataSource->UnregisterDBGrid(this);
    FDataSource->RemoveFreeNotification(this);
    // Columns are dropped only at design time; at run time the old columns stay, and BuildColumns
    // makes columns only when the collection is empty.
    if (IsDesigning()) DeleteAllColumns();
  }
  FDataSource = Value;
  if (Value != nullptr) {
    // With FreeNotification, Notification clears FDataSource when the source is freed.
    Value->FreeNotification(this);
    BuildColumns();
  }
}

void TQorFileDBGrid::DeleteAllColumns() {
  // Takes one data cell from the end of each column.
  for (int I = 0; I < FColumns->Count(); ++I) FColumns->GetColumn(I)->RemoveLastDataCell();
  // A current cell whose column link is now gone is forgotten.
  if (FCurrentCell != nullptr && FCurrentCell->Column() == nullptr) FCurrentCell = nullptr;
  while (FColumns->Count() > 0) {
    // Columns are deleted from the front, and the current cell is forgotten before its column
    // goes, so FCurrentCell never points into a freed column.
    if (FCurrentCell != nullptr && FCurrentCell->Column() == FColumns->GetColumn(0)) FCurrentCell = nullptr;
    FColumns->Delete(0);
  }
}

void TQorFileDBGrid::BuildColumns() {
  // A call made while a build runs returns at once; the guard keeps the flag raised until the
  // outer call ends.
  if (FBuildingColumns || FDataSource == nullptr) return;
  TBuildingColumnsGuard Building(FBuildingColumns);
  FCurrentAtTop = false;
  FCurrentAtBottom = false;
  bool WasOpen = false;
  bool OpenedHere = false;
  // Registers before the checks below, so the grid is in the registry even when nothing gets
  // built.
  FDataSource->RegisterDBGrid(this);
  TQorFileDataSet* DataSet = FDataSource->DataSet();
  if (DataSet == nullptr || DataSet->Engine() == nullptr) return;
  // Without an access user, or with neither an access file nor a schema, there is nothing to open.
  if (DataSet->AccessUser().empty() || (DataSet->AccessFile().empty() && DataSet->SchemaFileName().empty())) return;
  IFileDataSet& Engine = *DataSet->Engine();
  if (Engine.GetActive() == false) {
    // A data set that cannot open now is no error here: the columns come later.
    try {
      DataSet->SetActive(true);
      OpenedHere = true;
    } catch (const std::exception&) {
    }
  } else {
    WasOpen = true;
  }
  // A failed open leaves the engine inactive, and the build ends here with no columns; a later
  // call can still build them.
  if (!(Engine.GetActive() == true)) return;
  // Existing columns are kept: fields become columns only in an empty collection.
  if (FColumns->Count() == 0) BuildColumnsFromFields(Engine);
  // Rows are made only for a data set that was already open.
  if (WasOpen) SetRowCount(MaxWindowRows);
  // Puts back the state that was found: a data set opened only for the build is closed again, and
  // an open one has its controls redrawn so the new rows fill.
  if (OpenedHere)
    DataSet->SetActive(false);
  else if (WasOpen)
    FDataSource->RefreshControls();
}

void TQorFileDBGrid::BuildColumnsFromFields(IFileDataSet& Engine) {
  const int FieldCount = Engine.GetFieldCount().ToInteger();
  for (int I = 0; I < FieldCount; ++I) {
    const std::string Name = Engine.GetFieldName(static_cast<int32_t>(I)).ToString();
    TColumnItem* Column = FColumns->Add();
    // Key fields get the KeyFieldColor in force at this moment as their own column colour.
    if (Engine.IsKeyField(Name) == true) {
      Column->SetColumnColor(FKeyFieldColor);
      Column->SetUseColumnColor(true);
    }
    // A title already on the column is kept; only a blank title takes the field name.
    if (IsBlank(Column->Title())) Column->SetTitle(Name);
    Column->SetDataField(Name);
    const int Size = Engine.GetFieldSize(Column->DataField()).ToInteger();
    TGridCell* Title = Column->TitleCell();
    TCanvas* Canvas = Title->Canvas();
    // Measured in the title cell's font, so the width fits the title as it is painted.
    Canvas->SetFont(Title->Font());
    const int TitleWidth = Canvas->TextWidth(Column->Title());
    // Example: with "A" 7 px wide, a field size of 10 gives 70 px, which beats a 40 px title and
    // is used; a size of 3 gives 21 < 40, so the title wins with 48.
    const int LetterWidth = Canvas->TextWidth("A");
    // A field as wide as its size in "A" letters, or its title with a margin when that is wider.
    if (LetterWidth * Size < TitleWidth)
      Title->SetWidth(TitleWidth + 8);
    else
      Title->SetWidth(LetterWidth * Size);
    Column->FitColumnWidth(Title->Width());
  }
}

// ---- Rows ---------------------------------------------------------------------------------------

void TQorFileDBGrid::AddRow() {
  // Every column grows by one cell, which keeps the equal cell counts that GetRowCount depends on.
  for (int I = 0; I < FColumns->Count(); ++I) FColumns->GetColumn(I)->AddDataCell();
}

void TQorFileDBGrid::RemoveLastRow() {
  if (FColumns->Count() == 0 || FColumns->GetColumn(0)->DataCellCount() < 1) return;
  // The current cell must stay a live cell: one in the row that goes is forgotten.
  if (FCurrentCell != nullptr && FCurrentCell->Row() == GetRowCount() - 1) FCurrentCell = nullptr;
  for (int I = 0; I < FColumns->Count(); ++I) FColumns->GetColumn(I)->RemoveLastDataCell();
}

void TQorFileDBGrid::ClearFirstRow() {
  // Columns whose GetDataCell(0) gives nullptr are skipped.
  for (int I = 0; I < FColumns->Count(); ++I)
    if (TGridCell* Cell = FColumns->GetColumn(I)->GetDataCell(0)) Cell->ClearCell();
}

int TQorFileDBGrid::GetRowCount() const {
  // The first column speaks for all of them, since every column holds the same number of data
  // cells.
  return FColumns->Count() == 0 ? 0 : FColumns->GetColumn(0)->DataCellCount();
}

// Example: going from 4 rows to 10 makes six AddRow calls, and going from 10 to 3 makes seven
// RemoveLastRow calls. After any change every cell of rows 0 to N-1 is cleared, so no row shows a
// record until the next redraw.
void TQorFileDBGrid::SetRowCount(int N) {
  int Count = GetRowCount();
  if (Count == N) return;
  for (; Count > N; --Count) RemoveLastRow();
  for (; Count < N; ++Count) AddRow();
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnItem* Column = FColumns->GetColumn(I);
    for (int R = 0; R < N; ++R)
      if (TGridCell* Cell = Column->GetDataCell(R)) Cell->ClearCell();
  }
}

void TQorFileDBGrid::RepaintRow(int Row) {
  // The current row is repainted whenever it moves.
  AccessibleTableChanged();
  if (Row < 0 || Row > GetRowCount() - 1) return;
  for (int I = 0; I < FColumns->Count(); ++I)
    if (TGridCell* Cell = FColumns->GetColumn(I)->GetDataCell(Row)) Cell->Invalidate();
}

void TQorFileDBGrid::ChangeCurrentCell(TGridCell* Cell) {
  // The old row is read before the pointer moves. Example: a move from row 2 to row 5 repaints row
  // 2, then row 5; with no previous cell, only the new row is repainted.
  const int OldRow = FCurrentCell != nullptr ? FCurrentCell->Row() : -1;
  FCurrentCell = Cell;
  if (OldRow >= 0) RepaintRow(OldRow);
  if (Cell != nullptr) RepaintRow(Cell->Row());
}

void TQorFileDBGrid::HideEditors() {
  FInplaceEdit->Hide();
  FEllipsisButton->Hide();
  FInplaceComboBox->Hide();
}

int TQorFileDBGrid::FindRecordRow(int RecNo) const {
  // Compares the CellRecNo of each first-column cell; a negative RecNo never matches.
  if (FColumns->Count() == 0 || RecNo < 0) return -1;
  TColumnItem* First = FColumns->GetColumn(0);
  for (int R = 0; R < GetRowCount(); ++R)
    if (First->GetDataCell(R)->CellRecNo() == RecNo) return R;
  return -1;
}

int TQorFileDBGrid::FindCurrentRecordRow() {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || FColumns->Count() == 0) return -1;
  TColumnItem* First = FColumns->GetColumn(0);
  for (int R = 0; R < GetRowCount(); ++R) {
    TGridCell* Cell = First->GetDataCell(R);
    // Uses the cell's RecNo, or its FilteredRecNo when RecNo is -1, and compares it with the
    // engine's current record number, which is read again for each row.
    const int Number = Cell->RecNo() != -1 ? Cell->RecNo() : Cell->FilteredRecNo();
    if (Number == Engine->GetRecNo().ToInteger()) return R;
  }
  return -1;
}

bool TQorFileDBGrid::RowDiffersFromRecord(int Row) {
  // Only rows 0 to 9, the window's MaxWindowRows, are compared; any other row gives false.
  if (Row < 0 || Row > 9) return false;
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || !(Engine->GetActive() == true)) return false;
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnItem* Column = FColumns->GetColumn(I);
    if (Column->DataField().empty()) continue;
    TGridCell* Cell = Column->GetDataCell(Row);
    if (Cell == nullptr) continue;
    // Each cell is compared with the engine's current record, whichever record the row shows;
    // columns with no field or no cell in Row are skipped, and the first mismatch gives true.
    if (!(Engine->GetFieldValue(Column->DataField()) == TEngineValue(Cell->CellText()))) return true;
  }
  return false;
}

void TQorFileDBGrid::TitleClicked(TColumnItem* Column) {
  TQorFileDataSet* DataSet = FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
  if (Column == nullptr || IsBlank(Column->DataField()) || DataSet == nullptr || !DataSet->Active()) return;
  // An engine without field orders leaves the click with no effect.
  if (!FieldOrderOf(DataSet->Engine())) return;
  // The first order by a field on a big table makes its index, which takes a while.
  TEngineProgressWindow Progress;
  try {
    // The order cycles per click: 0 (not by this field) goes to ascending, 1 goes to descending,
    // and 2 goes back to key order.
    switch (ColumnOrder(Column)) {
      case 0:
        // Only while the view is still in key order is that order's direction saved, for the third
        // click to restore.
        if (DataSet->OrderField().empty()) FKeyOrderDesc = DataSet->OrderByDesc();
        DataSet->SetViewOrder(Column->DataField(), false);
        break;
      case 1:
        DataSet->SetViewOrder(Column->DataField(), true);
        break;
      default:
        DataSet->SetViewOrder("", FKeyOrderDesc);
        break;
    }
  } catch (const EAbort&) {
    // The person stayed with the record being edited: the order stays as it was.
  }
  // Every title is repainted, since the column the view was ordered by before may have changed
  // too.
  for (int I = 0; I < FColumns->Count(); ++I)
    if (TGridCell* Title = FColumns->GetColumn(I)->TitleCell()) Title->Invalidate();
}

int TQorFileDBGrid::ColumnOrder(const TColumnItem* Column) const {
  TQorFileDataSet* DataSet = FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
  if (Column == nullptr || IsBlank(Column->DataField()) || DataSet == nullptr || !DataSet->Active()) return 0;
  // Field names are compared without regard to letter case.
  if (!SameText(DataSet->OrderField(), Column->DataField())) return 0;
  return DataSet->OrderByDesc() ? 2 : 1;
}

void TQorFileDBGrid::ScrollToLeftEdge() {
  if (FColumns->Count() == 0) return;
  TGridCell* Cell = FColumns->GetColumn(0)->GetDataCell(0);
  if (Cell == nullptr) return;
  // Brings the first data cell into view, then scrolls one pixel at a time until its left edge
  // reaches FLeftMargin.
  ScrollInView(Cell);
  while (Cell->Left() < FLeftMargin) ScrollBy(1, 0);
}

// ---- Popup menu, mouse and removal notices ------------------------------------------------------

void TQorFileDBGrid::SetPopUpMenu(TPopupMenu* Value) {
  // The old menu's removal notice is dropped only when a different menu replaces it.
  if (FPopUpMenu != nullptr && FPopUpMenu != Value) FPopUpMenu->RemoveFreeNotification(this);
  FPopUpMenu = Value;
  if (Value == nullptr) return;
  Value->FreeNotification(this);
  TMenuItem* Items = Value->Items();
  // The handler captures this grid, so these items call it until their OnClick is set again.
  for (int I = 0; I < Items->Count(); ++I) Items->Items(I)->OnClick = [this](TObject* Sender) { PopUpMenuItemClick(Sender); };
  // The editors carry the same menu as the grid.
  FInplaceEdit->SetPopupMenu(Value);
  FInplaceComboBox->SetPopupMenu(Value);
  FEllipsisButton->SetPopupMenu(Value);
}

void TQorFileDBGrid::PopUpMenuItemClick(TObject* Sender) {
  if (Sender == nullptr || !OnGridPopUpMenuClick.Assigned()) return;
  // A Sender that is not a menu item still fires the event, with an empty caption.
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  OnGridPopUpMenuClick(Sender, Item != nullptr ? Item->Caption() : std::string());
}

void TQorFileDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbRight || FPopUpMenu == nullptr) return;
  // Popup takes screen coordinates, and X and Y are client ones.
  const TPoint Where = ClientToScreen(TPoint{X, Y});
  FPopUpMenu->SetPopupComponent(this);
  FPopUpMenu->Popup(Where.X, Where.Y);
}

// The move starts from the current cell, or from the first row when no row is current; while a
// record is inserted the wheel does nothing, and it is not handed on to scroll the grid instead.
bool TQorFileDBGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, int X, int Y) {
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || !(Engine->GetActive() == true) || GetRowCount() == 0) return false;
  if (StateIs(*Engine, "Insert")) return true;
  TGridCell* From = FCurrentCell != nullptr ? FCurrentCell : FColumns->GetCell(0, 0);
  if (From == nullptr) return false;
  // Example: two turns of 60 add up to one notch; a delta of +120 moves back 3 records, because a
  // positive delta lowers the record number. -180 gives -1 notch and keeps -60, since the division
  // keeps the sign.
  FWheelDelta += WheelDelta;
  const int Notches = FWheelDelta / 120;
  if (Notches == 0) return true;
  FWheelDelta -= Notches * 120;
  // The moving cell's own row is the preferred row, so the cell keeps its place in the window.
  From->MoveToRecord(From->CellRecNo() - Notches * WheelRecords, From->Row());
  return true;
}

bool TQorFileDBGrid::DoTabInto(TWinControl* Target, bool GoForward) {
  // No focus is taken while the grid is being destroyed.
  if ((ComponentState() & csDestroying) != 0) return false;
  if (FCurrentCell != nullptr) {
    FCurrentCell->FocusCell(true);
    return true;
  }
  IFileDataSet* Engine = BoundEngine();
  if (Engine == nullptr || !(Engine->GetActive() == true) || GetRowCount() == 0) return false;
  // Without a current cell, the engine's current record goes to row 0, column 0.
  GoToRecord(Engine->GetRecNo().ToInteger(), 0, 0);
  return true;
}

void TQorFileDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  // The base class hears of the removal first.
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent == nullptr) return;
  if (AComponent == FDataSource) FDataSource = nullptr;
  if (AComponent == FSearchEdit) FSearchEdit = nullptr;
  if (AComponent == FSearchStatus) FSearchStatus = nullptr;
  if (AComponent == FOwnSearchEdit) FOwnSearchEdit = nullptr;
  if (AComponent == FPopUpMenu) {
    FPopUpMenu = nullptr;
    FInplaceEdit->SetPopupMenu(nullptr);
    FInplaceComboBox->SetPopupMenu(nullptr);
    FEllipsisButton->SetPopupMenu(nullptr);
  }
  for (TControl* Editor : {static_cast<TControl*>(FInplaceEdit), static_cast<TControl*>(FInplaceComboBox),
                           static_cast<TControl*>(FEllipsisButton)}) {
    // An editor whose parent was the removed component is hidden and unparented, so it no longer
    // refers to that component.
    if (Editor != nullptr && Editor->Parent() == AComponent) {
      Editor->Hide();
      Editor->SetParent(nullptr);
    }
  }
}

// ---- The row that the data set posts ------------------------------------------------------------

int TQorFileDBGrid::PostedColumnCount() const { return FColumns->Count(); }

// Has no range check: Col must be below PostedColumnCount.
std::string TQorFileDBGrid::PostedColumnField(int Col) const { return FColumns->GetColumn(Col)->DataField(); }

bool TQorFileDBGrid::PostedCell(int Col, int Row, std::string& CellText, bool& IsModify) const {
  TGridCell* Cell = FColumns->GetCell(Col, Row);
  // A missing cell reports false and leaves CellText and IsModify untouched.
  if (Cell == nullptr) return false;
  // What is still being typed in the cell is part of the post too, as if Enter had committed it;
  // otherwise a post from the navigator would drop it silently.
  const TControl* Editor = Cell->Column()->EditStyle() == CES_PickList ? static_cast<TControl*>(FInplaceComboBox)
                                                                        : static_cast<TControl*>(FInplaceEdit);
  // The editor's text goes into the cell first only when the editor chosen for this column's edit
  // style sits in this very cell and is visible.
  if (Cell->IsModify() && Editor->Parent() == Cell && Editor->Visible()) Cell->StoreCellText(Cell->EditorText());
  CellText = Cell->CellText();
  IsModify = Cell->IsModify();
  return true;
}

}  // namespace qf
