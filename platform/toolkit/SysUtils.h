// Errors and small text helpers shared by every layer.
//
// Every failure in this code base is an Exception (or a class derived from it) carrying a message
// that a person can act on. The toolkit's message loop catches an Exception that leaves an event
// handler and shows its Message in the standard error dialog.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace qf {

// The base of every error the components raise: a message for a person (UTF-8, in the user's
// language where the library has a translation).
class Exception : public std::exception {
 public:
  // An error with Message.
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  // The message.
  const std::string& Message() const noexcept { return FMessage; }
  // The message, valid as long as the exception.
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// Ends what a handler was doing without an error dialog: the person already chose to stop (the
// application's error handling passes it over in silence).
class EAbort : public Exception {
  using Exception::Exception;
};

// Raised by TPersistent::Assign for a source that cannot be assigned.
class EConvertError : public Exception {
  using Exception::Exception;
};

// Raised by component ownership and naming.
class EComponentError : public Exception {
  using Exception::Exception;
};

// Raised for a string or list index out of range.
class EListError : public Exception {
  using Exception::Exception;
};

// Raised by the stored-form reader for a malformed definition.
class EReadError : public Exception {
  using Exception::Exception;
};

// An error that no caller can take, such as one that must not stop a stored form from loading,
// goes to the application: the toolkit's application object installs its HandleException (the
// standard error dialog) as the handler; without one the message goes to the standard error
// stream. Installing returns the handler it replaces.
using TApplicationExceptionHandler = std::function<void(const std::exception&)>;
// Installs Handler (an empty one restores the standard error stream) and returns the one it
// replaces.
TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler Handler);
// Hands E to the installed handler, or writes its message to the standard error stream.
void ApplicationHandleException(const std::exception& E);

// Spaces and control characters (code <= 32) removed at both ends, as the toolkit's Trim does.
std::string Trim(const std::string& S);
// True when S is empty after Trim.
bool IsBlank(const std::string& S);
// Letter case ignored for ASCII letters.
bool SameText(const std::string& A, const std::string& B);
// Value in decimal digits, with a leading '-' when negative.
std::string IntToStr(int64_t Value);
// Value with its digits grouped by threes for a person to read: 1000000 -> "1,000,000".
std::string IntToGroupedStr(int64_t Value);
// S with the ASCII letters a to z made capitals; other bytes unchanged.
std::string UpperCase(const std::string& S);
// Number of UTF-8 characters (code points) in S.
size_t Utf8Length(const std::string& S);

}  // namespace qf
