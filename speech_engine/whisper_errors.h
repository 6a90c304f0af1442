#pragma once
// Failures of the speech engine's binding.

#include <QString>

#include <stdexcept>

namespace tovra {

// A failure raised with a message: its text is "Exception: " and the message, or
// "Exception" alone without one.
class WhisperException : public std::runtime_error {
 public:
  WhisperException() : std::runtime_error("Exception") {}
  explicit WhisperException(const QString& message)
      : std::runtime_error(("Exception: " + message).toStdString()), message_(message), hasMessage_(true) {}
  const QString& message() const { return message_; }
  bool hasMessage() const { return hasMessage_; }

 private:
  QString message_;
  bool hasMessage_ = false;
};

// A reply whose entries do not have the types the protocol promises.
class WhisperReplyTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine could not be reached or answered with something that is not a JSON object.
class WhisperEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tovra
