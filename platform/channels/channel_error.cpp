/*
 * Builds the what() texts of the two channel exceptions. PlatformException also keeps the whole
 * ChannelError for its accessors.
 */
#include "platform/channels/channel_error.h"

namespace tovra::channels {

namespace {

std::string describePlatformError(const ChannelError& error) {
  // Absent optional strings print as null, e.g. code busy with no message or stacktrace gives
  // PlatformException(busy, null, <details text>, null).
  auto text = [](const std::optional<QString>& s) { return s ? s->toStdString() : std::string("null"); };
  return "PlatformException(" + error.code.toStdString() + ", " + text(error.message) + ", " +
         error.details.toDisplayString().toStdString() + ", " + text(error.stacktrace) + ")";
}

}  // namespace

PlatformException::PlatformException(ChannelError error)
    : std::runtime_error(describePlatformError(error)), error_(std::move(error)) {}

MissingPluginException::MissingPluginException(const QString& method, const QString& channel)
    : std::runtime_error("MissingPluginException(No implementation found for method " + method.toStdString() +
                         " on channel " + channel.toStdString() + ")") {}

}  // namespace tovra::channels
