#pragma once
// A named channel of events over one end of a binary messenger.
//
// Plug-in side: setStreamHandler. When the application starts listening ("listen") the
// handler receives an EventSink; when it stops ("cancel") the handler is told so and
// that sink goes dead. Events put into a dead sink are dropped, including those put in
// before the cancel but not yet delivered. A second "listen" without a "cancel" first
// cancels the earlier listen, so the handler always sees them in pairs.
//
// Application side: receiveBroadcastStream. The first listener sends "listen", the
// last one leaving sends "cancel"; events, error events (PlatformException) and the end
// of the stream arrive on the main thread.

#include "platform/channels/binary_messenger.h"
#include "platform/channels/channel_error.h"
#include "platform/channels/event_sink.h"
#include "platform/channels/stream.h"
#include "platform/channels/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovra::channels {

// Both operations run on the main thread. Returning an error refuses the request; the
// application receives it as the reply to "listen" or "cancel".
class StreamHandler {
 public:
  virtual ~StreamHandler() = default;
  virtual std::optional<ChannelError> onListen(const Value& arguments, std::shared_ptr<EventSink> events) = 0;
  virtual std::optional<ChannelError> onCancel(const Value& arguments) = 0;
};

// A StreamHandler made of two functions.
class StreamHandlerFunctions : public StreamHandler {
 public:
  using ListenFn = std::function<std::optional<ChannelError>(const Value&, std::shared_ptr<EventSink>)>;
  using CancelFn = std::function<std::optional<ChannelError>(const Value&)>;
  StreamHandlerFunctions(ListenFn onListen, CancelFn onCancel)
      : onListen_(std::move(onListen)), onCancel_(std::move(onCancel)) {}
  std::optional<ChannelError> onListen(const Value& arguments, std::shared_ptr<EventSink> events) override {
    return onListen_ ? onListen_(arguments, std::move(events)) : std::nullopt;
  }
  std::optional<ChannelError> onCancel(const Value& arguments) override {
    return onCancel_ ? onCancel_(arguments) : std::nullopt;
  }

 private:
  ListenFn onListen_;
  CancelFn onCancel_;
};

class EventChannel {
 public:
  EventChannel(BinaryMessenger* messenger, QString name);

  const QString& name() const { return name_; }

  // Replaces the stream handler of this channel; null removes it. Takes a unique_ptr
  // as well (the channel keeps the handler until it is replaced).
  void setStreamHandler(std::shared_ptr<StreamHandler> handler);

  // A new broadcast stream of this channel's events, to be used on the main thread.
  Stream<Value> receiveBroadcastStream(const Value& arguments = Value()) const;

 private:
  BinaryMessenger* messenger_;
  QString name_;
};

}  // namespace tovra::channels
