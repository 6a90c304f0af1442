// Decoding in processes forked from one loaded recogniser: the same text as decoding
// here, processes that end when unused, and a process or loader that dies costing one
// chunk's answer, never the caller.
#include "platform/speech_recognizer/recognizer.h"
#include "platform/speech_recognizer/worker_pool.h"
#include "support/speech_audio.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tovra::speech::WorkerPool;

bool processExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::string joinedText(const tovra::speech::Transcript& t) {
  std::string out;
  for (const auto& s : t.segments) {
    out += std::to_string(s.fromTs) + "-" + std::to_string(s.toTs) + " " + s.text + "\n";
  }
  return out;
}

template <typename Condition>
bool within(std::chrono::milliseconds limit, Condition condition) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

TEST(DecodingProcessesTest, GiveTheTextThisProcessGivesAndEndWhenUnused) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 300ms);
  const auto samples = tovra::test::joinedLibrivoxSpeech();
  const auto here = tovra::speech::recognize(samples, 4, {}, nullptr);
  pid_t loader = 0;
  tovra::speech::Transcript there;
  {
    // While a process is held, the loader runs.
    auto held = pool.acquire();
    ASSERT_TRUE(held.has_value());
    loader = pool.loaderPid();
    ASSERT_TRUE(processExists(loader));
    EXPECT_TRUE(processExists(held->pid()));
    there = tovra::speech::recognize(samples, 4, {}, &pool);
  }
  EXPECT_FALSE(there.text.empty());
  EXPECT_EQ(there.text, here.text);
  EXPECT_EQ(joinedText(there), joinedText(here));

  // Unused for the idle lifetime, every process ends and the loader is reaped.
  EXPECT_TRUE(within(5s, [&] { return pool.loaderPid() == 0 && !processExists(loader); }));
  // And the next transcription starts them again.
  EXPECT_EQ(tovra::speech::recognize(tovra::test::goForwardSpeech(), 1, {}, &pool).text,
            "go forward ten meters");
}

TEST(DecodingProcessesTest, AProcessThatDiesFailsItsChunkAndTheNextOneWorks) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 5s);
  const auto speech = tovra::test::goForwardSpeech();
  {
    auto lease = pool.acquire();
    ASSERT_TRUE(lease.has_value());
    ASSERT_GT(lease->pid(), 0);
    ASSERT_EQ(::kill(lease->pid(), SIGKILL), 0);
    try {
      lease->decode(speech.data(), speech.size());
      FAIL() << "a killed process answered";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("stopped unexpectedly"), std::string::npos) << e.what();
    }
  }
  auto fresh = pool.acquire();
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->decode(speech.data(), speech.size()).text, "go forward ten meters");
}

TEST(DecodingProcessesTest, ALoaderThatDiedIsStartedAgain) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 5s);
  const auto speech = tovra::test::goForwardSpeech();
  auto first = pool.acquire();
  ASSERT_TRUE(first.has_value());
  const pid_t loader = pool.loaderPid();
  ASSERT_GT(loader, 0);
  ASSERT_EQ(::kill(loader, SIGKILL), 0);
  // Its decoding process lives on; a second one needs a new loader.
  auto second = pool.acquire();
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(pool.loaderPid(), loader);
  EXPECT_EQ(first->decode(speech.data(), speech.size()).text, "go forward ten meters");
  EXPECT_EQ(second->decode(speech.data(), speech.size()).text, "go forward ten meters");
}

// Without a loader that starts, chunks are decoded in this process.
TEST(DecodingProcessesTest, WithoutALoaderThisProcessDecodes) {
  const char* loaders[] = {"/nonexistent/tovra_speech_worker", "/bin/false", ""};
  for (const char* program : loaders) {
    SCOPED_TRACE(program);
    WorkerPool pool(program, 2, 300ms);
    EXPECT_FALSE(pool.acquire().has_value());
    EXPECT_EQ(pool.loaderPid(), 0);
    EXPECT_EQ(tovra::speech::recognize(tovra::test::goForwardSpeech(), 2, {}, &pool).text,
              "go forward ten meters");
  }
}

}  // namespace
