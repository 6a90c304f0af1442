// A service that accepts a request and then trickles its answer must not hold the
// request past the exchange's deadline: Qt's own transfer time-out only bounds the
// silence between two bytes.

#include "api_test_support.h"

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
    bool succeeds;
  };
  const QString file = recording("rec.wav", QByteArray(4000, 'x'));
  // A byte every 40 ms: the answer of about 150 bytes would take six seconds whole.
  const std::vector<Case> cases = {
      {"request trickled past its deadline",
       [](ApiClientKorvel& c) { return endingOf(c.getCurrentUserKorvel()); }, 40ms, false},
      {"upload trickled past its deadline",
       [file](ApiClientKorvel& c) { return endingOf(c.transcribeCloudKorvel(file)); }, 40ms, false},
      {"answer trickled within the deadline",
       [](ApiClientKorvel& c) { return endingOf(c.getCurrentUserKorvel()); }, 1ms, true},
  };
  client->setTimeLimitsKorvel({.connectMs = 30000, .exchangeMs = 1500, .uploadExchangeMs = 2000});
  storeTokens("a1", "r1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->enqueue(LoopbackResponse::jsonText(200, userAnswer()).drippedEvery(c.drip));
    QElapsedTimer clock;
    clock.start();
    const Ending ending = c.run(*client);
    EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
    EXPECT_EQ(ending.success, c.succeeds);
    if (!c.succeeds) {
      EXPECT_EQ(ending.errorText, "Network error");
      // Well before the trickle would have ended.
      EXPECT_LT(clock.elapsed(), 5000);
    }
  }
}

}  // namespace
}  // namespace tovra::test
