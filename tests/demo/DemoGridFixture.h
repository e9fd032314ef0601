// The demo's customer grid as a person sees and drives it: its cells' texts, the background of a
// cell read from its pixels, clicks on cells and keys in the in-place editor, and the stored
// values read back through the program's engine.
#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid/GridCell.h"
#include "grid/GridEditors.h"
#include "tests/demo/DemoFixture.h"

using namespace qf;

// The grid's record bar, and the centre of one of its parts (the thumb, an arrow, the track beside
// the thumb).
inline QScrollBar* RecordBar(TQorFileDBGrid* G) {
  return WidgetOf(G)->findChild<QScrollBar*>("qf_dbar", Qt::FindDirectChildrenOnly);
}

inline QPoint PartOf(QScrollBar* Bar, QStyle::SubControl Part) {
  QStyleOptionSlider Option;
  Option.initFrom(Bar);
  Option.orientation = Bar->orientation();
  Option.minimum = Bar->minimum();
  Option.maximum = Bar->maximum();
  Option.sliderPosition = Bar->sliderPosition();
  Option.sliderValue = Bar->value();
  Option.singleStep = Bar->singleStep();
  Option.pageStep = Bar->pageStep();
  Option.upsideDown = Bar->invertedAppearance();
  Option.subControls = QStyle::SC_All;
  return Bar->style()->subControlRect(QStyle::CC_ScrollBar, &Option, Part, Bar).center();
}

class DemoGridFixture : public DemoFixture {
 protected:
  TQorFileDBGrid* Grid() const { return Form->QorFileDBGrid1; }
  TGridCell* Cell(int Col, int Row) const { return Grid()->Columns()->GetCell(Col, Row); }
  std::string Text(int Col, int Row) const { return Cell(Col, Row)->CellText(); }
  // The CustNo column from the top row down.
  std::string Keys() const {
    std::string S;
    for (int R = 0; R < Grid()->GetRowCount(); ++R) S += (R ? "|" : "") + Text(0, R);
    return S;
  }
  void ClickCell(int Col, int Row) {
    QWidget* W = WidgetOf(Cell(Col, Row));
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(W->width() - 4, W->height() / 2));
  }
  // The in-place editor that the current cell shows: the pick list or the edit.
  QWidget* EditWidget() const {
    return Grid()->InplaceComboBox()->Visible() ? WidgetOf(Grid()->InplaceComboBox())
                                                : WidgetOf(Grid()->InplaceEdit());
  }
  // Keys go to the grid's in-place edit, where the window's focus puts them.
  void Key(Qt::Key K) { QTest::keyClick(EditWidget(), K); }
  void Type(const char* Text) { QTest::keyClicks(EditWidget(), QString::fromUtf8(Text)); }
  // The background of a data cell, away from its text and frame.
  QRgb Background(int Col, int Row) const { return BackgroundOf(Grid(), Col, Row); }
  static QRgb BackgroundOf(TQorFileDBGrid* G, int Col, int Row) {
    QWidget* W = WidgetOf(G->Columns()->GetCell(Col, Row));
    return W->grab().toImage().pixel(W->width() - 3, 3);
  }
  static QRgb Rgb(TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }
  std::string Stored(const std::string& CustNo, const std::string& Field) {
    IFileDataSet& E = *Form->TbMain->Engine();
    for (int N = 1; N <= E.GetRecordCount().ToInteger(); ++N) {
      E.GotoRecNo(N);
      if (E.GetFieldValue("CustNo").ToString() == CustNo) return E.GetFieldValue(Field).ToString();
    }
    return "<missing " + CustNo + ">";
  }
  void Shot(const char* Name) {
    if (const char* Dir = std::getenv("QF_SCREENSHOT_DIR"))
      Form->SaveScreenshot(std::string(Dir) + "/" + Name + ".png");
  }
  void Import() {
    Click(Form->Button1);
    ASSERT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
    ClickNavigator(nbFirst);
  }
  std::vector<std::string> SortedNumbers(bool Descending = false) const {
    std::vector<std::string> S = Numbers;
    std::sort(S.begin(), S.end(), [&](auto& A, auto& B) {
      return Descending ? AsNumber(A) > AsNumber(B) : AsNumber(A) < AsNumber(B);
    });
    return S;
  }
  std::string FirstKeys(const std::vector<std::string>& S, size_t N) const {
    std::string R;
    for (size_t I = 0; I < N && I < S.size(); ++I) R += (I ? "|" : "") + S[I];
    return R;
  }
};
