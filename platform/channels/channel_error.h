#pragma once
// Failures that cross a channel.
//
// ChannelError is what a plug-in answers a call with (code, message, details).
// On the calling side an error reply becomes a PlatformException, and a call that no
// plug-in answered (an empty reply) a MissingPluginException.

#include "platform/channels/value.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace tovra::channels {

struct ChannelError {
  QString code;
  std::optional<QString> message;
  Value details;
  // Only ever received; plug-ins of this code base do not send one.
  std::optional<QString> stacktrace;
};

class PlatformException : public std::runtime_error {
 public:
  explicit PlatformException(ChannelError error);

  const QString& code() const { return error_.code; }
  const std::optional<QString>& message() const { return error_.message; }
  const Value& details() const { return error_.details; }
  const std::optional<QString>& stacktrace() const { return error_.stacktrace; }
  const ChannelError& error() const { return error_; }

 private:
  ChannelError error_;
};

class MissingPluginException : public std::runtime_error {
 public:
  MissingPluginException(const QString& method, const QString& channel);
};

}  // namespace tovra::channels
