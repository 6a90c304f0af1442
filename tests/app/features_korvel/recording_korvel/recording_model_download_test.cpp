// The recording page while the local model downloads, with the real notifier, the real
// download from a model repository on loopback and a stand-in speech engine: a
// repository that stops sending, and a disk that fills up, end the load with a message
// and the Load button, and Load then makes Start usable.

#include "fake_speech_engine.h"
#include "recording_screen_support.h"
#include "speech_engine/whisper_model.h"
#include "tovra_audio_macos_korvel/small_disk.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tovra::test {
namespace {

using namespace std::chrono_literals;

class RecordingModelDownloadTest : public RecordingScreenFixture {
 protected:
  void SetUp() override {
    fake_speech::reset();
    previousBase_ = modelBaseAddress();
    previousLimit_ = modelDownloadStallLimit();
    setModelBaseAddress(service.server.baseUrl().toString() + "/models");
    setModelDownloadStallLimit(500ms);
    startApp(/*scripted=*/false);
  }
  void TearDown() override {
    closeApp();
    setModelBaseAddress(previousBase_);
    setModelDownloadStallLimit(previousLimit_);
  }

  const app::RecordingStateKorvel& state() { return container().read(app::recordingStateProviderKorvel); }

  // The load has ended with an error starting with `failure`, shown with Load and a
  // disabled Start.
  void expectFailedLoad(const QString& failure) {
    EXPECT_TRUE(waitUntil([&] { return shown(item("errorCard")); }, kWaitMs))
        << textOf(item("recordingStatusLabel")).toStdString();
    EXPECT_TRUE(textOf(item("errorCardText")).startsWith(failure))
        << textOf(item("errorCardText")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return shown(item("loadModelButton")); }, kWaitMs));
    EXPECT_EQ(textOf(item("recordingStatusLabel")), "Model not ready");
    EXPECT_FALSE(item("recordButton")->isEnabled());
  }

  // Load, with the repository answering in full this time: Start becomes usable and
  // starts a recording.
  void loadAgainThenStart(const QString& modelFolder) {
    service.answer("GET", "/models/ggml-base.bin", LoopbackResponse::bytes(QByteArray(300 * 1024, 'm')));
    tap("loadModelButton");
    EXPECT_TRUE(waitUntil([&] { return item("recordButton")->isEnabled(); }, kWaitMs))
        << textOf(item("recordingStatusLabel")).toStdString() << " "
        << state().errorMessageKorvel.value_or("").toStdString();
    EXPECT_EQ(textOf(item("recordingStatusLabel")), "Ready to record");
    EXPECT_FALSE(shown(item("loadModelButton")));
    EXPECT_EQ(QDir(modelFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"ggml-base.bin"});
    tap("recordButton");
    EXPECT_TRUE(waitUntil([&] { return state().isRecordingKorvel; }, kWaitMs))
        << state().errorMessageKorvel.value_or("").toStdString();
    EXPECT_EQ(plugin->count("startRecording"), 1);
  }

 private:
  QString previousBase_;
  std::chrono::milliseconds previousLimit_{};
};

TEST_F(RecordingModelDownloadTest, AStalledDownloadEndsWithLoadAndLoadMakesStartUsable) {
  // Part of the model, then nothing more, the connection kept open.
  service.answer("GET", "/models/ggml-base.bin",
                 LoopbackResponse::bytes(QByteArray(300 * 1024, 'm')).stallAfter(100 * 1024));
  openPage();
  expectFailedLoad("Failed to load model: Model download stalled: no data for 0.5 s from ");
  EXPECT_EQ(QDir(folders.modelDir).entryList(QDir::Files | QDir::Hidden), QStringList{});

  loadAgainThenStart(folders.modelDir);
}

TEST_F(RecordingModelDownloadTest, ADiskThatFillsDuringTheDownloadIsNamed) {
  const capture_test::SmallDisk disk(1024 * 1024, (folders.modelDir + "-disk").toStdString());
  if (!disk.mounted()) GTEST_SKIP() << disk.problem();
  // The model folder is on the small disk, which has room for part of the model only.
  ASSERT_TRUE(QDir().rmdir(folders.modelDir));
  ASSERT_TRUE(QFile::link(QString::fromStdString(disk.path()), folders.modelDir));
  ASSERT_TRUE(disk.fill(64 * 1024));
  service.answer("GET", "/models/ggml-base.bin", LoopbackResponse::bytes(QByteArray(300 * 1024, 'm')));
  openPage();
  expectFailedLoad("Failed to load model: The disk is full: there is no room for the model in " +
                   folders.modelDir + " (No space left on device)");
  EXPECT_EQ(QDir(folders.modelDir).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});

  // Room is made; Load is enough.
  disk.empty();
  loadAgainThenStart(folders.modelDir);
}

}  // namespace
}  // namespace tovra::test
