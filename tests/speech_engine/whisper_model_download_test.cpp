// Model downloads against a real HTTP service on loopback.
#include "speech_engine/whisper_model.h"
#include "support/loopback_http_server.h"
#include "support/qt_printers.h"
#include "tovra_audio_macos_korvel/small_disk.h"
#include "whisper_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::LoopbackGate;
using test::LoopbackHttpServer;
using test::LoopbackResponse;

// The model file's name, `ggml-<model>.bin`, is appended to this base both for the request path
// and for the file in the folder.
class ModelDownloadTest : public ModelDirectoryTest {
 protected:
  void SetUp() override {
    ModelDirectoryTest::SetUp();
    setModelBaseAddress(server_.baseUrl().toString() + "/repo/resolve/main");
  }

  Result<QString> download(WhisperModel model) { return downloadInto(modelDir_, model); }

  static Result<QString> downloadInto(const QString& directory, WhisperModel model) {
    const auto future = downloadModel(directory, model);
    // A download that never ends becomes a failed result after 60 s instead of hanging the test.
    if (!future.waitFor(60000))
      return Result<QString>::fromError(
          std::make_exception_ptr(std::runtime_error("the download never ended")));
    return *future.peek();
  }

  // What the folder holds: nothing half-written may stay behind.
  QStringList filesInModelDir() const { return filesIn(modelDir_); }
  static QStringList filesIn(const QString& directory) {
    // Hidden entries are listed too, so a dot-named partial file left behind would show.
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  static QByteArray randomBody(qsizetype size) {
    QByteArray body(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, and arbitrary byte values show any change
    // made to the body on its way to disk.
    QRandomGenerator generator(42);
    for (auto& c : body) c = char(generator.generate());
    return body;
  }

  LoopbackHttpServer server_;
};

TEST_F(ModelDownloadTest, OneGetForTheModelAddressAndTheBodyOnDisk) {
  // Six MiB plus 17 bytes, so the body does not end on a whole MiB and a last short piece must be
  // written as well.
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
  // The cut-off and dropped cases expect an empty failure text, which `contains` matches in any
  // message: only failing and leaving nothing are checked for them.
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
    // Runs pending `deleteLater` deletions, so objects the download left for deferred deletion are
    // gone before the folder is listed.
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
  // The folder stays and nothing is written beside it.
  EXPECT_EQ(filesInModelDir(), QStringList{"ggml-medium.bin"});
}

TEST_F(ModelDownloadTest, NoServiceFailsWithoutOpeningAFile) {
  const QString base = server_.baseUrl().toString();
  // With the server stopped, the connection is refused before any body could arrive.
  server_.stop();
  const auto result = download(WhisperModel::tiny);
  ASSERT_TRUE(result.hasError());
  EXPECT_FALSE(QFileInfo::exists(modelDir_ + "/ggml-tiny.bin"));
}

// A peer that stops sending (SIGSTOP, a dead route) without closing: the download gives
// up once nothing has come for the stall limit, wherever it stopped, says so, and
// leaves nothing in the folder.
TEST_F(ModelDownloadTest, AStalledTransferFailsAndLeavesNothing) {
  // A 500 ms limit, which the message writes as 0.5 s.
  setModelDownloadStallLimit(500ms);
  // Never opened while the cases run, so that response never answers; it is opened at the end so
  // the server can finish.
  auto never = std::make_shared<LoopbackGate>();
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  const std::vector<Case> cases{
      {"part of the body, then silence",
       [&] { server_.enqueue(LoopbackResponse::bytes(randomBody(256 * 1024)).stallAfter(64 * 1024)); }},
      {"the headers, then silence",
       [&] { server_.enqueue(LoopbackResponse::bytes(randomBody(1024)).stallAfter(0)); }},
      {"no answer at all", [&] { server_.enqueue(LoopbackResponse::bytes("never").heldBy(never)); }},
      {"silence after a redirect",
       [&] {
         // The stall limit must also hold on the request that follows a redirect, here after its
         // first 100 bytes.
         server_.enqueue("GET", "/repo/resolve/main/ggml-base.bin",
                         LoopbackResponse::empty(302).withHeader("Location", "/cdn/blob/7"));
         server_.enqueue("GET", "/cdn/blob/7", LoopbackResponse::bytes(randomBody(8192)).stallAfter(100));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.script();
    const auto result = download(WhisperModel::base);
    ASSERT_TRUE(result.hasError());
    // The message names the address that went silent, here the loopback server.
    EXPECT_TRUE(
        result.errorMessage().startsWith("Model download stalled: no data for 0.5 s from http://127.0.0.1:"))
        << result.errorMessage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(filesInModelDir(), QStringList{}) << filesInModelDir().join(", ").toStdString();
  }
  never->open();
}

// The limit is on silence, not on the whole: a body that trickles in for several times
// the limit, never pausing that long, arrives in full.
TEST_F(ModelDownloadTest, ASlowButSteadyTransferFinishes) {
  setModelDownloadStallLimit(2s);
  const QByteArray body = randomBody(50);
  // The pieces arrive 100 ms apart, far below the 2 s limit, so the transfer is never silent long
  // enough to be stopped however long it lasts in all.
  server_.enqueue(LoopbackResponse::bytes(body).drippedEvery(100ms));
  const auto result = download(WhisperModel::tiny);
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  QFile file(result.value());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll() == body);
  EXPECT_EQ(filesInModelDir(), QStringList{"ggml-tiny.bin"});
}

// A disk that fills up, or is full already, is named as such (not as the file
// system's "Unknown error"), and what was written is given back: no file stays, and
// the disk has as much room as before.
TEST_F(ModelDownloadTest, AFullDiskIsNamedAndLeavesNothing) {
  struct Case {
    const char* name;
    std::size_t leave;
  };
  // Leaving 64 KiB lets the write start and then run out of room; leaving 0 makes the very first
  // write fail.
  for (const Case& c : {Case{"fills up during the download", 64 * 1024}, Case{"full from the start", 0}}) {
    SCOPED_TRACE(c.name);
    // A 512 KiB disk; the case is skipped where one cannot be mounted.
    const capture_test::SmallDisk disk(512 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    ASSERT_TRUE(disk.fill(c.leave));
    const QString folder = QString::fromStdString(disk.file("models"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Measured after the folder is made, so the room must come back exactly: any leftover partial
    // data would lower it.
    const qint64 room = QStorageInfo(folder).bytesAvailable();
    // A 1 MiB body, twice the size of the whole disk.
    server_.enqueue(LoopbackResponse::bytes(randomBody(1024 * 1024)));
    const auto result = downloadInto(folder, WhisperModel::base);
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(result.errorMessage(),
              "The disk is full: there is no room for the model in " + folder + " (No space left on device)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(filesIn(folder), QStringList{});
    EXPECT_EQ(QStorageInfo(folder).bytesAvailable(), room);
  }
}

// Another refusal while writing carries the system's own words, not the "Unknown
// error" of a short write: here the file-size limit a process may be given (EFBIG).
TEST_F(ModelDownloadTest, AWriteRefusedForAnotherReasonSaysWhy) {
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Going past the file-size limit raises SIGXFSZ, whose default action ends the process; with it
  // ignored, the write fails with EFBIG instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // A 100 KiB limit, well below the 1 MiB body.
  small.rlim_cur = 100 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  server_.enqueue(LoopbackResponse::bytes(randomBody(1024 * 1024)));
  const auto result = download(WhisperModel::small);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  // The limit and the handler are restored before any assertion, because a failing ASSERT returns
  // at once and would leave them in force for later tests.
  std::signal(SIGXFSZ, previousHandler);
  ASSERT_TRUE(result.hasError());
  // "File too large" is the system's text for EFBIG, carried into the message after the file's
  // path.
  EXPECT_EQ(result.errorMessage(), "Cannot write " + modelDir_ + "/ggml-small.bin: File too large");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(filesInModelDir(), QStringList{});
}

}  // namespace
}  // namespace tovra
