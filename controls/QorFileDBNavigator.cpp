#include "controls/QorFileDBNavigator.h"

#include "controls/QorFileDataSource.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {

struct TNavButtonPlace {
  const char* Caption;
  int Left;
  const char* Prop;  // the picture and caption properties are named Btn<Prop>Pic, Btn<Prop>Caption
  void (TQorFileDBNavigator::*Click)(TObject*);
};

constexpr TNavButtonPlace ButtonPlaces[NavButtonCount] = {
    {"First", 2, "First", &TQorFileDBNavigator::BtnFirstClick},
    {"Prior", 63, "Prior", &TQorFileDBNavigator::BtnPriorClick},
    {"Next", 123, "Next", &TQorFileDBNavigator::BtnNextClick},
    {"Last", 183, "Last", &TQorFileDBNavigator::BtnLastClick},
    {"Insert", 266, "Add", &TQorFileDBNavigator::BtnAddClick},
    {"Edit", 326, "Edit", &TQorFileDBNavigator::BtnEditClick},
    {"Delete", 386, "Delete", &TQorFileDBNavigator::BtnDeleteClick},
    {"Query", 446, "Query", &TQorFileDBNavigator::BtnQueryClick},
    {"Post", 506, "Save", &TQorFileDBNavigator::BtnSaveClick},
    {"Cancel", 566, "Cancel", &TQorFileDBNavigator::BtnCancelClick},
};

constexpr TColor NavigatorColor = 11859442;
constexpr int NavigatorHeight = 31;
const char* const DeleteQuestion = "確定要刪除資料??";
const char* const ChangedByOtherUser = "要修改的這筆資料已經被其他使用者修改過了!!\n\r準備更新目前最新資料!!";

}  // namespace

const TClassInfo& TQorFileDBNavigator::StaticClass() {
  static const TClassInfo Info = [] {
    using C = TQorFileDBNavigator;
    TClassInfo I{"TQorFileDBNavigator", &TPanel::StaticClass(), {}, {}, {}};
    I.Props.push_back(BoolProperty<C>("ConfirmDelete", &C::ConfirmDelete, &C::SetConfirmDelete));
    I.Props.push_back(ComponentProperty<C, TQorFileDataSource>("DataSource", &C::DataSource, &C::SetDataSource));
    for (int B = 0; B < NavButtonCount; ++B) {
      const auto Which = static_cast<TNavButton>(B);
      I.Props.push_back(PersistentProperty<C>(std::string("Btn") + ButtonPlaces[B].Prop + "Pic",
                                              [Which](C& N) { return N.BtnPic(Which); }));
    }
    for (int B = 0; B < NavButtonCount; ++B) {
      const auto Which = static_cast<TNavButton>(B);
      I.Props.push_back(StringProperty<C>(
          std::string("Btn") + ButtonPlaces[B].Prop + "Caption", [Which](C& N) { return N.BtnCaption(Which); },
          [Which](C& N, const std::string& V) { N.SetBtnCaption(Which, V); }));
    }
    I.Props.push_back(EventProperty<C>("OnBeforeNavBtnClick", &C::OnBeforeNavBtnClick));
    I.Props.push_back(EventProperty<C>("OnAfterNavBtnClick", &C::OnAfterNavBtnClick));
    I.CreateComponent = [](TComponent* AOwner) { return new TQorFileDBNavigator(AOwner); };
    return I;
  }();
  return Info;
}

TQorFileDBNavigator::TQorFileDBNavigator(TComponent* AOwner) : TPanel(AOwner) {
  SetCaption(" ");
  SetColor(NavigatorColor);
  SetWidth(630);
  SetHeight(NavigatorHeight);
  SetBevelInner(bvLowered);
  SetBevelOuter(bvRaised);
  FConfirmDelete = true;
  for (int B = 0; B < NavButtonCount; ++B) {
    auto* Btn = new TNavBtn(nullptr);
    FButtons[static_cast<size_t>(B)] = Btn;
    Btn->SetCaption(ButtonPlaces[B].Caption);
    Btn->SetLeft(ButtonPlaces[B].Left);
    Btn->SetParent(this);
    Btn->OnClick = [this, Click = ButtonPlaces[B].Click](TObject* Sender) { (this->*Click)(Sender); };
  }
}

TQorFileDBNavigator::~TQorFileDBNavigator() {
  // A destroyed navigator must not stay in its data source's registry.
  if (FDataSource != nullptr) FDataSource->UnregisterDBNavigator(this);
  for (auto*& Btn : FButtons) {
    delete Btn;
    Btn = nullptr;
  }
}

void TQorFileDBNavigator::Resize() {
  if (Height() != NavigatorHeight) SetHeight(NavigatorHeight);
}

void TQorFileDBNavigator::SetDataSource(TQorFileDataSource* Value) {
  if (FDataSource != nullptr) {
    FDataSource->RefreshNavigators();
    FDataSource->UnregisterDBNavigator(this);
    if (FDataSource != Value) FDataSource->RemoveFreeNotification(this);
  }
  FDataSource = Value;
  if (Value != nullptr) {
    Value->RegisterDBNavigator(this);
    Value->FreeNotification(this);
    Value->RefreshNavigators();
  }
}

void TQorFileDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == FDataSource) FDataSource = nullptr;
}

TBitmap* TQorFileDBNavigator::BtnPic(TNavButton Which) const { return FButtons[Which]->Glyph(); }
void TQorFileDBNavigator::SetBtnPic(TNavButton Which, TBitmap* Value) { FButtons[Which]->SetGlyph(Value); }
std::string TQorFileDBNavigator::BtnCaption(TNavButton Which) const { return FButtons[Which]->Caption(); }
void TQorFileDBNavigator::SetBtnCaption(TNavButton Which, const std::string& Value) {
  FButtons[Which]->SetCaption(Value);
}

void TQorFileDBNavigator::SetButtonsEnabled(bool First, bool Prior, bool Next, bool Last, bool Add, bool Edit,
                                            bool Delete, bool Query, bool Save, bool Cancel) {
  const bool Flags[NavButtonCount] = {First, Prior, Next, Last, Add, Edit, Delete, Query, Save, Cancel};
  // Left to the platform, the focus of a button being disabled would pass to the next enabled one
  // (Insert after Last, Post after Insert), where the clerk's next Space would act. It goes to the
  // button of the same move that does nothing at this end (Next after Last, Prior after First),
  // or else to the navigator itself, where keys press nothing.
  for (int B = 0; B < NavButtonCount; ++B) {
    if (Flags[B] || !FButtons[static_cast<size_t>(B)]->Focused()) continue;
    const int Same = B == nbLast ? nbNext : B == nbFirst ? nbPrior : -1;
    if (Same >= 0 && Flags[Same]) {
      FButtons[static_cast<size_t>(Same)]->SetEnabled(true);
      if (FButtons[static_cast<size_t>(Same)]->CanFocus()) FButtons[static_cast<size_t>(Same)]->SetFocus();
    } else if (CanFocus()) {
      FFocusFrom = B;
      SetFocus();
    }
  }
  for (int B = 0; B < NavButtonCount; ++B) FButtons[static_cast<size_t>(B)]->SetEnabled(Flags[B]);
}

void TQorFileDBNavigator::KeyDown(uint16_t& Key, TShiftState Shift) {
  TPanel::KeyDown(Key, Shift);
  const bool Left = Key == VK_LEFT || Key == VK_UP;
  if (!Left && Key != VK_RIGHT && Key != VK_DOWN) return;
  Key = 0;
  // From the button that had the focus, or from the end the arrow points away from.
  const int From = FFocusFrom >= 0 ? FFocusFrom : Left ? NavButtonCount : -1;
  for (int B = From + (Left ? -1 : 1); B >= 0 && B < NavButtonCount; B += Left ? -1 : 1) {
    TNavBtn* Btn = FButtons[static_cast<size_t>(B)];
    if (Btn->CanFocus()) {
      Btn->SetFocus();
      return;
    }
  }
}

void TQorFileDBNavigator::Paint() {
  TPanel::Paint();
  if (!Focused()) return;
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  C->Brush()->SetColor(clHighlight);
  C->FrameRect(R);
}

std::string TQorFileDBNavigator::AccessibleName() const { return Tr("Navigator"); }

void TQorFileDBNavigator::DoEnter() {
  TPanel::DoEnter();
  Invalidate();
}

void TQorFileDBNavigator::DoExit() {
  TPanel::DoExit();
  FFocusFrom = -1;
  Invalidate();
}

// ---- Button actions ----------------------------------------------------------------------------

bool TQorFileDBNavigator::Bound() const {
  return FDataSource != nullptr && FDataSource->DataSet() != nullptr && FDataSource->DataSet()->Engine() != nullptr;
}

IFileDataSet& TQorFileDBNavigator::Engine() const { return *FDataSource->DataSet()->Engine(); }

void TQorFileDBNavigator::Before(TNavButton Which, const char* Name) {
  if (OnBeforeNavBtnClick.Assigned()) OnBeforeNavBtnClick(FButtons[Which], Name);
}

void TQorFileDBNavigator::After(TNavButton Which, const char* Name) {
  if (OnAfterNavBtnClick.Assigned()) OnAfterNavBtnClick(FButtons[Which], Name);
}

// One click: the grids' preparation, the before-event, the engine operation, the after-event
// and, for the moves, the navigators' new states. A handler of the before-event may unbind the
// navigator; the rest of the click is then skipped rather than reaching a missing engine.
void TQorFileDBNavigator::Run(TNavButton Which, const char* Name, void (TQorFileDataSource::*Prepare)(),
                              const std::function<void(IFileDataSet&)>& Action, bool RefreshAfter) {
  if (!Bound()) return;
  if (Prepare != nullptr) (FDataSource->*Prepare)();
  Before(Which, Name);
  if (Action) {
    if (!Bound()) return;
    Action(Engine());
  }
  After(Which, Name);
  if (RefreshAfter && FDataSource != nullptr) FDataSource->RefreshNavigators();
}

void TQorFileDBNavigator::BtnFirstClick(TObject*) {
  Run(nbFirst, "First", &TQorFileDataSource::PrepareGridsForFirst, [](IFileDataSet& E) { E.First(); }, true);
}

void TQorFileDBNavigator::BtnPriorClick(TObject*) {
  Run(nbPrior, "Prior", &TQorFileDataSource::PrepareGridsForPrior, [](IFileDataSet& E) { E.Prior(); }, true);
}

void TQorFileDBNavigator::BtnNextClick(TObject*) {
  Run(nbNext, "Next", &TQorFileDataSource::PrepareGridsForNext, [](IFileDataSet& E) { E.Next(); }, true);
}

void TQorFileDBNavigator::BtnLastClick(TObject*) {
  Run(nbLast, "Last", &TQorFileDataSource::PrepareGridsForLast, [](IFileDataSet& E) { E.Last(); }, true);
}

void TQorFileDBNavigator::BtnAddClick(TObject*) {
  Run(nbAdd, "Add", nullptr, [](IFileDataSet& E) { E.Insert(); }, false);
}

// A record that another user changed since it was shown is not edited over its old values: the
// clerk is told, the stored values are taken in and shown, and Edit is pressed again on them.
void TQorFileDBNavigator::BtnEditClick(TObject*) {
  const auto EditStored = [this](IFileDataSet& E) {
    if (E.IsRecordChanged() == false) {
      E.Edit();
      return;
    }
    MessageDlg(ChangedByOtherUser, mtInformation, mbOKOnly);
    if (!Bound()) return;
    const int Count = E.GetResyncCount().ToInteger();
    for (int I = 0; I < Count; ++I) E.ResyncStep();
    FDataSource->KeepGridTops();
    FDataSource->RefreshControls();
    FDataSource->RefreshNavigators();
  };
  Run(nbEdit, "Edit", nullptr, EditStored, false);
}

void TQorFileDBNavigator::BtnDeleteClick(TObject*) {
  // Without the confirmation nothing is deleted: the button never deletes without asking.
  Run(
      nbDelete, "Delete", nullptr,
      [this](IFileDataSet& E) {
        if (FConfirmDelete && MessageDlg(DeleteQuestion, mtConfirmation, mbYesNo) == mrYes) E.Delete();
      },
      false);
}

void TQorFileDBNavigator::BtnQueryClick(TObject*) { Run(nbQuery, "Query", nullptr, nullptr, false); }

void TQorFileDBNavigator::BtnSaveClick(TObject*) {
  // Whether the engine stored the record is not looked at: its notifications redraw either way.
  Run(nbSave, "Post", &TQorFileDataSource::PrepareGridsForPost, [](IFileDataSet& E) { E.Post(); }, false);
}

void TQorFileDBNavigator::BtnCancelClick(TObject*) {
  Run(nbCancel, "Cancel", nullptr, [](IFileDataSet& E) { E.Cancel(); }, false);
}

}  // namespace qf
