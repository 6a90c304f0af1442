#pragma once
// Where a plug-in puts the events of one listen of an event channel.
//
// Every operation may be called from any thread; the event is encoded on the calling
// thread and delivered on the main thread, in the order the calls were made. The sink
// goes dead when the application cancels (or listens again) and after endOfStream;
// events of a dead sink are dropped on the main thread, so an event put in before a
// cancel is never delivered after it.

#include "platform/channels/binary_messenger.h"
#include "platform/channels/value.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace tovra::channels {

class EventSink : public std::enable_shared_from_this<EventSink> {
 public:
  EventSink(BinaryMessenger* messenger, QString channel);
  EventSink(const EventSink&) = delete;
  EventSink& operator=(const EventSink&) = delete;

  void success(const Value& event);
  void error(const QString& code, const std::optional<QString>& message = std::nullopt,
             const Value& details = Value());
  void endOfStream();

  // False once the sink went dead (as far as the main thread has seen so far).
  bool isActive() const { return active_.load(); }

  // Used by the event channel on the main thread.
  void deactivate() { active_.store(false); }

 private:
  void post(QByteArray bytes, bool last);

  BinaryMessenger* messenger_;
  QString channel_;
  std::atomic<bool> active_{true};
};

}  // namespace tovra::channels
