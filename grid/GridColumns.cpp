/*
 * Defines the grid's columns and the cells they own. Each column keeps one title cell and a list
 * of data cells, places them side by side from the grid's left margin, and repaints or re-lays
 * them when a property is written. Widths flow from the title cell: SetColumnWidth and SetTitle
 * size it, the data cells copy its width, and each column's x is summed from the title widths
 * before it. Removing a column frees its cells and re-places the columns that remain. The property
 * table describes a column's settings by name for the class registry.
 */
#include "grid/GridColumns.h"

#include <algorithm>

#include "grid/GridCell.h"
#include "grid/GridEditors.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/SysUtils.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {
constexpr int DefaultColumnWidth = 64;
constexpr TColor DefaultTitleColor = 16243148;
// Upper bound applied only by FitColumnWidth; cells and SetColumnWidth are not limited by it.
constexpr int MaxFittedColumnWidth = 6000;
// Display name of a column whose title is blank, used exactly as written.
const char* const UnnamedColumn = "NewGrigColumn";

// Texts, the pick list and the events are stored only when they hold something.
TPropInfo StoredWhenNotEmpty(TPropInfo P) {
  // The getter is copied out so the lambda keeps its own copy after P is returned by value.
  auto Get = P.GetStr;
  // A property whose getter yields an empty string is left out of the stored form.
  P.IsStored = [Get](TPersistent& O) { return !Get(O).empty(); };
  return P;
}

// Exposes a colour getter and setter pair as an integer property, so both colour properties share
// one conversion.
TPropInfo ColourProperty(const std::string& Name, TColor (TColumnItem::*Get)() const,
                         void (TColumnItem::*Set)(TColor)) {
  // The colour is read through ColorToInt and written back with a cast from the stored integer.
  TPropInfo P = IntProperty<TColumnItem>(
      Name, [Get](TColumnItem& C) { return ColorToInt((C.*Get)()); },
      [Set](TColumnItem& C, int V) { (C.*Set)(static_cast<TColor>(V)); });
  return WithColorIdents(P);
}
}  // namespace

const TEnumInfo& ColumnEditStyleInfo() {
  // Built once on the first call and shared by every property that refers to it.
  static const TEnumInfo Info{"TColumnEditStyle", {"CES_None", "CES_PickList", "CES_Ellipsis"}};
  return Info;
}

const TEnumInfo& TitleAlignTypeInfo() {
  static const TEnumInfo Info{"TTitleAlignType", {"TA_Left", "TA_Center", "TA_Right"}};
  return Info;
}

const TEnumInfo& ColumnAlignTypeInfo() {
  static const TEnumInfo Info{"TColumnAlignType", {"CA_Left", "CA_Center", "CA_Right"}};
  return Info;
}

// ---- TColumnItem --------------------------------------------------------------------------------

const TClassInfo& TColumnItem::StaticClass() {
  // Built once, on the first call, by the lambda that follows.
  static const TClassInfo Info = [] {
    using C = TColumnItem;
    // TCollectionItem is given as the parent class; the property list is filled in below.
    TClassInfo I{"TColumnItem", &TCollectionItem::StaticClass(), {}, {}, {}};
    // The ordinal properties have no stored default: a stored column always lists them.
    I.Props = {
        StoredWhenNotEmpty(StringProperty<C>("ImeName", &C::ImeName, &C::SetImeName)),
        IntProperty<C>("ColumnWidth", &C::ColumnWidth, &C::SetColumnWidth),
        EnumProperty<C, TColumnAlignType>("ColumnAlign", ColumnAlignTypeInfo(), &C::ColumnAlign, &C::SetColumnAlign),
        ColourProperty("ColumnColor", &C::ColumnColor, &C::SetColumnColor),
        BoolProperty<C>("UseColumnColor", &C::UseColumnColor, &C::SetUseColumnColor),
        StoredWhenNotEmpty(StringProperty<C>("Title", &C::Title, &C::SetTitle)),
        EnumProperty<C, TTitleAlignType>("TitleAlign", TitleAlignTypeInfo(), &C::TitleAlign, &C::SetTitleAlign),
        ColourProperty("TitleColor", &C::TitleColor, &C::SetTitleColor),
        EnumProperty<C, TColumnEditStyle>("EditStyle", ColumnEditStyleInfo(), &C::EditStyle, &C::SetEditStyle),
        StringsProperty<C>("PickList", &C::PickList, &C::SetPickList),
        StoredWhenNotEmpty(StringProperty<C>("DataField", &C::DataField, &C::SetDataField)),
        EventProperty<C>("CellBtnPressed", &C::CellBtnPressed),
        EventProperty<C>("CellComboBoxSelected", &C::CellComboBoxSelected),
        EventProperty<C>("CellGetValue", &C::CellGetValue),
        EventProperty<C>("CellPickListInit", &C::CellPickListInit),
    };
    // Entry 9 is PickList; its stored test counts the list's lines instead of reading a string, so
    // it depends on PickList keeping that position in the list above.
    I.Props[9].IsStored = [](TPersistent& O) { return static_cast<C&>(O).PickList()->Count() > 0; };
    // Builds a column inside the given collection, which its constructor joins.
    I.CreateItem = [](TCollection* Collection) { return new TColumnItem(Collection); };
    return I;
  }();
  return Info;
}

TColumnItem::TColumnItem(TCollection* Collection) : TCollectionItem(Collection) {
  // With an empty title, BuildDisplayName below gives "NewGrigColumn".
  FImeName.clear();
  FColumnWidth = DefaultColumnWidth;
  FTitleColor = DefaultTitleColor;
  FDataCells = std::make_unique<TStringList>();
  FPickList = std::make_unique<TStringList>();
  SetDisplayName(BuildDisplayName());

  FTitleCell = new TGridCell(nullptr);
  FTitleCell->SetColor(DefaultTitleColor);
  FTitleCell->SetColumn(this);
  // Index is already this column's position, because the base constructor has added it to the
  // collection.
  FTitleCell->SetCol(Index());
  FTitleCell->SetRow(0);
  FTitleCell->SetIsTitleCell(true);
  FTitleCell->SetTop(1);
  // GetColumnLeft sums the title widths of the columns already present, so a new column lands
  // right after the last one.
  FTitleCell->SetLeft(GetColumnLeft());
  // Without a collection Grid gives nullptr, and the cell has no parent.
  FTitleCell->SetParent(Grid());
}

TColumnItem::~TColumnItem() {
  // The title cell goes first; the remaining columns are re-laid only after this column has left
  // the collection.
  delete FTitleCell;
  FTitleCell = nullptr;
  FPickList->Clear();
  FPickList.reset();
  for (int I = 0; I < FDataCells->Count(); ++I) {
    // The string list holds the cells as objects and does not free them, so each is deleted here
    // and its slot cleared.
    delete FDataCells->Objects(I);
    FDataCells->PutObject(I, nullptr);
  }
  FDataCells.reset();
  // Leave the collection now, so that the columns after this one move into its place.
  TGridColumns* Owner = Columns();
  // After this call Index and GetColumnLeft of the later columns no longer count this column, so
  // the re-lay below moves each of them left by its width.
  SetCollection(nullptr);
  if (Owner == nullptr) return;
  for (int I = 0; I < Owner->Count(); ++I) Owner->GetColumn(I)->RelayColumns();
}

TGridColumns* TColumnItem::Columns() const { return static_cast<TGridColumns*>(Collection()); }

TQorFileDBGrid* TColumnItem::Grid() const { return Columns() != nullptr ? Columns()->Grid() : nullptr; }

void TColumnItem::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TColumnItem*>(Source)) {
    // Only the fields are copied: no display name, title cell repaint or width change follows.
    FTitle = Other->FTitle;
    FEditStyle = Other->FEditStyle;
    return;
  }
  TCollectionItem::Assign(Source);
}

std::string TColumnItem::GetDisplayName() const {
  // The name is copied before the width is re-applied.
  const std::string Name = FDisplayName;
  // Asking for the name re-applies the width, which re-lays every column.
  const_cast<TColumnItem*>(this)->SetColumnWidth(FColumnWidth);
  return Name;
}

std::string TColumnItem::BuildDisplayName() const {
  if (IsBlank(FTitle)) return UnnamedColumn;
  // A title of Price gives "[ Price ]".
  return "[ " + FTitle + " ]";
}

// ---- Property writers ---------------------------------------------------------------------------

// The title cell fits its title at once, so that the columns after it are laid out beside the
// title as it is painted and the scroll range already holds it.
void TColumnItem::SetColumnWidth(int Value) {
  FColumnWidth = Value;
  int CellWidth = Value;
  if (FTitleCell != nullptr) {
    // The title cell is set to Value first, so that a title that fits leaves the column exactly
    // Value wide.
    FTitleCell->SetWidth(Value);
    // For example, Value 40 with a title 70 pixels wide makes the title cell 82 while FColumnWidth
    // stays 40.
    FTitleCell->FitTitleWidth();
    // The data cells follow the title cell's final width, not Value.
    CellWidth = FTitleCell->Width();
  }
  for (int I = 0; I < DataCellCount(); ++I) GetDataCell(I)->SetWidth(CellWidth);
  if (Columns() == nullptr) {
    // Without a collection there are no other columns, so only this one is placed.
    RelayColumns();
    return;
  }
  // Every column is re-placed, because any later column's x depends on this width.
  for (int I = 0; I < Columns()->Count(); ++I) Columns()->GetColumn(I)->RelayColumns();
}

void TColumnItem::RelayColumns() const {
  const int Left = GetColumnLeft();
  if (FTitleCell != nullptr) FTitleCell->SetLeft(Left);
  for (int I = 0; I < DataCellCount(); ++I) GetDataCell(I)->SetLeft(Left);
}

void TColumnItem::InvalidateDataCells() const {
  for (int I = 0; I < DataCellCount(); ++I) GetDataCell(I)->Invalidate();
}

void TColumnItem::SetColumnAlign(TColumnAlignType Value) {
  FColumnAlign = Value;
  InvalidateDataCells();
}

void TColumnItem::SetColumnColor(TColor Value) {
  FColumnColor = Value;
  InvalidateDataCells();
}

void TColumnItem::SetUseColumnColor(bool Value) {
  FUseColumnColor = Value;
  InvalidateDataCells();
}

void TColumnItem::SetTitle(const std::string& Value) {
  FTitle = Value;
  SetDisplayName(BuildDisplayName());
  if (FTitleCell == nullptr) return;
  FTitleCell->Invalidate();
  FTitleCell->AccessibleChanged();
  if (FTitleCell->FitTitleWidth() == 0) return;
  SetCellsWidth(FTitleCell->Width());
  if (Columns() == nullptr) return;
  // Only the later columns move; the columns before keep their x, which does not depend on this
  // title.
  for (int I = Index() + 1; I < Columns()->Count(); ++I) Columns()->GetColumn(I)->RelayColumns();
}

void TColumnItem::SetTitleAlign(TTitleAlignType Value) {
  FTitleAlign = Value;
  if (FTitleCell != nullptr) FTitleCell->Invalidate();
}

void TColumnItem::SetTitleColor(TColor Value) {
  FTitleColor = Value;
  if (FTitleCell != nullptr) FTitleCell->SetColor(Value);
}

void TColumnItem::SetPickList(TStrings* Value) {
  // The update bracket groups the copy into one change notification of the list.
  FPickList->BeginUpdate();
  FPickList->Assign(Value);
  FPickList->EndUpdate();
}

// ---- Geometry and data cells --------------------------------------------------------------------

int TColumnItem::GetColumnLeft() const {
  TQorFileDBGrid* G = Grid();
  // Without a grid the columns start at x 0.
  int Left = G != nullptr ? G->LeftMargin() : 0;
  if (Columns() == nullptr) return Left;
  const int Own = Index();
  for (int I = 0; I < Own; ++I) {
    TGridCell* Title = Columns()->GetColumn(I)->TitleCell();
    // Example: a left margin m and two earlier title cells of 64 and 80 give m + 144.
    if (Title != nullptr) Left += Title->Width();
  }
  return Left;
}

int TColumnItem::GetCellTop(int Row) const {
  // With a title cell at Top 1 and height 26, row 2 of 26-pixel rows starts at 27 + 52 = 79.
  int Top = FTitleCell->Top() + FTitleCell->Height();
  for (int I = 0; I < Row && I < DataCellCount(); ++I) Top += GetDataCell(I)->Height();
  return Top;
}

TGridCell* TColumnItem::GetDataCell(int Row) const {
  // With no data cells every Row, 0 included, gives nullptr.
  if (Row < 0 || Row > DataCellCount() - 1) return nullptr;
  return static_cast<TGridCell*>(FDataCells->Objects(Row));
}

void TColumnItem::AddDataCell() {
  // The count before adding, so the new cell's top sums the heights of all existing cells.
  const int Row = DataCellCount();
  auto* Cell = new TGridCell(nullptr);
  Cell->SetColumn(this);
  Cell->SetCol(Index());
  Cell->SetRow(Row);
  Cell->SetBounds(FTitleCell->Left(), GetCellTop(Row), FTitleCell->Width(), FTitleCell->Height());
  Cell->SetParent(Grid());
  FDataCells->AddObject("", Cell);
}

void TColumnItem::RemoveLastDataCell() {
  const int Count = DataCellCount();
  if (Count == 0) return;
  if (TQorFileDBGrid* G = Grid()) {
    // The three editors are taken off whatever cell holds them, so none of them stays a child of
    // the cell freed below.
    G->InplaceEdit()->SetParent(nullptr);
    G->InplaceComboBox()->SetParent(nullptr);
    G->EllipsisButton()->SetParent(nullptr);
  }
  TGridCell* Cell = GetDataCell(Count - 1);
  // The cell is detached from the column before it is freed.
  Cell->SetColumn(nullptr);
  delete Cell;
  // The slot is cleared before Delete so the list never holds a pointer to the freed cell.
  FDataCells->PutObject(Count - 1, nullptr);
  FDataCells->Delete(Count - 1);
}

void TColumnItem::SetCellsWidth(int Width) {
  for (int I = 0; I < DataCellCount(); ++I) GetDataCell(I)->SetWidth(Width);
}

void TColumnItem::ShiftFollowingColumns(int Delta) {
  if (Columns() == nullptr) return;
  for (int I = Index() + 1; I < Columns()->Count(); ++I) {
    TColumnItem* Next = Columns()->GetColumn(I);
    // A negative Delta moves the later columns left; widths are left alone.
    Next->FTitleCell->SetLeft(Next->FTitleCell->Left() + Delta);
    for (int R = 0; R < Next->DataCellCount(); ++R) {
      TGridCell* Cell = Next->GetDataCell(R);
      Cell->SetLeft(Cell->Left() + Delta);
    }
  }
}

void TColumnItem::FitColumnWidth(int Width) {
  // Example: a width of 64 fitted to 100 becomes 100, fitted to 50 stays 64, and fitted to 7000
  // becomes 6000.
  FColumnWidth = std::min(std::max(FColumnWidth, Width), MaxFittedColumnWidth);
}

// ---- TGridColumns -------------------------------------------------------------------------------

const TClassInfo& TGridColumns::StaticClass() {
  static const TClassInfo Info{"TGridColumns", &TOwnedCollection::StaticClass(), {}, {}, {}};
  return Info;
}

// The collection makes its items of class TColumnItem through that class's CreateItem.
TGridColumns::TGridColumns(TQorFileDBGrid* AGrid) : TOwnedCollection(AGrid, TColumnItem::StaticClass()) {}

// The columns go while this collection is still whole: each one re-lays those after it through
// the collection.
TGridColumns::~TGridColumns() { Clear(); }

// The collection creates its items through TColumnItem's CreateItem, so the cast holds.
TColumnItem* TGridColumns::Add() { return static_cast<TColumnItem*>(TCollection::Add()); }

TColumnItem* TGridColumns::GetColumn(int Index) const { return static_cast<TColumnItem*>(Items(Index)); }

TGridCell* TGridColumns::GetCell(int Col, int Row) const {
  // The column index is checked here; GetDataCell checks the row.
  if (Col < 0 || Col > Count() - 1) return nullptr;
  return GetColumn(Col)->GetDataCell(Row);
}

}  // namespace qf
