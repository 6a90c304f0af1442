#include "platform/channels/event_sink.h"

#include "platform/channels/main_thread.h"
#include "platform/channels/standard_codec.h"

namespace tovra::channels {

EventSink::EventSink(BinaryMessenger* messenger, QString channel)
    : messenger_(messenger), channel_(std::move(channel)) {}

void EventSink::success(const Value& event) {
  if (!isActive()) return;
  post(StandardMethodCodec::encodeSuccessEnvelope(event), false);
}

void EventSink::error(const QString& code, const std::optional<QString>& message, const Value& details) {
  if (!isActive()) return;
  post(StandardMethodCodec::encodeErrorEnvelope(ChannelError{code, message, details, std::nullopt}), false);
}

void EventSink::endOfStream() {
  if (!isActive()) return;
  post(QByteArray(), true);
}

void EventSink::post(QByteArray bytes, bool last) {
  // Whether the sink is still alive is decided on the main thread, where listen and
  // cancel run, so that nothing put in before a cancel slips out after it.
  postToMainThread([self = shared_from_this(), bytes = std::move(bytes), last] {
    if (!self->active_.load()) return;
    if (last) self->active_.store(false);
    self->messenger_->send(self->channel_, bytes);
  });
}

}  // namespace tovra::channels
