// The two recording uploads: the multipart form streamed from the file, the retry
// that rebuilds it, and files that cannot be read.

#include "api_test_support.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

namespace tovra::test {
namespace {

QJsonObject transcriptAnswer(const QString& text) {
  return {{"transcriptKorvel",
           QJsonObject{{"transcriptIdKorvel", "t-1"}, {"titleKorvel", "Recording"}, {"textKorvel", text}}}};
}

QByteArray wavBytes(int size) {
  QByteArray bytes("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
  bytes.reserve(size);
  for (int i = bytes.size(); i < size; ++i) bytes.append(char((i * 131) % 251));
  return bytes;
}

using UploadTest = ApiClientTest;

TEST_F(UploadTest, FormCarriesTheFileAndTheLanguage) {
  struct Case {
    const char* name;
    bool cloud;
    std::optional<QString> language;
    QByteArray path;
  };
  const std::vector<Case> cases = {
      {"cloud with language", true, QString("de"), "/api-korvel/transcription-korvel/cloud"},
      {"cloud detecting the language", true, std::nullopt, "/api-korvel/transcription-korvel/cloud"},
      {"byok with language", false, QString("pt-BR"), "/api-korvel/transcription-korvel/byok"},
      {"byok detecting the language", false, std::nullopt, "/api-korvel/transcription-korvel/byok"},
  };
  const QByteArray bytes = wavBytes(70000);
  const QString file = recording("a/b/rec.wav", bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearRequests();
    server->enqueue(answers::success(transcriptAnswer("Hello team")));
    const auto future = c.cloud ? client->transcribeCloudKorvel(file, c.language)
                                : client->transcribeByokKorvel(file, c.language);
    const auto response = valueOf(future);
    ASSERT_TRUE(response.isSuccessKorvel()) << response.errorTextKorvel().value_or("").toStdString();
    EXPECT_EQ(response.dataKorvel()->textKorvel(), "Hello team");

    ASSERT_EQ(server->requestCount(), 1);
    const LoopbackRequest request = server->lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.rawPath, c.path);
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QList<QByteArray> expectedNames{"audio"};
    if (c.language) expectedNames.append("language");
    EXPECT_EQ(request.partNames(), expectedNames);

    const auto audio = request.part("audio");
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->fileName, QByteArray("rec.wav"));
    EXPECT_EQ(audio->contentType, "application/octet-stream");
    EXPECT_EQ(audio->data, bytes);
    if (c.language) {
      const auto language = request.part("language");
      ASSERT_TRUE(language.has_value());
      EXPECT_FALSE(language->fileName.has_value());
      EXPECT_EQ(language->data, c.language->toUtf8());
    }
  }
}

TEST_F(UploadTest, LargeRecordingArrivesWhole) {
  const QByteArray bytes = wavBytes(12 * 1024 * 1024);
  const QString file = recording("long.wav", bytes);
  server->enqueue(answers::success(transcriptAnswer("long")));
  const auto response = valueOf(client->transcribeCloudKorvel(file));
  ASSERT_TRUE(response.isSuccessKorvel());
  const auto audio = server->lastRequest().part("audio");
  ASSERT_TRUE(audio.has_value());
  EXPECT_EQ(audio->data.size(), bytes.size());
  EXPECT_TRUE(audio->data == bytes);
}

TEST_F(UploadTest, QuotesAndLineBreaksInTheFileNameCannotEscapeThePartHeader) {
  const QString file = recording("odd/re\"c\r\nX-Evil: 1.wav", "RIFF");
  server->enqueue(answers::success(transcriptAnswer("x")));
  ASSERT_TRUE(valueOf(client->transcribeByokKorvel(file)).isSuccessKorvel());
  const auto audio = server->lastRequest().part("audio");
  ASSERT_TRUE(audio.has_value());
  EXPECT_EQ(audio->fileName, QByteArray("re%22c%0D%0AX-Evil: 1.wav"));
  for (const auto& header : audio->headers) EXPECT_NE(header.first, "X-Evil");
}

TEST_F(UploadTest, UnreadableFileRaisesWithoutARequest) {
  const QString directory = files.path();
  const std::vector<QString> paths = {files.filePath("missing/rec.wav"), directory};
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    const auto cloud = errorOf(client->transcribeCloudKorvel(path, QString("en")));
    ASSERT_NE(cloud, nullptr);
    EXPECT_THROW(std::rethrow_exception(cloud), FileSystemErrorKorvel);
    EXPECT_TRUE(describeException(cloud).contains(path)) << describeException(cloud).toStdString();
    EXPECT_NE(errorOf(client->transcribeByokKorvel(path)), nullptr);
  }
  EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(UploadTest, RetryAfterRefreshSendsTheWholeFormAgain) {
  const QByteArray bytes = wavBytes(300000);
  const QString file = recording("rec.wav", bytes);
  storeTokens("old", "ref");
  server->enqueue(answers::failure(401, "expired"));
  server->enqueue(answers::refreshed("new"));
  server->enqueue(answers::success(transcriptAnswer("after retry")));

  const auto response = valueOf(client->transcribeCloudKorvel(file, QString("fr")));
  ASSERT_TRUE(response.isSuccessKorvel()) << response.errorTextKorvel().value_or("").toStdString();
  EXPECT_EQ(response.dataKorvel()->textKorvel(), "after retry");

  ASSERT_EQ(server->requestCount(), 3);
  const LoopbackRequest first = server->request(0);
  const LoopbackRequest retry = server->request(2);
  EXPECT_EQ(retry.rawPath, first.rawPath);
  EXPECT_EQ(retry.header("Authorization"), "Bearer new");
  EXPECT_EQ(retry.partNames(), first.partNames());
  ASSERT_TRUE(retry.part("audio").has_value());
  EXPECT_TRUE(retry.part("audio")->data == bytes);
  EXPECT_EQ(retry.part("audio")->fileName, QByteArray("rec.wav"));
  EXPECT_EQ(retry.part("language")->data, "fr");
}

TEST_F(UploadTest, RetryWhoseFileIsGoneGivesTheFirstFailure) {
  const QString file = recording("rec.wav", wavBytes(5000));
  storeTokens("old", "ref");
  auto gate = std::make_shared<LoopbackGate>();
  server->enqueue(answers::failure(401, "expired").heldBy(gate));
  server->enqueue(answers::refreshed("new"));
  server->setHandler([](const LoopbackRequest&) { return answers::success(transcriptAnswer("never")); });

  auto future = client->transcribeCloudKorvel(file);
  ASSERT_TRUE(server->waitForRequestCount(1));
  ASSERT_TRUE(QFile::remove(file));
  gate->open();
  const Ending ending = endingOf(future);
  EXPECT_FALSE(ending.raised);
  EXPECT_EQ(ending.errorText, "expired");
  EXPECT_EQ(server->requestCount(), 2) << "the refresh, but no retry without a file";
}

}  // namespace
}  // namespace tovra::test
