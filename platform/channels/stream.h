#pragma once
// Broadcast streams of values, as the application side of event channels delivers
// them: any number of listeners, each receiving the events from the moment it attached,
// nothing buffered or replayed.
//
// Streams, controllers and subscriptions belong to one thread (for channels, the main
// thread); events are handed to listeners synchronously, in the order they were added.
// A subscription is cancelled when it is cancelled explicitly or destroyed, and a
// cancelled listener receives nothing more, even from an event already being
// dispatched. Exceptions thrown by listeners are logged and go no further.

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovra::channels {

namespace detail {
struct SubscriptionState {
  bool active = true;
  std::function<void()> cancel;
};
void logListenerFailure(const char* what, std::exception_ptr error);
}  // namespace detail

class StreamSubscription {
 public:
  StreamSubscription() = default;
  explicit StreamSubscription(std::shared_ptr<detail::SubscriptionState> state) : state_(std::move(state)) {}
  StreamSubscription(StreamSubscription&& other) noexcept = default;
  StreamSubscription& operator=(StreamSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  StreamSubscription(const StreamSubscription&) = delete;
  StreamSubscription& operator=(const StreamSubscription&) = delete;
  ~StreamSubscription() { cancel(); }

  // Idempotent.
  void cancel() {
    if (!state_) return;
    auto state = std::move(state_);
    if (!state->active) return;
    state->active = false;
    if (auto fn = std::move(state->cancel)) fn();
  }
  // False once cancelled or once the stream is done.
  bool isActive() const { return state_ && state_->active; }

 private:
  std::shared_ptr<detail::SubscriptionState> state_;
};

template <typename T>
struct StreamListener {
  std::function<void(const T&)> onData;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onDone;
};

template <typename T>
class Stream {
 public:
  using ListenFn = std::function<StreamSubscription(StreamListener<T>)>;

  explicit Stream(ListenFn listen) : listen_(std::make_shared<ListenFn>(std::move(listen))) {}

  StreamSubscription listen(std::function<void(const T&)> onData,
                            std::function<void(std::exception_ptr)> onError = {},
                            std::function<void()> onDone = {}) const {
    return (*listen_)(StreamListener<T>{std::move(onData), std::move(onError), std::move(onDone)});
  }
  StreamSubscription listen(StreamListener<T> listener) const { return (*listen_)(std::move(listener)); }

  // A stream of fn(event). An exception thrown by fn becomes an error event in place of
  // that event; the stream goes on with the next one.
  template <typename F>
  auto map(F fn) const {
    using U = std::decay_t<std::invoke_result_t<F, const T&>>;
    auto source = listen_;
    return Stream<U>([source, fn = std::move(fn)](StreamListener<U> out) {
      StreamListener<T> in;
      in.onData = [fn, onData = out.onData, onError = out.onError](const T& event) {
        std::optional<U> mapped;
        std::exception_ptr failure;
        try {
          mapped.emplace(fn(event));
        } catch (...) {
          failure = std::current_exception();
        }
        if (mapped) {
          if (onData) onData(*mapped);
        } else if (onError) {
          onError(failure);
        } else {
          detail::logListenerFailure("Unhandled stream error", failure);
        }
      };
      in.onError = out.onError;
      in.onDone = out.onDone;
      return (*source)(std::move(in));
    });
  }

  // The events for which pred is true. An exception thrown by pred becomes an error
  // event in place of that event.
  template <typename P>
  Stream<T> where(P pred) const {
    auto source = listen_;
    return Stream<T>([source, pred = std::move(pred)](StreamListener<T> out) {
      StreamListener<T> in;
      in.onData = [pred, onData = out.onData, onError = out.onError](const T& event) {
        bool keep = false;
        std::exception_ptr failure;
        try {
          keep = pred(event);
        } catch (...) {
          failure = std::current_exception();
        }
        if (failure) {
          if (onError) {
            onError(failure);
          } else {
            detail::logListenerFailure("Unhandled stream error", failure);
          }
        } else if (keep && onData) {
          onData(event);
        }
      };
      in.onError = out.onError;
      in.onDone = out.onDone;
      return (*source)(std::move(in));
    });
  }

  // The same stream: copies of one Stream compare equal.
  friend bool operator==(const Stream& a, const Stream& b) { return a.listen_ == b.listen_; }

 private:
  std::shared_ptr<ListenFn> listen_;
};

// The source of a broadcast stream. onListen runs when the first listener attaches (and
// again when one attaches after all had left); onCancel when the last one leaves.
// After close, every listener receives done and is detached, and a later listener
// receives done at once.
template <typename T>
class StreamController {
  struct State;
  struct Entry;

 public:
  explicit StreamController(std::function<void()> onListen = {}, std::function<void()> onCancel = {})
      : state_(std::make_shared<State>()) {
    state_->onListen = std::move(onListen);
    state_->onCancel = std::move(onCancel);
  }

  // A handle that does not keep the controller alive, for callbacks that the
  // controller itself (or a messenger) holds.
  class Weak {
   public:
    std::optional<StreamController> lock() const {
      if (auto s = state_.lock()) return StreamController(std::move(s));
      return std::nullopt;
    }

   private:
    friend class StreamController;
    explicit Weak(std::weak_ptr<State> s) : state_(std::move(s)) {}
    std::weak_ptr<State> state_;
  };
  Weak weak() const { return Weak(state_); }

  void setOnListen(std::function<void()> fn) const { state_->onListen = std::move(fn); }
  void setOnCancel(std::function<void()> fn) const { state_->onCancel = std::move(fn); }

  // The stream keeps the controller alive.
  Stream<T> stream() const {
    auto state = state_;
    return Stream<T>([state](StreamListener<T> listener) -> StreamSubscription {
      if (state->closed) {
        if (listener.onDone) listener.onDone();
        auto sub = std::make_shared<detail::SubscriptionState>();
        sub->active = false;
        return StreamSubscription(sub);
      }
      return state->attach(std::move(listener));
    });
  }

  void add(const T& event) const {
    for (auto& l : state_->snapshot()) {
      if (!l->subscription->active) continue;
      if (l->callbacks.onData) State::guarded([&] { l->callbacks.onData(event); });
    }
  }

  void addError(std::exception_ptr error) const {
    for (auto& l : state_->snapshot()) {
      if (!l->subscription->active) continue;
      if (l->callbacks.onError) {
        State::guarded([&] { l->callbacks.onError(error); });
      } else {
        detail::logListenerFailure("Unhandled stream error", error);
      }
    }
  }

  void close() const {
    if (state_->closed) return;
    state_->closed = true;
    auto listeners = std::move(state_->listeners);
    state_->listeners.clear();
    for (auto& l : listeners) {
      if (!l->subscription->active) continue;
      l->subscription->active = false;
      l->subscription->cancel = nullptr;
      if (l->callbacks.onDone) State::guarded([&] { l->callbacks.onDone(); });
    }
    if (!listeners.empty() && state_->onCancel) State::guarded(state_->onCancel);
  }

  bool hasListener() const { return !state_->listeners.empty(); }
  bool isClosed() const { return state_->closed; }

 private:
  struct Entry {
    StreamListener<T> callbacks;
    std::shared_ptr<detail::SubscriptionState> subscription;
  };

  struct State : std::enable_shared_from_this<State> {
    std::vector<std::shared_ptr<Entry>> listeners;
    std::function<void()> onListen;
    std::function<void()> onCancel;
    bool closed = false;

    template <typename F>
    static void guarded(F&& fn) {
      try {
        fn();
      } catch (...) {
        detail::logListenerFailure("A stream listener failed", std::current_exception());
      }
    }

    std::vector<std::shared_ptr<Entry>> snapshot() const { return listeners; }

    StreamSubscription attach(StreamListener<T> callbacks) {
      auto entry = std::make_shared<Entry>();
      entry->callbacks = std::move(callbacks);
      entry->subscription = std::make_shared<detail::SubscriptionState>();
      // The subscription keeps the controller alive until it is cancelled (a
      // subscription cancels when destroyed, which ends the cycle).
      std::shared_ptr<State> self = this->shared_from_this();
      std::weak_ptr<Entry> weakEntry = entry;
      entry->subscription->cancel = [self, weakEntry] {
        if (auto e = weakEntry.lock()) self->detach(e);
      };
      listeners.push_back(entry);
      if (listeners.size() == 1 && onListen) guarded(onListen);
      return StreamSubscription(entry->subscription);
    }

    void detach(const std::shared_ptr<Entry>& entry) {
      auto it = std::find(listeners.begin(), listeners.end(), entry);
      if (it == listeners.end()) return;
      listeners.erase(it);
      if (listeners.empty() && onCancel) guarded(onCancel);
    }
  };

  explicit StreamController(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace tovra::channels
