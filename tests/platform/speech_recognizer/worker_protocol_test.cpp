// The engine's side of one exchange with a decoding process, against stand-ins that
// answer, fail, garble, stall or vanish: only a well-formed answer in time is used,
// and a stuck process costs its deadline, never more.
#include "platform/speech_recognizer/worker_protocol.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace worker = tovra::speech::worker;

struct Head {
  std::int32_t ok;
  std::int32_t firstFrame;
  std::int32_t endFrame;
  std::uint32_t textBytes;
};

// Reads one request as a decoding process does; false when the engine went away.
bool readRequest(int fd) {
  std::uint64_t count = 0;
  if (!worker::receiveAll(fd, &count, sizeof count)) return false;
  std::vector<std::int16_t> samples(count);
  return worker::receiveAll(fd, samples.data(), samples.size() * sizeof(std::int16_t));
}

void answer(int fd, Head head, const std::string& text) {
  worker::sendAll(fd, &head, sizeof head);
  worker::sendAll(fd, text.data(), std::min<std::size_t>(text.size(), head.textBytes));
}

enum class Outcome { Chunk, RecognizerFailure, Lost };

struct Case {
  const char* name;
  std::size_t samples;
  // The stand-in's side, on its end of the socket; it closes it when done.
  std::function<void(int)> process;
  Outcome outcome;
  std::string text;
  // It says nothing until the engine gives up, so only the deadline ends the exchange.
  // The others answer or go away by themselves, and get a deadline that no delay of a
  // loaded machine reaches, so that what they say is what the exchange sees.
  bool silent = false;
};

TEST(WorkerProtocolTest, OnlyAWellFormedAnswerInTimeIsUsed) {
  const std::string longFailure(worker::kMaxFailureBytes + 1, 'x');
  const Case cases[] = {
      {"an answer", 16000,
       [](int fd) {
         if (readRequest(fd)) answer(fd, {1, 3, 40, 5}, "hello");
       },
       Outcome::Chunk, "hello"},
      {"the recogniser's failure", 16000,
       [](int fd) {
         if (readRequest(fd)) answer(fd, {0, -1, -1, 4}, "boom");
       },
       Outcome::RecognizerFailure, "boom"},
      {"a failure longer than a message can be", 16000,
       [&](int fd) {
         if (readRequest(fd)) answer(fd, {0, -1, -1, std::uint32_t(longFailure.size())}, longFailure);
       },
       Outcome::Lost, ""},
      {"a failure said to be 16 MiB long", 16000,
       [](int fd) {
         if (readRequest(fd)) answer(fd, {0, -1, -1, 16u << 20}, "x");
       },
       Outcome::Lost, ""},
      {"a text cut short", 16000,
       [](int fd) {
         if (readRequest(fd)) answer(fd, {1, 0, 1, 100}, "short");
       },
       Outcome::Lost, ""},
      {"gone before answering", 16000, [](int fd) { readRequest(fd); }, Outcome::Lost, ""},
      {"gone before reading", 16000, [](int) {}, Outcome::Lost, ""},
      // A stopped process: what it was sent sits in the socket and nothing comes back.
      {"reads but never answers", 16000,
       [](int fd) {
         readRequest(fd);
         char byte;
         ::recv(fd, &byte, 1, 0);
       },
       Outcome::Lost, "", true},
      // More than the socket holds: the engine's sending must not wait for ever either.
      {"never reads", 16000 * 60,
       [](int fd) {
         // Holds what was sent without taking it, until the engine closes its end.
         pollfd p{fd, POLLRDHUP, 0};
         ::poll(&p, 1, 30000);
       },
       Outcome::Lost, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    std::thread process([&c, fd = pair[1]] {
      c.process(fd);
      ::close(fd);
    });
    const std::vector<std::int16_t> samples(c.samples, 100);
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + (c.silent ? 500ms : 60s);
    try {
      const auto chunk = worker::decodeRemotely(pair[0], samples.data(), samples.size(), deadline);
      EXPECT_EQ(c.outcome, Outcome::Chunk);
      EXPECT_EQ(chunk.text, c.text);
      EXPECT_EQ(chunk.firstFrame, 3);
      EXPECT_EQ(chunk.endFrame, 40);
    } catch (const worker::ProcessLost& e) {
      EXPECT_EQ(c.outcome, Outcome::Lost) << e.what();
      EXPECT_LT(std::string(e.what()).size(), worker::kMaxFailureBytes);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(c.outcome, Outcome::RecognizerFailure) << e.what();
      EXPECT_EQ(e.what(), c.text);
    }
    // Its deadline, and not much more: nothing waits for the stand-in to give up.
    if (c.silent) {
      EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    }
    ::close(pair[0]);
    process.join();
  }
}

// The loader's first words: whether it loaded the model, and if it said it was loading
// and then nothing, that it died or hung there, which the engine holds against the
// model only in the first case.
TEST(WorkerProtocolTest, TheLoaderSaysItIsLoadingThenWhetherItLoaded) {
  const std::uint32_t v = worker::kProtocolVersion;
  struct Case {
    const char* name;
    std::function<void(int)> loader;  // it closes its end when done unless it holds it
    bool holds;                       // keeps its end open until the engine gave up
    bool answered;
    bool loading;
    std::uint32_t version;
    std::string failure;
  };
  const Case cases[] = {
      {"loading, then ready",
       [&](int fd) {
         worker::sendLoading(fd);
         worker::sendLoaderStatus(fd, "");
       },
       false, true, false, v, ""},
      {"loading, then refused",
       [&](int fd) {
         worker::sendLoading(fd);
         worker::sendLoaderStatus(fd, "bad model");
       },
       false, true, false, v, "bad model"},
      {"loading, then gone", [](int fd) { worker::sendLoading(fd); }, false, true, true, v, ""},
      {"loading, then silent", [](int fd) { worker::sendLoading(fd); }, true, true, true, v, ""},
      {"loading, then another version's status",
       [&](int fd) {
         worker::sendLoading(fd);
         worker::sendLoaderStatus(fd, "", v + 1);
       },
       false, true, true, v, ""},
      {"ready without saying it was loading", [](int fd) { worker::sendLoaderStatus(fd, ""); }, false, true,
       false, v, ""},
      {"another version, loading", [&](int fd) { worker::sendLoading(fd, v + 1); }, false, true, true, v + 1,
       ""},
      {"gone at once", [](int) {}, false, false, false, 0, ""},
      {"silent", [](int) {}, true, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    c.loader(pair[1]);
    if (!c.holds) ::close(pair[1]);
    // What the stand-in said is in the socket already: only one that holds its end
    // silent waits out the deadline, and the others must not miss it on a busy machine.
    const auto status =
        worker::receiveLoaderStatus(pair[0], std::chrono::steady_clock::now() + (c.holds ? 2s : 60s));
    if (c.holds) ::close(pair[1]);
    ::close(pair[0]);
    ASSERT_EQ(status.has_value(), c.answered);
    if (!status) continue;
    EXPECT_EQ(status->loading, c.loading);
    EXPECT_EQ(status->version, c.version);
    EXPECT_EQ(status->failure, c.failure);
  }
}

}  // namespace
