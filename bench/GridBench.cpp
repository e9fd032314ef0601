// Benchmarks of the data grid on a shown form, against the view a Qt user would pick for the same
// job: a QTableView over a QSqlTableModel on the same generated customer data (BenchData.h), both
// offscreen, in the same run. 1,000,000 records unless a count is given as the first argument or
// in QF_BENCH_RECORDS (at least 2,000). Prints one line per workload:
//   BENCH <name> ours_ms=<a> peer_ms=<b> ratio=<a/b>
//
// grid_step_1m: from the first record, 1,000 navigator Next clicks; the peer moves its current
//   index down one row 1,000 times. Each move is followed by the processing of the pending events,
//   which paints everything the move invalidated, before the next one starts.
// grid_scroll_1m: the same 1,000 Next clicks, each from the window's last row, so that every one
//   scrolls the window by a row; the peer likewise from its last whole row.
// grid_repaint_1m: 20 switches of the key order, each painted: every row shows another record
//   (the grid's window is decided anew around the current record); the peer sorts its model by
//   the key column the other way and shows its first rows.
// grid_jump_1m: the navigator's Last, painted, then a jump to the middle record, painted; the peer
//   scrolls to its last row and then to the middle rows, fetching the rows up to there as its
//   model must (the SQLite driver gives no row count, so the model reads on in fetchMore steps).
// grid_wheel_1m: from the first record, 100 mouse-wheel notches towards the person over a row of
//   the grid, each delivered to the widget under the mouse and painted before the next; the grid
//   moves its window and the current record by 3 records a notch. The peer gets the same 100
//   notches over its rows and scrolls by its default 3 rows a notch, fetching rows as it goes.
// grid_drag_1m: the thumb of the grid's record bar pressed and dragged through 10 places spread
//   over the whole bar, each redrawn before the next, then let go; the peer is scrolled to the
//   same top rows in turn (its model reading on to them, as it must to show them).
// From ten million records on the peer is left out (its model reads every row up to the place it
// shows, which ten million rows do not fit in memory for) and single moves of ours are timed,
// each painted, from the first record: grid_last_10m (the navigator's Last), grid_ctrl_end_10m
// (Ctrl+End in the current cell), grid_wheel_notch_10m (one wheel notch) and grid_drag_middle_10m
// (the record bar's thumb pressed, dragged to the bar's middle, painted, and let go), printed as
// BENCH <name> ours_ms=<a>. QF_BENCH_DATA=<folder> keeps the generated data (BenchData.h).
// Both sides show the same rectangle: the same size, row height, header height and column widths.
// Timed workloads take the median of three runs; the peer's model is selected anew before each.
// Progress goes to standard error.
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/BenchData.h"
#include "bench/BenchTiming.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDataSource.h"
#include "dataset/QorFileDataSet.h"
#include "grid/GridCell.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/com/Com.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"

using namespace qf;

namespace {

using bench::Median3;
using bench::MsSince;
using bench::Print;
using bench::TClock;

constexpr int Steps = 1000;
constexpr int WheelNotches = 100;
constexpr int DragPlaces = 10;
constexpr int ViewWidth = 1000;
constexpr int ViewHeight = 310;
constexpr int RowHeight = 26;

// What a move invalidated is painted when the pending events are processed.
void PaintPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Counts the paint events of every widget while it lives.
class TPaintCounter : public QObject {
 public:
  TPaintCounter() { qApp->installEventFilter(this); }
  ~TPaintCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Count;
    return false;
  }
  long Count = 0;
};

// Our side: a form with a grid (columns built from the engine's 13 fields) and a navigator,
// bound through a data source to a data set on the real engine.
struct TOurs {
  explicit TOurs(const TBenchData& D) {
    Form->SetBounds(0, 0, ViewWidth + 10, ViewHeight + 60);
    DS->SetAccessUser("Designer");
    DS->SetSchemaFileName(D.SchemaFile);
    Source->SetDataSet(DS);
    DS->SetActive(true);
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, ViewWidth, ViewHeight);
    Grid->SetDataSource(Source);
    Nav->SetParent(Form.get());
    Nav->SetTop(ViewHeight + 4);
    Nav->SetDataSource(Source);
    Form->Show();
    for (int I = 0; I < 5; ++I) PaintPending();
  }
  int ColumnWidth(int Col) const { return Grid->Columns()->GetColumn(Col)->TitleCell()->Width(); }
  std::string Row(int R) const {
    std::string S;
    for (int C = 0; C < Grid->Columns()->Count(); ++C) S += (C ? "|" : "") + Grid->Columns()->GetCell(C, R)->CellText();
    return S;
  }
  int CurrentRow() const { return Grid->CurrentCell() != nullptr ? Grid->CurrentCell()->Row() : -1; }

  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQorFileDataSet* DS = new TQorFileDataSet(Form.get());
  TQorFileDataSource* Source = new TQorFileDataSource(Form.get());
  TQorFileDBGrid* Grid = new TQorFileDBGrid(Form.get());
  TQorFileDBNavigator* Nav = new TQorFileDBNavigator(Form.get());
};

// The peer: a table view over a table model on the peer's SQLite file, its rows and columns
// sized like ours.
struct TPeerView {
  TPeerView(const TBenchData& D, const TOurs& Ours) {
    {
      QSqlDatabase Db = QSqlDatabase::addDatabase("QSQLITE", "peer");
      Db.setDatabaseName(QString::fromStdString(D.PeerFile));
      if (!Db.open()) throw std::runtime_error("peer: " + Db.lastError().text().toStdString());
      Model = std::make_unique<QSqlTableModel>(nullptr, Db);
    }
    Model->setTable("customer");
    Select();
    View.setModel(Model.get());
    View.resize(ViewWidth, ViewHeight);
    View.verticalHeader()->setMinimumSectionSize(RowHeight);
    View.verticalHeader()->setDefaultSectionSize(RowHeight);
    View.horizontalHeader()->setFixedHeight(RowHeight);
    for (int C = 0; C < Model->columnCount(); ++C) View.setColumnWidth(C, Ours.ColumnWidth(C));
    View.show();
    for (int I = 0; I < 5; ++I) PaintPending();
  }
  ~TPeerView() {
    View.setModel(nullptr);
    Model.reset();
    QSqlDatabase::removeDatabase("peer");
  }
  void Select() {
    if (!Model->select()) throw std::runtime_error("peer select: " + Model->lastError().text().toStdString());
  }
  // Makes Row current, reading on until the model holds it; the view scrolls it into sight, or to
  // the place that Hint asks for.
  void GoTo(int Row, QAbstractItemView::ScrollHint Hint = QAbstractItemView::EnsureVisible) {
    while (Row >= Model->rowCount() && Model->canFetchMore()) Model->fetchMore();
    View.setCurrentIndex(Model->index(Row, 0));
    if (Hint != QAbstractItemView::EnsureVisible) View.scrollTo(Model->index(Row, 0), Hint);
  }
  int TopRow() const { return View.rowAt(0); }
  int CurrentRow() const { return View.currentIndex().row(); }

  std::unique_ptr<QSqlTableModel> Model;
  QTableView View;
};

// One wheel notch (Notches < 0: towards the person) at At in Window, delivered as the platform
// delivers a turn: to the widget under the mouse, then to each parent in turn while it is left
// unused, up to the window. A sent wheel event, unlike the platform's own, is not passed on by Qt.
void TurnWheel(QWidget* Window, QPoint At, int Notches) {
  QWidget* Under = Window->childAt(At);
  const QPointF Global = Window->mapToGlobal(QPointF(At));
  for (QWidget* W = Under != nullptr ? Under : Window; W != nullptr;
       W = W->isWindow() ? nullptr : W->parentWidget()) {
    QWheelEvent Wheel(W->mapFromGlobal(Global), Global, QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(W, &Wheel);
    if (Wheel.isAccepted()) return;
  }
}

void SendMouse(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButtons Held) {
  QMouseEvent E(Type, QPointF(At), W->mapToGlobal(QPointF(At)),
                Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held, Qt::NoModifier);
  QApplication::sendEvent(W, &E);
}

// The centre of the thumb of Bar.
QPoint ThumbOf(QScrollBar* Bar) {
  QStyleOptionSlider Option;
  Option.initFrom(Bar);
  Option.orientation = Bar->orientation();
  Option.minimum = Bar->minimum();
  Option.maximum = Bar->maximum();
  Option.sliderPosition = Bar->sliderPosition();
  Option.sliderValue = Bar->value();
  Option.pageStep = Bar->pageStep();
  Option.singleStep = Bar->singleStep();
  return Bar->style()->subControlRect(QStyle::CC_ScrollBar, &Option, QStyle::SC_ScrollBarSlider, Bar).center();
}

// Both sides show the same records: the first and the last row of our window and the peer's
// rows in sight, with the current row unless only the rows in sight are compared.
bool SameRows(const TOurs& Ours, const TPeerView& Peer, const char* Where, bool WithCurrent = true) {
  const int OurTop = std::stoi(Ours.Grid->Columns()->GetCell(0, 0)->CellText());
  const QString PeerTop = Peer.Model->index(Peer.TopRow(), 0).data().toString();
  const QString PeerCurrent = Peer.Model->index(Peer.CurrentRow(), 0).data().toString();
  const std::string OurCurrent = Ours.Grid->Columns()->GetCell(0, std::max(0, Ours.CurrentRow()))->CellText();
  if (std::to_string(OurTop) == PeerTop.toStdString() &&
      (!WithCurrent || OurCurrent == PeerCurrent.toStdString()))
    return true;
  std::fprintf(stderr, "%s: ours top %d current %s, peer top %s current %s\n", Where, OurTop, OurCurrent.c_str(),
               PeerTop.toStdString().c_str(), PeerCurrent.toStdString().c_str());
  return false;
}


// Single moves at ten million records, each from the first record and painted; the median of
// three of each.
int TimeSingleMoves(TOurs& Ours, int64_t Records) {
  auto Start = [&] {
    Ours.Nav->BtnFirstClick(nullptr);
    PaintPending();
  };
  int Failures = 0;
  auto Time = [&](const char* Name, const std::function<void()>& Move, const std::function<bool()>& Arrived) {
    const double Ms = Median3([&] {
      Start();
      const auto T = TClock::now();
      Move();
      const double Took = MsSince(T);
      if (!Arrived()) {
        std::fprintf(stderr, "%s did not arrive: record %d\n", Name, Ours.DS->Engine()->GetRecNo().ToInteger());
        ++Failures;
      }
      return Took;
    });
    std::printf("BENCH %s ours_ms=%.2f\n", BenchName(Name, Records).c_str(), Ms);
    std::fflush(stdout);
  };
  const auto RecNo = [&] { return static_cast<int64_t>(Ours.DS->Engine()->GetRecNo().ToInteger()); };
  Time("grid_last", [&] {
    Ours.Nav->BtnLastClick(nullptr);
    PaintPending();
  }, [&] { return RecNo() == Records; });
  Time("grid_ctrl_end", [&] {
    QWidget* Cell = WidgetOf(Ours.Grid->Columns()->GetCell(1, std::max(0, Ours.CurrentRow())));
    Cell->setFocus();
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(Cell, &Press);
    PaintPending();
  }, [&] { return RecNo() == Records; });
  QWidget* Window = WidgetOf(Ours.Form.get());
  QWidget* OverCell = WidgetOf(Ours.Grid->Columns()->GetCell(2, 5));
  const QPoint At = OverCell->mapTo(Window, OverCell->rect().center());
  Time("grid_wheel_notch", [&] {
    TurnWheel(Window, At, -1);
    PaintPending();
  }, [&] { return RecNo() == 4; });
  QScrollBar* Bar = WidgetOf(Ours.Grid)->findChild<QScrollBar*>("qf_dbar", Qt::FindDirectChildrenOnly);
  if (Bar == nullptr || !Bar->isVisible()) {
    std::fprintf(stderr, "the grid shows no record bar\n");
    return 1;
  }
  Time("grid_drag_middle", [&] {
    const QPoint From = ThumbOf(Bar);
    const QPoint To(From.x(), Bar->height() / 2);
    SendMouse(Bar, QEvent::MouseButtonPress, From, Qt::LeftButton);
    SendMouse(Bar, QEvent::MouseMove, To, Qt::LeftButton);
    PaintPending();
    SendMouse(Bar, QEvent::MouseButtonRelease, To, Qt::NoButton);
    PaintPending();
  }, [&] { return std::abs(RecNo() - Records / 2) < Records / 20; });
  return Failures;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t Records = bench::RecordCount(argc, argv, 2000);
  if (Records == 0) return 2;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const TBenchFolder Data(Records);
  const TBenchData& D = Data.Data();
  std::printf("# records: %lld, %d steps\n", static_cast<long long>(Records), Steps);
  CoInitialize();
  RegisterRecordEngine();
  Application->Initialize(argc, argv);
  int Failures = 0;
  if (Records >= 10000000) {
    {
      TOurs Ours(D);
      Failures = TimeSingleMoves(Ours, Records);
    }
    Application->Finalize();
    return Failures == 0 ? 0 : 1;
  }
  {
    std::fprintf(stderr, "opening ours and the peer ...\n");
    TOurs Ours(D);
    TPeerView Peer(D, Ours);

    auto OurStart = [&] {
      Ours.Nav->BtnFirstClick(nullptr);
      PaintPending();
    };
    auto PeerStart = [&] {
      Peer.Select();
      Peer.GoTo(0);
      PaintPending();
    };
    auto OurSteps = [&] {
      for (int I = 0; I < Steps; ++I) {
        Ours.Nav->BtnNextClick(nullptr);
        PaintPending();
      }
    };
    auto PeerSteps = [&] {
      for (int I = 0; I < Steps; ++I) {
        Peer.GoTo(Peer.CurrentRow() + 1);
        PaintPending();
      }
    };

    {  // what one step paints, and that both sides end on the same rows
      OurStart();
      PeerStart();
      long OurPaints = 0, PeerPaints = 0;
      {
        TPaintCounter Counter;
        OurSteps();
        OurPaints = Counter.Count;
      }
      {
        TPaintCounter Counter;
        PeerSteps();
        PeerPaints = Counter.Count;
      }
      std::printf("# paint events per step: ours %.1f (one per cell widget), peer %.1f\n",
                  static_cast<double>(OurPaints) / Steps, static_cast<double>(PeerPaints) / Steps);
      if (!SameRows(Ours, Peer, "after the steps")) ++Failures;
    }

    std::fprintf(stderr, "timing grid_step_1m ...\n");
    const double StepOurs = Median3([&] {
      OurStart();
      const auto T = TClock::now();
      OurSteps();
      return MsSince(T);
    });
    const double StepPeer = Median3([&] {
      PeerStart();
      const auto T = TClock::now();
      PeerSteps();
      return MsSince(T);
    });
    Print("grid_step_1m", StepOurs, StepPeer);

    // The same steps, each from the window's last row, so that every one scrolls the window.
    auto OurScrollStart = [&] {
      OurStart();
      for (int I = 0; I < 9; ++I) Ours.Nav->BtnNextClick(nullptr);
      PaintPending();
    };
    auto PeerScrollStart = [&] {
      PeerStart();
      Peer.GoTo(9);
      PaintPending();
    };
    std::fprintf(stderr, "timing grid_scroll_1m ...\n");
    const double ScrollOurs = Median3([&] {
      OurScrollStart();
      const auto T = TClock::now();
      OurSteps();
      return MsSince(T);
    });
    const double ScrollPeer = Median3([&] {
      PeerScrollStart();
      const auto T = TClock::now();
      PeerSteps();
      return MsSince(T);
    });
    if (!SameRows(Ours, Peer, "after the scrolling steps")) ++Failures;
    Print("grid_scroll_1m", ScrollOurs, ScrollPeer);

    // A new key order repaints the whole window.
    constexpr int OrderSwitches = 20;
    std::fprintf(stderr, "timing grid_repaint_1m ...\n");
    const double RepaintOurs = Median3([&] {
      OurStart();
      const auto T = TClock::now();
      for (int I = 0; I < OrderSwitches; ++I) {
        Ours.DS->SetOrderByDesc(I % 2 == 0);
        PaintPending();
      }
      return MsSince(T);
    });
    const double RepaintPeer = Median3([&] {
      PeerStart();
      const auto T = TClock::now();
      for (int I = 0; I < OrderSwitches; ++I) {
        Peer.Model->sort(0, I % 2 == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
        PaintPending();
      }
      return MsSince(T);
    });
    Print("grid_repaint_1m", RepaintOurs, RepaintPeer);
    Ours.DS->SetOrderByDesc(false);
    Peer.Model->setSort(0, Qt::AscendingOrder);

    const int Middle = static_cast<int>(Records / 2);  // record number, first record 1
    auto OurJump = [&] {
      Ours.Nav->BtnLastClick(nullptr);
      PaintPending();
      // A jump prepared as the navigator prepares its First and Last: the window is decided anew
      // around the new current record, which stands in the last row.
      Ours.Source->PrepareGridsForFirst();
      Ours.DS->Engine()->GotoRecNo(Middle);
      Ours.Source->RefreshControls();
      Ours.Source->RefreshNavigators();
      PaintPending();
    };
    auto PeerJump = [&] {
      Peer.GoTo(static_cast<int>(Records) - 1);
      PaintPending();
      Peer.GoTo(Middle - 1, QAbstractItemView::PositionAtBottom);  // where ours puts it
      PaintPending();
    };
    OurStart();
    PeerStart();
    OurJump();
    PeerJump();
    if (!SameRows(Ours, Peer, "after the jump")) ++Failures;
    const double JumpOurs = Median3([&] {
      OurStart();
      const auto T = TClock::now();
      OurJump();
      return MsSince(T);
    });
    const double JumpPeer = Median3([&] {
      PeerStart();
      const auto T = TClock::now();
      PeerJump();
      return MsSince(T);
    });
    Print("grid_jump_1m", JumpOurs, JumpPeer);

    // The mouse stands over the middle of the sixth row, the same place on both sides.
    QWidget* OurWindow = WidgetOf(Ours.Form.get());
    QWidget* OverCell = WidgetOf(Ours.Grid->Columns()->GetCell(2, 5));
    const QPoint OurAt = OverCell->mapTo(OurWindow, OverCell->rect().center());
    const QPoint PeerAt = OverCell->mapTo(WidgetOf(Ours.Grid), OverCell->rect().center());
    auto OurWheel = [&] {
      for (int I = 0; I < WheelNotches; ++I) {
        TurnWheel(OurWindow, OurAt, -1);
        PaintPending();
      }
    };
    auto PeerWheel = [&] {
      for (int I = 0; I < WheelNotches; ++I) {
        TurnWheel(&Peer.View, PeerAt, -1);
        PaintPending();
      }
    };
    {  // what one notch paints, and that both sides end on the same rows
      OurStart();
      PeerStart();
      long OurPaints = 0, PeerPaints = 0;
      {
        TPaintCounter Counter;
        OurWheel();
        OurPaints = Counter.Count;
      }
      {
        TPaintCounter Counter;
        PeerWheel();
        PeerPaints = Counter.Count;
      }
      std::printf("# paint events per wheel notch: ours %.1f, peer %.1f\n",
                  static_cast<double>(OurPaints) / WheelNotches,
                  static_cast<double>(PeerPaints) / WheelNotches);
      if (!SameRows(Ours, Peer, "after the wheel", false)) ++Failures;
    }
    if (Peer.TopRow() != 3 * WheelNotches) {
      std::fprintf(stderr, "after the wheel: peer top row %d, not %d\n", Peer.TopRow(), 3 * WheelNotches);
      ++Failures;
    }
    std::fprintf(stderr, "timing grid_wheel_1m ...\n");
    const double WheelOurs = Median3([&] {
      OurStart();
      const auto T = TClock::now();
      OurWheel();
      return MsSince(T);
    });
    const double WheelPeer = Median3([&] {
      PeerStart();
      const auto T = TClock::now();
      PeerWheel();
      return MsSince(T);
    });
    Print("grid_wheel_1m", WheelOurs, WheelPeer);

    // The thumb pressed where it stands and dragged down through DragPlaces places to the bar's
    // end; the top record under the thumb at each place is what the peer scrolls to.
    QScrollBar* Bar = WidgetOf(Ours.Grid)->findChild<QScrollBar*>("qf_dbar", Qt::FindDirectChildrenOnly);
    if (Bar == nullptr || !Bar->isVisible()) {
      std::fprintf(stderr, "the grid shows no record bar\n");
      return 1;
    }
    std::vector<int> Tops;
    auto OurDrag = [&] {
      Tops.clear();
      const QPoint From = ThumbOf(Bar);
      SendMouse(Bar, QEvent::MouseButtonPress, From, Qt::LeftButton);
      QPoint At = From;
      for (int I = 1; I <= DragPlaces; ++I) {
        At = QPoint(From.x(), From.y() + (Bar->height() - From.y()) * I / DragPlaces);
        SendMouse(Bar, QEvent::MouseMove, At, Qt::LeftButton);
        PaintPending();
        Tops.push_back(std::stoi(Ours.Grid->Columns()->GetCell(0, 0)->CellText()));  // keys 10000000 + 50 n
      }
      SendMouse(Bar, QEvent::MouseButtonRelease, At, Qt::NoButton);
      PaintPending();
    };
    auto PeerDragTo = [&](size_t Places) {
      for (size_t I = 0; I < Places && I < Tops.size(); ++I) {
        Peer.GoTo((Tops[I] - 10000000) / 50, QAbstractItemView::PositionAtTop);
        PaintPending();
      }
    };
    auto PeerDrag = [&] { PeerDragTo(Tops.size()); };
    // Near the end the peer's taller view cannot put a record at its top: the rows are compared
    // at the middle place.
    OurStart();
    PeerStart();
    OurDrag();
    const size_t Half = DragPlaces / 2;
    const int OurTopMiddle = Tops.size() > Half ? Tops[Half - 1] : 0;
    PeerDragTo(Half);
    const int PeerTopMiddle = Peer.Model->index(Peer.TopRow(), 0).data().toInt();
    if (OurTopMiddle != PeerTopMiddle) {
      std::fprintf(stderr, "during the drag: ours top %d, peer top %d\n", OurTopMiddle, PeerTopMiddle);
      ++Failures;
    }
    if (Tops.size() != DragPlaces || Tops.back() != 10000000 + 50 * (Records - 10)) {
      std::fprintf(stderr, "after the drag: the window ends at %d, not at the view's end\n", Tops.empty() ? 0 : Tops.back());
      ++Failures;
    }
    std::fprintf(stderr, "timing grid_drag_1m ...\n");
    const double DragOurs = Median3([&] {
      OurStart();
      const auto T = TClock::now();
      OurDrag();
      return MsSince(T);
    });
    const double DragPeer = Median3([&] {
      PeerStart();
      const auto T = TClock::now();
      PeerDrag();
      return MsSince(T);
    });
    Print("grid_drag_1m", DragOurs, DragPeer);
  }
  Application->Finalize();
  return Failures == 0 ? 0 : 1;
}
