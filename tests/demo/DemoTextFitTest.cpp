// Every text of the demo's main form is drawn whole: no label, button, group title, radio item,
// edit, grid column title or grid cell cuts off a part of its text, as a person would see it on
// screen.
//
// Labels are drawn by the toolkit itself, so they are checked on their pixels: the label is
// rendered offscreen and the ink of its text must be as tall as the same text drawn with the same
// font where nothing limits it, and it must not run into the label's right edge. The grid's cells
// draw themselves too and are checked the same way, on the grid as a whole once painting has
// settled their widths, so that a title covered by the next column counts as cut. The standard
// widgets lay their text out in the rectangle that the platform's style gives it; there the text's
// extent, measured with the widget's font (the fallback font of the Chinese characters
// included), must fit that rectangle.
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

#include "grid/GridCell.h"
#include "tests/demo/DemoFixture.h"

using namespace qf;

namespace {

struct TInk {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;  // inclusive; -1 when there is none
  bool Empty() const { return Left < 0; }
  int Width() const { return Empty() ? 0 : Right - Left + 1; }
  int Height() const { return Empty() ? 0 : Bottom - Top + 1; }
};

int Distance(QRgb A, QRgb B) {
  return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) + std::abs(qBlue(A) - qBlue(B));
}

// The pixels at least 40% of the way from Background to Pen: the same share of a glyph's
// smoothed edge counts whatever the colours.
TInk InkOf(const QImage& Image, QRgb Background, QRgb Pen) {
  const int Threshold = std::max(1, Distance(Background, Pen) * 2 / 5);
  TInk I;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      if (Distance(Image.pixel(X, Y), Background) < Threshold) continue;
      if (I.Empty()) {
        I = {X, Y, X, Y};
      } else {
        I.Left = std::min(I.Left, X);
        I.Right = std::max(I.Right, X);
        I.Top = std::min(I.Top, Y);
        I.Bottom = std::max(I.Bottom, Y);
      }
    }
  return I;
}

// The ink of Text in Font where nothing limits it: black on white, far from every edge.
TInk FreeInk(const QFont& Font, const QString& Text) {
  QFontMetrics M(Font);
  QImage Image(M.horizontalAdvance(Text) + 80, M.height() * 3 + 40, QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  P.setFont(Font);
  P.setPen(Qt::black);
  P.drawText(QPointF(40, M.height() + 20 + M.ascent()), Text);
  P.end();
  return InkOf(Image, qRgb(255, 255, 255), qRgb(0, 0, 0));
}

// The rectangle a text of Font takes when the platform lays it out on one line.
QSize LaidOut(const QFont& Font, const QString& Text) {
  return QFontMetrics(Font)
      .boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, Text)
      .size();
}

void CollectControls(TWinControl* Parent, std::vector<TControl*>& Out) {
  for (int I = 0; I < Parent->ControlCount(); ++I) {
    TControl* C = Parent->Controls(I);
    Out.push_back(C);
    if (auto* W = dynamic_cast<TWinControl*>(C)) CollectControls(W, Out);
  }
}

}  // namespace

class DemoTextFitTest : public DemoFixture {
 protected:
  void CheckLabel(TLabel* Label) {
    QWidget* W = WidgetOf(Label);
    const QString Text = ToQString(Label->Caption());
    if (Text.trimmed().isEmpty()) return;
    const QImage Shot = W->grab().toImage();
    const QRgb Background = ToQColor(Label->Color()).rgb();
    const TInk Drawn = InkOf(Shot, Background, ToQColor(Label->Font()->Color()).rgb());
    const TInk Free = FreeInk(ToQFont(*Label->Font()), Text);
    const std::string Where = Label->Name() + " \"" + Label->Caption() + "\" " +
                              std::to_string(Label->Width()) + "x" + std::to_string(Label->Height());
    ++Checked;
    ASSERT_FALSE(Drawn.Empty()) << Where << ": nothing drawn";
    EXPECT_EQ(Drawn.Height(), Free.Height()) << Where << ": the text's ink is cut at its top or bottom";
    EXPECT_LT(Drawn.Right, Shot.width() - 1) << Where << ": the text runs into the right edge";
    EXPECT_GE(Drawn.Top, 0);
  }

  void CheckWidget(TControl* Control) {
    QWidget* W = WidgetOf(Control);
    if (W == nullptr || !W->isVisible()) return;
    const std::string Where = Control->Name() + " (" + Control->ClassName() + ")";
    auto Fits = [&](const QString& Text, const QRect& Room, const char* What) {
      if (Text.trimmed().isEmpty()) return;
      ++Checked;
      const QSize Need = LaidOut(W->font(), Text);
      EXPECT_LE(Need.width(), Room.width())
          << Where << " " << What << " \"" << Text.toStdString() << "\" is cut at the side";
      EXPECT_LE(Need.height(), Room.height())
          << Where << " " << What << " \"" << Text.toStdString() << "\" is cut at the top or bottom";
    };
    if (auto* B = qobject_cast<QPushButton*>(W)) {
      QStyleOptionButton O;
      O.initFrom(B);
      O.text = B->text();
      Fits(B->text(), B->style()->subElementRect(QStyle::SE_PushButtonContents, &O, B), "caption");
    } else if (auto* R = qobject_cast<QRadioButton*>(W)) {
      QStyleOptionButton O;
      O.initFrom(R);
      O.text = R->text();
      Fits(R->text(), R->style()->subElementRect(QStyle::SE_RadioButtonContents, &O, R), "item");
    } else if (auto* G = qobject_cast<QGroupBox*>(W)) {
      QStyleOptionGroupBox O;
      O.initFrom(G);
      O.text = G->title();
      O.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      O.textAlignment = G->alignment();
      Fits(G->title(), G->style()->subControlRect(QStyle::CC_GroupBox, &O, QStyle::SC_GroupBoxLabel, G),
           "title");
    } else if (auto* E = qobject_cast<QLineEdit*>(W)) {
      // An edit scrolls a long text sideways; only its height must hold the line.
      QStyleOptionFrame O;
      O.initFrom(E);
      const QRect Room = E->style()->subElementRect(QStyle::SE_LineEditContents, &O, E);
      const QString Text = E->text().isEmpty() ? QStringLiteral("Xg") : E->text();
      ++Checked;
      EXPECT_LE(LaidOut(W->font(), Text).height(), Room.height() + 2)
          << Where << " text \"" << Text.toStdString() << "\" is cut at the top or bottom";
    }
  }

  // The cell's text (its column's title for a title cell) as it shows in Grid, a picture of the
  // whole grid: inside the cell's one-pixel frame, the ink must be as wide and as tall as the same
  // text drawn where nothing limits it, and must not run into the frame.
  void CheckGridCell(const QImage& Grid, TGridCell* Cell) {
    const std::string Text = Cell->IsTitleCell() ? Cell->Column()->Title() : Cell->CellText();
    if (ToQString(Text).trimmed().isEmpty()) return;
    QWidget* W = WidgetOf(Cell);
    const QRect Inside =
        QRect(W->mapTo(WidgetOf(Form->QorFileDBGrid1), QPoint(0, 0)), W->size()).adjusted(1, 1, -1, -1);
    const QImage Shot = Grid.copy(Inside);
    // Away from the text, which sits on the cell's middle line.
    const QRgb Background = Shot.pixel(Shot.width() - 2, 1);
    const TInk Drawn = InkOf(Shot, Background, ToQColor(Cell->Font()->Color()).rgb());
    const TInk Free = FreeInk(ToQFont(*Cell->Font()), ToQString(Text));
    const std::string Where = (Cell->IsTitleCell() ? "title" : "row " + std::to_string(Cell->Row())) +
                              " of " + Cell->Column()->DataField() + " \"" + Text + "\" " +
                              std::to_string(Cell->Width()) + " wide";
    ++Checked;
    ASSERT_FALSE(Drawn.Empty()) << Where << ": nothing drawn";
    EXPECT_EQ(Drawn.Width(), Free.Width()) << Where << ": the text is cut at a side";
    EXPECT_EQ(Drawn.Height(), Free.Height()) << Where << ": the text is cut at its top or bottom";
    EXPECT_GT(Drawn.Left, 0) << Where << ": the text runs into the left edge";
    EXPECT_LT(Drawn.Right, Shot.width() - 1) << Where << ": the text runs into the right edge";
  }

  int Checked = 0;
};

TEST_F(DemoTextFitTest, NoTextOfTheMainFormIsCut) {
  Start();
  Click(Form->Button1);  // records in the grid, the bound edit and the count
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  std::vector<TControl*> Controls;
  CollectControls(Form.get(), Controls);
  for (TControl* C : Controls) {
    if (auto* L = dynamic_cast<TLabel*>(C)) {
      if (L->Visible()) CheckLabel(L);
    } else {
      CheckWidget(C);
    }
  }
  // The labels of the filter box and of the panel, the buttons, the radio items, the group titles,
  // the edits and the navigator's shown buttons were all looked at.
  EXPECT_GE(Checked, 25);
  if (const char* Shot = std::getenv("QF_DEMO_TEST_SCREENSHOT")) Form->SaveScreenshot(Shot);
}

TEST_F(DemoTextFitTest, AutoSizedLabelsGrowToTheirText) {
  Start();
  for (TLabel* L : {Form->Label5, Form->Lb_30073719, Form->Label1, Form->Label2}) {
    ASSERT_TRUE(L->AutoSize()) << L->Name();
    const TInk Free = FreeInk(ToQFont(*L->Font()), ToQString(L->Caption()));
    EXPECT_GE(L->Width(), Free.Width()) << L->Name();
    EXPECT_GE(L->Height(), Free.Height()) << L->Name();
  }
  // A longer count widens its label.
  const int Narrow = Form->Label2->Width();
  Form->Label2->SetCaption("123456");
  EXPECT_GT(Form->Label2->Width(), Narrow);
  CheckLabel(Form->Label2);
}

TEST_F(DemoTextFitTest, NoTitleOrShownCellOfTheGridIsCut) {
  Start();
  Click(Form->Button1);  // the sample records in the grid
  ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  TQorFileDBGrid* Grid = Form->QorFileDBGrid1;
  ASSERT_EQ(Grid->GetRowCount(), 10);
  // A window wide enough for every column: the cells are painted where a person would scroll to
  // them, and the widths that painting gives them have settled.
  Form->SetBounds(Form->Left(), Form->Top(), 2400, Form->Height());
  for (int I = 0; I < 3; ++I) Application->ProcessMessages();
  ASSERT_GE(Grid->ClientWidth(), Grid->HorzScrollBar()->Range()) << "the grid is not shown whole";
  const QImage Image = WidgetOf(Grid)->grab().toImage();
  if (const char* Shot = std::getenv("QF_DEMO_TEST_GRID_SCREENSHOT")) Image.save(Shot);
  for (int C = 0; C < Grid->Columns()->Count(); ++C) {
    TColumnItem* Column = Grid->Columns()->GetColumn(C);
    CheckGridCell(Image, Column->TitleCell());
    for (int R = 0; R < Column->DataCellCount(); ++R) CheckGridCell(Image, Column->GetDataCell(R));
  }
  // 13 titles, and the sample customers' values in ten rows, where the second address and some
  // fax numbers and states are empty.
  EXPECT_GE(Checked, 13 + 10 * 11);
}
