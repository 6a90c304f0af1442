/*
 * Implements both ends of an event channel, which meet only through the messenger's channel name.
 * The plug-in side installs a messenger handler that decodes listen and cancel calls, keeps the
 * stream handler and its current sink in a shared HandlerState, and replies with envelopes. The
 * application side gives a StreamController callbacks: its listen installs a handler for incoming
 * event envelopes and sends listen, and its cancel removes that handler and sends cancel.
 */
#include "platform/channels/event_channel.h"

#include "platform/channels/channels_log.h"
#include "platform/channels/method_channel.h"
#include "platform/channels/standard_codec.h"

#include <QtDebug>

namespace tovra::channels {

namespace {

// What the plug-in side of one event channel knows between messages (main thread only).
struct HandlerState {
  // The handler goes with its messenger (or when replaced); events still queued for
  // the main thread must not reach a messenger that is gone.
  ~HandlerState() {
    // Deactivating here drops events already queued from a sink whose handler state is being
    // released.
    if (sink) sink->deactivate();
  }
  std::shared_ptr<StreamHandler> handler;
  std::shared_ptr<EventSink> sink;
};

// The sink goes dead before onCancel runs, so events the handler emits while cancelling are
// dropped. The error argument may be null when the caller ignores the failure.
void cancelCurrentSink(HandlerState& state, const Value& arguments, std::optional<ChannelError>* error) {
  state.sink->deactivate();
  state.sink.reset();
  std::optional<ChannelError> failure = state.handler->onCancel(arguments);
  if (error) *error = std::move(failure);
}

}  // namespace

EventChannel::EventChannel(BinaryMessenger* messenger, QString name)
    : messenger_(messenger), name_(std::move(name)) {}

void EventChannel::setStreamHandler(std::shared_ptr<StreamHandler> handler) {
  if (!handler) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  auto state = std::make_shared<HandlerState>();
  state->handler = std::move(handler);
  // The messenger pointer is captured rather than this, so the installed handler does not depend
  // on the EventChannel object.
  BinaryMessenger* messenger = messenger_;
  messenger_->setMessageHandler(
      name_, [state, messenger, name = name_](const QByteArray& message, BinaryMessenger::BinaryReply reply) {
        MethodCall call;
        try {
          call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError& e) {
          qCWarning(lcChannels, "Malformed message on event channel %s: %s", qPrintable(name), e.what());
          // A malformed message gets the empty reply that means no handler answered.
          reply(QByteArray());
          return;
        }
        if (call.method() == QLatin1String("listen")) {
          // The earlier sink is cancelled with null arguments so onListen and onCancel stay
          // paired. A failure there is only logged and the new listen goes ahead.
          if (state->sink) {
            std::optional<ChannelError> failure;
            cancelCurrentSink(*state, Value(), &failure);
            if (failure) {
              qCWarning(lcChannels, "Cancelling the earlier listener of %s failed: %s", qPrintable(name),
                        qPrintable(failure->message.value_or(failure->code)));
            }
          }
          auto sink = std::make_shared<EventSink>(messenger, name);
          state->sink = sink;
          if (std::optional<ChannelError> failure = state->handler->onListen(call.arguments(), sink)) {
            sink->deactivate();
            // A refused listen kills the new sink and clears it only if the state still holds that
            // sink.
            if (state->sink == sink) state->sink.reset();
            reply(StandardMethodCodec::encodeErrorEnvelope(*failure));
            return;
          }
          reply(StandardMethodCodec::encodeSuccessEnvelope());
        } else if (call.method() == QLatin1String("cancel")) {
          if (!state->sink) {
            // Cancel without an active listen is refused without calling onCancel.
            reply(StandardMethodCodec::encodeErrorEnvelope(ChannelError{
                QStringLiteral("error"), QStringLiteral("No active stream to cancel"), Value(), {}}));
            return;
          }
          std::optional<ChannelError> failure;
          cancelCurrentSink(*state, call.arguments(), &failure);
          reply(failure ? StandardMethodCodec::encodeErrorEnvelope(*failure)
                        : StandardMethodCodec::encodeSuccessEnvelope());
        } else {
          // Any other method gets the empty reply meaning not implemented.
          reply(QByteArray());
        }
      });
}

Stream<Value> EventChannel::receiveBroadcastStream(const Value& arguments) const {
  StreamController<Value> controller;
  // The callbacks hold only a weak reference, so events arriving after the controller is gone are
  // dropped.
  auto weak = controller.weak();
  BinaryMessenger* messenger = messenger_;
  const QString name = name_;

  controller.setOnListen([weak, messenger, name, arguments] {
    messenger->setMessageHandler(name, [weak](const QByteArray& message, BinaryMessenger::BinaryReply reply) {
      // Each incoming event is acknowledged at once with an empty reply, before decoding.
      reply(QByteArray());
      auto controller = weak.lock();
      if (!controller) return;
      // An empty message is the end-of-stream marker that endOfStream sends.
      if (message.isEmpty()) {
        controller->close();
        return;
      }
      try {
        Envelope envelope = StandardMethodCodec::decodeEnvelope(message);
        if (envelope.isSuccess) {
          controller->add(envelope.result);
        } else {
          // An error envelope becomes a PlatformException error event, and undecodable bytes
          // arrive as the CodecError itself.
          controller->addError(std::make_exception_ptr(PlatformException(std::move(envelope.error))));
        }
      } catch (const CodecError&) {
        controller->addError(std::current_exception());
      }
    });
    // A refused listen (or no plug-in at all) reaches the listeners as an error event.
    MethodChannel(messenger, name)
        .invokeMethod(QStringLiteral("listen"), arguments)
        .handle(nullptr, [weak](const Result<Value>& r) {
          // A successful listen reply carries nothing the stream needs.
          if (!r.hasError()) return;
          if (auto controller = weak.lock()) controller->addError(r.error());
        });
  });

  controller.setOnCancel([messenger, name, arguments] {
    // The handler is removed before cancel is sent, so events reaching this end afterwards find no
    // handler.
    messenger->setMessageHandler(name, {});
    MethodChannel(messenger, name)
        .invokeMethod(QStringLiteral("cancel"), arguments)
        .handle(nullptr, [name](const Result<Value>& r) {
          if (!r.hasError()) return;
          try {
            std::rethrow_exception(r.error());
          } catch (const BrokenPromise&) {
            // The messenger went away first: nothing is listening any more anyway.
          } catch (...) {
            qCWarning(lcChannels, "Cancelling the events of %s failed: %s", qPrintable(name),
                      qPrintable(r.errorMessage()));
          }
        });
  });

  return controller.stream();
}

}  // namespace tovra::channels
