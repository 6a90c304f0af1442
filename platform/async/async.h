#pragma once
// The one asynchronous result type of the code base.
//
// A Promise is settled once, from any thread, with a value or a captured exception.
// Its Future delivers the outcome to continuations on the thread of a context object
// (the main thread for every QObject the application owns), always through the event
// loop, never inline. A continuation whose context object is gone is dropped, so a
// late result never touches freed memory. Every continuation runs inside a try block:
// an exception thrown by it becomes the failure of the future it returns, so nothing
// can escape into the Qt event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tovra {

// Raised into a future whose promise was dropped without being settled.
class BrokenPromise : public std::runtime_error {
 public:
  BrokenPromise() : std::runtime_error("The operation was abandoned before it finished") {}
};

// The text of a captured exception, as notifiers show it ("Exception: " prefixes are
// the caller's business).
QString describeException(const std::exception_ptr& error);

template <typename T>
using AsyncStored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// The outcome of a finished future: a value or a captured exception.
template <typename T>
class Result {
 public:
  using Stored = AsyncStored<T>;
  static Result fromValue(Stored value) { return Result(std::move(value)); }
  static Result fromError(std::exception_ptr error) { return Result(std::move(error)); }

  bool hasValue() const { return std::holds_alternative<Stored>(data_); }
  bool hasError() const { return !hasValue(); }
  const Stored& value() const {
    if (hasError()) std::rethrow_exception(error());
    return std::get<Stored>(data_);
  }
  Stored& value() {
    if (hasError()) std::rethrow_exception(error());
    return std::get<Stored>(data_);
  }
  std::exception_ptr error() const {
    return hasError() ? std::get<std::exception_ptr>(data_) : std::exception_ptr{};
  }
  QString errorMessage() const { return hasError() ? describeException(error()) : QString(); }

 private:
  explicit Result(Stored value) : data_(std::move(value)) {}
  explicit Result(std::exception_ptr error) : data_(std::move(error)) {}
  std::variant<Stored, std::exception_ptr> data_;
};

namespace detail {

// Posts fn to run on context's thread through its event loop; dropped if context dies
// before the event is handled.
void postTo(QObject* context, std::function<void()> fn);

template <typename T>
struct SharedState {
  std::mutex mutex;
  std::optional<Result<T>> result;
  std::vector<std::function<void(const Result<T>&)>> callbacks;

  void settle(Result<T> outcome) {
    std::vector<std::function<void(const Result<T>&)>> pending;
    {
      std::lock_guard lock(mutex);
      if (result) return;
      result.emplace(std::move(outcome));
      pending.swap(callbacks);
    }
    for (auto& cb : pending) cb(*result);
  }

  void subscribe(std::function<void(const Result<T>&)> cb) {
    {
      std::lock_guard lock(mutex);
      if (!result) {
        callbacks.push_back(std::move(cb));
        return;
      }
    }
    cb(*result);
  }
};

template <typename F, typename Arg>
struct ContinuationResult {
  using type = std::invoke_result_t<F, const Arg&>;
};
template <typename F>
struct ContinuationResult<F, std::monostate> {
  using type = std::invoke_result_t<F>;
};

}  // namespace detail

template <typename T>
class Future;

template <typename T>
struct IsFuture : std::false_type {
  using Inner = T;
};
template <typename T>
struct IsFuture<Future<T>> : std::true_type {
  using Inner = T;
};

template <typename T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::SharedState<T>>()), guard_(std::make_shared<Guard>(state_)) {}

  Future<T> future() const { return Future<T>(state_); }

  // clang-format 14 cannot lay out requires-clauses.
  // clang-format off
  template <typename U = T>
    requires(!std::is_void_v<U>)
  void resolve(U value) const {
    state_->settle(Result<T>::fromValue(std::move(value)));
  }
  template <typename U = T>
    requires std::is_void_v<U>
  void resolve() const {
    state_->settle(Result<T>::fromValue(std::monostate{}));
  }
  // clang-format on
  void reject(std::exception_ptr error) const { state_->settle(Result<T>::fromError(std::move(error))); }
  template <typename E>
  void rejectWith(E error) const {
    reject(std::make_exception_ptr(std::move(error)));
  }
  void settle(Result<T> outcome) const { state_->settle(std::move(outcome)); }

 private:
  // Settles the future as broken once the last copy of this promise is gone unsettled.
  struct Guard {
    explicit Guard(std::shared_ptr<detail::SharedState<T>> s) : state(std::move(s)) {}
    ~Guard() { state->settle(Result<T>::fromError(std::make_exception_ptr(BrokenPromise()))); }
    std::shared_ptr<detail::SharedState<T>> state;
  };
  std::shared_ptr<detail::SharedState<T>> state_;
  std::shared_ptr<Guard> guard_;
};

template <typename T>
class Future {
 public:
  using Stored = AsyncStored<T>;

  Future() : state_(std::make_shared<detail::SharedState<T>>()) {
    state_->settle(Result<T>::fromError(std::make_exception_ptr(BrokenPromise())));
  }

  // clang-format 14 cannot lay out requires-clauses.
  // clang-format off
  template <typename U = T>
    requires(!std::is_void_v<U>)
  static Future ready(U value) {
    Promise<T> p;
    p.resolve(std::move(value));
    return p.future();
  }
  template <typename U = T>
    requires std::is_void_v<U>
  static Future ready() {
    Promise<T> p;
    p.resolve();
    return p.future();
  }
  // clang-format on
  static Future failed(std::exception_ptr error) {
    Promise<T> p;
    p.reject(std::move(error));
    return p.future();
  }
  template <typename E>
  static Future failedWith(E error) {
    return failed(std::make_exception_ptr(std::move(error)));
  }

  bool isFinished() const {
    std::lock_guard lock(state_->mutex);
    return state_->result.has_value();
  }
  // The outcome, once finished.
  std::optional<Result<T>> peek() const {
    std::lock_guard lock(state_->mutex);
    return state_->result;
  }

  // Runs fn(outcome) on context's thread once finished. fn may return a plain value,
  // void or another Future; the returned future follows it.
  template <typename F>
  auto handle(QObject* context, F fn) const {
    using R = std::invoke_result_t<F, const Result<T>&>;
    return chain<R>(context, [fn = std::move(fn)](const Result<T>& r) mutable { return fn(r); });
  }

  // Runs fn(value) (fn() for Future<void>) on success; a failure skips fn and travels on.
  template <typename F>
  auto then(QObject* context, F fn) const {
    using R = typename detail::ContinuationResult<F, Stored>::type;
    return chain<R>(context, [fn = std::move(fn)](const Result<T>& r) mutable -> R {
      if (r.hasError()) std::rethrow_exception(r.error());
      if constexpr (std::is_void_v<T>) {
        return fn();
      } else {
        return fn(r.value());
      }
    });
  }

  // Turns a failure into a value: fn(exception_ptr) returns T (or Future<T>).
  template <typename F>
  Future<T> recover(QObject* context, F fn) const {
    return handle(context, [fn = std::move(fn)](const Result<T>& r) mutable -> Future<T> {
      if (r.hasValue()) {
        if constexpr (std::is_void_v<T>) {
          return Future<T>::ready();
        } else {
          return Future<T>::ready(r.value());
        }
      }
      using R = std::invoke_result_t<F, std::exception_ptr>;
      if constexpr (IsFuture<R>::value) {
        return fn(r.error());
      } else if constexpr (std::is_void_v<R>) {
        fn(r.error());
        return Future<T>::ready();
      } else {
        return Future<T>::ready(fn(r.error()));
      }
    });
  }

  // Blocks the calling thread, spinning its event loop, until finished or the deadline
  // passes. For tests and for tools; application code chains instead.
  bool waitFor(int timeoutMs = 30000) const {
    QDeadlineTimer deadline(timeoutMs);
    while (!isFinished() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (!isFinished()) QThread::msleep(1);
    }
    return isFinished();
  }

 private:
  template <typename>
  friend class Promise;
  template <typename>
  friend class Future;
  explicit Future(std::shared_ptr<detail::SharedState<T>> state) : state_(std::move(state)) {}

  template <typename R, typename G>
  auto chain(QObject* context, G body) const {
    using Out = typename IsFuture<R>::Inner;
    Promise<Out> next;
    QPointer<QObject> ctx(context ? context : QCoreApplication::instance());
    state_->subscribe([ctx, next, body = std::move(body)](const Result<T>& r) mutable {
      if (!ctx) {
        next.rejectWith(BrokenPromise());
        return;
      }
      detail::postTo(ctx, [next, body, r]() mutable {
        try {
          if constexpr (IsFuture<R>::value) {
            Future<Out> inner = body(r);
            inner.state_->subscribe([next](const Result<Out>& ir) { next.settle(ir); });
          } else if constexpr (std::is_void_v<R>) {
            body(r);
            next.resolve();
          } else {
            next.resolve(body(r));
          }
        } catch (...) {
          next.reject(std::current_exception());
        }
      });
    });
    return next.future();
  }

  std::shared_ptr<detail::SharedState<T>> state_;
};

// Runs call(), which returns a Future; a call that throws before it has a future gives
// a failed future instead, so that one handler covers both ways of failing.
template <typename F>
auto futureOf(F call) -> decltype(call()) {
  using FutureType = decltype(call());
  try {
    return call();
  } catch (...) {
    return FutureType::failed(std::current_exception());
  }
}

// Runs fn on a fresh worker thread and settles the returned future with its outcome.
template <typename F>
auto runOnWorkerThread(F fn) -> Future<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  Promise<R> promise;
  std::thread([promise, fn = std::move(fn)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        promise.resolve();
      } else {
        promise.resolve(fn());
      }
    } catch (...) {
      promise.reject(std::current_exception());
    }
  }).detach();
  return promise.future();
}

}  // namespace tovra
