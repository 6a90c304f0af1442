#pragma once
// One end of the byte pipe between the application and the native plug-ins. The
// application holds one end, the plug-ins (through their registrars) the other; a
// message sent on one end reaches the handler set on the other end for the same
// channel name. Handlers and replies always run on the main (GUI) thread.

#include <QByteArray>
#include <QString>

#include <functional>

namespace tovra::channels {

class BinaryMessenger {
 public:
  // Called with the reply bytes; an empty reply means that no handler answered.
  using BinaryReply = std::function<void(const QByteArray& reply)>;
  // A handler must call reply exactly once, on any thread, now or later.
  using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

  virtual ~BinaryMessenger() = default;

  // Delivers message to the other end's handler for channel on the main thread. May be
  // called from any thread. reply (if given) runs on the main thread.
  virtual void send(const QString& channel, const QByteArray& message, BinaryReply reply = {}) = 0;
  // Replaces (or with an empty handler removes) this end's handler for channel.
  virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace tovra::channels
