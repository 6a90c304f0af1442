/*
 * These tests cover the provider container. They check lazy one-time creation, per-container
 * overrides and change propagation from notifiers to listeners and dependents. They also cover
 * auto-disposal deferred to the end of an event-loop turn, invalidation, and future-backed
 * providers with refresh state. The remaining tests cover WatchHandle, the QObject that turns
 * provider changes into Qt signals, with per-property notification, pacing and selection. The
 * module-level providers are shared by all tests, so SetUp resets the global build and dispose
 * counters, and each test makes its own container. Handles built here take no container, so those
 * tests set the root first and clear it at the end.
 */
#include "platform/providers/providers.h"
#include "platform/providers/watch_handle.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace tovra;
using namespace tovra::providers;
using tovra::test::waitUntil;

namespace {

// Several rounds rather than one, so events posted while earlier ones are handled also get to run.
// Deferred disposal and future results both depend on this.
void drainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Views are told of a value only when it differs from the one they saw, so a provider
// or notifier of a type without == cannot be declared; one with it can.
struct NoEquality {
  int n = 0;
};
// The defaulted == is the only difference from NoEquality, and it decides every static_assert
// below.
struct WithEquality {
  int n = 0;
  bool operator==(const WithEquality&) const = default;
};
// Each concept is true when the template can be instantiated for T. The static_asserts use them to
// check at compile time which types are accepted.
template <typename T>
concept Plain = requires {
  typename Provider<T>;
};
template <typename T>
concept State = requires {
  typename StateController<T>;
};
template <typename T>
concept Later = requires {
  typename FutureProvider<T>;
};
static_assert(Plain<WithEquality> && State<WithEquality> && Later<WithEquality>);
// Wrapping an equality-comparable type in optional or QList keeps it acceptable.
static_assert(State<std::optional<WithEquality>> && Later<QList<WithEquality>>);
static_assert(!Plain<NoEquality> && !State<NoEquality> && !Later<NoEquality>);
// Wrapping a type without == does not make it acceptable either.
static_assert(!State<std::optional<NoEquality>> && !Later<QList<NoEquality>>);

struct Counter : StateNotifier<int> {
  Counter() : StateNotifier<int>(0) {}
  // The change goes through setState, which is what publishes it to listeners and dependents;
  // state() reads the current value.
  void increment() { setState(state() + 1); }
};

// These are bumped by the create and dispose callbacks of kBase and kAutoBase, and reset in SetUp.
int g_builds = 0;
int g_disposes = 0;

// A plain provider: once built, it stays in the container until invalidated.
const Provider<int> kBase("base", [](Ref& ref) {
  ++g_builds;
  ref.onDispose([] { ++g_disposes; });
  return 10;
});

// With AutoDispose::yes, the value is dropped once nothing watches it. The tests show the drop
// happens only after the current event-loop turn.
const Provider<int> kAutoBase(
    "autoBase",
    [](Ref& ref) {
      ++g_builds;
      ref.onDispose([] { ++g_disposes; });
      return 1;
    },
    AutoDispose::yes);

// notifier() hands out the Counter object itself; read() gives its int state.
const StateNotifierProvider<Counter> kCounter("counter", [](Ref&) { return std::make_shared<Counter>(); });

// watch() makes kDoubled depend on kCounter, so each increment rebuilds it. For example, a counter
// of 2 gives 4.
const Provider<int> kDoubled("doubled", [](Ref& ref) { return ref.watch(kCounter) * 2; });

class ProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_builds = 0;
    g_disposes = 0;
  }
};

}  // namespace

// The second read reuses the stored value, so the build count stays at 1. Unlike an auto-dispose
// value, it is still there after the event loop runs.
TEST_F(ProvidersTest, CreatesLazilyOnceAndKeepsPlainProviders) {
  ProviderContainer c;
  EXPECT_FALSE(c.exists(kBase));
  EXPECT_EQ(c.read(kBase), 10);
  EXPECT_EQ(c.read(kBase), 10);
  EXPECT_EQ(g_builds, 1);
  drainEvents();
  EXPECT_TRUE(c.exists(kBase));
}

// The override is given when the container is built and affects only that container.
TEST_F(ProvidersTest, OverridesReplaceTheCreateFunctionPerContainer) {
  ProviderContainer plain;
  ProviderContainer overridden({kBase.overrideWithValue(99)});
  EXPECT_EQ(plain.read(kBase), 10);
  EXPECT_EQ(overridden.read(kBase), 99);
}

// The listener runs inside increment(), so seen already holds 2 when increment() returns.
TEST_F(ProvidersTest, NotifierChangesReachListenersAndDependents) {
  ProviderContainer c;
  int seen = -1;
  auto sub = c.listen(kDoubled, [&] { seen = c.read(kDoubled); });
  EXPECT_EQ(c.read(kDoubled), 0);
  c.notifier(kCounter)->increment();
  EXPECT_EQ(seen, 2);
  c.notifier(kCounter)->increment();
  EXPECT_EQ(c.read(kDoubled), 4);
}

// Closing the first listener and opening another before the turn ends cancels the pending
// disposal, so there is still only one build. Closing the second leaves the value in place until
// events are drained, and then it is disposed exactly once.
TEST_F(ProvidersTest, AutoDisposeWaitsForTheEndOfTheTurn) {
  ProviderContainer c;
  {
    auto sub = c.listen(kAutoBase, [] {});
    drainEvents();
    EXPECT_TRUE(c.exists(kAutoBase));
  }
  // The last watcher left; a new one arriving in the same turn keeps the value.
  auto again = c.listen(kAutoBase, [] {});
  drainEvents();
  EXPECT_TRUE(c.exists(kAutoBase));
  EXPECT_EQ(g_builds, 1);
  again.close();
  EXPECT_TRUE(c.exists(kAutoBase)) << "disposal is deferred";
  drainEvents();
  EXPECT_FALSE(c.exists(kAutoBase));
  EXPECT_EQ(g_disposes, 1);
}

// Reading alone does not hold an auto-dispose value, so it is gone after the turn.
TEST_F(ProvidersTest, AutoDisposeValueReadWithoutWatcherGoesAway) {
  ProviderContainer c;
  EXPECT_EQ(c.read(kAutoBase), 1);
  drainEvents();
  EXPECT_FALSE(c.exists(kAutoBase));
}

// This test has three phases. Invalidating something never built does nothing. Invalidating an
// unwatched value disposes it without rebuilding. Invalidating a watched value rebuilds it once
// and tells the listener once.
TEST_F(ProvidersTest, InvalidateRecomputesWatchedAndDropsUnwatched) {
  ProviderContainer c;
  c.invalidate(kBase);  // not there: nothing happens
  EXPECT_FALSE(c.exists(kBase));

  c.read(kBase);
  c.invalidate(kBase);
  EXPECT_FALSE(c.exists(kBase));
  EXPECT_EQ(g_disposes, 1);

  int changes = 0;
  auto sub = c.listen(kBase, [&] { ++changes; });
  const int builds = g_builds;
  c.invalidate(kBase);
  EXPECT_EQ(g_builds, builds + 1);
  EXPECT_EQ(changes, 1);
}

// Each build appends a new promise, so promises[i] belongs to build i. After invalidate() the
// state is both loading and refreshing, and it keeps the old value 5. A rejection then clears the
// value and exposes the error text.
TEST_F(ProvidersTest, FutureProviderFollowsItsFutureAndKeepsValueWhileRefreshing) {
  std::vector<Promise<int>> promises;
  FutureProvider<int> p("future", [&](Ref&) {
    promises.emplace_back();
    return promises.back().future();
  });
  ProviderContainer c;
  int changes = 0;
  auto sub = c.listen(p, [&] { ++changes; });
  EXPECT_TRUE(c.read(p).isLoading);
  promises[0].resolve(5);
  drainEvents();
  EXPECT_FALSE(c.read(p).isLoading);
  EXPECT_EQ(*c.read(p).value, 5);

  c.invalidate(p);
  EXPECT_TRUE(c.read(p).isLoading);
  EXPECT_TRUE(c.read(p).isRefreshing);
  EXPECT_EQ(*c.read(p).value, 5);

  // The first computation's late answer is stale; only the second counts.
  promises[1].rejectWith(std::runtime_error("offline"));
  drainEvents();
  EXPECT_FALSE(c.read(p).hasValue());
  EXPECT_EQ(c.read(p).errorMessage(), QStringLiteral("offline"));
}

// The listener's scope ends at once, so draining disposes the element. Resolving the promise
// afterwards must leave the container unchanged.
TEST_F(ProvidersTest, LateFutureResultAfterDisposeIsDropped) {
  Promise<int> promise;
  FutureProvider<int> p(
      "late", [&](Ref&) { return promise.future(); }, AutoDispose::yes);
  ProviderContainer c;
  {
    auto sub = c.listen(p, [] {});
  }
  drainEvents();
  ASSERT_FALSE(c.exists(p));
  promise.resolve(1);  // must not touch the freed element
  drainEvents();
  EXPECT_FALSE(c.exists(p));
}

// kept holds the Counter past its provider's disposal. Once unmounted, increment() leaves its
// state at 0.
TEST_F(ProvidersTest, NotifierIsDisposedWithItsProviderAndIgnoresLateStates) {
  StateNotifierProvider<Counter> p(
      "autoCounter", [](Ref&) { return std::make_shared<Counter>(); }, AutoDispose::yes);
  ProviderContainer c;
  std::shared_ptr<Counter> kept;
  {
    auto sub = c.listen(p, [] {});
    kept = c.notifier(p);
  }
  drainEvents();
  EXPECT_FALSE(kept->mounted());
  kept->increment();
  EXPECT_EQ(kept->state(), 0);
}

// b watches a, so invalidating a rebuilds b from the new source: 1 + 100 becomes 2 + 100.
TEST_F(ProvidersTest, DependentIsRecomputedWhenWhatItWatchesIsInvalidated) {
  int source = 1;
  Provider<int> a("a", [&](Ref&) { return source; });
  Provider<int> b("b", [&](Ref& ref) { return ref.watch(a) + 100; });
  ProviderContainer c;
  auto sub = c.listen(b, [] {});
  EXPECT_EQ(c.read(b), 101);
  source = 2;
  c.invalidate(a);
  EXPECT_EQ(c.read(b), 102);
}

// child is read without a watcher, but it watches kAutoBase, and that keeps kAutoBase alive past
// the turn. Dropping child releases that hold.
TEST_F(ProvidersTest, WatchedAutoDisposeDependencyLivesWhileItsDependentLives) {
  Provider<int> child("child", [](Ref& ref) { return ref.watch(kAutoBase) + 1; });
  ProviderContainer c;
  EXPECT_EQ(c.read(child), 2);
  drainEvents();
  EXPECT_TRUE(c.exists(kAutoBase));
  c.invalidate(child);  // unwatched: dropped, and with it the hold on kAutoBase
  drainEvents();
  EXPECT_FALSE(c.exists(kAutoBase));
}

// stateIn() reads through the given container. With a null container it returns the
// default-constructed state: 0 for the counter and an empty QString for the name.
TEST_F(ProvidersTest, StateInReadsTheScopeAndGivesADefaultWithoutOne) {
  const Provider<QString> name("name", [](Ref&) { return QStringLiteral("Ada"); });
  ProviderContainer c;
  c.notifier(kCounter)->increment();
  EXPECT_EQ(stateIn(&c, kCounter), 1);
  EXPECT_EQ(stateIn(&c, name), QStringLiteral("Ada"));
  // A view made where no scope was installed shows the empty state.
  EXPECT_EQ(stateIn(nullptr, kCounter), 0);
  EXPECT_EQ(stateIn(nullptr, name), QString());
}

namespace {
// The handle watches in its constructor. The provider is a function-local static, so it is built
// on first use and shared by every CounterWatch.
class CounterWatch : public WatchHandle {
 public:
  CounterWatch() { watch(kAutoCounter()); }
  static const StateNotifierProvider<Counter>& kAutoCounter() {
    static const StateNotifierProvider<Counter> p(
        "watchedCounter", [](Ref&) { return std::make_shared<Counter>(); }, AutoDispose::yes);
    return p;
  }
};
}  // namespace

// Each increment emits changed() once. Destroying the handle releases its watch, so the
// auto-dispose provider is gone after the next drain.
TEST_F(ProvidersTest, WatchHandleKeepsItsProviderAliveAndRelaysChanges) {
  ProviderContainer c;
  ProviderContainer::setRoot(&c);
  int changes = 0;
  {
    CounterWatch handle;
    QObject::connect(&handle, &WatchHandle::changed, [&] { ++changes; });
    drainEvents();
    ASSERT_TRUE(c.exists(CounterWatch::kAutoCounter()));
    c.notifier(CounterWatch::kAutoCounter())->increment();
    EXPECT_EQ(changes, 1);
  }
  drainEvents();
  EXPECT_FALSE(c.exists(CounterWatch::kAutoCounter())) << "the view is gone, and with it the state";
  ProviderContainer::setRoot(nullptr);
}

namespace {
// A view's handle over kCounter: its value, its tens (which change only every tenth
// step), and one property on the catch-all signal.
class ShownCounter : public WatchHandle {
  Q_OBJECT
  Q_PROPERTY(int value READ value NOTIFY valueChanged)
  Q_PROPERTY(int tens READ tens NOTIFY tensChanged)
  Q_PROPERTY(int anyChange READ value NOTIFY changed)

 public:
  // With a pace, changes are gathered and shown at most once per interval. Without one, every
  // change is passed on at once.
  explicit ShownCounter(std::optional<std::chrono::milliseconds> pace = std::nullopt) {
    if (pace) {
      watch(kCounter, *pace);
    } else {
      watch(kCounter);
    }
    connect(this, &ShownCounter::valueChanged, [this] { ++valueSignals; });
    connect(this, &ShownCounter::tensChanged, [this] { ++tensSignals; });
    connect(this, &WatchHandle::changed, [this] { ++changedSignals; });
  }
  // The value is read through the handle's container, which here is the root the test installs.
  int value() const { return container()->read(kCounter); }
  int tens() const { return value() / 10; }

  // These count each signal, so the tests can tell which properties were announced.
  int valueSignals = 0;
  int tensSignals = 0;
  int changedSignals = 0;

 signals:
  void valueChanged();
  void tensChanged();
};
}  // namespace

// valueChanged follows all 12 increments. tensChanged fires only when value / 10 differs from
// before, which happens once, from 9 to 10.
TEST_F(ProvidersTest, WatchHandleAnnouncesOnlyTheValuesThatChanged) {
  ProviderContainer c;
  ProviderContainer::setRoot(&c);
  {
    ShownCounter shown;
    for (int i = 0; i < 12; ++i) c.notifier(kCounter)->increment();
    EXPECT_EQ(shown.value(), 12);
    EXPECT_EQ(shown.valueSignals, 12);
    EXPECT_EQ(shown.tensSignals, 1) << "the tens changed once, from 0 to 1";
    EXPECT_EQ(shown.changedSignals, 12) << "changed() still follows every change";
  }
  ProviderContainer::setRoot(nullptr);
}

// Five quick increments show the first at once and hold the rest back. When the pace ends, the
// latest value, 5, is shown once. After that, a quiet pace ends with no signal.
TEST_F(ProvidersTest, PacedWatchHandleGathersFastChangesAndRestsWhenQuiet) {
  ProviderContainer c;
  ProviderContainer::setRoot(&c);
  {
    ShownCounter shown(std::chrono::milliseconds(50));
    // The first change after a quiet spell is shown at once; the rest of the pace waits.
    for (int i = 0; i < 5; ++i) c.notifier(kCounter)->increment();
    EXPECT_EQ(shown.valueSignals, 1);
    // The end of the pace shows the latest value, once.
    ASSERT_TRUE(waitUntil([&] { return shown.valueSignals == 2; }));
    EXPECT_EQ(shown.value(), 5);
    EXPECT_EQ(shown.changedSignals, 2);
    // Nothing more while nothing changes: the pace ends without a word.
    ASSERT_TRUE(waitUntil([&] {
      // The pace counts as over when none of the handle's child QTimers is active.
      const auto timers = shown.findChildren<QTimer*>();
      return std::none_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); });
    })) << "the pace never ended";
    EXPECT_EQ(shown.valueSignals, 2);
    c.notifier(kCounter)->increment();
    EXPECT_EQ(shown.valueSignals, 3) << "a change after a quiet spell is shown at once";
  }
  ProviderContainer::setRoot(nullptr);
}

namespace {
// A view's handle that shows only the tens of kCounter and watches only them.
class ShownTens : public WatchHandle {
  Q_OBJECT
  Q_PROPERTY(int tens READ tens NOTIFY tensChanged)

 public:
  // With watchSelected, only a change in value / 10 reaches the handle; other changes to kCounter
  // are ignored.
  ShownTens() {
    watchSelected(kCounter, [](int value) { return value / 10; });
    connect(this, &ShownTens::tensChanged, [this] { ++tensSignals; });
    connect(this, &WatchHandle::changed, [this] { ++changedSignals; });
  }
  int tens() const {
    // This count shows whether the handle re-read its property on changes it should ignore.
    ++reads;
    return container()->read(kCounter) / 10;
  }

  mutable int reads = 0;
  int tensSignals = 0;
  int changedSignals = 0;

 signals:
  void tensChanged();
};
}  // namespace

// Nine increments, from 0 to 9, keep the tens at 0, so there are no signals and no reads. The
// tenth increment moves the tens to 1 and emits once.
TEST_F(ProvidersTest, SelectingWatchHandleHearsOnlyItsPart) {
  ProviderContainer c;
  ProviderContainer::setRoot(&c);
  {
    ShownTens shown;
    const int readsAtStart = shown.reads;
    for (int i = 0; i < 9; ++i) c.notifier(kCounter)->increment();
    EXPECT_EQ(shown.changedSignals, 0) << "a change outside the part reached the handle";
    EXPECT_EQ(shown.reads, readsAtStart) << "its properties were read again";
    c.notifier(kCounter)->increment();
    EXPECT_EQ(shown.tens(), 1);
    EXPECT_EQ(shown.tensSignals, 1);
    EXPECT_EQ(shown.changedSignals, 1);
  }
  ProviderContainer::setRoot(nullptr);
}

#include "providers_test.moc"
