/*
 * Adapts a byte-level messenger to method calls. An incoming message is decoded into a MethodCall
 * and handed to the handler, together with a MethodResult that owns the reply. An outgoing call is
 * encoded and sent, and its reply is decoded into the settling of a promise. The channel keeps
 * only the messenger pointer and its name, and the closures it installs capture their own copies
 * of both.
 */
#include "platform/channels/method_channel.h"

#include "platform/channels/channel_error.h"
#include "platform/channels/channels_log.h"
#include "platform/channels/standard_codec.h"

#include <QtDebug>

namespace tovra::channels {

MethodChannel::MethodChannel(BinaryMessenger* messenger, QString name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  messenger_->setMessageHandler(name_, [handler = std::move(handler), name = name_](
                                           const QByteArray& message, BinaryMessenger::BinaryReply reply) {
    MethodCall call;
    try {
      call = StandardMethodCodec::decodeMethodCall(message);
    } catch (const CodecError& e) {
      qCWarning(lcChannels, "Malformed method call on channel %s: %s", qPrintable(name), e.what());
      // A call that cannot be decoded is answered empty, which the sender reports as a missing
      // plug-in.
      reply(QByteArray());
      return;
    }
    handler(call, std::make_unique<MethodResult>(call.method(), std::move(reply)));
  });
}

Future<Value> MethodChannel::invokeMethod(const QString& method, const Value& arguments) const {
  QByteArray message;
  try {
    message = StandardMethodCodec::encodeMethodCall(MethodCall(method, arguments));
  } catch (...) {
    // An encoding failure, for instance a value too large for a size prefix, is returned as a
    // failed future instead of being thrown to the caller.
    return Future<Value>::failed(std::current_exception());
  }
  Promise<Value> promise;
  messenger_->send(name_, message, [promise, method, name = name_](const QByteArray& reply) {
    // Empty means that no handler answered or that the handler called notImplemented.
    if (reply.isEmpty()) {
      promise.rejectWith(MissingPluginException(method, name));
      return;
    }
    try {
      Envelope envelope = StandardMethodCodec::decodeEnvelope(reply);
      if (envelope.isSuccess) {
        promise.resolve(std::move(envelope.result));
      } else {
        promise.rejectWith(PlatformException(std::move(envelope.error)));
      }
    } catch (...) {
      promise.reject(std::current_exception());
    }
  });
  return promise.future();
}

}  // namespace tovra::channels
