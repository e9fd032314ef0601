// What a screen reader learns about the controls, read through the platform's accessibility
// interface: roles, names and values of the standard controls, a custom control that describes
// itself, the change events, and reaching a radio group with the keyboard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QRadioButton>
#include <string>
#include <vector>

#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

QAccessibleInterface* Acc(const TControl* C) { return QAccessible::queryAccessibleInterface(W(C)); }
std::string AccName(const TControl* C) { return Acc(C)->text(QAccessible::Name).toStdString(); }

// A cell-like panel whose description the test sets.
class TDescribedPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
  TAccessibleRole AccessibleRole() const override { return Role; }
  std::string AccessibleName() const override { return Name; }
  bool AccessibleValue(std::string& Value) const override {
    Value = Val;
    return HasValue;
  }
  TAccessibleRole Role = arCell;
  std::string Name = "Company";
  std::string Val = "Kauai Dive Shoppe";
  bool HasValue = true;
};

// An edit that says it is a grid cell.
class TCellEdit : public TEdit {
 public:
  using TEdit::TEdit;
  TAccessibleRole AccessibleRole() const override { return arCell; }
  std::string AccessibleName() const override { return "City"; }
};

// The accessibility events the controls report while a test listens, as "NameChanged" and
// "ValueChanged:text". (The headless platform has no assistive technology to hand them to.)
struct TEventLog {
  static std::vector<std::pair<QObject*, std::string>>& Events() {
    static std::vector<std::pair<QObject*, std::string>> E;
    return E;
  }
  static void Handler(QAccessibleEvent* E) {
    if (E->type() == QAccessible::NameChanged)
      Events().emplace_back(E->object(), "NameChanged");
    else if (E->type() == QAccessible::ValueChanged)
      Events().emplace_back(
          E->object(), "ValueChanged:" + static_cast<QAccessibleValueChangeEvent*>(E)->value().toString().toStdString());
  }
  TEventLog() {
    Events().clear();
    Previous = ExchangeAccessibleEventObserver(&Handler);
  }
  ~TEventLog() { ExchangeAccessibleEventObserver(Previous); }
  TAccessibleEventObserver Previous = nullptr;
  // The events of one object, in order.
  static std::vector<std::string> Of(const TControl* C) {
    std::vector<std::string> R;
    for (const auto& [Object, What] : Events())
      if (Object == W(C)) R.push_back(What);
    return R;
  }
};

template <class T>
T* Add(TWinControl* Parent, int L, int T_, int Wd, int H) {
  auto* C = new T(Parent);
  C->SetParent(Parent);
  C->SetBounds(L, T_, Wd, H);
  return C;
}

}  // namespace

TEST(AccessibilityTest, StandardControlsReportTheirRoleAndCaption) {
  TShownForm F;
  F.Form->SetCaption("Customers");
  auto* Group = Add<TGroupBox>(F.Form, 0, 0, 300, 120);
  Group->SetCaption("資料過濾");
  auto* Label = Add<TLabel>(Group, 10, 20, 40, 16);
  Label->SetCaption("&City");
  auto* Radio = Add<TRadioGroup>(Group, 10, 60, 200, 40);
  Radio->SetCaption("資料排序");
  auto* Panel = Add<TPanel>(F.Form, 0, 130, 300, 40);
  auto* Button = Add<TButton>(Panel, 5, 5, 80, 25);
  Button->SetCaption("Add Datas");
  F.Show();

  struct Case {
    const TControl* Control;
    QAccessible::Role Role;
    std::string Name;
  };
  const Case Cases[] = {
      {F.Form, QAccessible::Window, "Customers"},  // a frame for assistive technology
      {Group, QAccessible::Grouping, "資料過濾"},
      {Label, QAccessible::StaticText, "City"},  // the accelerator mark is not read out
      {Radio, QAccessible::Grouping, "資料排序"},
      {Panel, QAccessible::Pane, ""},
      {Button, QAccessible::PushButton, "Add Datas"},  // the platform's own naming
  };
  for (const Case& C : Cases) {
    QAccessibleInterface* I = Acc(C.Control);
    ASSERT_NE(I, nullptr) << C.Name;
    EXPECT_EQ(I->role(), C.Role) << C.Name;
    EXPECT_EQ(I->text(QAccessible::Name).toStdString(), C.Name) << C.Name;
  }
  Panel->SetCaption(" ");
  EXPECT_EQ(AccName(Panel), "") << "a blank caption names nothing";
  Panel->SetCaption("Navigator");
  EXPECT_EQ(AccName(Panel), "Navigator");
  // The radio buttons are the platform's own, named by their items.
  Radio->Items()->Add("Ascending");
  auto Buttons = W(Radio)->findChildren<QRadioButton*>();
  ASSERT_EQ(Buttons.size(), 1);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Buttons[0])->role(), QAccessible::RadioButton);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Buttons[0])->text(QAccessible::Name).toStdString(), "Ascending");
}

TEST(AccessibilityTest, AnEditIsNamedByTheLabelBesideItOrByItsOwnName) {
  TShownForm F;
  // As stored forms place them: the label's right edge overlaps the edit by a pixel.
  auto* Label = Add<TLabel>(F.Form, 400, 54, 49, 16);
  Label->SetAutoSize(false);
  Label->SetCaption("條件1. ");
  auto* Beside = Add<TEdit>(F.Form, 448, 51, 217, 21);
  Beside->SetName("Edit1");
  auto* Alone = new TEdit(F.Form);
  Alone->SetName("Edit3");
  Alone->SetParent(F.Form);
  Alone->SetBounds(448, 150, 100, 21);
  auto* Below = Add<TLabel>(F.Form, 10, 200, 60, 16);  // on another line: names nothing
  Below->SetCaption("Elsewhere");
  F.Show();

  EXPECT_EQ(Acc(Beside)->role(), QAccessible::EditableText);
  EXPECT_EQ(AccName(Beside), "條件1.");
  EXPECT_EQ(AccName(Alone), "Edit3");
  // The edit keeps the platform's own interface: its value is its text.
  Beside->SetText("過濾客戶開始條件");
  EXPECT_EQ(Acc(Beside)->text(QAccessible::Value).toStdString(), "過濾客戶開始條件");

  Label->SetCaption("Start");
  EXPECT_EQ(AccName(Beside), "Start") << "the name follows the label's caption";
  Label->SetLeft(100);
  EXPECT_EQ(AccName(Beside), "Edit1") << "a label far to the left names nothing";
  Below->SetFocusControl(Alone);
  EXPECT_EQ(AccName(Alone), "Elsewhere") << "a label that focuses the edit names it wherever it stands";
  Below->SetFocusControl(nullptr);
  EXPECT_EQ(AccName(Alone), "Edit3");
}

// The children are read line by line, left to right, the windowed ones in the form's tab order,
// each label just before the control it names, and the two are linked both ways: the platform's
// own edit finds its label, the label the controls it names.
TEST(AccessibilityTest, ChildrenReadInLayoutAndTabOrderAndLabelsAreLinked) {
  TShownForm F;
  auto* Panel = Add<TPanel>(F.Form, 0, 0, 600, 80);
  auto* KeyLabel = Add<TLabel>(Panel, 5, 5, 35, 13);
  KeyLabel->SetCaption("CustNo");
  auto* Key = Add<TEdit>(Panel, 48, 1, 121, 21);
  auto* CountLabel = Add<TLabel>(Panel, 232, 3, 91, 16);
  CountLabel->SetCaption("Record Count : ");
  auto* Count = Add<TLabel>(Panel, 332, 3, 7, 16);
  Count->SetCaption("55");
  auto* Buttons = Add<TButton>(Panel, 0, 40, 80, 25);
  Buttons->SetCaption("First");
  auto* City = Add<TComboBox>(Panel, 300, 40, 120, 21);
  City->Items()->Add("Napa");
  City->SetText("Napa");
  auto* CityLabel = Add<TLabel>(Panel, 200, 44, 40, 16);
  CityLabel->SetCaption("City");
  CityLabel->SetFocusControl(City);
  Buttons->SetTabOrder(0);
  F.Show();

  const auto Names = [&] {
    std::vector<std::string> R;
    QAccessibleInterface* P = Acc(Panel);
    for (int I = 0; I < P->childCount(); ++I) R.push_back(P->child(I)->text(QAccessible::Name).toStdString());
    return R;
  };
  // Layout alone: CustNo, key, Record Count, 55 / First, City, city. The button comes first in tab
  // order, so it takes the key's place, and the key's label goes with the key.
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Record Count : ", "55", "CustNo", "CustNo", "City", "City"}));
  Key->SetTabOrder(0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"CustNo", "CustNo", "Record Count : ", "55", "First", "City", "City"}));
  for (int I = 0; I < Acc(Panel)->childCount(); ++I) EXPECT_EQ(Acc(Panel)->child(I)->parent(), Acc(Panel));
  EXPECT_EQ(Acc(Panel)->indexOfChild(Acc(Count)), 3);

  const auto LabelOf = [](const TControl* C) {
    const auto R = Acc(C)->relations(QAccessible::Label);
    return R.size() == 1 ? R[0].first : nullptr;
  };
  const auto NamedBy = [](const TControl* L) {
    const auto R = Acc(L)->relations(QAccessible::Labelled);
    return R.size() == 1 ? R[0].first : nullptr;
  };
  EXPECT_EQ(LabelOf(Key), Acc(KeyLabel));
  EXPECT_EQ(NamedBy(KeyLabel), Acc(Key));
  EXPECT_EQ(LabelOf(City), Acc(CityLabel));
  EXPECT_EQ(NamedBy(CityLabel), Acc(City));
  EXPECT_EQ(LabelOf(Count), nullptr);
  EXPECT_EQ(NamedBy(Count), nullptr);
  // A combo box is named by its label (the platform's own would be named "Napa"), its choice its
  // value.
  EXPECT_EQ(Acc(City)->role(), QAccessible::ComboBox);
  EXPECT_EQ(AccName(City), "City");
  EXPECT_EQ(Acc(City)->text(QAccessible::Value).toStdString(), "Napa");

  // A label moved away stops naming the key, and the link goes with it.
  KeyLabel->SetTop(60);
  EXPECT_EQ(LabelOf(Key), nullptr);
  EXPECT_EQ(NamedBy(KeyLabel), nullptr);
}

TEST(AccessibilityTest, ACustomControlDescribesItselfAndDefaultsLeaveThePlatformsOwn) {
  TShownForm F;
  auto* Cell = Add<TDescribedPanel>(F.Form, 0, 0, 80, 20);
  auto* Edit = Add<TCellEdit>(F.Form, 0, 30, 80, 20);
  auto* Plain = Add<TCustomControl>(F.Form, 0, 60, 80, 20);
  F.Show();

  QAccessibleInterface* I = Acc(Cell);
  EXPECT_EQ(I->role(), QAccessible::Cell);
  EXPECT_EQ(I->text(QAccessible::Name).toStdString(), "Company");
  EXPECT_EQ(I->text(QAccessible::Value).toStdString(), "Kauai Dive Shoppe");
  // Read each time, not kept.
  const std::pair<TAccessibleRole, QAccessible::Role> Roles[] = {
      {arFrame, QAccessible::Window},         {arLabel, QAccessible::StaticText},
      {arEditableText, QAccessible::EditableText}, {arComboBox, QAccessible::ComboBox},
      {arPushButton, QAccessible::PushButton}, {arGrouping, QAccessible::Grouping},
      {arRadioButton, QAccessible::RadioButton}, {arPanel, QAccessible::Pane},
      {arTable, QAccessible::Table},           {arColumnHeader, QAccessible::ColumnHeader},
      {arCell, QAccessible::Cell},             {arDefault, QAccessible::Client},
  };
  for (const auto& [Ours, Platform] : Roles) {
    Cell->Role = Ours;
    EXPECT_EQ(I->role(), Platform) << Ours;
  }
  Cell->Name.clear();
  Cell->HasValue = false;
  EXPECT_EQ(I->text(QAccessible::Name).toStdString(), "");
  EXPECT_EQ(I->text(QAccessible::Value).toStdString(), "");

  // An edit that reports a role of its own is described by the control too.
  EXPECT_EQ(Acc(Edit)->role(), QAccessible::Cell);
  EXPECT_EQ(AccName(Edit), "City");
  // A control that says nothing keeps the platform's description.
  EXPECT_EQ(Acc(Plain)->role(), QAccessible::Client);
  EXPECT_EQ(AccName(Plain), "");
}

TEST(AccessibilityTest, AccessibleChangedReportsWhatChangedOnly) {
  TShownForm F;
  auto* Cell = Add<TDescribedPanel>(F.Form, 0, 0, 80, 20);
  auto* Label = Add<TLabel>(F.Form, 0, 40, 80, 16);
  Label->SetCaption("0");
  F.Show();
  TEventLog Log;

  Cell->AccessibleChanged();
  EXPECT_EQ(TEventLog::Of(Cell), (std::vector<std::string>{"NameChanged", "ValueChanged:Kauai Dive Shoppe"}));
  Cell->AccessibleChanged();
  ASSERT_EQ(TEventLog::Of(Cell).size(), 2u) << "nothing changed, nothing reported";
  Cell->Val = "Unisco";
  Cell->AccessibleChanged();
  EXPECT_EQ(TEventLog::Of(Cell).back(), "ValueChanged:Unisco");
  EXPECT_EQ(TEventLog::Of(Cell).size(), 3u);
  Cell->Name = "Addr1";
  Cell->AccessibleChanged();
  EXPECT_EQ(TEventLog::Of(Cell).back(), "NameChanged");

  // A label's caption is its name: a new count is reported.
  Label->SetCaption("56");
  EXPECT_EQ(TEventLog::Of(Label), (std::vector<std::string>{"NameChanged"}));
  EXPECT_EQ(AccName(Label), "56");
}

TEST(AccessibilityTest, TabReachesTheRadioGroupAndArrowsMoveWithinIt) {
  std::string Trace;  // outlives the form, whose destruction still moves the focus
  TShownForm F;
  auto* Before = Add<TEdit>(F.Form, 10, 10, 100, 21);
  auto* Radio = Add<TRadioGroup>(F.Form, 10, 40, 300, 40);
  Radio->SetColumns(2);
  Radio->Items()->Add("Ascending");
  Radio->Items()->Add("Descending");
  Radio->SetItemIndex(0);
  auto* After = Add<TButton>(F.Form, 10, 90, 80, 25);
  Radio->OnClick = [&](TObject*) { Trace += "Click(" + std::to_string(Radio->ItemIndex()) + ");"; };
  Radio->OnEnter = [&](TObject*) { Trace += "Enter;"; };
  Radio->OnExit = [&](TObject*) { Trace += "Exit;"; };
  F.Show();
  Trace.clear();
  auto Buttons = W(Radio)->findChildren<QRadioButton*>();
  ASSERT_EQ(Buttons.size(), 2);

  Before->SetFocus();
  QTest::keyClick(W(Before), Qt::Key_Tab);
  EXPECT_TRUE(Buttons[0]->hasFocus()) << "Tab lands on the checked button";
  EXPECT_TRUE(Radio->Focused());
  EXPECT_EQ(F.Form->ActiveControl(), Radio);
  QTest::keyClick(Buttons[0], Qt::Key_Right);
  EXPECT_TRUE(Buttons[1]->hasFocus());
  EXPECT_EQ(Radio->ItemIndex(), 1);
  QTest::keyClick(Buttons[1], Qt::Key_Left);
  EXPECT_EQ(Radio->ItemIndex(), 0);
  QTest::keyClick(Buttons[0], Qt::Key_Right);
  QTest::keyClick(Buttons[1], Qt::Key_Tab);
  EXPECT_TRUE(After->Focused());
  EXPECT_EQ(Trace, "Enter;Click(1);Click(0);Click(1);Exit;");
  // Back with Shift+Tab to the button now checked.
  QTest::keyClick(W(After), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(Buttons[1]->hasFocus());
}
