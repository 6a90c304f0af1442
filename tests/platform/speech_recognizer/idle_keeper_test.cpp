// The keeper of slow-to-make things: how many exist, which one is handed out again,
// when kept ones end, and when the action after the last one runs, whether it was
// given back or ended by its user after a failure.
#include "platform/speech_recognizer/idle_keeper.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tovra::speech::IdleKeeper;

struct Step {
  enum Op {
    Take,        // expects `item` back, or room for a new one when `item` is 0
    Give,        // gives `item` back
    Release,     // the user ended the item it held
    TakeAside,   // another user asks; it must wait while the limit is in use
    AwaitAside,  // that user gets `item`, or room when `item` is 0
    AwaitEnded,  // the kept items ended so far are `ended`, the last-one action ran `lastEnded` times
  };
  Op op;
  int item = 0;
  std::vector<int> ended = {};
  int lastEnded = 0;
};

struct Case {
  const char* name;
  int limit;
  std::chrono::milliseconds idleLifetime;
  std::vector<Step> steps;
};

// Long enough that nothing expires while a case runs its steps.
constexpr auto kKept = 60s;
// Short enough that expiry is awaited quickly.
constexpr auto kBrief = 50ms;

const Case kCases[] = {
    {"a given-back item is handed out again",
     2,
     kKept,
     {{Step::Take, 0}, {Step::Give, 1}, {Step::Take, 1}, {Step::Give, 1}, {Step::Take, 1}}},
    {"the item used last is handed out first",
     3,
     kKept,
     {{Step::Take, 0}, {Step::Take, 0}, {Step::Give, 1}, {Step::Give, 2}, {Step::Take, 2}, {Step::Take, 1}}},
    {"at the limit a user waits for an item given back",
     1,
     kKept,
     {{Step::Take, 0}, {Step::TakeAside}, {Step::Give, 7}, {Step::AwaitAside, 7}}},
    {"at the limit a user waits for room an ended item makes",
     1,
     kKept,
     {{Step::Take, 0}, {Step::TakeAside}, {Step::Release}, {Step::AwaitAside, 0}}},
    {"kept items expire, then the last-one action runs once",
     3,
     kBrief,
     {{Step::Take, 0}, {Step::Take, 0}, {Step::Give, 1}, {Step::Give, 2}, {Step::AwaitEnded, 0, {1, 2}, 1}}},
    {"an item ended after a failure is the last one too",
     2,
     kBrief,
     {{Step::Take, 0}, {Step::Release}, {Step::AwaitEnded, 0, {}, 1}}},
    {"a failure after the others expired is the last one",
     2,
     kBrief,
     {{Step::Take, 0},
      {Step::Take, 0},
      {Step::Give, 1},
      {Step::AwaitEnded, 0, {1}, 0},
      {Step::Release},
      {Step::AwaitEnded, 0, {1}, 1}}},
    {"the last-one action waits for the item still in use",
     2,
     kBrief,
     {{Step::Take, 0}, {Step::Take, 0}, {Step::Release}, {Step::Give, 2}, {Step::AwaitEnded, 0, {2}, 1}}},
    {"used again after the last-one action, it runs again",
     2,
     kBrief,
     {{Step::Take, 0},
      {Step::Give, 1},
      {Step::AwaitEnded, 0, {1}, 1},
      {Step::Take, 0},
      {Step::Give, 3},
      {Step::AwaitEnded, 0, {1, 3}, 2}}},
};

TEST(IdleKeeperTest, KeepsHandsOutAndEnds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::vector<int> ended;
    std::atomic<int> lastEnded{0};
    IdleKeeper<int> keeper(
        c.limit, c.idleLifetime,
        [&](int item) {
          std::lock_guard lock(mutex);
          ended.push_back(item);
        },
        [&] { ++lastEnded; });
    auto endedSoFar = [&] {
      std::lock_guard lock(mutex);
      std::vector<int> sorted = ended;
      std::sort(sorted.begin(), sorted.end());
      return sorted;
    };
    std::future<std::optional<int>> aside;
    for (const Step& step : c.steps) {
      switch (step.op) {
        case Step::Take:
          EXPECT_EQ(keeper.takeOrReserve().value_or(0), step.item);
          break;
        case Step::Give:
          keeper.giveBack(step.item);
          break;
        case Step::Release:
          keeper.release();
          break;
        case Step::TakeAside:
          aside = std::async(std::launch::async, [&keeper] { return keeper.takeOrReserve(); });
          EXPECT_NE(aside.wait_for(0ms), std::future_status::ready);
          break;
        case Step::AwaitAside:
          ASSERT_EQ(aside.wait_for(10s), std::future_status::ready);
          EXPECT_EQ(aside.get().value_or(0), step.item);
          break;
        case Step::AwaitEnded:
          EXPECT_TRUE(tovra::test::waitUntil([&] {
            return endedSoFar() == step.ended && lastEnded.load() == step.lastEnded;
          })) << "ended "
              << endedSoFar().size() << " items, the last-one action ran " << lastEnded.load() << " times";
          break;
      }
    }
    // Whatever a case still holds goes back before the keeper does.
    if (aside.valid()) aside.wait();
  }
}

}  // namespace
