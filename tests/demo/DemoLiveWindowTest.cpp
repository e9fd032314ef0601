// Two programs on one table: what another program posts, edits or deletes shows in the demo's
// grid, bound edit and record count within a second, without any input to the demo; nothing
// moves while the demo's person has a record or an editor in hand; a burst of posts is shown a
// few times a second, not once per post. The other program is a process of its own
// (OtherClerk), on the SQLite file or, under QF_DEMO_DATA=postgresql, on the server.
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <iostream>

#include "controls/QorFileDataSource.h"
#include "tests/demo/DemoGridFixture.h"

using namespace qf;

namespace {
constexpr int Within = 1000;  // ms in which another program's change must show
}  // namespace

class DemoLiveWindowTest : public DemoGridFixture {
 protected:
  void SetUp() override { Start(); }
  // The sample customers, imported by the demo itself, with the first one current.
  void ImportSample() {
    Import();
    ClickNavigator(nbFirst);
    Sorted = SortedNumbers();
    ASSERT_EQ(Count(), Total());
  }
  // Runs the other program to its end.
  void Clerk(const QStringList& Arguments) {
    QProcess P;
    P.start(QF_OTHER_CLERK, QStringList{"customer.SFD"} + Arguments);
    ASSERT_TRUE(P.waitForFinished(120000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  }
  // Waits, handling the demo's events, until Shown holds; gives the time it took, or -1.
  template <class F>
  qint64 Until(F Shown, int Ms = Within) {
    QElapsedTimer T;
    T.start();
    return QTest::qWaitFor(Shown, Ms) ? T.elapsed() : -1;
  }
  // A customer number between the sorted numbers At and At + 1.
  std::string NumberAfter(size_t At) const {
    const int N = AsNumber(Sorted[At]) + 1;
    EXPECT_LT(N, AsNumber(Sorted[At + 1]));
    return std::to_string(N);
  }
  void ExpectCurrentRow(int Row) {
    ASSERT_NE(Grid()->CurrentCell(), nullptr);
    EXPECT_EQ(Grid()->CurrentCell()->Row(), Row);
    EXPECT_EQ(Background(2, Row), Rgb(Grid()->RecordFocusColor()));
  }
  std::string Window(size_t From) const { return FirstKeys({Sorted.begin() + static_cast<long>(From), Sorted.end()}, 10); }

  std::vector<std::string> Sorted;
};

TEST_F(DemoLiveWindowTest, AnEmptyTableFillsWhenAnotherProgramPosts) {
  ASSERT_EQ(Count(), "0");
  Clerk({"post", "1221", "The first customer"});
  EXPECT_GE(Until([&] { return Grid()->GetRowCount() == 1 && Text(0, 0) == "1221"; }), 0);
  EXPECT_EQ(Text(1, 0), "The first customer");
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Shown(), "1221");
}

TEST_F(DemoLiveWindowTest, AnotherProgramsPostEditAndDeleteShowWithoutAMove) {
  ImportSample();
  // A post inside the window: its row appears where it belongs, the window keeps its first
  // record, the current record stays current.
  const std::string New = NumberAfter(2);
  Clerk({"post", QString::fromStdString(New), "Posted elsewhere"});
  Sorted.insert(Sorted.begin() + 3, New);
  EXPECT_GE(Until([&] { return Keys() == Window(0); }), 0) << Keys();
  EXPECT_EQ(Count(), std::to_string(Sorted.size()));
  EXPECT_EQ(Text(1, 3), "Posted elsewhere");
  EXPECT_EQ(Shown(), Sorted[0]);
  ExpectCurrentRow(0);

  // An edit of the current record: its row and the bound controls follow.
  Clerk({"edit", QString::fromStdString(Sorted[0]), "Renamed elsewhere"});
  EXPECT_GE(Until([&] { return Text(1, 0) == "Renamed elsewhere"; }), 0);
  EXPECT_EQ(Shown(), Sorted[0]);
  EXPECT_EQ(Keys(), Window(0));

  // A post before the window's first record leaves the window where it is.
  Clerk({"post", "1", "Before everyone"});
  EXPECT_GE(Until([&] { return Count() == std::to_string(Sorted.size() + 1); }), 0);
  EXPECT_EQ(Keys(), Window(0)) << "the window keeps its first record";
  Sorted.insert(Sorted.begin(), "1");

  // A delete of the current record: the record that took its place in view order is current.
  Clerk({"delete", QString::fromStdString(Sorted[1])});
  EXPECT_GE(Until([&] { return Count() == std::to_string(Sorted.size() - 1); }), 0);
  EXPECT_EQ(Keys(), Window(2));
  EXPECT_EQ(Shown(), Sorted[2]);
  ExpectCurrentRow(0);
  EXPECT_EQ(State(), "Browse");
  EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Trace();
}

TEST_F(DemoLiveWindowTest, NothingMovesWhileTheRecordOrAnEditorIsInHand) {
  ImportSample();
  const std::string Before = Keys();
  // An editor open in a cell of the second row.
  ClickCell(1, 1);
  ASSERT_TRUE(Grid()->EditorOpen());
  Clerk({"post", QString::fromStdString(NumberAfter(0)), "Waits for a move"});
  QTest::qWait(Within + 500);
  EXPECT_EQ(Keys(), Before);
  EXPECT_EQ(Count(), Total());
  // Typing makes it an edit: still nothing.
  Type("x");
  ASSERT_EQ(State(), "Edit");
  QTest::qWait(Within);
  EXPECT_EQ(Keys(), Before);
  EXPECT_EQ(Grid()->InplaceEdit()->Text().back(), 'x') << "what was typed stays";
  // Put back and leave by the navigator: the next move takes the change in.
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  ASSERT_EQ(State(), "Browse");
  ClickNavigator(nbFirst);
  Sorted.insert(Sorted.begin() + 1, NumberAfter(0));
  EXPECT_EQ(Keys(), Window(0));
  EXPECT_EQ(Count(), std::to_string(Sorted.size()));
}

TEST_F(DemoLiveWindowTest, TurnedOffTheWindowWaitsForAMove) {
  ImportSample();
  Form->dsMain->SetLiveUpdates(false);
  const std::string Before = Keys();
  Clerk({"post", QString::fromStdString(NumberAfter(0)), "Waits for a move"});
  QTest::qWait(Within + 500);
  EXPECT_EQ(Keys(), Before);
  Form->dsMain->SetLiveUpdates(true);
  EXPECT_GE(Until([&] { return Keys() != Before; }), 0);
}

TEST_F(DemoLiveWindowTest, ABurstOfPostsIsShownAFewTimesASecondAndTheProgramStaysResponsive) {
  ImportSample();
  constexpr int Posts = 10000;
  int Redraws = 0;
  auto Shown = Form->dsMain->OnDataChange;
  Form->dsMain->OnDataChange = [&](TObject* Sender) {
    ++Redraws;
    Shown(Sender);
  };
  // The longest the demo's event loop went without handling a 10 ms timer.
  qint64 Longest = 0;
  QElapsedTimer SinceTick;
  SinceTick.start();
  QTimer Tick;
  QObject::connect(&Tick, &QTimer::timeout, [&] { Longest = std::max(Longest, SinceTick.restart()); });
  Tick.start(10);

  QProcess Burst;
  Burst.start(QF_OTHER_CLERK, {"customer.SFD", "burst", "90000000", QString::number(Posts)});
  ASSERT_TRUE(Burst.waitForStarted());
  QElapsedTimer Took;
  Took.start();
  while (Burst.state() != QProcess::NotRunning) QTest::qWait(20);
  const double Seconds = static_cast<double>(Took.elapsed()) / 1000.0;
  ASSERT_EQ(Burst.exitCode(), 0) << Burst.readAllStandardError().toStdString();
  const std::string All = std::to_string(Numbers.size() + Posts);
  EXPECT_GE(Until([&] { return Count() == All; }, 2 * Within), 0) << Count();
  Tick.stop();
  Form->dsMain->OnDataChange = Shown;

  EXPECT_GE(Redraws, 1);
  EXPECT_LE(Redraws, 5 * Seconds + 5) << Redraws << " redraws in " << Seconds << " s of posts";
  EXPECT_LT(Longest, 2000) << "the demo did not handle its events for " << Longest << " ms";
  EXPECT_EQ(Keys(), Window(0)) << "the posts came after the window";
  std::cout << "[ burst    ] " << Posts << " posts in " << Seconds << " s shown by " << Redraws
            << " redraws; the longest wait for the event loop was " << Longest << " ms\n";
}

// In a view ordered by the company, another program's post, rename and delete take their places in
// that order, and a record inserted here goes to its place when posted and stays current.
TEST_F(DemoLiveWindowTest, InAnOrderedViewChangesTakeTheirPlacesInThatOrder) {
  ImportSample();
  std::vector<std::pair<std::string, std::string>> ByCompany;  // (Company, CustNo), in company order
  for (const std::string& N : Sorted) ByCompany.emplace_back(Stored(N, "Company"), N);
  std::sort(ByCompany.begin(), ByCompany.end(),
            [](auto& A, auto& B) { return A.first != B.first ? A.first < B.first : AsNumber(A.second) < AsNumber(B.second); });
  ClickNavigator(nbFirst);
  QWidget* T = WidgetOf(Grid()->Columns()->GetColumn(1)->TitleCell());
  QTest::mouseClick(T, Qt::LeftButton, Qt::NoModifier, QPoint(T->width() / 2, T->height() / 2));
  ASSERT_EQ(Form->TbMain->OrderField(), "Company");
  ClickNavigator(nbFirst);
  const auto Companies = [&] {
    std::string S;
    for (int R = 0; R < Grid()->GetRowCount(); ++R) S += (R ? "|" : "") + Text(1, R);
    return S;
  };
  const auto Expected = [&] {
    std::string S;
    for (size_t I = 0; I < ByCompany.size() && I < 10; ++I) S += (I ? "|" : "") + ByCompany[I].first;
    return S;
  };
  ASSERT_EQ(Companies(), Expected());

  // Another program's post between the second and third company shows in the third row.
  const std::string Between = ByCompany[1].first + "!";
  ASSERT_LT(Between, ByCompany[2].first);
  Clerk({"post", "1", QString::fromStdString(Between)});
  ByCompany.insert(ByCompany.begin() + 2, {Between, "1"});
  EXPECT_GE(Until([&] { return Companies() == Expected(); }), 0) << Companies();
  EXPECT_EQ(Text(0, 2), "1");
  EXPECT_EQ(Shown(), ByCompany[0].second) << "the current record stays current";

  // Its rename to the end of the order takes it out of the window; the rest moves up.
  Clerk({"edit", "1", "~ last of all"});
  ByCompany.erase(ByCompany.begin() + 2);
  ByCompany.emplace_back("~ last of all", "1");
  EXPECT_GE(Until([&] { return Companies() == Expected(); }), 0) << Companies();

  // A record inserted here goes to its place in the order when posted, and is current there.
  ClickNavigator(nbAdd);
  ASSERT_EQ(State(), "Insert");
  ClickCell(0, 0);
  Type("2");
  QTest::keyClick(EditWidget(), Qt::Key_Tab);
  Type(ByCompany[3].first.c_str());
  Type(" too");
  ClickNavigator(nbSave);
  ASSERT_EQ(State(), "Browse");
  EXPECT_EQ(Shown(), "2") << "the posted record is current";
  EXPECT_EQ(Form->TbMain->RecNo(), 5) << "in its place in the company order";
  const int Row = Grid()->FindRecordRow(5);
  ASSERT_GE(Row, 0) << "and in view";
  EXPECT_EQ(Text(1, Row), ByCompany[3].first + " too");
  ExpectCurrentRow(Row);
}
