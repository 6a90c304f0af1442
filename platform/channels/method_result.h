#pragma once
// The answer to one incoming method call. Exactly one of success, error or
// notImplemented must be called, once, from any thread, now or later; later calls are
// ignored with a warning. A result destroyed without an answer answers "not
// implemented", so that a caller never waits forever.

#include "platform/channels/binary_messenger.h"
#include "platform/channels/channel_error.h"
#include "platform/channels/value.h"

#include <QString>

#include <atomic>
#include <optional>

namespace tovra::channels {

class MethodResult {
 public:
  MethodResult(QString method, BinaryMessenger::BinaryReply reply);
  ~MethodResult();
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void success(const Value& result = Value());
  void error(const QString& code, const std::optional<QString>& message = std::nullopt,
             const Value& details = Value());
  void error(const ChannelError& error);
  // The method-not-implemented marker: the call is answered with an empty reply, which
  // the caller sees as a missing plug-in.
  void notImplemented();

  bool hasReplied() const { return replied_.load(); }

 private:
  void send(const QByteArray& bytes);

  QString method_;
  BinaryMessenger::BinaryReply reply_;
  std::atomic<bool> replied_{false};
};

}  // namespace tovra::channels
