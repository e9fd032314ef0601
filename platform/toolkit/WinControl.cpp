/*
 * Implements windowed controls. Each one owns a QWidget and keeps its children in non-windowed
 * FControls and windowed FWinControls, which Controls(Index) reads as one sequence with FControls
 * first, plus FTabList for the windowed ones. Inserting or removing a child updates these lists,
 * reparents the child's widget, and usually ends in Realign and ChildChanged, which also resync
 * accessible names. A tab place asked for while loading waits in FTabOrder until Loaded calls
 * FixupTabList. Realign only marks a pending alignment while alignment is disabled, loading or
 * already running.
 */
#include <algorithm>

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

const TClassInfo& TWinControl::StaticClass() {
  // Adds no published properties of its own; FindProperty and AllProperties use TControl's.
  static const TClassInfo Info{"TWinControl", &TControl::StaticClass(), {}, {}, {}};
  return Info;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  SetHandle(MakeHandle<QWidget>(this));
  WidgetOf(this)->setAutoFillBackground(true);
}

TWinControl::~TWinControl() {
  Destroying();
  // The children still held go first, the last one first; each leaves its owner as it goes.
  while (ControlCount() > 0) {
    // Taking the last index removes windowed children before non-windowed ones.
    TControl* C = Controls(ControlCount() - 1);
    // RemoveChild runs before delete so the child no longer refers to this parent. With
    // csDestroying set, it skips realigning and renaming.
    RemoveChild(C);
    delete C;
  }
}

// ---- Children -----------------------------------------------------------------------------------

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("Control index out of bounds (" + IntToStr(Index) + ")");
  size_t I = static_cast<size_t>(Index);
  // With 2 non-windowed and 3 windowed children, Index 3 gives FWinControls[1].
  return I < FControls.size() ? FControls[I] : FWinControls[I - FControls.size()];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  // Starts at Control itself, so a control contains itself.
  for (const TControl* C = Control; C != nullptr; C = C->Parent())
    if (C == this) return true;
  return false;
}

void TWinControl::RemoveControl(TControl* AControl) {
  // Only a direct child is detached; any other control is ignored.
  if (AControl != nullptr && AControl->Parent() == this) AControl->SetParent(nullptr);
}

void TWinControl::InsertChild(TControl* AControl) {
  AControl->FParent = this;
  auto* W = dynamic_cast<TWinControl*>(AControl);
  if (W != nullptr) {
    FWinControls.push_back(W);
    // A new windowed child always takes the last tab place.
    FTabList.push_back(W);
  } else {
    FControls.push_back(AControl);
  }
  // A child without a widget is still listed, but nothing is reparented.
  if (QWidget* Child = WidgetOf(AControl)) {
    Child->setParent(WidgetOf(this));
    // Non-windowed controls lie under the windowed ones, as if drawn on the parent itself.
    if (W == nullptr)
      Child->lower();
    else
      Child->raise();
  }
  AControl->ApplyBounds();
  AControl->ApplyVisible();
  if (AControl->FParentFont) AControl->ParentFontChanged();
  if (AControl->FParentColor) AControl->ParentColorChanged();
  // A place asked for before the child had this parent is applied now. Clearing FTabOrder first
  // stops a later FixupTabList from moving the child again. While either side is loading, the
  // request is left for FixupTabList.
  if (W != nullptr && !IsLoading() && !W->IsLoading() && W->FTabOrder >= 0) {
    int Wanted = W->FTabOrder;
    W->FTabOrder = -1;
    W->SetTabOrder(Wanted);
  }
  if (AControl->Align() != alNone) Realign();
  ChildChanged(AControl);
}

void TWinControl::RemoveChild(TControl* AControl) {
  // By identity, not by class: a windowed child that is being destroyed has already lost its
  // windowed part when its base destructor takes it out of its parent.
  const auto Same = [AControl](const TControl* C) { return C == AControl; };
  // The child is erased from all three lists by identity.
  std::erase_if(FWinControls, Same);
  std::erase_if(FTabList, Same);
  std::erase_if(FControls, Same);
  AControl->FParent = nullptr;
  if (TCustomForm* Form = GetParentForm(this)) Form->ControlRemoved(AControl);
  if (QWidget* Child = WidgetOf(AControl)) {
    Child->hide();
    Child->setParent(nullptr);
  }
  // While this control is being destroyed, its remaining children are not realigned or renamed.
  if ((ComponentState() & csDestroying) != 0) return;
  if (AControl->Align() != alNone) Realign();
  ChildChanged(AControl);
}

void TWinControl::ChildChanged(TControl* Child) {
  // The FAligning check keeps a change made by AlignControls itself from marking another alignment
  // pending.
  if (Child->Align() != alNone && !FAligning) Realign();
  // An edit takes its accessible name from the label beside it: a label that came, went or moved
  // may rename its windowed siblings, a windowed child only itself.
  if (dynamic_cast<TWinControl*>(Child) == nullptr)
    SyncAccessibleNames(this);
  else
    SyncAccessibleName(Child);
}

// ---- Tab order and focus ------------------------------------------------------------------------

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return FTabOrder;
  const auto& L = Parent()->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  // A child missing from its parent's tab list reports -1.
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TWinControl::SetTabOrder(int Value) {
  TWinControl* P = Parent();
  // While loading (or without a parent) only the wanted place is kept; Loaded puts it in place.
  if (P == nullptr || IsLoading() || P->IsLoading()) {
    FTabOrder = Value;
    return;
  }
  auto& L = P->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return;
  int Current = static_cast<int>(It - L.begin());
  int Count = static_cast<int>(L.size());
  // With 4 windowed siblings, 9 becomes 3 and -5 becomes 0.
  Value = std::clamp(Value, 0, Count - 1);
  if (Value == Current) return;
  L.erase(It);
  // Moving A from 0 to 2 in [A,B,C,D] gives [B,C,A,D].
  L.insert(L.begin() + Value, this);
}

void TWinControl::FixupTabList() {
  // Children that asked for a place while loading take it; the others keep their order after.
  std::vector<TWinControl*> Wanted;
  std::vector<TWinControl*> Rest;
  // Both groups keep their current relative order.
  for (TWinControl* W : FTabList) (W->FTabOrder >= 0 ? Wanted : Rest).push_back(W);
  if (Wanted.empty()) return;
  // The wanted values are ranks, not indices. If A wants 5, B wants 1 and C asked for nothing, the
  // list becomes [B,A,C]; equal wants keep list order.
  std::stable_sort(Wanted.begin(), Wanted.end(),
                   [](const TWinControl* A, const TWinControl* B) { return A->FTabOrder < B->FTabOrder; });
  FTabList = Wanted;
  FTabList.insert(FTabList.end(), Rest.begin(), Rest.end());
  for (TWinControl* W : FTabList) W->FTabOrder = -1;
}

void TWinControl::SetTabStop(bool Value) { FTabStop = Value; }

bool TWinControl::CanFocus() const {
  // Every control from this one up to (not including) its form must be visible and enabled; a
  // control outside any form cannot take the focus.
  const TCustomForm* Form = GetParentForm(this);
  if (Form == nullptr) return false;
  // When this control is its own form, the loop checks nothing.
  for (const TWinControl* C = this; C != Form; C = C->Parent())
    if (!C->Visible() || !C->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // The form's FActiveControl is set before Qt moves the focus.
  if (TCustomForm* Form = GetParentForm(this); Form != nullptr && Form != this) Form->FActiveControl = this;
  if (QWidget* W = WidgetOf(this)) W->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
  QWidget* W = WidgetOf(this);
  return W != nullptr && W->hasFocus();
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  // Depth-first: each windowed child is followed by its own windowed descendants.
  for (TWinControl* W : FTabList) {
    List.push_back(W);
    W->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty()) return nullptr;
  int Count = static_cast<int>(List.size());
  auto It = std::find(List.begin(), List.end(), CurControl);
  // An unknown CurControl starts at the far end so that the first step wraps around. With Count 3
  // going forward, Start is 2 and the first candidate is 0.
  int Start = It != List.end() ? static_cast<int>(It - List.begin()) : (GoForward ? Count - 1 : 0);
  int I = Start;
  do {
    if (GoForward) {
      if (++I == Count) I = 0;
    } else {
      if (I == 0) I = Count;
      --I;
    }
    TWinControl* C = List[static_cast<size_t>(I)];
    if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this)) return C;
  } while (I != Start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // With CheckTabStop false, only direct children qualify.
  if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) Next->SetFocus();
}

bool TWinControl::SelectNextOutside(bool GoForward) {
  const TWinControl* Top = this;
  while (Top->Parent() != nullptr) Top = Top->Parent();
  std::vector<TWinControl*> List;
  Top->GetTabOrderList(List);
  TWinControl* From = this;
  // The list size bounds the steps, so the loop ends even if every candidate lies inside this
  // control.
  for (size_t Step = 0; Step < List.size(); ++Step) {
    TWinControl* Next = Top->FindNextControl(From, GoForward, true, false);
    // Reaching this control again means nothing outside it can take the focus.
    if (Next == nullptr || Next == this) return false;
    if (!ContainsControl(Next)) {
      Next->SetFocus();
      return true;
    }
    From = Next;
  }
  return false;
}

// ---- Alignment ----------------------------------------------------------------------------------

void TWinControl::EnableAlign() {
  // Only the call that brings the level down to zero can realign; a call at level 0 does nothing.
  if (FAlignLevel > 0 && --FAlignLevel == 0 && FAlignPending) Realign();
}

void TWinControl::Realign() {
  if (FAlignLevel > 0 || IsLoading() || FAligning) {
    FAlignPending = true;
    return;
  }
  // Cleared before aligning, so a request made during AlignControls stays recorded.
  FAlignPending = false;
  AlignControls(nullptr);
}

TRect TWinControl::AlignRect() const { return ClientRect(); }

namespace {

// Whether C1 goes before C2 among the controls of one alignment.
bool AlignsBefore(const TControl* C1, const TControl* C2, TAlign Align) {
  switch (Align) {
    case alTop: return C1->Top() < C2->Top();
    // The lowest bottom edge goes first, placed against the bottom. Because of >=, among equal
    // bottom edges a later child goes first, while equal tops under alTop keep child order.
    case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft: return C1->Left() < C2->Left();
    case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    default: return false;
  }
}

}  // namespace

void TWinControl::AlignControls(TControl* AControl) {
  bool Any = false;
  for (int I = 0; I < ControlCount() && !Any; ++I) Any = Controls(I)->Align() != alNone;
  // When no child is aligned, no alignment work is done.
  if (!Any) return;
  FAligning = true;
  TRect R = AlignRect();
  try {
    for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient}) {
      std::vector<TControl*> List;
      // AControl goes first in its group, whatever its position.
      if (AControl != nullptr && AControl->Align() == A && AControl->Visible()) List.push_back(AControl);
      for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (C == AControl || C->Align() != A || !C->Visible()) continue;
        size_t J = 0;
        while (J < List.size() && !AlignsBefore(C, List[J], A)) ++J;
        List.insert(List.begin() + static_cast<std::ptrdiff_t>(J), C);
      }
      for (TControl* C : List) {
        // With R = (0,0,200,100), an alTop child of height 20 gets (0,0,200,20) and R.Top becomes
        // 20. An alBottom child of height 30 then gets top 70, and an alClient child gets
        // (0,20,200,50).
        int L = R.Left, T = R.Top, W = R.Width(), H = R.Height();
        switch (A) {
          case alTop: H = C->Height(); break;
          case alBottom:
            H = C->Height();
            T = R.Bottom - H;
            break;
          case alLeft: W = C->Width(); break;
          case alRight:
            W = C->Width();
            L = R.Right - W;
            break;
          default: break;
        }
        C->SetBounds(L, T, W, H);
        // A control may refuse the size it was given; the space it takes is what it kept.
        switch (A) {
          case alTop: R.Top += C->Height(); break;
          case alBottom: R.Bottom -= C->Height(); break;
          case alLeft: R.Left += C->Width(); break;
          case alRight: R.Right -= C->Width(); break;
          default: break;
        }
      }
    }
  } catch (...) {
    // Reset on failure, or every later Realign would only mark itself pending.
    FAligning = false;
    throw;
  }
  FAligning = false;
}

void TWinControl::ScrollBy(int DeltaX, int DeltaY) {
  if (DeltaX == 0 && DeltaY == 0) return;
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    // Every child moves, aligned or not; fields change directly and reach the widget through
    // ApplyBounds.
    C->FLeft += DeltaX;
    C->FTop += DeltaY;
    C->ApplyBounds();
  }
}

void TWinControl::SetBoundsNoRealign(int ALeft, int ATop, int AWidth, int AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  ApplyBounds();
}

// ---- Font and colour ----------------------------------------------------------------------------

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Each direct child, windowed or not, is told after this control applies its own font.
  for (int I = 0; I < ControlCount(); ++I) Controls(I)->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (int I = 0; I < ControlCount(); ++I) Controls(I)->ParentColorChanged();
}

// ---- Keys and focus -----------------------------------------------------------------------------

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  // Key is passed by reference, so a handler's change reaches the caller.
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// ---- Component ----------------------------------------------------------------------------------

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    // Children owned by a component other than Root are left out.
    if (C->Owner() == Root) Proc(C);
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Tab places are settled before the layout, and both happen before the accessible name is
  // synced.
  FixupTabList();
  Realign();
  // Stored controls are loaded one after the other; whichever of an edit and its label comes
  // last names the edit.
  SyncAccessibleName(this);
}

}  // namespace qf
