/*
 * Connects two in-process messenger ends so that a send on one runs the handler that the other end
 * registered for that channel, as a job on the main thread. Each End holds a raw pointer to its
 * peer and a weak reference to the pair's shared liveness token. Every job it posts, both the
 * delivery and the reply, is guarded by that token, so jobs still queued after the pair is
 * destroyed are dropped and never touch the freed ends. Handlers sit in a mutex-protected table,
 * so they can be replaced from any thread while a delivery looks them up.
 */
#include "platform/channels/messenger_pair.h"

#include "platform/async/async.h"
#include "platform/channels/channels_log.h"
#include "platform/channels/main_thread.h"

#include <QHash>
#include <QtDebug>

#include <atomic>
#include <mutex>

namespace tovra::channels {

namespace {

class End : public BinaryMessenger {
 public:
  explicit End(std::weak_ptr<const void> alive) : alive_(std::move(alive)) {}

  void connectTo(End* peer) { peer_ = peer; }

  void send(const QString& channel, const QByteArray& message, BinaryReply reply) override {
    // The peer pointer and the guard are copied into the job, and the peer is dereferenced only
    // inside it, which runs only while alive has not expired.
    End* peer = peer_;
    std::weak_ptr<const void> alive = alive_;
    postToMainThread(
        [peer, alive, channel, message, reply = std::move(reply)]() mutable {
          BinaryReply once = replyOnce(std::move(reply), alive, channel);
          // The handler is looked up when the job runs, not at send time, so a handler set or
          // removed in between takes effect; the returned shared_ptr keeps it alive even if it is
          // replaced while running.
          std::shared_ptr<BinaryMessageHandler> handler = peer->handlerFor(channel);
          // No handler means an empty reply, which the method channel turns into a
          // MissingPluginException.
          if (!handler) {
            once(QByteArray());
            return;
          }
          // A handler that throws before answering still answers, so that the sender
          // does not wait for ever.
          auto answered = std::make_shared<std::atomic<bool>>(false);
          // Wraps the reply so that the catch below can tell whether the handler had already
          // answered before it threw.
          BinaryReply tracked = [once, answered](const QByteArray& bytes) {
            answered->store(true);
            once(bytes);
          };
          try {
            (*handler)(message, tracked);
          } catch (...) {
            qCWarning(lcChannels, "The handler of channel %s failed: %s", qPrintable(channel),
                      qPrintable(describeException(std::current_exception())));
            // Answers only if the handler had not; otherwise replyOnce would log a duplicate
            // answer.
            if (!answered->load()) once(QByteArray());
          }
        },
        alive);
  }

  void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override {
    std::lock_guard lock(mutex_);
    if (handler) {
      // Stored as a shared_ptr so that handlerFor can hand out a copy that outlives a later
      // replacement.
      handlers_.insert(channel, std::make_shared<BinaryMessageHandler>(std::move(handler)));
    } else {
      handlers_.remove(channel);
    }
  }

 private:
  std::shared_ptr<BinaryMessageHandler> handlerFor(const QString& channel) {
    std::lock_guard lock(mutex_);
    return handlers_.value(channel);
  }

  // The reply that a handler receives: callable from any thread, effective once, and
  // always delivered to the sender on the main thread.
  static BinaryReply replyOnce(BinaryReply reply, std::weak_ptr<const void> alive, const QString& channel) {
    // done is shared by every copy of the returned function, so the first call from any copy wins,
    // and exchange keeps that decision race-free across threads.
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto shared = std::make_shared<BinaryReply>(std::move(reply));
    return [done, shared, alive, channel](const QByteArray& bytes) {
      if (done->exchange(true)) {
        qCWarning(lcChannels, "A reply on channel %s was sent more than once; the later one is ignored",
                  qPrintable(channel));
        return;
      }
      if (!*shared) return;
      // The answer is posted again under the pair's guard, so it reaches the sender on the main
      // thread even when the handler replied from another thread, and it is dropped if the pair is
      // gone.
      postToMainThread([shared, bytes] { (*shared)(bytes); }, alive);
    };
  }

  std::weak_ptr<const void> alive_;
  // Set by MessengerPair's constructor; null until then.
  End* peer_ = nullptr;
  std::mutex mutex_;
  QHash<QString, std::shared_ptr<BinaryMessageHandler>> handlers_;
};

}  // namespace

struct MessengerPair::Impl {
  // Jobs of this pair (messages, replies) are dropped with it, even replies that a
  // plug-in thread sends after the pair is gone.
  std::shared_ptr<const int> alive = std::make_shared<const int>(0);
  // alive is declared before both ends, so it is constructed first and each End receives a live
  // weak reference to it.
  End application{alive};
  End plugin{alive};
};

MessengerPair::MessengerPair() : impl_(std::make_unique<Impl>()) {
  impl_->application.connectTo(&impl_->plugin);
  impl_->plugin.connectTo(&impl_->application);
}

MessengerPair::~MessengerPair() = default;

BinaryMessenger* MessengerPair::applicationEnd() { return &impl_->application; }

BinaryMessenger* MessengerPair::pluginEnd() { return &impl_->plugin; }

}  // namespace tovra::channels
