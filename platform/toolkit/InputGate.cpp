// One input of the person's at a time (GateInput in QtBridge_p.h says what it guarantees).
#include <QApplication>
#include <deque>
#include <memory>
#include <vector>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"

namespace qf {

namespace {

struct THeldInput {
  QPointer<QWidget> Target;
  std::unique_ptr<QEvent> Event;
};

struct TGateState {
  // Handlers of the person's inputs under way (more than one only inside a modal form of ours).
  int Depth = 0;
  // A dialog opened while the outermost input was handled: what came in behind it is dropped.
  bool DialogShown = false;
  // Dialogs open now, whoever opened them (an input's handler, a timer, the closing window).
  int OpenDialogs = 0;
  bool Replaying = false;
  std::deque<THeldInput> Held;
  std::vector<std::pair<const void*, std::function<void()>>> HandledHooks;
};

// Never destroyed: controls may still be torn down by static destructors at program exit.
TGateState& Gate() {
  static auto* State = new TGateState;
  return *State;
}

bool IsPersonsInput(QEvent::Type Type) {
  switch (Type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// Keys go to whatever has the keyboard focus when they are handed on, as they would have had
// they arrived after the handler before them.
bool GoesToFocus(QEvent::Type Type) {
  return Type == QEvent::KeyPress || Type == QEvent::KeyRelease || Type == QEvent::InputMethod;
}

// A modal form of the program's own, opened by a handler, takes its input as the main window did.
bool InsideActiveModal(const QWidget* Target) {
  const QWidget* Modal = QApplication::activeModalWidget();
  return Modal != nullptr && Target != nullptr && (Target->window() == Modal || Modal->isAncestorOf(Target));
}

void RunHandledHooks() {
  // A hook may add or remove hooks: the list is copied first.
  const auto Hooks = Gate().HandledHooks;
  for (const auto& Hook : Hooks) GuardCall(Hook.second);
}

void ReplayHeld() {
  TGateState& G = Gate();
  if (G.Replaying) return;
  G.Replaying = true;
  while (!G.Held.empty() && G.Depth == 0) {
    THeldInput Input = std::move(G.Held.front());
    G.Held.pop_front();
    QWidget* Target = Input.Target.data();
    if (GoesToFocus(Input.Event->type()) && QApplication::focusWidget() != nullptr)
      Target = QApplication::focusWidget();
    if (Target != nullptr) QCoreApplication::sendEvent(Target, Input.Event.get());
  }
  G.Replaying = false;
}

// Runs Handle as the outermost handling of one input; then the hooks, then what waited behind it.
bool HandleOutermost(const std::function<bool()>& Handle) {
  TGateState& G = Gate();
  const bool Outermost = G.Depth == 0;
  if (Outermost) G.DialogShown = false;
  ++G.Depth;
  struct TLeave {
    int& Depth;
    ~TLeave() { --Depth; }
  };
  bool Result = false;
  {
    TLeave Leave{G.Depth};
    Result = Handle();
  }
  if (!Outermost) return Result;
  RunHandledHooks();
  ReplayHeld();
  return Result;
}

}  // namespace

bool GateInput(QWidget* Target, QEvent* E, const std::function<bool()>& Handle) {
  if (!IsPersonsInput(E->type())) return Handle();
  TGateState& G = Gate();
  // While a question is open, the program's windows take no input but the question's answer.
  if (G.OpenDialogs > 0 && !InsideActiveModal(Target)) {
    E->accept();
    return true;
  }
  if (G.Depth > 0 && !InsideActiveModal(Target)) {
    // A handler is still at work (it let pending events run): the input waits its turn, unless a
    // question came up meanwhile, which the person answers before anything else happens.
    if (!G.DialogShown && QApplication::activeModalWidget() == nullptr)
      G.Held.push_back({QPointer<QWidget>(Target), std::unique_ptr<QEvent>(E->clone())});
    E->accept();
    return true;
  }
  return HandleOutermost(Handle);
}

bool GateAction(const std::function<void()>& Action, bool* DialogShown) {
  TGateState& G = Gate();
  if (G.Depth > 0 || G.OpenDialogs > 0) return false;
  bool Shown = false;
  HandleOutermost([&] {
    Action();
    Shown = G.DialogShown;
    return true;
  });
  if (DialogShown != nullptr) *DialogShown = Shown;
  return true;
}

void NoteDialogOpening() {
  TGateState& G = Gate();
  ++G.OpenDialogs;
  if (G.Depth == 0) return;
  G.DialogShown = true;
  G.Held.clear();
}

void NoteDialogClosed() { --Gate().OpenDialogs; }

void AddInputHandledHook(const void* Owner, std::function<void()> Hook) {
  RemoveInputHandledHook(Owner);
  Gate().HandledHooks.emplace_back(Owner, std::move(Hook));
}

void RemoveInputHandledHook(const void* Owner) {
  auto& Hooks = Gate().HandledHooks;
  std::erase_if(Hooks, [Owner](const auto& Hook) { return Hook.first == Owner; });
}

}  // namespace qf
