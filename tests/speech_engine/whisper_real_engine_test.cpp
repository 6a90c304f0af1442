// The binding and the real engine in one process, linked as the host links them.
#include "speech_engine/whisper.h"
#include "support/qt_printers.h"
#include "support/speech_audio.h"
#include "whisper_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Adds two things to the private data folder: an empty file under the base model's name, and a
// recording of speech to transcribe.
class WhisperRealEngineTest : public ModelDirectoryTest {
 protected:
  void SetUp() override {
    ModelDirectoryTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(modelDir_));
    QFile model(modelDir_ + "/ggml-base.bin");
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    audio_ = home_.filePath("goforward.wav");
    // Written at 16000 samples a second, one channel.
    test::writeWav(audio_.toStdString(), test::goForwardSpeech(), 16000, 1);
  }

  template <typename T>
  Result<T> await(const Future<T>& future) {
    // Allows the engine up to 120 seconds to answer.
    EXPECT_TRUE(future.waitFor(120000));
    return *future.peek();
  }

  QString audio_;
};

TEST_F(WhisperRealEngineTest, EntryPointResolvesInsideTheProcess) {
  // Passes only when a symbol named request is already loaded in this process, looked up across
  // every globally loaded object.
  EXPECT_NE(dlsym(RTLD_DEFAULT, "request"), nullptr);
}

TEST_F(WhisperRealEngineTest, VersionProbeAnswers) {
  const auto result = await(Whisper(WhisperModel::base, modelBaseAddress()).getVersion());
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  EXPECT_FALSE(result.value().isEmpty());
}

TEST_F(WhisperRealEngineTest, TranscribesSpeechOnAWorkerThread) {
  const auto result = await(Whisper(WhisperModel::base, modelBaseAddress()).transcribe({.audio = audio_}));
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  EXPECT_EQ(result.value().text(), "go forward ten meters");
  ASSERT_TRUE(result.value().segments().has_value());
  ASSERT_EQ(result.value().segments()->size(), 1);
  const auto& segment = result.value().segments()->front();
  // Loose bounds: the spoken words must start between 0.1 and 1 s into the file and end between
  // 1.5 and 2.79 s.
  EXPECT_GE(segment.fromTs(), 100ms);
  EXPECT_LE(segment.fromTs(), 1000ms);
  EXPECT_GE(segment.toTs(), 1500ms);
  EXPECT_LE(segment.toTs(), 2790ms);
}

TEST_F(WhisperRealEngineTest, EngineFailuresReachTheCallerAsExceptionTexts) {
  const QString missing = home_.filePath("missing.wav");
  const auto result = await(Whisper(WhisperModel::base, modelBaseAddress()).transcribe({.audio = missing}));
  ASSERT_TRUE(result.hasError());
  // The engine's failure text arrives with the same Exception: prefix that WhisperException::what
  // puts before its message.
  EXPECT_EQ(result.errorMessage(), "Exception: Audio file not found: " + missing);
}

}  // namespace
}  // namespace tovra
