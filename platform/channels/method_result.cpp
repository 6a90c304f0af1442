/*
 * Turns a handler's answer into encoded reply bytes and passes them once to the messenger's reply;
 * an atomic flag decides which answer wins when several threads answer.
 */
#include "platform/channels/method_result.h"

#include "platform/channels/channels_log.h"
#include "platform/channels/standard_codec.h"

#include <QtDebug>

namespace tovra::channels {

MethodResult::MethodResult(QString method, BinaryMessenger::BinaryReply reply)
    : method_(std::move(method)), reply_(std::move(reply)) {}

MethodResult::~MethodResult() {
  if (!replied_.load()) {
    qCWarning(lcChannels, "The call of %s was never answered; answering as not implemented",
              qPrintable(method_));
    // This answer goes through send like any other, so the flag still blocks a second reply.
    notImplemented();
  }
}

void MethodResult::success(const Value& result) { send(StandardMethodCodec::encodeSuccessEnvelope(result)); }

void MethodResult::error(const QString& code, const std::optional<QString>& message, const Value& details) {
  error(ChannelError{code, message, details, std::nullopt});
}

void MethodResult::error(const ChannelError& error) { send(StandardMethodCodec::encodeErrorEnvelope(error)); }

void MethodResult::notImplemented() { send(QByteArray()); }

void MethodResult::send(const QByteArray& bytes) {
  // exchange tests and sets in one step, so two threads answering at once cannot both get past it.
  if (replied_.exchange(true)) {
    qCWarning(lcChannels, "The call of %s was answered more than once; the later answer is ignored",
              qPrintable(method_));
    return;
  }
  if (reply_) reply_(bytes);
}

}  // namespace tovra::channels
