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
       Outcome::Lost, ""},
      // More than the socket holds: the engine's sending must not wait for ever either.
      {"never reads", 16000 * 60,
       [](int fd) {
         // Holds what was sent without taking it, until the engine closes its end.
         pollfd p{fd, POLLRDHUP, 0};
         ::poll(&p, 1, 30000);
       },
       Outcome::Lost, ""},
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
    const auto deadline = started + 500ms;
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
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    ::close(pair[0]);
    process.join();
  }
}

}  // namespace
