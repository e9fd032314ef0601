// The demo's grid acts on the record the person sees. After every redraw the blue row is the
// engine's current record (or there is none when that record is outside the window), in a second
// grid on the same data source too; no record shows twice. Leaving an edited row by Enter, Up,
// Down or a click, answered Yes or No, lands on the record the person aimed at, also after the
// window was redrawn around the saved record, with a filter on and in descending order; what was
// typed is saved or dropped only by the answer; the cell being edited is wholly in view.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <set>

#include "tests/demo/DemoGridFixture.h"

using namespace qf;

namespace {
const char* const SaveQuestion = "Confirmation:資料已經被修改!! 是否要儲存 ??";
constexpr int Columns = 13;
}  // namespace

class DemoCurrentRecordTest : public DemoGridFixture {
 protected:
  // A second grid on the program's data source, below the first one.
  TQorFileDBGrid* AddSecondGrid() {
    auto* G = new TQorFileDBGrid(Form.get());
    G->SetName("SecondGrid");
    G->SetParent(Form.get());
    G->SetBounds(0, Form->ClientHeight() - 330, Form->ClientWidth(), 320);
    G->SetDataSource(Form->dsMain);
    return G;
  }
  std::string EngineKey() const { return Form->TbMain->Engine()->GetFieldValue("CustNo").ToString(); }

  // The rows of G against the engine: the blue one is the current record's (the insert row while
  // inserting) and no other, and no record shows twice. Wanted: whether the current record must be
  // in the window.
  void ExpectBlueRowIsCurrent(TQorFileDBGrid* G, bool InWindow = true) {
    const bool Inserting = State() == "Insert";
    const std::string Current = EngineKey();
    std::set<std::string> Seen;
    int Blue = 0;
    for (int R = 0; R < G->GetRowCount(); ++R) {
      const std::string Key = G->Columns()->GetCell(0, R)->CellText();
      const bool IsBlue = BackgroundOf(G, 2, R) == Rgb(G->RecordFocusColor());
      Blue += IsBlue ? 1 : 0;
      EXPECT_EQ(IsBlue, Inserting ? R == 0 : Key == Current)
          << G->Name() << " row " << R << " shows " << Key << ", the current record is " << Current;
      if (!(Inserting && R == 0)) {
        EXPECT_TRUE(Seen.insert(Key).second) << G->Name() << " shows " << Key << " twice";
      }
    }
    if (InWindow) {
      EXPECT_EQ(Blue, 1) << G->Name();
    }
    const TGridCell* CurrentCell = G->CurrentCell();
    if (Blue == 0) {
      EXPECT_EQ(CurrentCell, nullptr) << G->Name();
    } else if (CurrentCell != nullptr && !Inserting) {
      EXPECT_EQ(G->Columns()->GetCell(0, CurrentCell->Row())->CellText(), Current) << G->Name();
    }
  }

  // The customer numbers in view order: with the demo's filter (13 to 45 in the first two digits)
  // and in the chosen key order, plus those added by the test.
  std::vector<std::string> View(bool Filtered, bool Descending) const {
    std::vector<std::string> V;
    for (const std::string& N : Numbers)
      if (!Filtered || (std::stoi(N.substr(0, 2)) >= 13 && std::stoi(N.substr(0, 2)) <= 45)) V.push_back(N);
    SortAsViewed(V, Descending);
    return V;
  }
  static void SortAsViewed(std::vector<std::string>& V, bool Descending) {
    std::sort(V.begin(), V.end(), [&](auto& A, auto& B) {
      return Descending ? AsNumber(A) > AsNumber(B) : AsNumber(A) < AsNumber(B);
    });
  }
  static int IndexOf(const std::vector<std::string>& V, const std::string& Key) {
    return static_cast<int>(std::find(V.begin(), V.end(), Key) - V.begin());
  }
  // What another program reads from the table.
  static std::string StoredByOther(const std::string& CustNo, const std::string& Field) {
    TComPtr<IFileDataSet> E = CoFileDataSet::Create();
    E->SetSchemaFileName("customer.SFD");
    E->Open();
    for (int N = 1; N <= E->GetRecordCount().ToInteger(); ++N) {
      E->GotoRecNo(N);
      if (E->GetFieldValue("CustNo").ToString() == CustNo) return E->GetFieldValue(Field).ToString();
    }
    return "<missing " + CustNo + ">";
  }
  // The window neither at the view's start nor at its end: Last, then three records back by Up
  // from the first row.
  void WindowBeforeTheEnd() {
    ClickNavigator(nbLast);
    ClickCell(1, 0);
    for (int I = 0; I < 3; ++I) Key(Qt::Key_Up);
  }
  // The current cell with its editor lies wholly inside the grid's visible area.
  void ExpectCurrentCellInView() {
    const TGridCell* C = Grid()->CurrentCell();
    ASSERT_NE(C, nullptr);
    EXPECT_GE(C->Left(), 0) << "column " << C->Col();
    EXPECT_LE(C->Left() + C->Width(), Grid()->ClientWidth()) << "column " << C->Col();
  }
};

TEST_F(DemoCurrentRecordTest, TheBlueRowIsTheCurrentRecordAfterEveryRedraw) {
  TQorFileDBGrid* Second = nullptr;
  const auto Restart = [&] {
    Start();
    Second = AddSecondGrid();
  };
  struct TMoment {
    const char* What;
    std::function<void()> Act;
    bool InWindow;
  };
  const TMoment Moments[] = {
      {"Add Datas on an empty table",
       [&] {
         Restart();
         Click(Form->Button1);
       },
       true},
      {"start on a filled table", Restart, true},
      {"Last", [&] { ClickNavigator(nbLast); }, true},
      {"filter on", [&] { Click(Form->Button3); }, true},
      {"filter off", [&] { Click(Form->Button4); }, true},
      {"descending order", [&] { ChooseOrder(1); }, true},
      {"ascending order", [&] { ChooseOrder(0); }, true},
      {"Prior three times",
       [&] {
         for (int I = 0; I < 3; ++I) ClickNavigator(nbPrior);
       },
       true},
      {"Insert", [&] { ClickNavigator(nbAdd); }, true},
      {"Cancel", [&] { ClickNavigator(nbCancel); }, true},
      {"Delete answered No",
       [&] {
         Dialogs->Answers.push_back(mrNo);
         ClickNavigator(nbDelete);
       },
       true},
      {"Delete answered Yes",
       [&] {
         Dialogs->Answers.push_back(mrYes);
         ClickNavigator(nbDelete);
       },
       true},
      {"another program's delete taken in at Next",
       [&] {
         TComPtr<IFileDataSet> Other = CoFileDataSet::Create();
         Other->SetSchemaFileName("customer.SFD");
         Other->Open();
         Other->Last();
         Other->Delete();
         Other->First();
         Other->Delete();
         ClickNavigator(nbNext);
       },
       true},
      // The first grid's window need not show the record clicked in the second one.
      {"a click in the second grid",
       [&] { QTest::mouseClick(WidgetOf(Second->Columns()->GetCell(1, 5)), Qt::LeftButton); }, false},
      {"Next after the click", [&] { ClickNavigator(nbNext); }, true},
      {"Empty Table", [&] { Click(Form->Button2); }, false},
  };
  for (const TMoment& M : Moments) {
    SCOPED_TRACE(M.What);
    M.Act();
    ExpectBlueRowIsCurrent(Grid(), M.InWindow);
    ExpectBlueRowIsCurrent(Second, M.InWindow);
    EXPECT_EQ(Shown(), State() == "Insert" ? "" : EngineKey()) << "the bound edit shows the current record";
  }
  EXPECT_EQ(Grid()->GetRowCount(), 0);
}

// Every mover that leaves an edited row, on a window that starts neither at the view's first nor
// ends at its last record, in the three views; the next current record is computed from the view
// order, never from the screen.
class DemoMoversTest : public DemoCurrentRecordTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoMoversTest, LeavingAnEditedRowLandsOnTheRecordAimedAt) {
  const bool Filtered = GetParam() == 1;
  const bool Descending = GetParam() == 2;
  Start();
  Click(Form->Button1);
  if (Filtered) Click(Form->Button3);
  if (Descending) ChooseOrder(1);
  enum TKind { Enter, Up, Down, ClickRow, InsertEnter, InsertClick };
  struct TCase {
    const char* What;
    TKind Kind;
    int Row;  // the edited row (for a click: the clicked row)
    int Answer;
    const char* NewKey;
  };
  const TCase Cases[] = {
      {"Enter to the row's end", Enter, 5, mrNone, nullptr},
      {"Down, Yes", Down, 5, mrYes, nullptr},
      {"Down, No", Down, 5, mrNo, nullptr},
      {"Up, Yes", Up, 5, mrYes, nullptr},
      {"Up, No", Up, 5, mrNo, nullptr},
      {"a click two rows up, Yes", ClickRow, 3, mrYes, nullptr},
      {"a click three rows down, No", ClickRow, 8, mrNo, nullptr},
      {"Up in the window's first row, Yes", Up, 0, mrYes, nullptr},
      {"Down in the window's last row, No", Down, 9, mrNo, nullptr},
      {"Enter to the end of the window's last row", Enter, 9, mrNone, nullptr},
      // The cancel drops the window's last row, and with it the cell that handles the key.
      {"Up in the window's last row, No", Up, 9, mrNo, nullptr},
      // A new record sorts far from the window.
      {"a new customer, Enter to the row's end", InsertEnter, 0, mrNone, "2999"},
      {"a new customer, a click on another record, Yes", InsertClick, 5, mrYes, "1999"},
  };
  std::vector<std::string> Added;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    WindowBeforeTheEnd();
    std::vector<std::string> V = View(Filtered, Descending);
    for (const std::string& K : Added) V.push_back(K);
    SortAsViewed(V, Descending);
    ASSERT_EQ(Text(0, 9), V[V.size() - 4]) << "the window ends three records before the view's end";
    Dialogs->Requests.clear();

    std::string Edited, Target;
    int TargetCol = 1;
    if (C.Kind == InsertEnter || C.Kind == InsertClick) {
      ClickNavigator(nbAdd);
      Edited = C.NewKey;
      Type(C.NewKey);
      Key(Qt::Key_Return);
      Type("New Q");
      V.push_back(Edited);
      SortAsViewed(V, Descending);
      Added.push_back(Edited);
      if (C.Kind == InsertEnter) {
        for (int Col = 1; Col < Columns; ++Col) Key(Qt::Key_Return);
        Target = V[IndexOf(V, Edited) + 1];
        TargetCol = 0;
      } else {
        Target = Text(0, C.Row);
        Dialogs->Answers.push_back(C.Answer);
        ClickCell(1, C.Row);
      }
      EXPECT_EQ(StoredByOther(Edited, "Company"), "New Q");
    } else {
      const int Row = C.Kind == ClickRow ? 5 : C.Row;
      Edited = Text(0, Row);
      const int At = IndexOf(V, Edited);
      const std::string Before = StoredByOther(Edited, "Company");
      ClickCell(1, Row);
      Type("Q");
      ASSERT_EQ(State(), "Edit");
      if (C.Answer != mrNone) Dialogs->Answers.push_back(C.Answer);
      switch (C.Kind) {
        case Enter:
          for (int Col = 1; Col < Columns; ++Col) Key(Qt::Key_Return);
          Target = V[At + 1];
          TargetCol = 0;
          break;
        case Up:
          Key(Qt::Key_Up);
          Target = V[At - 1];
          break;
        case Down:
          Key(Qt::Key_Down);
          Target = V[At + 1];
          break;
        default:
          Target = Text(0, C.Row);
          ClickCell(1, C.Row);
          break;
      }
      EXPECT_EQ(StoredByOther(Edited, "Company"), C.Answer == mrNo ? Before : Before + "Q");
    }
    EXPECT_EQ(Dialogs->Trace(), C.Answer == mrNone ? "" : SaveQuestion);
    EXPECT_EQ(State(), "Browse");
    EXPECT_EQ(EngineKey(), Target);
    EXPECT_EQ(Shown(), Target) << "the bound edit shows the record aimed at";
    const TGridCell* Current = Grid()->CurrentCell();
    ASSERT_NE(Current, nullptr);
    EXPECT_EQ(Text(0, Current->Row()), Target);
    EXPECT_EQ(Current->Col(), TargetCol);
    EXPECT_EQ(Background(2, Current->Row()), Rgb(Grid()->RecordFocusColor()));
    // The editor sits in that cell with its text: typing there edits the record aimed at.
    EXPECT_EQ(Grid()->InplaceEdit()->Parent(), Current);
    EXPECT_EQ(Grid()->InplaceEdit()->Text(), Current->CellText());
    ExpectCurrentCellInView();
    ExpectBlueRowIsCurrent(Grid());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, DemoMoversTest, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& Info) {
      return std::string(Info.param == 0 ? "Ascending" : Info.param == 1 ? "Filtered" : "Descending");
    });

// Enter walks the insert row to its end, each cell scrolled wholly into view, and the pick list's
// arrow too; a navigator Post takes the text still in the editor.
TEST_F(DemoCurrentRecordTest, TheCellBeingEditedIsInViewAndANavigatorPostTakesWhatItShows) {
  Start();
  Click(Form->Button1);
  ClickNavigator(nbAdd);
  Type("2999");
  QScrollBar* Bar = nullptr;
  for (QScrollBar* B : WidgetOf(Grid())->findChildren<QScrollBar*>())
    if (B->orientation() == Qt::Horizontal) Bar = B;
  ASSERT_NE(Bar, nullptr) << "the columns are wider than the grid";
  for (int Col = 1; Col < Columns; ++Col) {
    Key(Qt::Key_Return);
    SCOPED_TRACE(Col);
    ASSERT_EQ(Grid()->CurrentCell()->Col(), Col);
    ExpectCurrentCellInView();
    QWidget* Editor = EditWidget();
    const QPoint Right = Editor->mapTo(WidgetOf(Grid()), QPoint(Editor->width(), 0));
    EXPECT_LE(Right.x(), Grid()->ClientWidth()) << "the editor's right edge is in view";
  }
  EXPECT_GT(Bar->value(), 0) << "the scroll bar moved with the columns";
  Type("31/12/2026");
  ClickNavigator(nbSave);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(StoredByOther("2999", "LastInvoiceDate"), "31/12/2026");

  // Typed into an existing record and posted by the navigator without Enter.
  ClickNavigator(nbFirst);
  ClickCell(1, 2);
  const std::string Key2 = Text(0, 2);
  const std::string Before = StoredByOther(Key2, "Company");
  Type("W");
  ClickNavigator(nbSave);
  EXPECT_EQ(StoredByOther(Key2, "Company"), Before + "W");
  ASSERT_NE(Grid()->CurrentCell(), nullptr);
  EXPECT_EQ(Text(0, Grid()->CurrentCell()->Row()), Key2);
  EXPECT_EQ(Text(1, Grid()->CurrentCell()->Row()), Before + "W");
}

// A double click whose answer removes its own cell: while a new customer is typed without its
// number, the press on a record in the window's last row is answered Yes and the post refused for
// the empty key; the double click asks again, is answered No, and the cancel drops that row, the
// clicked cell with it, while the cell still handles the event. Under the sanitizers nothing may
// touch the freed cell; the person lands on the clicked record.
TEST_F(DemoCurrentRecordTest, ADoubleClickWhoseCancelRemovesItsOwnCellLandsOnTheClickedRecord) {
  Start();
  Click(Form->Button1);
  ClickNavigator(nbAdd);
  Key(Qt::Key_Return);
  Type("Nameless");
  const int Last = Grid()->GetRowCount() - 1;
  const std::string Clicked = Text(0, Last);
  QPointer<QWidget> Panel = WidgetOf(Cell(1, Last));
  Dialogs->Answers = {mrYes, mrOk, mrNo};
  QTest::mousePress(Panel, Qt::LeftButton, {}, QPoint(6, 6));
  ASSERT_EQ(State(), "Insert") << "the post was refused";
  ASSERT_FALSE(Panel.isNull());
  QTest::mouseRelease(Panel, Qt::LeftButton, {}, QPoint(6, 6));
  QMouseEvent Double(QEvent::MouseButtonDblClick, QPointF(6, 6), Panel->mapToGlobal(QPointF(6, 6)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Panel, &Double);
  EXPECT_TRUE(Panel.isNull()) << "the cancel removed the clicked row";
  EXPECT_EQ(State(), "Browse");
  const std::string Trace = Dialogs->Trace();
  EXPECT_EQ(Trace.substr(0, std::string(SaveQuestion).size() + 7), std::string(SaveQuestion) + ";Error:")
      << Trace;
  EXPECT_EQ(Trace.substr(Trace.size() - std::string(SaveQuestion).size()), SaveQuestion) << Trace;
  EXPECT_EQ(EngineKey(), Clicked);
  ASSERT_NE(Grid()->CurrentCell(), nullptr);
  EXPECT_EQ(Text(0, Grid()->CurrentCell()->Row()), Clicked);
  EXPECT_EQ(StoredByOther("", "Company"), "<missing >") << "nothing was stored without a key";
}

// The wheel over the grid, the page keys and Ctrl+Home / Ctrl+End move the window and the current
// record with it, by records; while a record is edited they ask first.
TEST_F(DemoCurrentRecordTest, TheWheelAndThePageKeysMoveTheWindowAndTheCurrentRecord) {
  Start();
  Click(Form->Button1);
  ClickNavigator(nbFirst);
  const std::vector<std::string> V = View(false, false);
  const auto Turn = [&](int Notches) {
    QWidget* Over = WidgetOf(Cell(2, 5));
    QWheelEvent Wheel(QPointF(6, 6), Over->mapToGlobal(QPointF(6, 6)), QPoint(), QPoint(0, 120 * Notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A wheel turn that a widget leaves goes on to its parent, as the platform passes it on.
    QApplication::sendEvent(Over, &Wheel);
    ASSERT_FALSE(Wheel.isAccepted()) << "the cell leaves the wheel to the grid";
    Wheel.setAccepted(true);
    QApplication::sendEvent(Over->parentWidget(), &Wheel);
    EXPECT_TRUE(Wheel.isAccepted());
  };
  const auto ExpectCurrent = [&](const std::string& Key, int Row) {
    EXPECT_EQ(EngineKey(), Key);
    EXPECT_EQ(Shown(), Key);
    ASSERT_NE(Grid()->CurrentCell(), nullptr);
    EXPECT_EQ(Grid()->CurrentCell()->Row(), Row);
    EXPECT_EQ(Text(0, Row), Key);
    ExpectBlueRowIsCurrent(Grid());
  };
  ClickCell(1, 2);
  Turn(-1);  // towards the person: on through the view
  ExpectCurrent(V[5], 2);
  EXPECT_EQ(Text(0, 0), V[3]) << "the window moved by three records";
  Turn(2);
  ExpectCurrent(V[0], 0);
  Key(Qt::Key_PageDown);
  ExpectCurrent(V[10], 0);
  QTest::keyClick(EditWidget(), Qt::Key_End, Qt::ControlModifier);
  ExpectCurrent(V.back(), 9);
  QTest::keyClick(EditWidget(), Qt::Key_Home, Qt::ControlModifier);
  ExpectCurrent(V[0], 0);

  // Typed text is saved or dropped only by the answer.
  const std::string Before = StoredByOther(V[0], "Company");
  Type("Q");
  Dialogs->Answers.push_back(mrYes);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  EXPECT_EQ(StoredByOther(V[0], "Company"), Before + "Q");
  ExpectCurrent(V[10], 0);
  Type("W");
  Dialogs->Answers.push_back(mrNo);
  Turn(1);
  EXPECT_EQ(StoredByOther(V[10], "Company"), Text(1, Grid()->CurrentCell()->Row() + 3));
  ExpectCurrent(V[7], 0);
}
