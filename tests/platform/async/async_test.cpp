/*
 * Exercises the Future/Promise library: continuations are queued to a context object's thread
 * instead of being called inline, worker-thread values reach that thread, and thrown exceptions
 * travel down a chain as failures. It also covers `recover` and `handle`, the flattening of a step
 * that returns a future, and what happens when a context dies or a promise is dropped. Most tests
 * build a chain, block on `waitFor` with a limit and then read the settled `Result` through
 * `peek`.
 */
#include "platform/async/async.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <memory>

using tovra::Future;
using tovra::Promise;
using tovra::Result;

TEST(Async, ContinuationRunsOnTheContextThreadThroughTheEventLoop) {
  QObject context;
  Promise<int> promise;
  bool ran = false;
  auto next = promise.future().then(&context, [&](int v) {
    EXPECT_EQ(QThread::currentThread(), context.thread());
    ran = true;
    return v * 2;
  });
  promise.resolve(21);
  // `resolve` only queues the continuation, so `ran` is still false here and turns true only once
  // `waitFor` lets the queued step run.
  EXPECT_FALSE(ran) << "continuations never run inline";
  ASSERT_TRUE(next.waitFor(20000));
  EXPECT_TRUE(ran);
  // The step receives 21 and returns 21 * 2 = 42, which becomes the value of `next`.
  EXPECT_EQ(next.peek()->value(), 42);
}

TEST(Async, ValueFromAWorkerThreadArrivesOnTheMainThread) {
  QObject context;
  auto f = tovra::runOnWorkerThread([] { return QThread::currentThread(); });
  QThread* seen = nullptr;
  auto done = f.then(&context, [&](QThread* worker) {
    EXPECT_NE(worker, QThread::currentThread());
    seen = QThread::currentThread();
  });
  ASSERT_TRUE(done.waitFor(20000));
  EXPECT_EQ(seen, context.thread());
}

TEST(Async, ThrownExceptionTravelsAsAFailureAndSkipsLaterSteps) {
  QObject context;
  bool skipped = true;
  // The first step throws, so the second is skipped and its failure, message "boom", becomes the
  // outcome of `f`.
  auto f = Future<int>::ready(1)
               .then(&context, [](int) -> int { throw std::runtime_error("boom"); })
               .then(&context, [&](int v) {
                 skipped = false;
                 return v;
               });
  ASSERT_TRUE(f.waitFor(20000));
  EXPECT_TRUE(skipped);
  EXPECT_EQ(f.peek()->errorMessage(), QStringLiteral("boom"));
}

TEST(Async, RecoverTurnsFailureIntoValue) {
  QObject context;
  // `recover` gets the stored exception and its return value, 7, replaces the failure.
  auto f = Future<int>::failedWith(std::runtime_error("x")).recover(&context, [](std::exception_ptr) {
    return 7;
  });
  ASSERT_TRUE(f.waitFor(20000));
  EXPECT_EQ(f.peek()->value(), 7);
}

TEST(Async, ChainedFutureIsFlattened) {
  QObject context;
  Promise<QString> inner;
  // The step returns a `Future<QString>`, and `f` settles with that inner future's value rather
  // than holding a nested future.
  auto f = Future<int>::ready(3).then(&context, [&](int) { return inner.future(); });
  QCoreApplication::processEvents();
  // Running the first step is not enough to settle `f`: it stays open until `inner` resolves.
  EXPECT_FALSE(f.isFinished());
  inner.resolve(QStringLiteral("late"));
  ASSERT_TRUE(f.waitFor(20000));
  EXPECT_EQ(f.peek()->value(), QStringLiteral("late"));
}

TEST(Async, ResultForDeadContextIsDroppedWithoutTouchingIt) {
  auto context = std::make_unique<QObject>();
  Promise<int> promise;
  std::atomic<bool> ran{false};
  auto f = promise.future().then(context.get(), [&](int) { ran = true; });
  promise.resolve(5);  // posted to the context...
  context.reset();     // ...which dies before the event loop gets to it
  // The return value is ignored; whether `f` settled is checked below.
  f.waitFor(20000);
  EXPECT_FALSE(ran);
  ASSERT_TRUE(f.isFinished());
  // The dropped continuation does not leave `f` hanging; it settles it with an error.
  EXPECT_TRUE(f.peek()->hasError());
}

TEST(Async, DroppedPromiseBreaksItsFuture) {
  Future<int> f;
  {
    Promise<int> p;
    f = p.future();
  }
  ASSERT_TRUE(f.isFinished());
  EXPECT_TRUE(f.peek()->hasError());
}

TEST(Async, SettlesOnlyOnce) {
  Promise<int> p;
  p.resolve(1);
  p.resolve(2);
  p.rejectWith(std::runtime_error("no"));
  // Only the first settlement counts: the second `resolve` and the `rejectWith` leave the value at
  // 1.
  EXPECT_EQ(p.future().peek()->value(), 1);
}

TEST(Async, VoidFutures) {
  QObject context;
  Promise<void> p;
  int steps = 0;
  // Continuations on a `void` future take no argument; both steps run in order, giving `steps` ==
  // 2.
  auto f = p.future().then(&context, [&] { ++steps; }).then(&context, [&] { ++steps; });
  p.resolve();
  ASSERT_TRUE(f.waitFor(20000));
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(f.peek()->hasValue());
}

TEST(Async, HandleSeesBothOutcomes) {
  QObject context;
  auto describe = [&](Future<int> f) {
    auto out = f.handle(&context, [](const Result<int>& r) {
      // `handle` receives the `Result` in both cases, so one step turns a value into "4" and an
      // error into "error: bad".
      return r.hasValue() ? QString::number(r.value()) : QStringLiteral("error: ") + r.errorMessage();
    });
    out.waitFor(20000);
    return out.peek()->value();
  };
  EXPECT_EQ(describe(Future<int>::ready(4)), QStringLiteral("4"));
  EXPECT_EQ(describe(Future<int>::failedWith(std::runtime_error("bad"))), QStringLiteral("error: bad"));
}
