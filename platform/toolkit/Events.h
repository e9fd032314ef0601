// Event handlers: bound callables that a component calls back, tested for being assigned first.
//
// TEvent<Args...> holds the callable and, when the handler came from a stored form, the name of
// the published method it was bound to, so that a form writer can store it back by name.
#pragma once

#include <functional>
#include <string>
#include <utility>

class TObject;

template <class... Args>
class TEvent {
 public:
  using THandler = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(THandler Handler) : FHandler(std::move(Handler)) {}  // NOLINT: assignment from a lambda

  TEvent& operator=(THandler Handler) {
    FHandler = std::move(Handler);
    FMethodName.clear();
    return *this;
  }
  void Bind(THandler Handler, std::string MethodName) {
    FHandler = std::move(Handler);
    FMethodName = std::move(MethodName);
  }
  void Clear() {
    FHandler = nullptr;
    FMethodName.clear();
  }

  bool Assigned() const { return static_cast<bool>(FHandler); }
  explicit operator bool() const { return Assigned(); }
  void operator()(Args... args) const { FHandler(std::forward<Args>(args)...); }

  const THandler& Handler() const { return FHandler; }
  const std::string& MethodName() const { return FMethodName; }

 private:
  THandler FHandler;
  std::string FMethodName;
};

using TNotifyEvent = TEvent<TObject*>;
