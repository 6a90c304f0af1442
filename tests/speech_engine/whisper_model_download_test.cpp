// Model downloads against a real HTTP service on loopback.
#include "speech_engine/whisper_model.h"
#include "support/loopback_http_server.h"
#include "support/qt_printers.h"
#include "whisper_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace tovra {
namespace {

using test::LoopbackHttpServer;
using test::LoopbackResponse;

class ModelDownloadTest : public ModelDirectoryTest {
 protected:
  void SetUp() override {
    ModelDirectoryTest::SetUp();
    setModelBaseAddress(server_.baseUrl().toString() + "/repo/resolve/main");
  }

  Result<QString> download(WhisperModel model) {
    const auto future = downloadModel(modelDir_, model);
    EXPECT_TRUE(future.waitFor(30000));
    return *future.peek();
  }

  // What the folder holds: nothing half-written may stay behind.
  QStringList filesInModelDir() const {
    return QDir(modelDir_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  static QByteArray randomBody(qsizetype size) {
    QByteArray body(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (auto& c : body) c = char(generator.generate());
    return body;
  }

  LoopbackHttpServer server_;
};

TEST_F(ModelDownloadTest, OneGetForTheModelAddressAndTheBodyOnDisk) {
  const QByteArray body = randomBody(6 * 1024 * 1024 + 17);
  server_.enqueue(LoopbackResponse::bytes(body));
  const auto result = download(WhisperModel::tiny);
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  EXPECT_EQ(result.value(), modelDir_ + "/ggml-tiny.bin");
  ASSERT_EQ(server_.requestCount(), 1);
  EXPECT_EQ(server_.lastRequest().method, "GET");
  EXPECT_EQ(server_.lastRequest().path, "/repo/resolve/main/ggml-tiny.bin");
  QFile file(modelDir_ + "/ggml-tiny.bin");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll() == body);
  EXPECT_EQ(filesInModelDir(), QStringList{"ggml-tiny.bin"});
}

TEST_F(ModelDownloadTest, RedirectsAreFollowed) {
  server_.enqueue("GET", "/repo/resolve/main/ggml-large-v1.bin",
                  LoopbackResponse::empty(302).withHeader("Location", "/cdn/blob/123"));
  server_.enqueue("GET", "/cdn/blob/123", LoopbackResponse::bytes("large"));
  const auto result = download(WhisperModel::largeV1);
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  QFile file(modelDir_ + "/ggml-large-v1.bin");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "large");
}

TEST_F(ModelDownloadTest, FailuresLeaveNothingUnderTheModelName) {
  struct Case {
    const char* name;
    LoopbackResponse response;
    const char* failure;
  };
  const std::vector<Case> cases{
      {"not found", LoopbackResponse::text(404, "Entry not found"), "404"},
      {"server error", LoopbackResponse::text(503, "try later"), "503"},
      {"cut off midway", LoopbackResponse::bytes(randomBody(512 * 1024)).cutAfter(100 * 1024), ""},
      {"dropped", LoopbackResponse::connectionDropped(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(c.response);
    const auto result = download(WhisperModel::base);
    ASSERT_TRUE(result.hasError());
    EXPECT_TRUE(result.errorMessage().contains(c.failure)) << result.errorMessage();
    EXPECT_FALSE(QFileInfo::exists(modelDir_ + "/ggml-base.bin"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(filesInModelDir(), QStringList{}) << filesInModelDir().join(", ").toStdString();
  }
}

TEST_F(ModelDownloadTest, AFolderAtTheModelPathFailsCleanly) {
  ASSERT_TRUE(QDir().mkpath(modelDir_ + "/ggml-medium.bin"));
  server_.enqueue(LoopbackResponse::bytes("model"));
  const auto result = download(WhisperModel::medium);
  ASSERT_TRUE(result.hasError());
  EXPECT_TRUE(result.errorMessage().contains("ggml-medium.bin")) << result.errorMessage();
  EXPECT_TRUE(QFileInfo(modelDir_ + "/ggml-medium.bin").isDir());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(filesInModelDir(), QStringList{"ggml-medium.bin"});
}

TEST_F(ModelDownloadTest, NoServiceFailsWithoutOpeningAFile) {
  const QString base = server_.baseUrl().toString();
  server_.stop();
  const auto result = download(WhisperModel::tiny);
  ASSERT_TRUE(result.hasError());
  EXPECT_FALSE(QFileInfo::exists(modelDir_ + "/ggml-tiny.bin"));
}

}  // namespace
}  // namespace tovra
