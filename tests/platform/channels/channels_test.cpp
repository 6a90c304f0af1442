/*
 * Tests the channel layer. A `MessengerPair` joins an application end to a plug-in end. Messages,
 * replies and stream events sent from any thread are delivered on the main thread in the order
 * they were sent. `MethodChannel` maps answers to values or to `PlatformException`,
 * `MissingPluginException` or `CodecError`. `EventChannel` turns the first listen and the last
 * cancel into "listen" and "cancel" calls on a `StreamHandler`. Tests wait with `waitUntil`, which
 * is relied on to let queued main-thread jobs run while it polls, and use `drainEvents` to flush
 * what is left.
 */
#include "platform/channels/channel_error.h"
#include "platform/channels/event_channel.h"
#include "platform/channels/main_thread.h"
#include "platform/channels/messenger_pair.h"
#include "platform/channels/method_channel.h"
#include "platform/channels/standard_codec.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tovra::channels {
namespace {

using tovra::test::waitUntil;

// Lets everything already queued for the main thread run.
void drainEvents() {
  // A marker job posted after everything already queued runs only after those jobs, so seeing it
  // set means they have run.
  std::atomic<bool> reached{false};
  postToMainThread([&] { reached = true; });
  ASSERT_TRUE(waitUntil([&] { return reached.load(); }));
  // Jobs posted by the jobs just run (replies, second hops) get one more round.
  std::atomic<bool> again{false};
  postToMainThread([&] { again = true; });
  ASSERT_TRUE(waitUntil([&] { return again.load(); }));
}

template <typename T>
std::exception_ptr failureOf(const Future<T>& future) {
  EXPECT_TRUE(future.waitFor());
  auto result = future.peek();
  if (!result || !result->hasError()) return nullptr;
  return result->error();
}

class MessengerPairTest : public ::testing::Test {
 protected:
  // Each test gets a fresh pair, so handlers set in one test never answer in another.
  MessengerPair pair;
};

TEST_F(MessengerPairTest, MessagesFromAnyThreadReachTheOtherEndOnTheMainThreadInOrder) {
  std::vector<int> received;
  std::atomic<int> offMainThread{0};
  pair.pluginEnd()->setMessageHandler("c",
                                      [&](const QByteArray& message, BinaryMessenger::BinaryReply reply) {
                                        if (!isMainThread()) ++offMainThread;
                                        received.push_back(message.toInt());
                                        reply(message + "!");
                                      });
  std::vector<QByteArray> replies;
  std::mutex repliesMutex;
  std::atomic<int> repliesOffMainThread{0};
  std::thread sender([&] {
    for (int i = 0; i < 200; ++i) {
      // Sends happen off the main thread. Replies go into the vector under `repliesMutex`, so the
      // vector stays consistent even if a callback ran elsewhere, which `repliesOffMainThread`
      // would then count.
      pair.applicationEnd()->send("c", QByteArray::number(i), [&](const QByteArray& reply) {
        if (!isMainThread()) ++repliesOffMainThread;
        std::lock_guard lock(repliesMutex);
        replies.push_back(reply);
      });
    }
  });
  // The main thread handles the messages while the sender is still sending.
  const bool allReplied = waitUntil([&] {
    std::lock_guard lock(repliesMutex);
    return replies.size() == 200;
  });
  // The join comes before the ASSERT because a still-joinable `std::thread` that is destroyed
  // terminates the program. That would happen if the wait had timed out and the ASSERT returned
  // early.
  sender.join();
  ASSERT_TRUE(allReplied);
  EXPECT_EQ(offMainThread.load(), 0);
  EXPECT_EQ(repliesOffMainThread.load(), 0);
  ASSERT_EQ(received.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(received[i], i);
    // Reply i is the message echoed with "!" appended, for example "7" gives "7!".
    EXPECT_EQ(replies[i], QByteArray::number(i) + "!");
  }
}

TEST_F(MessengerPairTest, SendingNeverRunsTheHandlerInline) {
  bool handled = false;
  pair.pluginEnd()->setMessageHandler("c", [&](const QByteArray&, BinaryMessenger::BinaryReply reply) {
    handled = true;
    reply({});
  });
  pair.applicationEnd()->send("c", "x");
  // `send` only queues the message, so the handler has not run yet when `send` returns.
  EXPECT_FALSE(handled);
  ASSERT_TRUE(waitUntil([&] { return handled; }));
}

TEST_F(MessengerPairTest, HandlersAreSeparatePerEndAndPerChannel) {
  QByteArray seenByPlugin, seenByApp;
  pair.pluginEnd()->setMessageHandler("c", [&](const QByteArray& m, BinaryMessenger::BinaryReply r) {
    seenByPlugin = m;
    r({});
  });
  pair.applicationEnd()->setMessageHandler("c", [&](const QByteArray& m, BinaryMessenger::BinaryReply r) {
    seenByApp = m;
    r({});
  });
  // Both ends use the name "c". Each end's handler sees only what the other end sent.
  pair.applicationEnd()->send("c", "to plug-in");
  pair.pluginEnd()->send("c", "to application");
  ASSERT_TRUE(waitUntil([&] { return !seenByPlugin.isEmpty() && !seenByApp.isEmpty(); }));
  EXPECT_EQ(seenByPlugin, "to plug-in");
  EXPECT_EQ(seenByApp, "to application");
}

TEST_F(MessengerPairTest, AChannelWithoutAHandlerAnswersEmpty) {
  std::optional<QByteArray> reply;
  // No handler is registered for "nobody", and the sender still gets a reply, an empty one.
  pair.applicationEnd()->send("nobody", "x", [&](const QByteArray& r) { reply = r; });
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  EXPECT_TRUE(reply->isEmpty());

  // A removed handler is gone too.
  pair.pluginEnd()->setMessageHandler("c", [](const QByteArray&, BinaryMessenger::BinaryReply r) { r("y"); });
  // Setting an empty function removes the handler registered just above.
  pair.pluginEnd()->setMessageHandler("c", {});
  reply.reset();
  pair.applicationEnd()->send("c", "x", [&](const QByteArray& r) { reply = r; });
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  EXPECT_TRUE(reply->isEmpty());
}

TEST_F(MessengerPairTest, AHandlerThatThrowsStillAnswers) {
  pair.pluginEnd()->setMessageHandler(
      "c", [](const QByteArray&, BinaryMessenger::BinaryReply) { throw std::runtime_error("boom"); });
  std::optional<QByteArray> reply;
  pair.applicationEnd()->send("c", "x", [&](const QByteArray& r) { reply = r; });
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  // The exception is caught inside the messenger and the sender still gets an empty reply instead
  // of waiting forever.
  EXPECT_TRUE(reply->isEmpty());
}

TEST_F(MessengerPairTest, OnlyTheFirstReplyCounts) {
  pair.pluginEnd()->setMessageHandler("c", [](const QByteArray&, BinaryMessenger::BinaryReply r) {
    r("first");
    r("second");
  });
  std::vector<QByteArray> replies;
  pair.applicationEnd()->send("c", "x", [&](const QByteArray& r) { replies.push_back(r); });
  ASSERT_TRUE(waitUntil([&] { return !replies.empty(); }));
  // Gives a second reply time to arrive, if it were going to, before the count is checked.
  drainEvents();
  EXPECT_EQ(replies, std::vector<QByteArray>{"first"});
}

TEST_F(MessengerPairTest, JobsQueuedWhenThePairGoesAwayAreDropped) {
  auto transient = std::make_unique<MessengerPair>();
  bool handled = false;
  transient->pluginEnd()->setMessageHandler("c", [&](const QByteArray&, BinaryMessenger::BinaryReply r) {
    handled = true;
    r({});
  });
  transient->applicationEnd()->send("c", "x");
  // The pair is destroyed while the message is still queued; the queued job must be dropped rather
  // than run against ends that no longer exist.
  transient.reset();
  drainEvents();
  EXPECT_FALSE(handled);
}

TEST(MessengerLifetimeTest, AnswersAndEventsFromPluginThreadsAfterThePairIsGoneAreDropped) {
  auto pair = std::make_unique<MessengerPair>();
  std::unique_ptr<MethodResult> pending;
  // The temporary channel goes away at once, but the handler it set stays registered on the
  // plug-in end.
  MethodChannel(pair->pluginEnd(), "m")
      .setMethodCallHandler(
          [&](const MethodCall&, std::unique_ptr<MethodResult> result) { pending = std::move(result); });
  std::shared_ptr<EventSink> sink;
  EventChannel(pair->pluginEnd(), "e")
      .setStreamHandler(std::make_shared<StreamHandlerFunctions>(
          [&](const Value&, std::shared_ptr<EventSink> events) -> std::optional<ChannelError> {
            // The sink is kept past the handler's return so the test can send events after the
            // pair is gone.
            sink = std::move(events);
            return std::nullopt;
          },
          nullptr));
  auto call = MethodChannel(pair->applicationEnd(), "m").invokeMethod("wait");
  // The stream is started by hand: a "listen" method call on the event channel's name is what
  // makes the plug-in side call `onListen`.
  auto listen = MethodChannel(pair->applicationEnd(), "e").invokeMethod("listen");
  ASSERT_TRUE(listen.waitFor());
  ASSERT_TRUE(waitUntil([&] { return pending != nullptr; }));
  sink->success(1);  // queued, not yet delivered

  pair.reset();
  std::thread late([&] {
    // Both the answer and the event come from another thread after the pair has been destroyed;
    // neither may be delivered.
    pending->success(true);
    sink->success(2);
  });
  late.join();
  drainEvents();
  EXPECT_FALSE(sink->isActive());
  // The answer never travelled: once the plug-in lets go of the result, the caller's
  // future is abandoned rather than answered.
  EXPECT_FALSE(call.isFinished());
  // Destroying the unanswered result is what settles the caller's future, with an error.
  pending.reset();
  ASSERT_TRUE(call.waitFor());
  EXPECT_TRUE(call.peek()->hasError());
}

class MethodChannelTest : public ::testing::Test {
 protected:
  MessengerPair pair;
  // Both ends use the same channel name, so calls on `appSide` reach the handler set on
  // `pluginSide`.
  MethodChannel pluginSide{pair.pluginEnd(), "test/methods"};
  MethodChannel appSide{pair.applicationEnd(), "test/methods"};
};

TEST_F(MethodChannelTest, AnswersReachTheCallerAsValuesOrExceptions) {
  std::vector<MethodCall> calls;
  pluginSide.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    calls.push_back(call);
    if (call.method() == "echo") {
      result->success(call.arguments());
    } else if (call.method() == "fail") {
      result->error("BAD", QStringLiteral("It went wrong"), Value::map({{"why", 1}}));
    } else if (call.method() == "failQuietly") {
      result->error("BAD");
    } else {
      result->notImplemented();
    }
  });

  // The id is above the 32-bit signed range (2147483647), so the echo checks that a 64-bit integer
  // survives the round trip unchanged.
  Value args = Value::map({{"id", std::int64_t{0x80000002}}, {"rate", 16000.0}});
  auto echo = appSide.invokeMethod("echo", args);
  ASSERT_TRUE(echo.waitFor());
  EXPECT_EQ(echo.peek()->value(), args);

  try {
    // Rethrowing the stored failure lets the catch clause check its code, message and details.
    std::rethrow_exception(failureOf(appSide.invokeMethod("fail")));
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "BAD");
    EXPECT_EQ(e.message(), QStringLiteral("It went wrong"));
    EXPECT_EQ(e.details(), Value::map({{"why", 1}}));
  }
  try {
    std::rethrow_exception(failureOf(appSide.invokeMethod("failQuietly")));
  } catch (const PlatformException& e) {
    // An error given only a code carries no message and null details.
    EXPECT_FALSE(e.message().has_value());
    EXPECT_TRUE(e.details().isNull());
  }
  try {
    // Method names are matched exactly, so "Echo" falls through to `notImplemented` and the caller
    // gets `MissingPluginException` with the method and channel in its text.
    std::rethrow_exception(failureOf(appSide.invokeMethod("Echo")));
  } catch (const MissingPluginException& e) {
    EXPECT_STREQ(e.what(),
                 "MissingPluginException(No implementation found for method Echo on channel test/methods)");
  }
  // Four calls reached the handler: echo, fail, failQuietly and Echo. The second was invoked
  // without arguments, so it carried null.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].method(), "echo");
  EXPECT_EQ(calls[0].arguments(), args);
  EXPECT_TRUE(calls[1].arguments().isNull());
}

TEST_F(MethodChannelTest, NoHandlerIsAMissingPlugin) {
  EXPECT_THROW(std::rethrow_exception(failureOf(appSide.invokeMethod("anything"))), MissingPluginException);
  pluginSide.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
  // Passing nullptr removes the handler, so the next call fails just as when none was ever set.
  pluginSide.setMethodCallHandler(nullptr);
  EXPECT_THROW(std::rethrow_exception(failureOf(appSide.invokeMethod("anything"))), MissingPluginException);
}

TEST_F(MethodChannelTest, TheHandlerOutlivesTheChannelObject) {
  {
    MethodChannel transient(pair.pluginEnd(), "test/transient");
    // The handler is set through a channel object that is destroyed at the end of this block.
    transient.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(7); });
  }
  auto reply = MethodChannel(pair.applicationEnd(), "test/transient").invokeMethod("x");
  ASSERT_TRUE(reply.waitFor());
  EXPECT_EQ(reply.peek()->value(), Value(7));
}

TEST_F(MethodChannelTest, AResultAnsweredLaterFromAnotherThreadArrivesOnTheMainThread) {
  std::atomic<bool> handlerReturned{false};
  std::thread worker;
  pluginSide.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    // The answer comes once the handler has returned, from the other thread.
    worker = std::thread([result = std::move(result), &handlerReturned]() mutable {
      while (!handlerReturned.load()) std::this_thread::yield();
      result->success(true);
    });
    // Set only after the worker is started; the worker spins until then, so the answer always
    // comes after the handler returned.
    handlerReturned = true;
  });
  auto reply = appSide.invokeMethod("slow");
  bool deliveredOnMain = false;
  bool handlerHadReturned = false;
  // A null context is passed, and the continuation is still expected to run on the main thread.
  auto seen = reply.then(nullptr, [&](const Value& v) {
    deliveredOnMain = isMainThread();
    handlerHadReturned = handlerReturned.load();
    return v;
  });
  ASSERT_TRUE(seen.waitFor());
  // Joined only after the value arrived, since the worker sends it.
  worker.join();
  EXPECT_EQ(seen.peek()->value(), Value(true));
  EXPECT_TRUE(deliveredOnMain);
  EXPECT_TRUE(handlerHadReturned);
}

TEST_F(MethodChannelTest, AResultIsAnsweredOnceAndADroppedResultAnswersNotImplemented) {
  pluginSide.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method() == "twice") {
      result->success(1);
      // The error after a success is ignored, and `hasReplied` stays true, so the caller sees 1.
      result->error("LATE");
      EXPECT_TRUE(result->hasReplied());
    }
    // "drop": the result goes away unanswered.
  });
  auto twice = appSide.invokeMethod("twice");
  ASSERT_TRUE(twice.waitFor());
  EXPECT_EQ(twice.peek()->value(), Value(1));
  // "drop" leaves the result unanswered. Destroying it answers as not implemented, which reaches
  // the caller as `MissingPluginException`.
  EXPECT_THROW(std::rethrow_exception(failureOf(appSide.invokeMethod("drop"))), MissingPluginException);
}

TEST_F(MethodChannelTest, MalformedBytesGetAnEmptyReplyAndMalformedRepliesACodecError) {
  bool handlerRan = false;
  pluginSide.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
    handlerRan = true;
    r->success();
  });
  std::optional<QByteArray> reply;
  // These bytes do not decode as a method call, so the plug-in side answers empty and never calls
  // the handler.
  pair.applicationEnd()->send("test/methods", QByteArray::fromHex("0701"),
                              [&](const QByteArray& r) { reply = r; });
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  EXPECT_TRUE(reply->isEmpty());
  EXPECT_FALSE(handlerRan);

  pair.pluginEnd()->setMessageHandler("test/garbage", [](const QByteArray&, BinaryMessenger::BinaryReply r) {
    // This reply does not decode as a result envelope, so the caller's future fails with
    // `CodecError` instead of a value.
    r(QByteArray::fromHex("0003"));
  });
  EXPECT_THROW(std::rethrow_exception(
                   failureOf(MethodChannel(pair.applicationEnd(), "test/garbage").invokeMethod("x"))),
               CodecError);
}

// What the channel layer says about misuse (a call answered twice or never, bytes that
// decode to no call, a handler that throws) goes to its own logging category, so that
// it can be turned on or silenced with the others.
TEST_F(MethodChannelTest, ItsWarningsAreInTheChannelsCategory) {
  // Static because the handler lambda must have no captures to convert to the `QtMessageHandler`
  // function pointer; it can only reach this through static storage.
  static std::vector<std::pair<std::string, std::string>> logged;  // category, text
  logged.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg)
          logged.emplace_back(context.category ? context.category : "", text.toStdString());
      });
  pluginSide.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method() == "twice") {
      result->success(1);
      // The second `success` makes the channel warn that the call was answered more than once.
      result->success(2);
    }
    // "drop": the result goes away unanswered.
  });
  pair.pluginEnd()->setMessageHandler("test/throws", [](const QByteArray&, BinaryMessenger::BinaryReply) {
    throw std::runtime_error("boom");
  });
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* says;
  };
  // Each case pairs an action with a phrase that some warning it causes must contain.
  const Case cases[] = {
      {"a call answered twice", [&] { appSide.invokeMethod("twice").waitFor(); }, "more than once"},
      {"a call never answered", [&] { appSide.invokeMethod("drop").waitFor(); }, "never answered"},
      {"bytes that are no call",
       [&] {
         std::optional<QByteArray> reply;
         pair.applicationEnd()->send("test/methods", QByteArray::fromHex("0701"),
                                     [&](const QByteArray& r) { reply = r; });
         // Waits for the empty answer so that the malformed-call warning has been logged before
         // the check.
         waitUntil([&] { return reply.has_value(); });
       },
       "Malformed method call"},
      {"a handler that throws",
       [&] {
         std::optional<QByteArray> reply;
         pair.applicationEnd()->send("test/throws", "x", [&](const QByteArray& r) { reply = r; });
         waitUntil([&] { return reply.has_value(); });
       },
       "boom"},
  };
  // For each case the log is cleared and the action run, then queued jobs are drained. At least
  // one line must contain the phrase, and every line must be in "tovra.channels".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logged.clear();
    c.act();
    drainEvents();
    const bool said = std::any_of(logged.begin(), logged.end(), [&](const auto& line) {
      return line.second.find(c.says) != std::string::npos;
    });
    EXPECT_TRUE(said) << "no warning names " << c.says;
    for (const auto& [category, text] : logged) EXPECT_EQ(category, "tovra.channels") << text;
  }
  // Restores the previous handler; a later test would otherwise write into this test's static
  // vector.
  qInstallMessageHandler(previous);
}

// A stream handler that records what the channel tells it and keeps the current sink
// where other threads can read it, as a plug-in does.
class RecordingStreamHandler : public StreamHandler {
 public:
  // Setting `refuseListen` makes listen fail. The sink is stored even then, which the
  // refused-listen test checks.
  std::optional<ChannelError> onListen(const Value& arguments, std::shared_ptr<EventSink> events) override {
    log.push_back("listen " + arguments.toDisplayString());
    std::lock_guard lock(mutex);
    sink = std::move(events);
    return refuseListen;
  }
  std::optional<ChannelError> onCancel(const Value& arguments) override {
    log.push_back("cancel " + arguments.toDisplayString());
    std::lock_guard lock(mutex);
    sink.reset();
    return std::nullopt;
  }
  // Hands out a copy taken under the lock, so a capture thread holds its own reference while
  // `onCancel` may reset the member.
  std::shared_ptr<EventSink> currentSink() {
    std::lock_guard lock(mutex);
    return sink;
  }

  QStringList log;
  std::optional<ChannelError> refuseListen;
  std::mutex mutex;
  std::shared_ptr<EventSink> sink;
};

class EventChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler = std::make_shared<RecordingStreamHandler>();
    // Registered through a temporary channel; the registration stays on the plug-in end after it
    // goes.
    EventChannel(pair.pluginEnd(), "test/events").setStreamHandler(handler);
  }

  MessengerPair pair;
  std::shared_ptr<RecordingStreamHandler> handler;
  EventChannel appSide{pair.applicationEnd(), "test/events"};
};

TEST_F(EventChannelTest, EventsFromACaptureThreadArriveOnTheMainThreadInOrder) {
  // The argument given here reaches `onListen`, hence the log entry "listen args".
  Stream<Value> stream = appSide.receiveBroadcastStream(Value("args"));
  std::vector<std::int64_t> events;
  int offMain = 0;
  auto sub = stream.listen([&](const Value& v) {
    if (!isMainThread()) ++offMain;
    events.push_back(v.asInt());
  });
  ASSERT_TRUE(waitUntil([&] { return handler->currentSink() != nullptr; }));
  EXPECT_EQ(handler->log, QStringList{"listen args"});

  // The sink is captured by value, so the thread keeps it alive for the whole loop.
  std::thread capture([sink = handler->currentSink()] {
    for (int i = 0; i < 500; ++i) sink->success(Value(i));
  });
  // Waits before the join so the main thread delivers events while the capture thread is still
  // sending.
  const bool allArrived = waitUntil([&] { return events.size() == 500; });
  capture.join();
  ASSERT_TRUE(allArrived);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(events[i], i);
  EXPECT_EQ(offMain, 0);
}

TEST_F(EventChannelTest, ErrorEventsAndTheEndOfTheStreamReachTheListener) {
  std::vector<QString> seen;
  auto sub = appSide.receiveBroadcastStream().listen(
      [&](const Value& v) { seen.push_back("data " + v.toDisplayString()); },
      [&](std::exception_ptr e) {
        try {
          std::rethrow_exception(e);
        } catch (const PlatformException& p) {
          seen.push_back("error " + p.code() + " " + p.message().value_or("-"));
        }
      },
      [&] { seen.push_back("done"); });
  ASSERT_TRUE(waitUntil([&] { return handler->currentSink() != nullptr; }));
  auto sink = handler->currentSink();
  // Sends a data event, an error event and the end of the stream, expected as one "data", one
  // "error" and one "done" entry in that order.
  sink->success(1);
  sink->error("E", QStringLiteral("bad block"));
  sink->endOfStream();
  sink->success(2);  // after the end: dropped
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
  drainEvents();
  EXPECT_EQ(seen, (std::vector<QString>{"data 1", "error E bad block", "done"}));
  EXPECT_FALSE(sub.isActive());
  // The stream's end detached the last listener, which cancels on the plug-in side.
  ASSERT_TRUE(waitUntil([&] { return handler->log.size() == 2; }));
  // The cancel carries no arguments, which the handler logs as "null".
  EXPECT_EQ(handler->log[1], "cancel null");
}

TEST_F(EventChannelTest, FirstListenerListensAndLastOneCancels) {
  Stream<Value> stream = appSide.receiveBroadcastStream();
  int aCount = 0, bCount = 0;
  auto a = stream.listen([&](const Value&) { ++aCount; });
  // Two listeners share one stream, so the plug-in side sees a single listen and each event
  // reaches both.
  auto b = stream.listen([&](const Value&) { ++bCount; });
  ASSERT_TRUE(waitUntil([&] { return handler->currentSink() != nullptr; }));
  handler->currentSink()->success(1);
  ASSERT_TRUE(waitUntil([&] { return aCount == 1 && bCount == 1; }));

  a.cancel();
  handler->currentSink()->success(2);
  ASSERT_TRUE(waitUntil([&] { return bCount == 2; }));
  EXPECT_EQ(aCount, 1);
  // Cancelling one of two listeners leaves the stream open: no cancel is logged.
  EXPECT_EQ(handler->log, QStringList{"listen null"});

  b.cancel();
  ASSERT_TRUE(waitUntil([&] { return handler->log.size() == 2; }));
  EXPECT_EQ(handler->log[1], "cancel null");
  EXPECT_EQ(handler->currentSink(), nullptr);

  auto c = stream.listen([&](const Value&) {});
  // Listening again after the last cancel starts a new listen on the plug-in side.
  ASSERT_TRUE(waitUntil([&] { return handler->log.size() == 3; }));
  EXPECT_EQ(handler->log[2], "listen null");
}

TEST_F(EventChannelTest, EventsOfASinkThatWasCancelledAreDropped) {
  // The application side is a bare handler here, so that only the plug-in side's rule
  // decides what arrives.
  std::vector<QByteArray> arrived;
  // This replaces the application-side stream handling for this name, so raw event messages are
  // recorded as bytes.
  pair.applicationEnd()->setMessageHandler("test/events",
                                           [&](const QByteArray& m, BinaryMessenger::BinaryReply r) {
                                             arrived.push_back(m);
                                             r({});
                                           });
  MethodChannel control(pair.applicationEnd(), "test/events");
  ASSERT_TRUE(control.invokeMethod("listen").waitFor());
  auto sink = handler->currentSink();
  ASSERT_NE(sink, nullptr);

  // The cancel is queued first; the event is put in from a capture thread while the
  // cancel has not yet reached the plug-in.
  auto cancelled = control.invokeMethod("cancel");
  std::thread capture([sink] { sink->success(Value("late")); });
  capture.join();
  // Once the cancel is answered and queued jobs are drained, the late event must not have reached
  // the application side.
  ASSERT_TRUE(cancelled.waitFor());
  drainEvents();
  EXPECT_TRUE(arrived.empty());
  EXPECT_FALSE(sink->isActive());
}

TEST_F(EventChannelTest, ASecondListenReplacesTheSink) {
  std::vector<QByteArray> arrived;
  pair.applicationEnd()->setMessageHandler("test/events",
                                           [&](const QByteArray& m, BinaryMessenger::BinaryReply r) {
                                             arrived.push_back(m);
                                             r({});
                                           });
  MethodChannel control(pair.applicationEnd(), "test/events");
  ASSERT_TRUE(control.invokeMethod("listen", 1).waitFor());
  auto first = handler->currentSink();
  ASSERT_TRUE(control.invokeMethod("listen", 2).waitFor());
  auto second = handler->currentSink();
  ASSERT_NE(first, second);
  // A second listen cancels the first sink before calling `onListen` again, as the log order
  // shows.
  EXPECT_EQ(handler->log, (QStringList{"listen 1", "cancel null", "listen 2"}));
  EXPECT_FALSE(first->isActive());
  first->success("old");
  second->success("new");
  ASSERT_TRUE(waitUntil([&] { return !arrived.empty(); }));
  drainEvents();
  ASSERT_EQ(arrived.size(), 1u);
  // Only the second sink's event arrives; decoding its envelope gives "new".
  EXPECT_EQ(StandardMethodCodec::decodeEnvelope(arrived[0]).result, Value("new"));
}

TEST_F(EventChannelTest, CancelWithoutListenAndUnknownMethodsAreAnswered) {
  MethodChannel control(pair.applicationEnd(), "test/events");
  try {
    std::rethrow_exception(failureOf(control.invokeMethod("cancel")));
  } catch (const PlatformException& e) {
    // Cancel without an active stream answers with code "error" rather than calling the handler.
    EXPECT_EQ(e.code(), "error");
    EXPECT_EQ(e.message(), QStringLiteral("No active stream to cancel"));
  }
  // Methods other than listen and cancel are answered as not implemented.
  EXPECT_THROW(std::rethrow_exception(failureOf(control.invokeMethod("pause"))), MissingPluginException);
  EXPECT_TRUE(handler->log.isEmpty());
}

TEST_F(EventChannelTest, ARefusedListenOrAMissingPluginBecomesAnErrorEvent) {
  // The handler now refuses every listen with this error.
  handler->refuseListen = ChannelError{"NO", QStringLiteral("not now"), Value(), std::nullopt};
  std::vector<std::exception_ptr> errors;
  auto sub = appSide.receiveBroadcastStream().listen([](const Value&) {},
                                                     [&](std::exception_ptr e) { errors.push_back(e); });
  ASSERT_TRUE(waitUntil([&] { return errors.size() == 1; }));
  // The refusal reaches the listener as a `PlatformException` error event.
  EXPECT_THROW(std::rethrow_exception(errors[0]), PlatformException);
  EXPECT_FALSE(handler->sink == nullptr);  // the handler saw it, but the sink is dead
  EXPECT_FALSE(handler->currentSink()->isActive());

  std::vector<std::exception_ptr> missing;
  auto other = EventChannel(pair.applicationEnd(), "test/nobody")
                   .receiveBroadcastStream()
                   .listen([](const Value&) {}, [&](std::exception_ptr e) { missing.push_back(e); });
  ASSERT_TRUE(waitUntil([&] { return missing.size() == 1; }));
  // With no plug-in handler on "test/nobody", the listen call fails and the listener gets a
  // `MissingPluginException` error event.
  EXPECT_THROW(std::rethrow_exception(missing[0]), MissingPluginException);
}

TEST(StreamTest, MapAndWhereTurnFailuresIntoErrorEventsAndGoOn) {
  StreamController<int> controller;
  Stream<int> source = controller.stream();
  // An exception in either step becomes an error event and later values still flow.
  auto derived = source
                     .where([](int v) {
                       if (v < 0) throw std::runtime_error("negative");
                       return v % 2 == 0;
                     })
                     .map([](int v) {
                       if (v == 4) throw std::runtime_error("four");
                       return QString::number(v * 10);
                     });
  std::vector<QString> seen;
  auto sub = derived.listen([&](const QString& s) { seen.push_back(s); },
                            [&](std::exception_ptr e) { seen.push_back("error " + describeException(e)); });
  for (int v : {1, 2, -1, 4, 6}) controller.add(v);
  // Tracing the inputs: 1 is odd and dropped, and 2 gives "20". -1 makes `where` throw "negative",
  // 4 passes `where` but `map` throws "four", and 6 gives "60". All of it is delivered
  // synchronously within `add`.
  EXPECT_EQ(seen, (std::vector<QString>{"20", "error negative", "error four", "60"}));
}

TEST(StreamTest, CancellingFromInsideAListenerStopsDeliveryAtOnce) {
  int listens = 0, cancels = 0;
  StreamController<int> controller([&] { ++listens; }, [&] { ++cancels; });
  Stream<int> stream = controller.stream();
  std::vector<int> a, b;
  StreamSubscription subA, subB;
  subA = stream.listen([&](int v) {
    a.push_back(v);
    // Cancelling `subB` while the value is being delivered keeps it from reaching `subB` at all.
    subB.cancel();
  });
  subB = stream.listen([&](int v) { b.push_back(v); });
  controller.add(1);
  EXPECT_EQ(a, std::vector<int>{1});
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(listens, 1);
  // `onListen` ran once for the first listener, and `onCancel` has not run because `subA` is still
  // active.
  EXPECT_EQ(cancels, 0);
  subA = StreamSubscription();  // replacing a subscription cancels the old one
  // Replacing `subA` removes the last listener, which runs `onCancel` once.
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(stream == stream);
  // A second call to `controller.stream()` compares unequal to the first.
  EXPECT_FALSE(stream == controller.stream());
}

TEST(StreamTest, ListenersAfterCloseGetDoneAtOnce) {
  StreamController<int> controller;
  controller.close();
  bool done = false;
  auto sub = controller.stream().listen([](int) {}, {}, [&] { done = true; });
  // Listening to a closed controller calls the done callback at once and yields an inactive
  // subscription.
  EXPECT_TRUE(done);
  EXPECT_FALSE(sub.isActive());
}

}  // namespace
}  // namespace tovra::channels
