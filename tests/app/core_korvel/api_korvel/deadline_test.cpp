// A service that accepts a request and then trickles its answer must not hold the
// request past the exchange's deadline: Qt's own transfer time-out only bounds the
// silence between two bytes.

#include "api_test_support.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <functional>

namespace tovra::test {
namespace {

using namespace std::chrono_literals;
using DeadlineTest = ApiClientTest;

QByteArray userAnswer() {
  return QJsonDocument(QJsonObject{{"successKorvel", true}, {"userKorvel", answers::user()}})
      .toJson(QJsonDocument::Compact);
}

TEST_F(DeadlineTest, TrickledAnswerEndsAtTheDeadline) {
  struct Case {
    const char* name;
    std::function<Ending(ApiClientKorvel&)> run;
    std::chrono::milliseconds drip;
    ApiClientKorvel::TimeLimitsKorvel limits;
    bool succeeds;
  };
  const QString file = recording("rec.wav", QByteArray(4000, 'x'));
  // Deadlines of a second or two against an answer of about 150 bytes that, a byte
  // every 200 ms, would take thirty seconds whole; and one deadline far above what a
  // trickle of a byte a millisecond takes, even on a busy machine.
  const ApiClientKorvel::TimeLimitsKorvel tight{
      .connectMs = 30000, .exchangeMs = 1500, .uploadExchangeMs = 2000};
  const ApiClientKorvel::TimeLimitsKorvel ample{
      .connectMs = 30000, .exchangeMs = 60000, .uploadExchangeMs = 60000};
  const std::vector<Case> cases = {
      {"request trickled past its deadline",
       [](ApiClientKorvel& c) { return endingOf(c.getCurrentUserKorvel()); }, 200ms, tight, false},
      {"upload trickled past its deadline",
       [file](ApiClientKorvel& c) { return endingOf(c.transcribeCloudKorvel(file)); }, 200ms, tight, false},
      {"answer trickled within the deadline",
       [](ApiClientKorvel& c) { return endingOf(c.getCurrentUserKorvel()); }, 1ms, ample, true},
  };
  storeTokens("a1", "r1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->setTimeLimitsKorvel(c.limits);
    server->enqueue(LoopbackResponse::jsonText(200, userAnswer()).drippedEvery(c.drip));
    QElapsedTimer clock;
    clock.start();
    const Ending ending = c.run(*client);
    EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
    EXPECT_EQ(ending.success, c.succeeds);
    if (!c.succeeds) {
      EXPECT_EQ(ending.errorText, "Network error");
      // Well before the trickle would have ended.
      EXPECT_LT(clock.elapsed(), 15000);
    }
  }
}

// A long meeting on a slow line: the recording takes longer to go out than the upload's
// deadline, but it keeps moving, so it arrives whole and is answered; the deadline is
// for the answer. A service that stops taking it fails at its silence limit all the same.
TEST_F(DeadlineTest, AnUploadIsBoundedByItsSilenceNotByItsLength) {
  const ApiClientKorvel::TimeLimitsKorvel limits{
      .connectMs = 30000, .exchangeMs = 3000, .uploadExchangeMs = 3000};
  client->setTimeLimitsKorvel(limits);
  storeTokens("a1", "r1");
  QByteArray bytes(16 * 1024 * 1024, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
  const QString file = recording("long.wav", bytes);
  {
    SCOPED_TRACE("slow but steady");
    // 64 KB every 50 ms: after the burst the system's buffers take, the recording goes
    // out for far longer than the deadline, never pausing for long.
    server->setReceivePace(64 * 1024, 50ms);
    server->enqueue(answers::success({{"transcriptKorvel", QJsonObject{{"transcriptIdKorvel", "t-1"},
                                                                       {"titleKorvel", "Recording"},
                                                                       {"textKorvel", "a long meeting"}}}}));
    const auto upload = client->transcribeCloudKorvel(file);
    // Twice the deadline passes while it moves; then the line speeds up for the rest.
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return upload.isFinished(); }, 2 * limits.uploadExchangeMs);
    EXPECT_FALSE(upload.isFinished()) << "ended after " << clock.elapsed() << " ms";
    server->setReceivePace(0, 0ms);
    const Ending ending = endingOf(upload);
    EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
    EXPECT_TRUE(ending.success) << ending.errorText.toStdString();
    ASSERT_EQ(server->requestCount(), 1);
    const auto audio = server->lastRequest().part("audio");
    ASSERT_TRUE(audio.has_value());
    EXPECT_TRUE(audio->data == bytes);
  }
  {
    SCOPED_TRACE("stopped taking it");
    // A fresh connection, paced at a byte an hour: what the system's buffers hold goes,
    // then nothing moves.
    client = std::make_unique<ApiClientKorvel>(server->baseUrl(), store);
    client->setTimeLimitsKorvel(limits);
    server->setReceivePace(1, std::chrono::hours(1));
    const Ending ending = endingOf(client->transcribeCloudKorvel(file));
    EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
    EXPECT_FALSE(ending.success);
    EXPECT_EQ(ending.errorText, "Network error");
  }
}

}  // namespace
}  // namespace tovra::test
