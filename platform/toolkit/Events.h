// Event handlers: bound callables that a component calls back, tested for being assigned first.
//
// TEvent<Args...> holds the callable and, when the handler came from a stored form, the name of
// the published method it was bound to, so that a form writer can store it back by name.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace qf {

class TObject;

// An event of a component: one assignable handler taking Args, empty by default. A component
// tests Assigned before it raises the event, so an empty event costs nothing.
template <class... Args>
class TEvent {
 public:
  // The handler's type: any callable taking Args.
  using THandler = std::function<void(Args...)>;

  // No handler.
  TEvent() = default;
  // Handler as the handler, bound to no method name.
  TEvent(THandler Handler) : FHandler(std::move(Handler)) {}  // NOLINT: assignment from a lambda

  // Makes Handler the handler (an empty one clears it) and forgets the method name; a form
  // writer then does not store the event.
  TEvent& operator=(THandler Handler) {
    FHandler = std::move(Handler);
    FMethodName.clear();
    return *this;
  }
  // Makes Handler the handler under MethodName, the published method a stored form names for
  // it (the form reader binds events so).
  void Bind(THandler Handler, std::string MethodName) {
    FHandler = std::move(Handler);
    FMethodName = std::move(MethodName);
  }
  // Removes the handler and the method name.
  void Clear() {
    FHandler = nullptr;
    FMethodName.clear();
  }

  // True when a handler is assigned.
  bool Assigned() const { return static_cast<bool>(FHandler); }
  // Assigned().
  explicit operator bool() const { return Assigned(); }
  // Calls the handler with args; it must be assigned (std::bad_function_call otherwise).
  // Whatever the handler throws passes to the caller.
  void operator()(Args... args) const { FHandler(std::forward<Args>(args)...); }

  // The handler (empty when none).
  const THandler& Handler() const { return FHandler; }
  // The published method's name the handler was bound under, or "" for a plain assignment.
  const std::string& MethodName() const { return FMethodName; }

 private:
  THandler FHandler;
  std::string FMethodName;
};

// The plain event: Sender only.
using TNotifyEvent = TEvent<TObject*>;

}  // namespace qf
