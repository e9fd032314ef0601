#include <QFontMetrics>
#include <QHash>
#include <QStaticText>

#include <string>
#include <unordered_map>

#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TCanvas::StaticClass() {
  static const TClassInfo Info{"TCanvas", &TPersistent::StaticClass(), {}, {}, {}};
  return Info;
}

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {}

TCanvas::~TCanvas() = default;

namespace {

// Measuring a text shapes it anew on every call, and painting asks for the same few texts (the
// cells of a grid) over and over: the platform font, its metrics and the widths measured with it
// are kept per font description for the program's life, at most WidthsPerFont widths per font.
struct TFontEntry {
  explicit TFontEntry(const QFont& F) : Font(F), Metrics(F) {}
  QFont Font;
  QFontMetrics Metrics;
  QHash<QString, int> Widths;
  // Texts laid out once for drawing: a grid that scrolls by a row draws most of its texts again.
  QHash<QString, QStaticText> Layouts;
};

constexpr qsizetype WidthsPerFont = 4096;
constexpr qsizetype LayoutsPerFont = 2048;

TFontEntry& EntryOf(const TFont& Font) {
  // Kept past the end of the program's platform objects: never freed.
  static auto& Entries = *new std::unordered_map<std::string, TFontEntry>;
  // A paint measures and draws many texts in one font: the entry found last is asked first,
  // without building its key (entries never move or go).
  struct TLast {
    std::string Name;
    int Height = 0;
    long long Style = 0;
    TFontEntry* Entry = nullptr;
  };
  static auto& Last = *new TLast;
  if (Last.Entry != nullptr && Last.Height == Font.Height() && Last.Style == static_cast<long long>(Font.Style()) &&
      Last.Name == Font.Name())
    return *Last.Entry;
  std::string Key = Font.Name();
  Key += '\x1f';
  Key += std::to_string(Font.Height());
  Key += '\x1f';
  Key += std::to_string(static_cast<long long>(Font.Style()));
  auto It = Entries.find(Key);
  if (It == Entries.end()) It = Entries.emplace(std::move(Key), TFontEntry(ToQFont(Font))).first;
  Last.Name = Font.Name();
  Last.Height = Font.Height();
  Last.Style = static_cast<long long>(Font.Style());
  Last.Entry = &It->second;
  return It->second;
}

const QFontMetrics& MetricsOf(const TFont& Font) { return EntryOf(Font).Metrics; }

int WidthOf(TFontEntry& E, const QString& Text) {
  auto It = E.Widths.constFind(Text);
  if (It != E.Widths.cend()) return *It;
  if (E.Widths.size() >= WidthsPerFont) E.Widths.clear();
  const int W = E.Metrics.horizontalAdvance(Text);
  E.Widths.insert(Text, W);
  return W;
}

int WidthOf(const TFont& Font, const QString& Text) { return WidthOf(EntryOf(Font), Text); }

// Text laid out in the entry's font, as drawText would lay it out on one line.
const QStaticText& LayoutOf(TFontEntry& E, const QString& Text) {
  auto It = E.Layouts.constFind(Text);
  if (It != E.Layouts.cend()) return *It;
  if (E.Layouts.size() >= LayoutsPerFont) E.Layouts.clear();
  QStaticText Laid(Text);
  Laid.setTextFormat(Qt::PlainText);
  Laid.setPerformanceHint(QStaticText::AggressiveCaching);
  Laid.prepare(QTransform(), E.Font);
  return *E.Layouts.insert(Text, Laid);
}

// drawText at (X, Baseline) on one line; a text without line breaks comes from the layouts.
void DrawTextLine(QPainter& P, TFontEntry& E, int X, int Baseline, const QString& Text) {
  if (Text.contains(QLatin1Char('\n')) || Text.contains(QChar::LineSeparator) || P.transform().isScaling()) {
    P.drawText(X, Baseline, Text);
    return;
  }
  P.drawStaticText(QPointF(X, Baseline - E.Metrics.ascent()), LayoutOf(E, Text));
}

QPainter* PainterOf(const TCanvas& C) { return C.Device() != nullptr ? C.Device()->Painter : nullptr; }

QPen QtPen(const TPen& Pen) {
  if (Pen.Style() == psClear) return QPen(Qt::NoPen);
  QPen P(ToQColor(Pen.Color()));
  P.setWidth(Pen.Width());
  switch (Pen.Style()) {
    case psDash: P.setStyle(Qt::DashLine); break;
    case psDot: P.setStyle(Qt::DotLine); break;
    case psDashDot: P.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: P.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  return P;
}

QBrush QtBrush(const TBrush& Brush) {
  if (Brush.Style() == bsClear) return QBrush(Qt::NoBrush);
  Qt::BrushStyle S = Qt::SolidPattern;
  switch (Brush.Style()) {
    case bsHorizontal: S = Qt::HorPattern; break;
    case bsVertical: S = Qt::VerPattern; break;
    case bsFDiagonal: S = Qt::FDiagPattern; break;
    case bsBDiagonal: S = Qt::BDiagPattern; break;
    case bsCross: S = Qt::CrossPattern; break;
    case bsDiagCross: S = Qt::DiagCrossPattern; break;
    default: break;
  }
  return QBrush(ToQColor(Brush.Color()), S);
}

QRect QtRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }

}  // namespace

int TCanvas::TextWidth(const std::string& Text) const { return WidthOf(*FFont, ToQString(Text)); }

int TCanvas::TextHeight(const std::string& Text) const { return MetricsOf(*FFont).height(); }

TSize TCanvas::TextExtent(const std::string& Text) const {
  return TSize{WidthOf(*FFont, ToQString(Text)), MetricsOf(*FFont).height()};
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  TFontEntry& E = EntryOf(*FFont);
  const QFontMetrics& M = E.Metrics;
  QString S = ToQString(Text);
  int W = WidthOf(E, S);
  if (QPainter* P = PainterOf(*this)) {
    if (FBrush->Style() != bsClear) P->fillRect(QRect(X, Y, W, M.height()), ToQColor(FBrush->Color()));
    P->setFont(E.Font);
    P->setPen(ToQColor(FFont->Color()));
    DrawTextLine(*P, E, X, Y + M.ascent(), S);
  }
  FPenPos = Point(X + W, Y);
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
  QPainter* P = PainterOf(*this);
  if (P == nullptr) return;
  P->save();
  P->setClipRect(QtRect(R));
  if (FBrush->Style() != bsClear) P->fillRect(QtRect(R), ToQColor(FBrush->Color()));
  const TFontEntry& E = EntryOf(*FFont);
  P->setFont(E.Font);
  P->setPen(ToQColor(FFont->Color()));
  P->drawText(X, Y + E.Metrics.ascent(), ToQString(Text));
  P->restore();
}

void TCanvas::FillRect(const TRect& R) {
  if (QPainter* P = PainterOf(*this)) P->fillRect(QtRect(R), QtBrush(*FBrush));
}

void TCanvas::FrameRect(const TRect& R) {
  QPainter* P = PainterOf(*this);
  if (P == nullptr || R.Width() <= 0 || R.Height() <= 0) return;
  // A one-pixel frame in the brush colour, inside R.
  QColor C = ToQColor(FBrush->Color());
  P->fillRect(QRect(R.Left, R.Top, R.Width(), 1), C);
  P->fillRect(QRect(R.Left, R.Bottom - 1, R.Width(), 1), C);
  P->fillRect(QRect(R.Left, R.Top, 1, R.Height()), C);
  P->fillRect(QRect(R.Right - 1, R.Top, 1, R.Height()), C);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  QPainter* P = PainterOf(*this);
  if (P == nullptr || X2 <= X1 || Y2 <= Y1) return;
  if (FBrush->Style() != bsClear) P->fillRect(QRect(X1, Y1, X2 - X1, Y2 - Y1), QtBrush(*FBrush));
  if (FPen->Style() == psClear) return;
  if ((FPen->Style() == psSolid || FPen->Style() == psInsideFrame) && FPen->Width() <= 1 &&
      !P->testRenderHint(QPainter::Antialiasing) && !P->transform().isScaling()) {
    // A one-pixel frame as four strips: the pixels the stroked rectangle covers, without the
    // stroker, which costs a grid cell's paint more than its fill does.
    const QColor Color = ToQColor(FPen->Color());
    const int W = X2 - X1, H = Y2 - Y1;
    P->fillRect(X1, Y1, W, 1, Color);
    P->fillRect(X1, Y2 - 1, W, 1, Color);
    P->fillRect(X1, Y1, 1, H, Color);
    P->fillRect(X2 - 1, Y1, 1, H, Color);
    return;
  }
  P->setPen(QtPen(*FPen));
  P->setBrush(Qt::NoBrush);
  P->drawRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = Point(X, Y); }

void TCanvas::LineTo(int X, int Y) {
  if (QPainter* P = PainterOf(*this); P != nullptr && FPen->Style() != psClear) {
    P->setPen(QtPen(*FPen));
    // The end point itself is not drawn, as the toolkit's lines go.
    QLineF L(FPenPos.X, FPenPos.Y, X, Y);
    if (L.length() > 0) {
      L.setLength(L.length() - 1);
      P->drawLine(L);
    }
  }
  FPenPos = Point(X, Y);
}

void TCanvas::Draw(int X, int Y, const TBitmap* Bitmap) {
  QPainter* P = PainterOf(*this);
  if (P == nullptr || Bitmap == nullptr || Bitmap->Empty()) return;
  P->drawImage(X, Y, Bitmap->Image().Image);
}

}  // namespace qf
