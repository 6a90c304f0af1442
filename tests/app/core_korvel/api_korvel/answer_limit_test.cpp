// An answer far longer than any the service sends is given up as soon as it shows its
// length, and the operation ends with the text of an answer it cannot read, instead of
// holding the whole body (and everything built from it) in memory.

#include "api_test_support.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace tovra::test {
namespace {

using AnswerLimitTest = ApiClientTest;

constexpr qint64 kLimit = ApiClientKorvel::maxAnswerBytesKorvel;

// A success answer whose one text field makes it `bytes` long (give or take a few).
QByteArray answerOfSize(const char* textKey, qint64 bytes, QJsonObject fields = {}) {
  fields.insert("successKorvel", true);
  fields.insert(textKey, QString());
  const qint64 frame = QJsonDocument(fields).toJson(QJsonDocument::Compact).size();
  fields.insert(textKey, QString(qMax<qint64>(0, bytes - frame), QLatin1Char('a')));
  return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

QByteArray summaryOfSize(qint64 bytes) { return answerOfSize("summaryKorvel", bytes); }

TEST_F(AnswerLimitTest, AnswerPastTheLimitEndsWithTheOperationsFailureText) {
  const QString file = recording("rec.wav", QByteArray(4000, 'x'));
  using Run = std::function<Ending(ApiClientKorvel&)>;
  const Run summary = [](ApiClientKorvel& c) {
    return endingOf(c.summarizeKorvel(SummaryStyleKorvel::bullets, "t"));
  };
  const Run chat = [](ApiClientKorvel& c) { return endingOf(c.chatWithTranscriptKorvel({}, "q", "t")); };
  const Run list = [](ApiClientKorvel& c) { return endingOf(c.getTranscriptsKorvel(0)); };
  const Run upload = [file](ApiClientKorvel& c) { return endingOf(c.transcribeCloudKorvel(file)); };
  const qint64 huge = 5 * 1000 * 1000;

  struct Case {
    const char* name;
    Run run;
    LoopbackResponse answer;
    QString errorText;
  };
  const std::vector<Case> cases = {
      {"summary of 5 MB", summary, LoopbackResponse::jsonText(200, summaryOfSize(huge)),
       "Summarization failed"},
      {"chat answer of 5 MB", chat, LoopbackResponse::jsonText(200, answerOfSize("responseKorvel", huge)),
       "Chat failed"},
      {"transcript page of 5 MB", list,
       LoopbackResponse::jsonText(200, answerOfSize("transcriptsKorvel", huge)), "Failed to get transcripts"},
      {"upload answer of 5 MB", upload, LoopbackResponse::jsonText(200, answerOfSize("textKorvel", huge)),
       "Transcription failed"},
      {"summary one byte past the limit", summary, LoopbackResponse::jsonText(200, summaryOfSize(kLimit + 1)),
       "Summarization failed"},
      // Only the received bytes can tell.
      {"summary of 5 MB without an announced length", summary,
       LoopbackResponse::jsonText(200, summaryOfSize(huge)).withoutLength(), "Summarization failed"},
      // Announced, then held back: the client must not wait for the rest.
      {"summary announcing 5 MB and sending 1 KB", summary,
       LoopbackResponse::jsonText(200, summaryOfSize(huge)).cutAfter(1024), "Summarization failed"},
      // An error answer too long to read has no message to give.
      {"error page of 5 MB", summary,
       LoopbackResponse::jsonText(
           500,
           QJsonDocument(QJsonObject{{"errorKorvel", QString(huge, 'e')}}).toJson(QJsonDocument::Compact)),
       "Network error"},
      {"credits exhausted with a 5 MB body", chat,
       LoopbackResponse::jsonText(
           402,
           QJsonDocument(QJsonObject{{"errorKorvel", QString(huge, 'e')}}).toJson(QJsonDocument::Compact)),
       "Insufficient credits"},
  };
  storeTokens("a1", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->enqueue(c.answer);
    QElapsedTimer clock;
    clock.start();
    const Ending ending = c.run(*client);
    EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
    EXPECT_FALSE(ending.success);
    EXPECT_EQ(ending.errorText, c.errorText);
    // Far below the exchange's own deadline of a minute.
    EXPECT_LT(clock.elapsed(), 20000);
  }
}

TEST_F(AnswerLimitTest, LongAnswerWithinTheLimitIsReadWhole) {
  const std::vector<qint64> sizes = {1000 * 1000, kLimit - 64};
  for (const qint64 size : sizes) {
    SCOPED_TRACE(size);
    const QByteArray answer = summaryOfSize(size);
    ASSERT_LE(answer.size(), kLimit);
    server->enqueue(LoopbackResponse::jsonText(200, answer));
    const auto result = valueOf(client->summarizeKorvel(SummaryStyleKorvel::bullets, "t"));
    ASSERT_TRUE(result.isSuccessKorvel()) << result.errorTextKorvel().value_or("").toStdString();
    EXPECT_EQ(result.dataKorvel()->summaryKorvel().size(),
              QJsonDocument::fromJson(answer).object().value("summaryKorvel").toString().size());
  }
}

}  // namespace
}  // namespace tovra::test
