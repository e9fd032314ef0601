// A cell painting itself. A title cell shows its column's title over the panel; a data cell
// fills itself with the background its row and column call for, frames itself in silver and
// shows its text. A data text wider than its column widens the cell, its title cell and the
// column's other cells, and moves the later columns right by the growth; a data cell whose text
// fits takes its title cell's width. After one repaint the widths are stable.
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/SysUtils.h"

namespace qf {

namespace {
constexpr TColor White = 16777215;
constexpr TColor AlternateRowColor = 14808540;
constexpr TColor FrameColor = 12632256;  // silver
constexpr int TitleMargin = 12;
constexpr int DataMargin = 5;
constexpr int TextInset = 2;

// x of a text w pixels wide in a cell Width pixels wide, for left (0), centre (1), right (2).
int AlignedX(int Alignment, int Width, int TextWidth) {
  switch (Alignment) {
    case 1:
      return Width / 2 - TextWidth / 2;
    case 2:
      return Width - TextWidth - TextInset;
    default:
      return TextInset;
  }
}
}  // namespace

void TGridCell::Paint() {
  if (FIsTitleCell)
    PaintTitle();
  else
    PaintData();
}

// A title wider than its cell widens the cell to the title and a margin, measured with the font
// that draws it; a title cell is never narrowed.
int TGridCell::FitTitleWidth() {
  if (!FIsTitleCell || FColumn == nullptr) return 0;
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const int W = C->TextWidth(FColumn->Title());
  if (W < Width()) return 0;
  const int Old = Width();
  SetWidth(W + TitleMargin);
  return Width() - Old;
}

int TGridCell::TextFitWidth() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  if (FIsTitleCell) return FColumn != nullptr ? C->TextWidth(FColumn->Title()) + TitleMargin : 0;
  return FCellText.empty() ? 0 : C->TextWidth(FCellText) + DataMargin;
}

// The columns fit their titles when they are laid out; a title that grows here all the same (its
// font changed) moves the later columns on, so that none covers it.
void TGridCell::PaintTitle() {
  if (const int Grown = FitTitleWidth(); Grown > 0) FColumn->ShiftFollowingColumns(Grown);
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const std::string Title = FColumn != nullptr ? FColumn->Title() : std::string();
  const int W = C->TextWidth(Title);
  TCustomPanel::Paint();
  if (IsBlank(Title) || FColumn == nullptr) return;
  const int H = C->TextHeight(Title);
  const int Y = Height() / 2 - H / 2;
  C->Brush()->SetStyle(bsClear);
  C->TextOut(AlignedX(FColumn->TitleAlign(), Width(), W), Y, Title);
  // The column that orders the view shows which way, at the title's right end.
  if (const int Order = Grid() != nullptr ? Grid()->ColumnOrder(FColumn) : 0; Order != 0) {
    const std::string Arrow = Order == 1 ? "\u25B2" : "\u25BC";
    C->TextOut(Width() - C->TextWidth(Arrow) - TextInset, Y, Arrow);
  }
  C->Brush()->SetStyle(bsSolid);
}

void TGridCell::PaintData() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  TColor Background = FColumn != nullptr && FColumn->UseColumnColor() ? FColumn->ColumnColor() : White;
  if ((FRow + 1) % 2 == 0) Background = AlternateRowColor;
  TQorFileDBGrid* G = Grid();
  if (G != nullptr && G->CurrentCell() != nullptr && FRow < G->GetRowCount() && G->CurrentCell()->Row() == FRow)
    Background = G->RecordFocusColor();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Background);
  C->Pen()->SetColor(FrameColor);

  const int W = C->TextWidth(FCellText);
  if (FColumn != nullptr) {
    const int TitleWidth = FColumn->TitleCell()->Width();
    if (W <= TitleWidth) {
      SetWidth(TitleWidth);
    } else if (W > Width()) {
      const int Grown = W + DataMargin;
      SetWidth(Grown);
      FColumn->ShiftFollowingColumns(Grown - TitleWidth);
      FColumn->TitleCell()->SetWidth(Grown);
      FColumn->SetCellsWidth(Grown);
    }
  }

  C->Rectangle(0, 0, Width(), Height());
  if (!FCellText.empty()) {
    const int H = C->TextHeight(FCellText);
    const int Y = Height() / 2 - H / 2;
    const int X = AlignedX(FColumn != nullptr ? FColumn->ColumnAlign() : 0, Width(), W);
    // Inside the frame the text's box is already filled with the background; a box that reaches
    // the frame fills over it, as it always did.
    const bool Filled = X >= 1 && Y >= 1 && X + W <= Width() - 1 && Y + H <= Height() - 1;
    if (Filled) C->Brush()->SetStyle(bsClear);
    C->TextOut(X, Y, FCellText);
    C->Brush()->SetStyle(bsSolid);
  }
  // The keyboard focus: a black ring with a white one inside, which shows on every background.
  if (G != nullptr && G->CurrentCell() == this && HoldsFocus()) {
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(0);
    C->Rectangle(0, 0, Width(), Height());
    C->Pen()->SetColor(White);
    C->Rectangle(1, 1, Width() - 1, Height() - 1);
    C->Brush()->SetStyle(bsSolid);
  }
}

TRect TGridCell::AlignRect() const {
  if (FIsTitleCell) return TCustomPanel::AlignRect();
  const TRect R = ClientRect();
  return Rect(R.Left + FocusFrameWidth, R.Top + FocusFrameWidth, R.Right - FocusFrameWidth, R.Bottom - FocusFrameWidth);
}

bool TGridCell::HoldsFocus() const {
  if (Focused()) return true;
  for (int I = 0; I < ControlCount(); ++I)
    if (auto* Child = dynamic_cast<TWinControl*>(Controls(I)); Child != nullptr && Child->Focused()) return true;
  return false;
}

void TGridCell::DoEnter() {
  TCustomPanel::DoEnter();
  Invalidate();
}

void TGridCell::DoExit() {
  TCustomPanel::DoExit();
  Invalidate();
}

}  // namespace qf
