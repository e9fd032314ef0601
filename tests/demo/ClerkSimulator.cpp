// The clerk simulator: a seeded, randomised clerk that drives the demo's form through real events
// (keys typed at random speeds, clicks and double clicks on cells, the wheel, the record bar's
// arrows, track and thumb, the navigator, the filter and order buttons, closing the window) and
// answers every question at random, while another program on the same table inserts, edits and
// deletes. After every step it checks what a clerk relies on:
//   - the grid's current row, the bound CustNo edit and the engine's current record agree;
//   - no question opens while another is open, and no step ends in a refusal that only a
//     replayed input can cause;
//   - the window is a slice of the view in its order, with no record twice;
//   - the keys in the table change only by an insert, a delete the clerk confirmed on the record
//     shown, or the other program's work: nothing is renamed;
//   - what was typed arrives whole and in order, and a record saved by the clerk holds what the
//     row showed;
//   - whatever changes a cell's text starts the edit, and keys that change nothing start none;
//   - closing the window with a changed record asks first;
//   - once other programs' changes are taken in, the rows show what a second reader reads;
//   - an edit begun with the navigator begins on the stored values.
//
// QF_CLERK_SEED (default 1) and QF_CLERK_STEPS (default 400) choose the run; QF_DEMO_DATA=postgresql
// runs it on a throw-away server. A failing run prints its seed, the failing step and the shortest
// list of steps it could find that still fails; QF_CLERK_REPLAY=<seed>:<i,j,...> replays exactly
// the steps i, j, ... of that seed's run; QF_CLERK_ONLY=<kinds> (click, type, key, paste, wheel, bar,
// navigator, filter, order, other, live, close, and queued for inputs queued behind a question;
// comma-separated) draws only steps of those kinds, to aim a run at one part of the program; QF_CLERK_SHORTEN_SECONDS (default 120) bounds the search
// for the shortest list, QF_CLERK_TRACE=1 names each step and what it left as it runs, and
// QF_CLERK_LIST=1 prints the steps of the run without running them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "controls/QorFileDataSource.h"
#include "grid/GridEditors.h"
#include "tests/demo/DemoFixture.h"

using namespace qf;

namespace {

const char* const SaveQuestion = "資料已經被修改!! 是否要儲存 ??";

// ---- Steps --------------------------------------------------------------------------------------

enum class TKind {
  ClickCell,
  DoubleClickCell,
  Type,
  Key,
  Paste,
  Wheel,
  BarArrow,
  BarPage,
  BarDrag,
  Navigator,
  FilterOn,
  FilterOff,
  Order,
  OtherInsert,
  OtherEdit,
  OtherDelete,
  LiveTick,
  Close,
};

struct TStep {
  TKind Kind = TKind::LiveTick;
  int A = 0, B = 0;  // column and row, key and modifiers, direction, button, ...
  int DelayMs = 0;   // between typed keys; 0: all keys queued at once
  std::string Text;  // typed or pasted text
  // Answers to the questions this step raises, in order (then Yes / OK); while the first one is
  // open, QueuedBehind more inputs (wheel notches or Page Down) arrive, which must not count.
  std::vector<int> Answers;
  int QueuedBehind = 0;
  int Number = 0;  // its place in its seed's run, from 1
};

std::string Describe(const TStep& S) {
  std::ostringstream O;
  switch (S.Kind) {
    case TKind::ClickCell:
      O << "click cell (" << S.A << "," << S.B << ")";
      break;
    case TKind::DoubleClickCell:
      O << "double-click cell (" << S.A << "," << S.B << ")";
      break;
    case TKind::Type:
      O << "type \"" << S.Text << "\" "
        << (S.DelayMs ? std::to_string(S.DelayMs) + " ms apart" : "queued at once");
      break;
    case TKind::Key:
      O << "key " << QKeySequence(S.A | S.B).toString().toStdString();
      break;
    case TKind::Paste:
      O << "paste \"" << S.Text << "\"";
      break;
    case TKind::Wheel:
      O << "wheel " << (S.A > 0 ? "up" : "down");
      break;
    case TKind::BarArrow:
      O << "record bar arrow " << (S.A > 0 ? "down" : "up") << (S.B ? " held" : "");
      break;
    case TKind::BarPage:
      O << "record bar track " << (S.A > 0 ? "below" : "above") << " the thumb";
      break;
    case TKind::BarDrag:
      O << "record bar thumb dragged to " << S.A << "%";
      break;
    case TKind::Navigator:
      O << "navigator button " << S.A;
      break;
    case TKind::FilterOn:
      O << "filter on";
      break;
    case TKind::FilterOff:
      O << "filter off";
      break;
    case TKind::Order:
      O << (S.A ? "descending order" : "ascending order");
      break;
    case TKind::OtherInsert:
      O << "other program inserts " << S.Text;
      break;
    case TKind::OtherEdit:
      O << "other program edits record " << S.A << " to \"" << S.Text << "\"";
      break;
    case TKind::OtherDelete:
      O << "other program deletes record " << S.A;
      break;
    case TKind::LiveTick:
      O << "live window takes other programs' changes in";
      break;
    case TKind::Close:
      O << "close the window";
      break;
  }
  if (!S.Answers.empty()) {
    O << " [answers";
    for (int A : S.Answers)
      O << " " << (A == mrYes ? "Yes" : A == mrNo ? "No" : A == mrCancel ? "Cancel" : "OK");
    O << "]";
  }
  if (S.QueuedBehind) O << " [" << S.QueuedBehind << " inputs queued behind the question]";
  return O.str();
}

// Every step is drawn from the seed alone, so that a run replays whatever the program did.
class TStepSource {
 public:
  // Only lists the kinds of step to draw ("type,click,close"); empty: every kind.
  TStepSource(uint64_t Seed, const std::string& Only) : FRandom(Seed), FOnly("," + Only + ",") {}

  TStep Next() {
    if (FOnly == ",,") return Draw();
    for (;;) {
      TStep S = Draw();
      if (FOnly.find("," + std::string(Group(S.Kind)) + ",") == std::string::npos) continue;
      // Inputs queued behind a question are a kind of their own here.
      if (FOnly.find(",queued,") == std::string::npos) S.QueuedBehind = 0;
      return S;
    }
  }

 private:
  // The kinds of step as QF_CLERK_ONLY names them.
  static const char* Group(TKind K) {
    switch (K) {
      case TKind::ClickCell:
      case TKind::DoubleClickCell: return "click";
      case TKind::Type: return "type";
      case TKind::Key: return "key";
      case TKind::Paste: return "paste";
      case TKind::Wheel: return "wheel";
      case TKind::BarArrow:
      case TKind::BarPage:
      case TKind::BarDrag: return "bar";
      case TKind::Navigator: return "navigator";
      case TKind::FilterOn:
      case TKind::FilterOff: return "filter";
      case TKind::Order: return "order";
      case TKind::OtherInsert:
      case TKind::OtherEdit:
      case TKind::OtherDelete: return "other";
      case TKind::LiveTick: return "live";
      case TKind::Close: return "close";
    }
    return "";
  }

  TStep Draw() {
    TStep S;
    const int Roll = Pick(100);
    if (Roll < 16) {
      S.Kind = Pick(8) == 0 ? TKind::DoubleClickCell : TKind::ClickCell;
      S.A = Pick(13);
      S.B = Pick(10);
    } else if (Roll < 32) {
      S.Kind = TKind::Type;
      S.Text = Word();
      const int Speeds[] = {0, 0, 1, 10, 30, 50};
      S.DelayMs = Speeds[Pick(6)];
    } else if (Roll < 52) {
      S.Kind = TKind::Key;
      const std::pair<int, int> Keys[] = {
          {Qt::Key_Up, 0},
          {Qt::Key_Down, 0},
          {Qt::Key_Return, 0},
          {Qt::Key_Return, 0},
          {Qt::Key_Escape, 0},
          {Qt::Key_Tab, 0},
          {Qt::Key_Home, 0},
          {Qt::Key_End, 0},
          {Qt::Key_PageDown, 0},
          {Qt::Key_PageUp, 0},
          {Qt::Key_Home, Qt::ControlModifier},
          {Qt::Key_End, Qt::ControlModifier},
          {Qt::Key_Backspace, 0},
          {Qt::Key_Delete, 0},
          {Qt::Key_C, Qt::ControlModifier},
          {Qt::Key_Tab, Qt::ControlModifier},
          {Qt::Key_X, Qt::ControlModifier},
          {Qt::Key_Home, Qt::ShiftModifier},
      };
      const auto& K = Keys[Pick(static_cast<int>(std::size(Keys)))];
      S.A = K.first;
      S.B = K.second;
    } else if (Roll < 55) {
      S.Kind = TKind::Paste;
      S.Text = Pick(6) == 0 ? std::string(45, 'P') : Word();
    } else if (Roll < 61) {
      S.Kind = TKind::Wheel;
      S.A = Pick(2) ? 120 : -120;
    } else if (Roll < 65) {
      S.Kind = TKind::BarArrow;
      S.A = Pick(2) ? 1 : -1;
      S.B = Pick(10) == 0;  // held down until the repeat runs
    } else if (Roll < 67) {
      S.Kind = TKind::BarPage;
      S.A = Pick(2) ? 1 : -1;
    } else if (Roll < 68) {
      S.Kind = TKind::BarDrag;
      S.A = Pick(101);
    } else if (Roll < 81) {
      S.Kind = TKind::Navigator;
      S.A = Pick(NavButtonCount);
    } else if (Roll < 83) {
      S.Kind = Pick(2) ? TKind::FilterOn : TKind::FilterOff;
    } else if (Roll < 84) {
      S.Kind = TKind::Order;
      S.A = Pick(2);
    } else if (Roll < 87) {
      S.Kind = TKind::OtherInsert;
      S.Text = std::to_string(60000 + Pick(39999));
    } else if (Roll < 91) {
      S.Kind = TKind::OtherEdit;
      S.A = Pick(1000);
      S.Text = "Other " + Word();
    } else if (Roll < 93) {
      S.Kind = TKind::OtherDelete;
      S.A = Pick(1000);
    } else if (Roll < 99) {
      S.Kind = TKind::LiveTick;
    } else {
      S.Kind = TKind::Close;
    }
    const int Choices[] = {mrYes, mrYes, mrNo, mrCancel, mrOk};
    for (int I = 0; I < 3; ++I) S.Answers.push_back(Choices[Pick(5)]);
    if (Pick(5) == 0) S.QueuedBehind = 1 + Pick(3);
    return S;
  }

  int Pick(int N) { return static_cast<int>(FRandom() % static_cast<uint64_t>(N)); }
  std::string Word() {
    static const char* const Pieces[] = {"a", "b", "c", "x", "1", "2", "9", " ", "中", "文", "Q", "z", "0"};
    std::string W;
    const int Length = 1 + Pick(10);
    for (int I = 0; I < Length; ++I) W += Pieces[Pick(static_cast<int>(std::size(Pieces)))];
    return W;
  }
  std::mt19937_64 FRandom;
  std::string FOnly;
};

// ---- The dialogs ---------------------------------------------------------------------------------

class TClerkDialogs : public IDialogService {
 public:
  int Show(const TDialogRequest& Request) override {
    ++Open;
    MostOpen = std::max(MostOpen, Open);
    Shown.push_back(Request);
    int Answer = Answers.empty() ? -1 : Answers.front();
    if (!Answers.empty()) Answers.erase(Answers.begin());
    // What a person does while the question is open reaches the program as the modal loop runs.
    if (Shown.size() == 1 && QueueBehind) QueueBehind();
    if (HoldMs > 0) QTest::qWait(HoldMs);
    QCoreApplication::processEvents();
    --Open;
    const bool YesNo = (Request.Buttons & MsgDlgButton(mbYes)) != 0;
    const bool Cancel = (Request.Buttons & MsgDlgButton(mbCancel)) != 0;
    if (Answer == mrCancel && !Cancel) Answer = mrNo;
    if (YesNo && Answer != mrYes && Answer != mrNo && Answer != mrCancel) Answer = mrYes;
    if (!YesNo && !Cancel) Answer = mrOk;
    Answered.push_back(Answer);
    return Answer;
  }
  std::vector<int> Answers;
  std::vector<TDialogRequest> Shown;
  std::vector<int> Answered;
  std::function<void()> QueueBehind;
  int HoldMs = 0;
  int Open = 0;
  int MostOpen = 0;
};

// ---- The world: the demo's folder, its form and the other program ---------------------------------

struct TRecord {
  std::string Company;
};

class TWorld {
 public:
  explicit TWorld(const std::string& Name) {
    Folder = fs::temp_directory_path() / ("qf_clerk_" + std::to_string(::getpid()) + "_" + Name);
    Previous = EnterDemoFolder(Folder);
    FPrevious = ExchangeDialogService(std::unique_ptr<IDialogService>(Dialogs = new TClerkDialogs));
    Start();
    QTest::mouseClick(WidgetOf(Form->Button1), Qt::LeftButton);
    Other = std::make_unique<TQorFileDataSet>(nullptr);
    Other->SetSchemaFileName("customer.SFD");
    Other->SetActive(true);
  }
  ~TWorld() {
    Form.reset();
    Other.reset();
    ExchangeDialogService(std::move(FPrevious));
    fs::current_path(Previous);
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }
  void Start() {
    Form.reset();
    Form = std::make_unique<TForm1>(nullptr);
    Form->Show();
    if (!QTest::qWaitForWindowExposed(WidgetOf(Form.get()))) ADD_FAILURE() << "the demo's window was never shown";
    Form->dsMain->SetLiveUpdates(false);  // the simulator takes changes in at its own steps
  }

  IFileDataSet& Engine() const { return *Form->TbMain->Engine(); }
  TQorFileDBGrid* Grid() const { return Form->QorFileDBGrid1; }
  TGridCell* Cell(int Col, int Row) const { return Grid()->Columns()->GetCell(Col, Row); }
  std::string State() const { return Engine().GetState().ToString(); }

  // The table as a second reader reads it now.
  std::map<std::string, TRecord> Table() {
    IFileDataSet& E = *Other->Engine();
    const int Steps = E.GetResyncCount().ToInteger();
    for (int I = 0; I < Steps; ++I) E.ResyncStep();
    std::map<std::string, TRecord> Records;
    const int Count = E.GetRecordCount().ToInteger();
    for (int N = 1; N <= Count; ++N) {
      E.GotoRecNo(N);
      Records[E.GetFieldValue("CustNo").ToString()] = {E.GetFieldValue("Company").ToString()};
    }
    return Records;
  }

  fs::path Folder, Previous;
  TClerkDialogs* Dialogs = nullptr;
  std::unique_ptr<TForm1> Form;
  std::unique_ptr<TQorFileDataSet> Other;

 private:
  std::unique_ptr<IDialogService> FPrevious;
};

// ---- Driving ----------------------------------------------------------------------------------------

QWidget* FocusTarget(TWorld& W) {
  if (QWidget* F = QApplication::focusWidget()) return F;
  return WidgetOf(W.Grid());
}

// A key as the platform hands it over: queued with the window system's other input, delivered by
// the event loop to whatever holds the focus when its turn comes (not to the widget that held it
// when the key was pressed). A handler that lets events run while it works therefore meets the
// keys typed behind its own, as it does on a desktop.
void PostKey(QWidget* To, int Key, Qt::KeyboardModifiers Mods, const QString& Text) {
  QWindow* Window = QGuiApplication::focusWindow();
  if (Window == nullptr) Window = To->window()->windowHandle();
  using Queued = QWindowSystemInterface::AsynchronousDelivery;
  QWindowSystemInterface::handleKeyEvent<Queued>(Window, QEvent::KeyPress, Key, Mods, Text);
  QWindowSystemInterface::handleKeyEvent<Queued>(Window, QEvent::KeyRelease, Key, Mods, Text);
}

void PostWheel(QWidget* To, int Delta) {
  const QPointF At(To->width() / 2.0, To->height() / 2.0);
  QCoreApplication::postEvent(To, new QWheelEvent(At, To->mapToGlobal(At), QPoint(), QPoint(0, Delta),
                                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
}

QString KeyText(int Key, int Mods) {
  if (Mods & Qt::ControlModifier) {
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z) return QString(QChar(Key - Qt::Key_A + 1));
    return {};
  }
  switch (Key) {
    case Qt::Key_Return:
      return "\r";
    case Qt::Key_Escape:
      return QString(QChar(27));
    case Qt::Key_Tab:
      return "\t";
    case Qt::Key_Backspace:
      return "\b";
    case Qt::Key_Delete:
      return QString(QChar(127));
    default:
      return {};
  }
}

// A click as the window system gives it: the press may take the widget away (a cancel drops the
// grid's last row), and then the release goes nowhere.
void Press(QWidget* W, QPoint At, bool Double) {
  QPointer<QWidget> Alive(W);
  QTest::mousePress(W, Qt::LeftButton, Qt::NoModifier, At);
  if (Alive.isNull()) return;
  QTest::mouseRelease(W, Qt::LeftButton, Qt::NoModifier, At);
  if (!Double || Alive.isNull()) return;
  QTest::mousePress(W, Qt::LeftButton, Qt::NoModifier, At);
  if (Alive.isNull()) return;
  QMouseEvent Twice(QEvent::MouseButtonDblClick, At, W->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(W, &Twice);
  if (Alive.isNull()) return;
  QTest::mouseRelease(W, Qt::LeftButton, Qt::NoModifier, At);
}

QScrollBar* RecordBar(TWorld& W) {
  return WidgetOf(W.Grid())->findChild<QScrollBar*>("qf_dbar", Qt::FindDirectChildrenOnly);
}

// What a step knew before it ran, for the checks after it.
struct TBefore {
  std::string State;
  std::string ShownKey;   // the bound edit's text
  std::string EngineKey;  // the engine's current record
  TGridCell* EditorCell = nullptr;
  std::string EditorText;
  int Caret = 0;
  bool KeyCell = false;
  int FieldSize = 0;
  bool FocusInEditor = false;
  // The row being edited: each changed cell's field and the text it shows.
  std::map<std::string, std::string> Changed;
  std::map<std::string, TRecord> Table;
};

class TClerk {
 public:
  TClerk(TWorld& W) : FW(W) {}

  // Runs one step and gives the broken invariant, or an empty text.
  std::string Run(const TStep& S) {
    TBefore B = Snapshot();
    FW.Dialogs->Shown.clear();
    FW.Dialogs->Answered.clear();
    FW.Dialogs->Answers = S.Answers;
    FW.Dialogs->MostOpen = 0;
    FW.Dialogs->HoldMs = 0;
    FW.Dialogs->QueueBehind = nullptr;
    if (S.QueuedBehind) {
      FW.Dialogs->QueueBehind = [this, N = S.QueuedBehind] {
        for (int I = 0; I < N; ++I) {
          if (I % 2 == 0)
            PostWheel(WidgetOf(FW.Grid()), -120);
          else
            PostKey(FocusTarget(FW), Qt::Key_PageDown, Qt::NoModifier, {});
        }
      };
    }
    FOtherKeys.clear();
    FClosed = false;
    Drive(S);
    QCoreApplication::processEvents();
    if (FClosed) FW.Start();
    return Check(S, B);
  }

 private:
  TBefore Snapshot() {
    TBefore B;
    IFileDataSet& E = FW.Engine();
    B.State = FW.State();
    B.ShownKey = FW.Form->QorFileDBEdit1->Text();
    B.EngineKey = E.GetActive() == true && B.State != "Insert" ? E.GetFieldValue("CustNo").ToString() : "";
    TEdit* Ed = FW.Grid()->InplaceEdit();
    B.EditorCell = Ed->Visible() ? dynamic_cast<TGridCell*>(Ed->Parent()) : nullptr;
    if (B.EditorCell != nullptr) {
      B.EditorText = Ed->Text();
      B.Caret = Ed->SelLength() == 0 ? Ed->SelStart() : -1;
      B.KeyCell = B.EditorCell->Col() == 0;
      B.FieldSize = Ed->MaxLength();
      B.FocusInEditor = QApplication::focusWidget() == WidgetOf(Ed);
    }
    if (B.State == "Edit" && FW.Grid()->EditRow() >= 0) {
      for (int C = 0; C < FW.Grid()->PostedColumnCount(); ++C) {
        TGridCell* Cell = FW.Cell(C, FW.Grid()->EditRow());
        if (Cell == nullptr || !Cell->IsModify()) continue;
        const bool Editing = Ed->Visible() && Ed->Parent() == Cell;
        B.Changed[FW.Grid()->PostedColumnField(C)] = Editing ? Ed->Text() : Cell->CellText();
      }
    }
    B.Table = FW.Table();
    return B;
  }

  void Drive(const TStep& S) {
    TQorFileDBGrid* G = FW.Grid();
    switch (S.Kind) {
      case TKind::ClickCell:
      case TKind::DoubleClickCell: {
        TGridCell* C = FW.Cell(S.A, S.B);
        if (C == nullptr) return;
        QWidget* W = WidgetOf(C);
        const QPoint At(std::max(2, W->width() - 30), W->height() / 2);
        Press(W, At, S.Kind == TKind::DoubleClickCell);
        return;
      }
      case TKind::Type: {
        QWidget* To = FocusTarget(FW);
        const QString Text = QString::fromStdString(S.Text);
        for (QChar Ch : Text) {
          if (S.DelayMs == 0) {
            PostKey(To, Qt::Key_unknown, Qt::NoModifier, QString(Ch));
          } else {
            PostKey(FocusTarget(FW), Qt::Key_unknown, Qt::NoModifier, QString(Ch));
            QTest::qWait(S.DelayMs);
          }
        }
        QCoreApplication::processEvents();
        return;
      }
      case TKind::Key:
        PostKey(FocusTarget(FW), S.A, Qt::KeyboardModifiers(S.B), KeyText(S.A, S.B));
        QCoreApplication::processEvents();
        return;
      case TKind::Paste:
        QGuiApplication::clipboard()->setText(QString::fromStdString(S.Text));
        PostKey(FocusTarget(FW), Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        QCoreApplication::processEvents();
        return;
      case TKind::Wheel:
        PostWheel(WidgetOf(G), S.A);
        QCoreApplication::processEvents();
        return;
      case TKind::BarArrow: {
        QScrollBar* Bar = RecordBar(FW);
        if (Bar == nullptr || !Bar->isVisible()) return;
        const QPoint At(Bar->width() / 2, S.A > 0 ? Bar->height() - 3 : 3);
        if (!S.B) {
          QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, At);
          return;
        }
        // Held down: the bar's repeat fires while the question (if any) is open.
        FW.Dialogs->HoldMs = 150;
        QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, At);
        QTest::qWait(650);
        QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, At);
        return;
      }
      case TKind::BarPage: {
        QScrollBar* Bar = RecordBar(FW);
        if (Bar == nullptr || !Bar->isVisible()) return;
        if ((S.A > 0 && Bar->value() >= Bar->maximum()) || (S.A < 0 && Bar->value() <= Bar->minimum()))
          return;
        QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(Bar->width() / 2, S.A > 0 ? Bar->height() - 20 : 20));
        return;
      }
      case TKind::BarDrag: {
        QScrollBar* Bar = RecordBar(FW);
        if (Bar == nullptr || !Bar->isVisible()) return;
        Bar->setSliderDown(true);
        Bar->setSliderPosition(Bar->minimum() + (Bar->maximum() - Bar->minimum()) * S.A / 100);
        Bar->setSliderDown(false);
        QCoreApplication::processEvents();
        return;
      }
      case TKind::Navigator: {
        TControl* Button = FW.Form->QorFileDBNavigator1->Button(static_cast<TNavButton>(S.A));
        QWidget* W = WidgetOf(Button);
        QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(W->width() / 2, W->height() / 2));
        return;
      }
      case TKind::FilterOn:
      case TKind::FilterOff: {
        QWidget* W = WidgetOf(S.Kind == TKind::FilterOn ? FW.Form->Button3 : FW.Form->Button4);
        QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(W->width() / 2, W->height() / 2));
        return;
      }
      case TKind::Order: {
        auto Radios = WidgetOf(FW.Form->RadioGroup1)->findChildren<QRadioButton*>();
        if (Radios.size() != 2) return;
        QTest::mouseClick(Radios[S.A], Qt::LeftButton, Qt::NoModifier, QPoint(5, Radios[S.A]->height() / 2));
        return;
      }
      case TKind::OtherInsert:
      case TKind::OtherEdit:
      case TKind::OtherDelete:
        OtherProgram(S);
        return;
      case TKind::LiveTick:
        FW.Form->dsMain->ShowOthersChanges();
        return;
      case TKind::Close: {
        QWidget* W = WidgetOf(FW.Form.get());
        W->close();
        QCoreApplication::processEvents();
        FClosed = !FW.Form->Visible();
        return;
      }
    }
  }

  void OtherProgram(const TStep& S) {
    TQorFileDataSet& O = *FW.Other;
    IFileDataSet& E = *O.Engine();
    const int Steps = E.GetResyncCount().ToInteger();
    for (int I = 0; I < Steps; ++I) E.ResyncStep();
    const int Count = E.GetRecordCount().ToInteger();
    try {
      if (S.Kind == TKind::OtherInsert) {
        O.Insert();
        E.SetFieldValue("CustNo", S.Text);
        E.SetFieldValue("Company", "Other " + S.Text);
        O.Post();
        FOtherKeys.insert(S.Text);
      } else if (Count > 0) {
        E.GotoRecNo(1 + S.A % Count);
        const std::string Key = E.GetFieldValue("CustNo").ToString();
        if (S.Kind == TKind::OtherEdit) {
          E.Edit();
          E.SetFieldValue("Company", S.Text);
          O.Post();
        } else {
          O.Delete();
          FOtherKeys.insert(Key);
        }
      }
    } catch (const std::exception&) {
      // A key that exists already, a record the clerk holds: the other program's own business.
      if (E.GetState().ToString() != "Browse") E.Cancel();
    }
  }

  bool Asked(const std::string& Text) const {
    for (const auto& R : FW.Dialogs->Shown)
      if (R.Text == Text) return true;
    return false;
  }
  int AnswerTo(const std::string& Text) const {
    for (size_t I = 0; I < FW.Dialogs->Shown.size(); ++I)
      if (FW.Dialogs->Shown[I].Text == Text) return FW.Dialogs->Answered[I];
    return mrNone;
  }
  bool Refused() const {
    for (const auto& R : FW.Dialogs->Shown)
      if (R.Type == mtError || R.Type == mtInformation || R.Type == mtWarning) return true;
    return false;
  }

  std::string Check(const TStep& S, const TBefore& B) {
    IFileDataSet& E = FW.Engine();
    TClerkDialogs& D = *FW.Dialogs;
    const std::string After = FW.State();
    if (D.MostOpen > 1) return "a question opened while another was open";
    for (const auto& R : D.Shown)
      if (R.Text.find("can only be set while a record is being inserted or edited") != std::string::npos)
        return "a refusal that only a replayed input can cause: " + R.Text;
    if (S.Kind == TKind::Close && (B.State == "Edit" || B.State == "Insert") && !Asked(SaveQuestion))
      return "the window closed over a changed record without asking";
    if (S.Kind == TKind::Close && AnswerTo(SaveQuestion) == mrCancel && FClosed)
      return "the window closed though the clerk chose to stay";

    // Agreement of the current row, the bound edit and the engine.
    const bool HasRecords = E.GetActive() == true && E.GetRecordCount().ToInteger() > 0;
    if (HasRecords && After == "Browse") {
      const std::string Key = E.GetFieldValue("CustNo").ToString();
      const std::string Shown = FW.Form->QorFileDBEdit1->Text();
      if (Shown != Key) return "the bound edit shows " + Shown + " while the current record is " + Key;
      if (TGridCell* Current = FW.Grid()->CurrentCell()) {
        TGridCell* KeyCell = FW.Cell(0, Current->Row());
        if (KeyCell == nullptr || KeyCell->CellText() != Key)
          return "the highlighted row shows " + (KeyCell ? KeyCell->CellText() : "nothing") +
                 " while the current record is " + Key;
      }
      if (std::string Window = CheckWindow(); !Window.empty()) return Window;
    }
    // Keys change only by inserts, confirmed deletes of the record shown and the other program.
    const std::map<std::string, TRecord> Now = FW.Table();
    // A record that another program deleted while it was edited can only be cancelled (its post
    // is refused with a word): the engine's position has moved on from it by then.
    if (After == "Edit" && HasRecords && Now.count(FW.Form->QorFileDBEdit1->Text())) {
      const std::string Key = E.GetFieldValue("CustNo").ToString();
      if (FW.Form->QorFileDBEdit1->Text() != Key)
        return "the bound edit shows " + FW.Form->QorFileDBEdit1->Text() + " while " + Key + " is edited";
    }
    std::vector<std::string> Appeared, Vanished;
    for (const auto& [K, R] : Now)
      if (!B.Table.count(K) && !FOtherKeys.count(K)) Appeared.push_back(K);
    for (const auto& [K, R] : B.Table)
      if (!Now.count(K) && !FOtherKeys.count(K)) Vanished.push_back(K);
    const bool Deleted =
        S.Kind == TKind::Navigator && S.A == nbDelete && AnswerTo("確定要刪除資料??") == mrYes;
    if (!Vanished.empty()) {
      if (!Deleted || Vanished.size() != 1) return "record " + Vanished[0] + " vanished without a delete";
      if (Vanished[0] != B.ShownKey)
        return "Delete removed " + Vanished[0] + " while the bound edit showed " + B.ShownKey;
    }
    if (!Appeared.empty() && (B.State != "Insert" || Appeared.size() != 1))
      return "record " + Appeared[0] + " appeared in state " + B.State +
             (B.State == "Edit" ? " (a key renamed)" : "");

    // An edit begun with the navigator begins on what is stored, not over another program's
    // change that the row does not show yet.
    if (S.Kind == TKind::Navigator && S.A == nbEdit && B.State == "Browse" && After == "Edit" && HasRecords)
      if (TGridCell* Current = FW.Grid()->CurrentCell()) {
        const std::string Key = E.GetFieldValue("CustNo").ToString();
        const std::string Shown = FW.Cell(1, Current->Row())->CellText();
        if (Now.count(Key) && Shown != Now.at(Key).Company)
          return "an edit of " + Key + " began over \"" + Shown + "\" where the table holds \"" +
                 Now.at(Key).Company + "\"";
      }

    // A record the clerk saved holds what its row showed.
    const bool SavedUnasked =
        (S.Kind == TKind::Navigator && S.A == nbSave) || (S.Kind == TKind::Key && S.A == Qt::Key_Return);
    const bool Saved = B.State == "Edit" && After == "Browse" && !B.Changed.empty() && !Refused() &&
                       (Asked(SaveQuestion) ? AnswerTo(SaveQuestion) == mrYes : SavedUnasked);
    if (Saved && Now.count(B.EngineKey)) {
      for (const auto& [Field, Text] : B.Changed)
        if (Field == "Company" && Now.at(B.EngineKey).Company != Text)
          return "the saved record " + B.EngineKey + " holds \"" + Now.at(B.EngineKey).Company +
                 "\" where its row showed \"" + Text + "\"";
    }

    // Typing: whole and in order; in a key cell outside "Insert", nothing.
    TEdit* Ed = FW.Grid()->InplaceEdit();
    const bool SameRecord = After == "Insert"
                                ? B.State == "Insert"
                                : HasRecords && E.GetFieldValue("CustNo").ToString() == B.EngineKey;
    const bool SameEditor =
        B.EditorCell != nullptr && Ed->Visible() && Ed->Parent() == B.EditorCell && SameRecord;
    if ((S.Kind == TKind::Type || S.Kind == TKind::Paste) && SameEditor && B.FocusInEditor &&
        D.Shown.empty() && B.Caret >= 0) {
      const std::u32string Before = QString::fromStdString(B.EditorText).toStdU32String();
      const std::u32string Typed = QString::fromStdString(S.Text).toStdU32String();
      std::u32string Expected = Before;
      const bool Locked = B.KeyCell && B.State != "Insert";
      if (!Locked) {
        std::u32string Fits = Typed;
        if (B.FieldSize > 0 && Before.size() + Fits.size() > static_cast<size_t>(B.FieldSize))
          Fits = S.Kind == TKind::Paste
                     ? std::u32string()
                     : Fits.substr(0, B.FieldSize - std::min<size_t>(B.FieldSize, Before.size()));
        Expected.insert(std::min<size_t>(B.Caret, Expected.size()), Fits);
      }
      const std::string Got = Ed->Text();
      const std::string Want = QString::fromStdU32String(Expected).toStdString();
      if (Got != Want) return "the editor shows \"" + Got + "\" where \"" + Want + "\" was typed";
      if (!Locked && Got != B.EditorText && (After == "Browse") && FW.Grid()->CurrentCell() == B.EditorCell)
        return "a change of the cell's text started no edit";
    }
    if (S.Kind == TKind::Key && B.FocusInEditor && B.State == "Browse" && After != "Browse" &&
        S.A != Qt::Key_Backspace && S.A != Qt::Key_Delete &&
        !(S.A == Qt::Key_X && S.B == Qt::ControlModifier) && Ed->Text() == B.EditorText)
      return "a key that changed nothing started an edit";
    if (B.KeyCell && B.State != "Insert" && SameEditor && Ed->Text() != B.EditorText)
      return "the key cell's text changed outside Insert";

    // Once other programs' changes are in, the rows show what a second reader reads.
    if (S.Kind == TKind::LiveTick && After == "Browse" && !FW.Grid()->EditorOpen()) {
      for (int R = 0; R < FW.Grid()->GetRowCount(); ++R) {
        const std::string K = FW.Cell(0, R)->CellText();
        if (K.empty()) continue;
        if (!Now.count(K))
          return "row " + std::to_string(R) + " shows " + K + ", which the table no longer holds";
        if (FW.Cell(1, R)->CellText() != Now.at(K).Company)
          return "row " + std::to_string(R) + " shows \"" + FW.Cell(1, R)->CellText() + "\" for " + K +
                 " where the table holds \"" + Now.at(K).Company + "\"";
      }
    }
    return {};
  }

  // The window is a slice of the view: consecutive records, none twice, each row the record at
  // its position.
  std::string CheckWindow() {
    IFileDataSet& E = FW.Engine();
    TQorFileDBGrid* G = FW.Grid();
    const int Current = E.GetRecNo().ToInteger();
    std::set<std::string> Seen;
    int Previous = -1;
    std::string Fault;
    for (int R = 0; R < G->GetRowCount() && Fault.empty(); ++R) {
      TGridCell* C = FW.Cell(0, R);
      const int N = C->CellRecNo();
      if (N < 1) continue;
      if (!Seen.insert(C->CellText()).second)
        Fault = "record " + C->CellText() + " is shown twice";
      else if (Previous >= 1 && N != Previous + 1)
        Fault = "row " + std::to_string(R) + " skips from record " + std::to_string(Previous) + " to " +
                std::to_string(N);
      else {
        E.GotoRecNo(N);
        if (E.GetFieldValue("CustNo").ToString() != C->CellText())
          Fault = "row " + std::to_string(R) + " shows " + C->CellText() + " for the view's record " +
                  std::to_string(N) + ", " + E.GetFieldValue("CustNo").ToString();
      }
      Previous = N;
    }
    if (Current >= 1) E.GotoRecNo(Current);
    return Fault;
  }

  TWorld& FW;
  std::set<std::string> FOtherKeys;
  bool FClosed = false;
};

// The control that has the keyboard focus, as the trace names it.
std::string FocusName(QWidget* F) {
  if (F == nullptr) return "none";
  auto* Link = dynamic_cast<THostLink*>(F);
  if (Link == nullptr || Link->Control == nullptr) return F->metaObject()->className();
  std::string Name = Link->Control->ClassName();
  if (auto* Cell = dynamic_cast<TGridCell*>(Link->Control))
    Name += " (" + std::to_string(Cell->Col()) + "," + std::to_string(Cell->Row()) + ")";
  else if (!Link->Control->Name().empty())
    Name += " " + Link->Control->Name();
  return Name;
}

// ---- Runs, replays and the shortest failing list ------------------------------------------------------

std::vector<TStep> Steps(uint64_t Seed, int Count) {
  const char* Only = std::getenv("QF_CLERK_ONLY");
  TStepSource Source(Seed, Only != nullptr ? Only : "");
  std::vector<TStep> List;
  for (int I = 0; I < Count; ++I) {
    List.push_back(Source.Next());
    List.back().Number = I + 1;
  }
  return List;
}

struct TOutcome {
  int FailedAt = -1;  // index into the list run, -1: every invariant held
  std::string Fault;
};

uint64_t EnvNumber(const char* Name, uint64_t Default) {
  const char* V = std::getenv(Name);
  return V && *V ? std::stoull(V) : Default;
}

TOutcome RunSteps(const std::vector<TStep>& List, const std::string& Name) {
  TWorld World(Name);
  TClerk Clerk(World);
  // QF_CLERK_TRACE=1 names each step before it runs (a step that crashes the program is the last).
  static const bool Trace = EnvNumber("QF_CLERK_TRACE", 0) != 0;
  for (size_t I = 0; I < List.size(); ++I) {
    if (Trace) std::fprintf(stderr, "step %zu: %s\n", I + 1, Describe(List[I]).c_str());
    // A long run says how far it got.
    if (I > 0 && I % 10000 == 0) std::fprintf(stderr, "clerk simulator: %zu steps, every invariant held\n", I);
    std::string Fault;
    try {
      Fault = Clerk.Run(List[I]);
    } catch (const std::exception& E) {
      Fault = std::string("an exception left the program: ") + E.what();
    }
    if (Trace) {
      IFileDataSet& E = World.Engine();
      const std::string State = World.State();
      TGridCell* C = World.Grid()->CurrentCell();
      QWidget* F = QApplication::focusWidget();
      std::fprintf(stderr, "  -> %s, engine on %s, bound edit %s, current cell %s, focus %s\n", State.c_str(),
                   E.GetRecordCount().ToInteger() > 0 && State != "Insert"
                       ? E.GetFieldValue("CustNo").ToString().c_str()
                       : "-",
                   World.Form->QorFileDBEdit1->Text().c_str(),
                   C ? (std::to_string(C->Col()) + "," + std::to_string(C->Row())).c_str() : "none",
                   FocusName(F).c_str());
      if (EnvNumber("QF_CLERK_TRACE", 0) > 1) {
        std::string Rows;
        for (int R = 0; R < World.Grid()->GetRowCount(); ++R)
          Rows += (R ? "|" : "") + World.Cell(0, R)->CellText() + "@" +
                  std::to_string(World.Cell(0, R)->CellRecNo());
        std::fprintf(stderr, "     rows %s; engine at %d of %d\n", Rows.c_str(), E.GetRecNo().ToInteger(),
                     E.GetRecordCount().ToInteger());
      }
    }
    if (!Fault.empty()) return {static_cast<int>(I), Fault};
  }
  return {};
}

// The shortest failing list it can find within a time budget: chunks of steps are dropped,
// halving the chunk size down to single steps, as long as the run still fails (on a step at or
// after the end of what is kept, which becomes the new end).
std::vector<TStep> Shorten(std::vector<TStep> List, double Seconds) {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  const auto InTime = [&] { return std::chrono::steady_clock::now() < Until; };
  for (size_t Chunk = std::max<size_t>(1, List.size() / 2); InTime(); Chunk = Chunk / 2) {
    for (size_t At = 0; At + 1 < List.size() && InTime();) {
      std::vector<TStep> Without = List;
      const size_t End = std::min(At + Chunk, List.size() - 1);  // the failing step stays
      Without.erase(Without.begin() + At, Without.begin() + End);
      const TOutcome O = RunSteps(Without, "shorten");
      if (O.FailedAt >= 0) {
        Without.resize(O.FailedAt + 1);
        List = Without;
      } else {
        At = End;
      }
    }
    if (Chunk == 1) break;
  }
  return List;
}

std::string Listing(const std::vector<TStep>& List) {
  std::string Text, Numbers;
  for (const TStep& S : List) {
    Text += "  " + std::to_string(S.Number) + ". " + Describe(S) + "\n";
    Numbers += (Numbers.empty() ? "" : ",") + std::to_string(S.Number);
  }
  return Text + "(replay: QF_CLERK_REPLAY=<seed>:" + Numbers + ")\n";
}

}  // namespace

TEST(ClerkSimulator, EveryInvariantHoldsThroughARandomClerksDay) {
  const uint64_t Seed = EnvNumber("QF_CLERK_SEED", 1);
  const int Count = static_cast<int>(EnvNumber("QF_CLERK_STEPS", 400));
  std::vector<TStep> List = Steps(Seed, Count);
  if (const char* Replay = std::getenv("QF_CLERK_REPLAY"); Replay && *Replay) {
    // "<seed>:<i,j,...>": only those steps (1-based) of that seed's run.
    const std::string R = Replay;
    const size_t Colon = R.find(':');
    const std::vector<TStep> All = Steps(std::stoull(R.substr(0, Colon)), 100000);
    List.clear();
    std::stringstream Picks(R.substr(Colon + 1));
    for (std::string N; std::getline(Picks, N, ',');) List.push_back(All.at(std::stoul(N) - 1));
  }
  // QF_CLERK_LIST=1 prints the steps of the run without running them.
  if (EnvNumber("QF_CLERK_LIST", 0) != 0) {
    std::printf("%s", Listing(List).c_str());
    return;
  }
  const auto Began = std::chrono::steady_clock::now();
  const TOutcome O = RunSteps(List, "run");
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();
  std::printf("clerk simulator: seed %llu, %d steps in %.1f s\n", static_cast<unsigned long long>(Seed),
              O.FailedAt >= 0 ? O.FailedAt + 1 : static_cast<int>(List.size()), Seconds);
  if (O.FailedAt < 0) return;
  std::fprintf(stderr, "seed %llu fails at step %d: %s; looking for a shorter list of steps\n",
               static_cast<unsigned long long>(Seed), O.FailedAt + 1, O.Fault.c_str());
  std::vector<TStep> Failing(List.begin(), List.begin() + O.FailedAt + 1);
  const std::vector<TStep> Short =
      Shorten(Failing, static_cast<double>(EnvNumber("QF_CLERK_SHORTEN_SECONDS", 120)));
  ADD_FAILURE() << "seed " << Seed << ", step " << O.FailedAt + 1 << " (" << Describe(List[O.FailedAt])
                << "): " << O.Fault << "\nThe shortest list of steps found that still fails:\n"
                << Listing(Short);
}
