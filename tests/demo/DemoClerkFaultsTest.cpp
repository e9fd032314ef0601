// The demo driven the way a clerk drives it all day, for the faults that such a day turns up:
// the bound CustNo edit and the navigator acting on another record than the blue row, a second
// question or a second move from input that came in while a question was open, a record renamed
// through its key cell, text changes that were never stored or never asked about, a window closed
// over a changed record, an edit begun over another program's change, and Escape in the last row.
// What is stored is always read back by a second engine on the same table.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <functional>
#include <set>

#include "controls/QorFileDataSource.h"
#include "platform/recordengine/Schema.h"
#include "tests/demo/DemoGridFixture.h"

using namespace qf;

namespace {

const char* const SaveQuestion = "Confirmation:資料已經被修改!! 是否要儲存 ??";
const char* const DeleteQuestion = "Confirmation:確定要刪除資料??";
const char* const ChangedByOther =
    "Information:要修改的這筆資料已經被其他使用者修改過了!!\n\r準備更新目前最新資料!!";
constexpr int Columns = 13;

// Answers as the recording service does, but first lets the event loop run the way an open modal
// dialog does, after WhileOpen has put into the queue what the clerk did meanwhile.
class TOpenDialogService : public TRecordingDialogService {
 public:
  int Show(const TDialogRequest& Request) override {
    if (WhileOpen) {
      const auto Meanwhile = std::move(WhileOpen);
      WhileOpen = nullptr;
      Meanwhile();
    }
    QCoreApplication::processEvents();
    return TRecordingDialogService::Show(Request);
  }
  std::function<void()> WhileOpen;
};

QWheelEvent* WheelTurn(QWidget* Over, int Notches) {
  return new QWheelEvent(QPointF(6, 6), Over->mapToGlobal(QPointF(6, 6)), QPoint(), QPoint(0, 120 * Notches),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}

}  // namespace

class DemoClerkFaultsTest : public DemoGridFixture {
 protected:
  void SetUp() override {
    Start();
    Import();
    View = SortedNumbers();
  }

  std::string EngineKey() const { return Form->TbMain->Engine()->GetFieldValue("CustNo").ToString(); }
  int CurrentRow() const { return Grid()->CurrentCell() != nullptr ? Grid()->CurrentCell()->Row() : -1; }
  std::string Editor() const { return Grid()->InplaceEdit()->Text(); }
  void KeyWith(Qt::Key K, Qt::KeyboardModifiers Mods) { QTest::keyClick(EditWidget(), K, Mods); }
  // Ctrl with a letter as the desktop's keyboard layer sends it: the event's text is the control
  // character (Ctrl+V is "\x16"), or, with Letter, the letter itself (as QTest and the Command
  // key of some desktops send it).
  void Chord(Qt::Key Letter, bool AsLetter = false) {
    const char16_t Code = AsLetter ? static_cast<char16_t>('a' + (Letter - Qt::Key_A))
                                   : static_cast<char16_t>(Letter - Qt::Key_A + 1);
    const QString Text(QChar{Code});
    QKeyEvent Press(QEvent::KeyPress, Letter, Qt::ControlModifier, Text);
    QApplication::sendEvent(EditWidget(), &Press);
    QKeyEvent Release(QEvent::KeyRelease, Letter, Qt::ControlModifier, Text);
    QApplication::sendEvent(EditWidget(), &Release);
  }
  void EnterThroughTheRow(int FromCol) {
    for (int C = FromCol; C < Columns; ++C) Key(Qt::Key_Return);
  }

  // A second engine on the program's table: what is stored, as another program reads it.
  static TComPtr<IFileDataSet> Reader() {
    TComPtr<IFileDataSet> E = CoFileDataSet::Create();
    E->SetSchemaFileName(std::string("customer.SFD"));
    E->Open();
    return E;
  }
  static std::string StoredByOther(const std::string& CustNo, const std::string& Field) {
    TComPtr<IFileDataSet> E = Reader();
    for (int N = 1; N <= E->GetRecordCount().ToInteger(); ++N) {
      E->GotoRecNo(N);
      if (E->GetFieldValue("CustNo").ToString() == CustNo) return E->GetFieldValue(Field).ToString();
    }
    return "<missing " + CustNo + ">";
  }
  static std::set<std::string> StoredKeys() {
    TComPtr<IFileDataSet> E = Reader();
    std::set<std::string> Keys;
    for (int N = 1; N <= E->GetRecordCount().ToInteger(); ++N) {
      E->GotoRecNo(N);
      Keys.insert(E->GetFieldValue("CustNo").ToString());
    }
    return Keys;
  }
  std::set<std::string> SampleKeys() const { return {Numbers.begin(), Numbers.end()}; }

  // The other program: changes one customer's company and ends.
  static void OtherProgramRenames(const std::string& CustNo, const std::string& Company) {
    QProcess P;
    P.start(QF_OTHER_CLERK,
            {"customer.SFD", "edit", QString::fromStdString(CustNo), QString::fromStdString(Company)});
    ASSERT_TRUE(P.waitForFinished(120000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  }

  // The customer numbers in view order.
  std::vector<std::string> View;
};

// ---- The bound edit and the navigator act on the blue row ---------------------------------------

// Enter in the last column moves to the next row quietly; the bound CustNo edit follows all the
// same, and the navigator's Delete deletes the record the clerk sees as current.
TEST_F(DemoClerkFaultsTest, EnterThroughARowBringsTheBoundEditAlongAndDeleteTakesThatRecord) {
  struct Case {
    int From;
    int To;
  };
  // From the middle of the window to the next row; from its last row round to its first.
  for (const Case C : {Case{3, 4}, Case{9, 0}}) {
    SCOPED_TRACE(C.From);
    ClickNavigator(nbFirst);
    ClickCell(1, C.From);
    ASSERT_EQ(Shown(), Text(0, C.From));
    EnterThroughTheRow(1);
    ASSERT_EQ(CurrentRow(), C.To);
    ASSERT_EQ(Grid()->CurrentCell()->Col(), 0);
    const std::string Target = Text(0, C.To);
    const std::string Left = Text(0, C.From);
    EXPECT_EQ(EngineKey(), Target);
    EXPECT_EQ(Shown(), Target) << "the bound edit shows the blue row's record";

    const std::set<std::string> Before = StoredKeys();
    Dialogs->Requests.clear();
    Dialogs->Answers.push_back(mrYes);
    ClickNavigator(nbDelete);
    EXPECT_EQ(Dialogs->Trace(), DeleteQuestion);
    std::set<std::string> After = Before;
    After.erase(Target);
    EXPECT_EQ(StoredKeys(), After) << "Delete took " << Target << " and nothing else";
    EXPECT_EQ(StoredByOther(Left, "CustNo"), Left);
    EXPECT_EQ(Shown(), EngineKey());
  }
  EXPECT_EQ(Count(), std::to_string(Numbers.size() - 2));
}

// ---- One question, one move ---------------------------------------------------------------------

// A second wheel turn or Page Down that reaches the window while the save question is open is not
// a second move: the clerk answers once, and the record moves once.
TEST_F(DemoClerkFaultsTest, InputQueuedWhileTheSaveQuestionIsOpenIsDropped) {
  struct Case {
    const char* Name;
    std::function<QWidget*()> Target;
    std::function<QEvent*(QWidget*)> Make;
    int Moved;  // records the window moves by, once
  };
  const Case Cases[] = {
      {"wheel", [this] { return WidgetOf(Cell(2, 5))->parentWidget(); },
       [](QWidget* W) -> QEvent* { return WheelTurn(W, -1); }, 3},
      {"Page Down", [this] { return EditWidget(); },
       [](QWidget*) -> QEvent* { return new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier); },
       10},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScopedDialogService<TOpenDialogService> Open;
    ClickNavigator(nbFirst);
    ClickCell(1, 0);
    const std::string Company = StoredByOther(View[0], "Company");
    Type("Q");
    ASSERT_EQ(State(), "Edit");
    QWidget* Target = C.Target();
    Open->Answers.push_back(mrYes);
    Open->WhileOpen = [&] { QCoreApplication::postEvent(Target, C.Make(Target)); };
    std::unique_ptr<QEvent> First(C.Make(Target));
    QApplication::sendEvent(Target, First.get());
    QTest::qWait(50);
    EXPECT_EQ(Open->Trace(), SaveQuestion);
    EXPECT_EQ(StoredByOther(View[0], "Company"), Company + "Q");
    EXPECT_EQ(Text(0, 0), View[C.Moved]) << "the window moved once";
    EXPECT_EQ(EngineKey(), View[C.Moved]);
    EXPECT_EQ(Shown(), View[C.Moved]);
    EXPECT_EQ(State(), "Browse");
  }
}

// Holding the record bar's arrow over a changed record: the question comes once, the answer is
// followed by one step, and the bar lets go instead of repeating behind the dialog.
TEST_F(DemoClerkFaultsTest, HoldingTheRecordBarsArrowAsksOnceAndStepsOnce) {
  QScrollBar* Bar = RecordBar(Grid());
  ASSERT_NE(Bar, nullptr);
  ASSERT_TRUE(Bar->isVisible());
  ClickCell(1, 0);
  const std::string Company = StoredByOther(View[0], "Company");
  Type("Q");
  ASSERT_EQ(State(), "Edit");
  Dialogs->Answers.push_back(mrYes);
  const QPoint Arrow = PartOf(Bar, QStyle::SC_ScrollBarAddLine);
  QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, Arrow);
  QTest::qWait(700);  // past the bar's repeat delay
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  EXPECT_EQ(Text(0, 0), View[1]) << "one step, no repeat";
  EXPECT_EQ(Bar->value(), 1);
  QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, Arrow);
  EXPECT_EQ(Text(0, 0), View[1]);
  EXPECT_EQ(StoredByOther(View[0], "Company"), Company + "Q");
  EXPECT_EQ(Shown(), EngineKey());
}

// ---- Key cells ----------------------------------------------------------------------------------

// Outside Insert the CustNo cell takes nothing that would change its text, so no edit starts and
// no record is renamed, whatever the clerk does to it.
TEST_F(DemoClerkFaultsTest, InBrowseTheKeyCellTakesNoChange) {
  struct Case {
    const char* Name;
    std::function<void()> Try;
  };
  const Case Cases[] = {
      {"typing", [this] { Type("77"); }},
      {"pasting",
       [this] {
         QGuiApplication::clipboard()->setText("77");
         Chord(Qt::Key_V);
       }},
      {"pasting by Shift+Insert",
       [this] {
         QGuiApplication::clipboard()->setText("77");
         KeyWith(Qt::Key_Insert, Qt::ShiftModifier);
       }},
      {"Backspace", [this] { Key(Qt::Key_Backspace); }},
      {"Delete",
       [this] {
         Key(Qt::Key_Left);
         Key(Qt::Key_Delete);
       }},
      {"cutting",
       [this] {
         Chord(Qt::Key_A);
         Chord(Qt::Key_X);
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Dialogs->Requests.clear();
    ClickCell(0, 2);
    const std::string CustNo = Text(0, 2);
    EXPECT_TRUE(Grid()->InplaceEdit()->ReadOnly());
    C.Try();
    EXPECT_EQ(State(), "Browse");
    EXPECT_EQ(Editor(), CustNo);
    Key(Qt::Key_Up);
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(Text(0, 2), CustNo);
    EXPECT_EQ(StoredKeys(), SampleKeys());
  }
}

// A record in Edit: digits typed into its key cell are kept neither by the save question, nor by
// Enter to the row's end, nor by the navigator's Post; the company typed before is stored.
TEST_F(DemoClerkFaultsTest, AnEditedRecordKeepsItsKeyHoweverItIsStored) {
  struct Case {
    const char* Name;
    std::function<void()> Store;
  };
  const Case Cases[] = {
      {"Up answered Yes",
       [this] {
         Dialogs->Answers.push_back(mrYes);
         Key(Qt::Key_Up);
         EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
       }},
      {"Enter through the row", [this] { EnterThroughTheRow(0); }},
      {"navigator Post", [this] { ClickNavigator(nbSave); }},
  };
  int Row = 2;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Dialogs->Requests.clear();
    ClickNavigator(nbFirst);
    ClickCell(1, Row);
    const std::string CustNo = Text(0, Row);
    const std::string Company = StoredByOther(CustNo, "Company");
    Type("Z");
    ASSERT_EQ(State(), "Edit");
    ClickCell(0, Row);
    ASSERT_EQ(Grid()->InplaceEdit()->Parent(), Cell(0, Row));
    EXPECT_TRUE(Grid()->InplaceEdit()->ReadOnly());
    Type("77");
    EXPECT_EQ(Editor(), CustNo);
    C.Store();
    EXPECT_EQ(State(), "Browse");
    EXPECT_EQ(StoredKeys(), SampleKeys()) << "no record renamed, none added";
    EXPECT_EQ(StoredByOther(CustNo, "Company"), Company + "Z");
    ++Row;
  }
}

// A new record takes its key from the key cell, however it is stored.
TEST_F(DemoClerkFaultsTest, ANewRecordTakesTheTypedKey) {
  struct Case {
    const char* Name;
    const char* Key;
    std::function<void()> Store;
  };
  const Case Cases[] = {
      {"Enter through the row", "9991", [this] { EnterThroughTheRow(1); }},
      {"navigator Post", "9992", [this] { ClickNavigator(nbSave); }},
      {"a click on another row answered Yes", "9993",
       [this] {
         Dialogs->Answers.push_back(mrYes);
         ClickCell(1, 5);
         EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
       }},
  };
  std::set<std::string> Keys = SampleKeys();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Dialogs->Requests.clear();
    ClickNavigator(nbAdd);
    ASSERT_EQ(State(), "Insert");
    ASSERT_EQ(Grid()->InplaceEdit()->Parent(), Cell(0, 0));
    EXPECT_FALSE(Grid()->InplaceEdit()->ReadOnly());
    Type(C.Key);
    Key(Qt::Key_Return);
    Type("New Company");
    C.Store();
    EXPECT_EQ(State(), "Browse");
    Keys.insert(C.Key);
    EXPECT_EQ(StoredKeys(), Keys);
    EXPECT_EQ(StoredByOther(C.Key, "Company"), "New Company");
  }
  // Stored, the new record's key cell is locked like any other.
  ClickNavigator(nbFirst);
  ClickCell(0, 1);
  EXPECT_TRUE(Grid()->InplaceEdit()->ReadOnly());
}

// ---- Every change of the text counts ------------------------------------------------------------

// Pasting, Backspace, Delete and cutting change the company text as surely as typing does: the
// edit starts, leaving the row asks, and Yes stores what the editor shows.
TEST_F(DemoClerkFaultsTest, EveryChangeOfACompanyStartsTheEditAndIsStoredOnYes) {
  struct Case {
    const char* Name;
    std::function<void()> Change;
    std::function<std::string(const std::string&)> Expected;
  };
  const auto LastOff = [](const std::string& S) {
    return QString::fromStdString(S).chopped(1).toStdString();
  };
  const Case Cases[] = {
      {"pasting",
       [this] {
         QGuiApplication::clipboard()->setText(" Ltd");
         Chord(Qt::Key_V);
       },
       [](const std::string& S) { return S + " Ltd"; }},
      {"pasting by Shift+Insert",
       [this] {
         QGuiApplication::clipboard()->setText(" Inc");
         KeyWith(Qt::Key_Insert, Qt::ShiftModifier);
       },
       [](const std::string& S) { return S + " Inc"; }},
      {"Backspace", [this] { Key(Qt::Key_Backspace); }, LastOff},
      {"Delete",
       [this] {
         Key(Qt::Key_Left);
         Key(Qt::Key_Delete);
       },
       LastOff},
      {"cutting",
       [this] {
         Chord(Qt::Key_A);
         Chord(Qt::Key_X);
       },
       [](const std::string&) { return std::string(); }},
  };
  int Row = 1;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Dialogs->Requests.clear();
    ClickNavigator(nbFirst);
    ClickCell(1, Row);
    const std::string CustNo = Text(0, Row);
    const std::string Company = StoredByOther(CustNo, "Company");
    C.Change();
    EXPECT_EQ(State(), "Edit");
    EXPECT_EQ(Editor(), C.Expected(Company));
    Dialogs->Answers.push_back(mrYes);
    Key(Qt::Key_Down);
    EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
    EXPECT_EQ(State(), "Browse");
    EXPECT_EQ(StoredByOther(CustNo, "Company"), C.Expected(Company));
    ++Row;
  }
}

// Typing cancelled by the navigator is gone: an edit begun afterwards and saved stores what the
// row shows, not the cancelled text that the cell's editor once held.
TEST_F(DemoClerkFaultsTest, CancelledTypingIsNotSavedByALaterEdit) {
  ClickCell(1, 0);
  const std::string CustNo = Text(0, 0);
  const std::string Company = StoredByOther(CustNo, "Company");
  Type("QQ");
  ASSERT_EQ(State(), "Edit");
  ClickNavigator(nbCancel);
  EXPECT_EQ(Text(1, 0), Company);
  ClickNavigator(nbEdit);
  ASSERT_EQ(State(), "Edit");
  Dialogs->Answers.push_back(mrYes);
  QScrollBar* Bar = RecordBar(Grid());
  QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, PartOf(Bar, QStyle::SC_ScrollBarAddLine));
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(StoredByOther(CustNo, "Company"), Company);
}

// Keys that change no text start no edit: nothing is asked at the next move and nothing stored.
TEST_F(DemoClerkFaultsTest, KeysThatChangeNoTextStartNoEdit) {
  struct Case {
    const char* Name;
    std::function<void()> Press;
  };
  const Case Cases[] = {
      {"Ctrl+C", [this] { Chord(Qt::Key_C); }},
      {"Ctrl+A", [this] { Chord(Qt::Key_A); }},
      {"Escape", [this] { Key(Qt::Key_Escape); }},
      {"Ctrl+Tab", [this] { KeyWith(Qt::Key_Tab, Qt::ControlModifier); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Dialogs->Requests.clear();
    ClickCell(1, 2);
    const std::string CustNo = Text(0, 2);
    const std::string Company = StoredByOther(CustNo, "Company");
    C.Press();
    EXPECT_EQ(State(), "Browse");
    ClickCell(1, 6);
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
    EXPECT_EQ(CurrentRow(), 6);
    EXPECT_EQ(StoredByOther(CustNo, "Company"), Company);
    EXPECT_EQ(Text(1, 2), Company);
  }
}

// The same chords as QTest sends them, and as desktops whose Command key stands for Ctrl do: the
// event's text is the letter, which the editor takes as a shortcut and never inserts.
TEST_F(DemoClerkFaultsTest, ChordsWhoseTextIsTheirLetterStartNoEdit) {
  for (const Qt::Key Letter : {Qt::Key_C, Qt::Key_A}) {
    SCOPED_TRACE(Letter == Qt::Key_C ? "copy" : "select all");
    Dialogs->Requests.clear();
    ClickCell(1, 2);
    const std::string Company = Text(1, 2);
    Chord(Letter, true);
    EXPECT_EQ(Editor(), Company) << "the editor took the chord as a shortcut";
    EXPECT_EQ(State(), "Browse")
        << "a Ctrl chord whose key event carries its letter as text is a command, not typing";
    ClickCell(1, 6);
    EXPECT_EQ(Dialogs->Count(), 0) << "a question about a change nobody made: " << Dialogs->Trace();
    if (State() != "Browse") Key(Qt::Key_Escape);
  }
}

// The company editor takes no more characters than the field holds, whether they are typed or
// come from an input method, two Chinese characters at a time.
TEST_F(DemoClerkFaultsTest, TheEditorTakesAtMostTheFieldsSizeInCharacters) {
  const TSchema Schema = LoadSchemaFile("customer.SFD");
  const int Size = Schema.Fields.at(static_cast<size_t>(Schema.FieldIndex("Company"))).Size;
  ASSERT_GT(Size, 0);
  ASSERT_EQ(Size % 2, 0);
  struct Case {
    const char* Name;
    QString Piece;
    std::function<void(const QString&)> Enter;
  };
  const Case Cases[] = {
      {"typed", "x", [this](const QString& Piece) { QTest::keyClicks(EditWidget(), Piece); }},
      {"input method", QString::fromUtf8("資料"),
       [this](const QString& Piece) {
         QInputMethodEvent Commit;
         Commit.setCommitString(Piece);
         QApplication::sendEvent(EditWidget(), &Commit);
       }},
  };
  int Row = 2;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClickNavigator(nbFirst);
    ClickCell(1, Row);
    const std::string CustNo = Text(0, Row);
    Chord(Qt::Key_A);
    const int Pieces = Size / static_cast<int>(C.Piece.size()) + 3;
    for (int I = 0; I < Pieces; ++I) C.Enter(C.Piece);
    const std::string Full = C.Piece.repeated(Size / static_cast<int>(C.Piece.size())).toStdString();
    EXPECT_EQ(Editor(), Full);
    ClickNavigator(nbSave);
    EXPECT_EQ(State(), "Browse");
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
    EXPECT_EQ(StoredByOther(CustNo, "Company"), Full);
    ++Row;
  }
}

// ---- Closing the window -------------------------------------------------------------------------

// Closing the window over a record in Edit or Insert asks first; Yes stores and closes, No drops
// the changes and closes, Cancel keeps the window and the work in it.
class DemoClerkFaultsClosingTest : public DemoClerkFaultsTest,
                                   public ::testing::WithParamInterface<std::tuple<bool, int>> {
 protected:
  bool Inserting() const { return std::get<0>(GetParam()); }
  int Answer() const { return std::get<1>(GetParam()); }
  void CloseTheWindow() { WidgetOf(Form.get())->close(); }
};

TEST_P(DemoClerkFaultsClosingTest, ClosingOverAChangedRecordAsksYesNoCancel) {
  const std::string CustNo = Inserting() ? "9999" : Text(0, 2);
  const std::string Company = Inserting() ? "" : StoredByOther(CustNo, "Company");
  std::string Typed;
  if (Inserting()) {
    ClickNavigator(nbAdd);
    Type(CustNo.c_str());
    Key(Qt::Key_Return);
    Type("Closing Time");
    Typed = "Closing Time";
  } else {
    ClickCell(1, 2);
    Type("Z");
    Typed = Company + "Z";
  }
  const std::string Working = State();
  ASSERT_EQ(Working, Inserting() ? "Insert" : "Edit");
  Dialogs->Answers.push_back(Answer());
  CloseTheWindow();
  EXPECT_EQ(Dialogs->Trace(), SaveQuestion);
  ASSERT_EQ(Dialogs->Count(), 1);
  EXPECT_EQ(Dialogs->Requests[0].Buttons, mbYesNoCancel);

  const std::string Unchanged = Inserting() ? "<missing 9999>" : Company;
  switch (Answer()) {
    case mrYes:
      EXPECT_FALSE(WidgetOf(Form.get())->isVisible());
      EXPECT_EQ(StoredByOther(CustNo, "Company"), Typed);
      break;
    case mrNo:
      EXPECT_FALSE(WidgetOf(Form.get())->isVisible());
      EXPECT_EQ(State(), "Browse");
      EXPECT_EQ(StoredByOther(CustNo, "Company"), Unchanged);
      break;
    default:
      EXPECT_TRUE(WidgetOf(Form.get())->isVisible());
      EXPECT_EQ(State(), Working);
      EXPECT_EQ(Editor(), Typed) << "the typing is still there";
      EXPECT_EQ(StoredByOther(CustNo, "Company"), Unchanged);
      // The work goes on to its end.
      ClickNavigator(nbSave);
      EXPECT_EQ(State(), "Browse");
      EXPECT_EQ(StoredByOther(CustNo, "Company"), Typed);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(DemoClerkFaults, DemoClerkFaultsClosingTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(mrYes, mrNo, mrCancel)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& Info) {
                           const int A = std::get<1>(Info.param);
                           return std::string(std::get<0>(Info.param) ? "Insert" : "Edit") +
                                  (A == mrYes  ? "Yes"
                                   : A == mrNo ? "No"
                                               : "Cancel");
                         });

// In Browse the window closes without a word; a Yes whose post is refused keeps it open.
TEST_F(DemoClerkFaultsTest, ClosingAsksOnlyOverWorkAndStaysOpenWhenTheSaveIsRefused) {
  ClickNavigator(nbAdd);
  const std::string Taken = View[1];
  Type(Taken.c_str());
  Key(Qt::Key_Return);
  Type("Second Company");
  Dialogs->Answers.push_back(mrYes);
  WidgetOf(Form.get())->close();
  ASSERT_EQ(Dialogs->Count(), 2) << "the question, then the refusal: " << Dialogs->Trace();
  EXPECT_EQ(Dialogs->Trace().rfind(std::string(SaveQuestion) + ";", 0), 0u) << Dialogs->Trace();
  EXPECT_NE(Dialogs->LastText().find(Taken), std::string::npos) << Dialogs->Trace();
  EXPECT_TRUE(WidgetOf(Form.get())->isVisible());
  EXPECT_EQ(State(), "Insert");
  EXPECT_NE(StoredByOther(Taken, "Company"), "Second Company");

  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  ASSERT_EQ(State(), "Browse");
  Dialogs->Requests.clear();
  WidgetOf(Form.get())->close();
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  EXPECT_FALSE(WidgetOf(Form.get())->isVisible());
}

// ---- Navigator Edit over another program's change -----------------------------------------------

// The current record changed by another program since the window showed it (the window follows
// other programs only at the clerk's moves here): Edit says so and shows the stored values
// instead of editing over the old ones; a second Edit edits them, and the post keeps both
// programs' work.
TEST_F(DemoClerkFaultsTest, NavigatorEditOverAnotherProgramsChangeShowsTheStoredRecordFirst) {
  Form->dsMain->SetLiveUpdates(false);
  ClickCell(1, 2);
  const std::string CustNo = Text(0, 2);
  ASSERT_EQ(Shown(), CustNo);
  OtherProgramRenames(CustNo, "Renamed Elsewhere");
  ASSERT_NE(Text(1, 2), "Renamed Elsewhere");

  ClickNavigator(nbEdit);
  EXPECT_EQ(Dialogs->Trace(), ChangedByOther);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Text(1, 2), "Renamed Elsewhere") << "the row shows the stored values";
  EXPECT_EQ(Text(0, 2), CustNo);
  EXPECT_EQ(Shown(), CustNo);
  EXPECT_EQ(EngineKey(), CustNo);

  Dialogs->Requests.clear();
  ClickNavigator(nbEdit);
  EXPECT_EQ(State(), "Edit");
  ClickCell(1, 2);
  Type("!");
  ClickNavigator(nbSave);
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(StoredByOther(CustNo, "Company"), "Renamed Elsewhere!");
}

// ---- A navigator button that disables itself --------------------------------------------------

// Space on Last (or First) moves there and disables the button under the keyboard; the focus goes
// to Next (Prior), which does nothing at that end, so that a second Space, as a clerk gives it to
// make sure, presses nothing. Space on Edit leaves the focus on the navigator: a second Space
// does not post the record. Arrows from there reach the nearest enabled button.
TEST_F(DemoClerkFaultsTest, ASecondSpaceOnAButtonThatDisabledItselfPressesNothing) {
  struct TCase {
    TNavButton From, Pressed;
    QWidget* Focus;
    std::string State, Key;
  };
  TQorFileDBNavigator* Nav = Form->QorFileDBNavigator1;
  const auto Widget = [Nav](TNavButton B) { return WidgetOf(Nav->Button(B)); };
  for (const TCase& Case : {TCase{nbFirst, nbLast, Widget(nbNext), "Browse", View.back()},
                            TCase{nbLast, nbFirst, Widget(nbPrior), "Browse", View.front()},
                            TCase{nbLast, nbEdit, WidgetOf(Nav), "Edit", View.back()}}) {
    SCOPED_TRACE(Nav->BtnCaption(Case.Pressed));
    ClickNavigator(Case.From);
    Nav->Button(Case.Pressed)->SetFocus();
    for (int Press = 0; Press < 3; ++Press) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Case.Focus);
    EXPECT_EQ(State(), Case.State);
    EXPECT_EQ(Shown(), Case.Key);
    EXPECT_EQ(Count(), Total());
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
    EXPECT_EQ(StoredKeys(), SampleKeys());
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), Widget(nbSave));
  ClickNavigator(nbCancel);
  EXPECT_EQ(State(), "Browse");
}

// ---- Escape in the last row ---------------------------------------------------------------------

// Typing into the window's last row, then Escape to put the text back and Escape to cancel: the
// record is as stored, and the row is still the current one.
TEST_F(DemoClerkFaultsTest, EscapeTwiceInTheLastRowCancelsSafely) {
  for (const TNavButton Window : {nbFirst, nbLast}) {
    SCOPED_TRACE(Window == nbFirst ? "first window" : "last window");
    ClickNavigator(Window);
    const int Last = Grid()->GetRowCount() - 1;
    ClickCell(1, Last);
    const std::string CustNo = Text(0, Last);
    const std::string Company = StoredByOther(CustNo, "Company");
    Type("XYZ");
    ASSERT_EQ(State(), "Edit");
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(State(), "Browse");
    EXPECT_EQ(Text(0, Last), CustNo);
    EXPECT_EQ(Text(1, Last), Company);
    EXPECT_EQ(EngineKey(), CustNo);
    EXPECT_EQ(Shown(), CustNo);
    EXPECT_EQ(StoredByOther(CustNo, "Company"), Company);
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
  }
}

// On an empty table the insert row is the grid's only row, and giving the insert up by Escape
// removes it, the cell that handles the key with it.
TEST_F(DemoClerkFaultsTest, EscapeTwiceInTheOnlyRowOfAnEmptyTableGivesTheInsertUp) {
  Click(Form->Button2);
  ASSERT_EQ(Count(), "0");
  ASSERT_EQ(Grid()->GetRowCount(), 0);
  ClickNavigator(nbAdd);
  ASSERT_EQ(State(), "Insert");
  ASSERT_EQ(Grid()->GetRowCount(), 1);
  Type("4711");
  Key(Qt::Key_Escape);
  EXPECT_EQ(Editor(), "");
  Key(Qt::Key_Escape);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Grid()->GetRowCount(), 0);
  EXPECT_EQ(Count(), "0");
  EXPECT_TRUE(StoredKeys().empty());
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
}

// A quick typist or a bar-code scanner: 200 characters arrive with no pause between them (all
// queued before the program handles the first) or 1, 10, 30 and 50 ms apart, while the first of
// them starts the record's edit. They arrive whole and in order in a company cell of a browsed
// record (40 characters at a time, its field's size), and 40 of them in the insert row's key cell
// and in the bound CustNo edit after Insert (8 at a time).
TEST_F(DemoClerkFaultsTest, EveryCharacterArrivesInTheOrderTypedWhateverTheSpeed) {
  const QString Typed = [] {
    QString S;
    const QString Alphabet = QString::fromUtf8("abcdefghijklmnopqrstuvwxyz0123456789中文");
    for (int I = 0; I < 200; ++I) S += Alphabet[(I * 7 + I / 38) % Alphabet.size()];
    return S;
  }();
  // Each chunk goes to whatever has the focus, as the keyboard sends it.
  const auto TypeChunk = [](const QString& Chunk, int DelayMs) {
    for (QChar Ch : Chunk) {
      QWidget* To = QApplication::focusWidget();
      ASSERT_NE(To, nullptr);
      QCoreApplication::postEvent(
          To, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Ch)));
      QCoreApplication::postEvent(
          To, new QKeyEvent(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(Ch)));
      if (DelayMs > 0) QTest::qWait(DelayMs);
    }
    QCoreApplication::processEvents();
  };
  for (const int DelayMs : {0, 1, 10, 30, 50}) {
    SCOPED_TRACE("keys " + std::to_string(DelayMs) + " ms apart");
    // A browsed record's company, emptied first (which starts the edit), then filled chunk by chunk.
    for (int At = 0; At < Typed.size(); At += 40) {
      ClickCell(1, 2);
      Grid()->InplaceEdit()->SetText("");
      QTest::keyClick(EditWidget(), Qt::Key_Backspace);
      TypeChunk(Typed.mid(At, 40), DelayMs);
      EXPECT_EQ(QString::fromStdString(Editor()), Typed.mid(At, 40));
      Form->QorFileDBNavigator1->BtnCancelClick(nullptr);
    }
    // The insert row's key cell.
    for (int At = 0; At < 40; At += 8) {
      ClickNavigator(nbAdd);
      ASSERT_EQ(State(), "Insert");
      TypeChunk(Typed.mid(At, 8), DelayMs);
      EXPECT_EQ(QString::fromStdString(Editor()), Typed.mid(At, 8));
      ClickNavigator(nbCancel);
    }
    // The bound edit of the key after Insert.
    for (int At = 0; At < 40; At += 8) {
      ClickNavigator(nbAdd);
      Form->QorFileDBEdit1->SetFocus();
      TypeChunk(Typed.mid(At, 8), DelayMs);
      EXPECT_EQ(QString::fromStdString(Shown()), Typed.mid(At, 8));
      ClickNavigator(nbCancel);
    }
  }
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
}
