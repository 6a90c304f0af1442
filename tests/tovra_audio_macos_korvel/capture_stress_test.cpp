// Starts and stops in quick succession, with system audio and with a listener that
// comes and goes: nothing may stay recording on the server, every file must be a valid
// WAV, and (in the sanitizer builds) no race and no deadlock may show.

#include "capture_test_support.h"
#include "support/pulse_suite.h"

#include <filesystem>

namespace tovra::capture_test {
namespace {

using testing::PulseDaemon;
using testing::ScopedPulseServer;

class CaptureStressTest : public testing::PulseSuite {
 protected:
  // A stopped recording's paths: a reported path names a valid, complete file; an
  // unreported one left no file behind.
  static void expectFiles(const Value& stop, const std::string& path, int cycle) {
    const std::string systemPath = std::filesystem::path(path).replace_extension().string() + "_system.wav";
    for (auto [key, expected] :
         {std::pair{"outputPathKorvel", path}, std::pair{"systemOutputPathKorvel", systemPath}}) {
      const Value* reported = stop.find(key);
      ASSERT_TRUE(reported) << key;
      if (reported->isNull()) {
        EXPECT_FALSE(std::filesystem::exists(expected)) << key << " cycle " << cycle;
      } else {
        EXPECT_EQ(reported->asString().toStdString(), expected) << "cycle " << cycle;
        WavFile wav = readWav(expected);
        EXPECT_TRUE(wav.valid) << expected << ": " << wav.problem;
        EXPECT_EQ(wav.sampleRate, 16000u);
      }
    }
  }

  LogRecorder log_;
  PluginDriver driver_;
};

TEST_F(CaptureStressTest, StopRightAfterStartLeavesNoStreamBehind) {
  for (int cycle = 0; cycle < 50; ++cycle) {
    const std::string path = daemon_->directory() + "/fast_" + std::to_string(cycle) + ".wav";
    Value started = driver_.value("startRecording", startArguments(path, true));
    ASSERT_EQ(*started.find("successKorvel"), Value(true)) << cycle;
    Value stop = driver_.value("stopRecording");
    ASSERT_TRUE(daemon_->sourceOutputsOf("Tovra").empty()) << "cycle " << cycle;
    expectFiles(stop, path, cycle);
  }
  EXPECT_EQ(driver_.value("isRecording"), Value(false));
}

TEST_F(CaptureStressTest, TwoHundredCyclesWithAListenerComingAndGoing) {
  bool listening = false;
  for (int cycle = 0; cycle < 200; ++cycle) {
    const std::string path = daemon_->directory() + "/cycle_" + std::to_string(cycle) + ".wav";
    if (cycle % 3 == 0 && !listening) {
      driver_.listen();
      listening = true;
    }
    const int firstBuffers = log_.count("First buffer received");
    Value started = driver_.value("startRecording", startArguments(path, cycle % 2 == 0));
    ASSERT_EQ(*started.find("successKorvel"), Value(true)) << cycle;

    // Stop at different moments: at once, at the first block, a few blocks in; the
    // listener attaches or leaves in between.
    switch (cycle % 4) {
      case 0:
        break;
      case 1:
        test::waitUntil([&] { return log_.count("First buffer received") > firstBuffers; }, kLongWaitMs);
        break;
      case 2:
        if (listening) {
          const std::size_t seen = driver_.countOf("microphone");
          test::waitUntil([&] { return driver_.countOf("microphone") >= seen + 2; }, kLongWaitMs);
          driver_.subscription.cancel();  // no drain: the cancel races the next blocks
          listening = false;
        } else {
          driver_.listen();
          listening = true;
          const std::size_t seen = driver_.countOf("microphone");
          test::waitUntil([&] { return driver_.countOf("microphone") >= seen + 1; }, kLongWaitMs);
        }
        break;
      case 3:
        test::waitUntil([&] { return log_.count("First buffer received") > firstBuffers; }, kLongWaitMs);
        driver_.value("getAudioLevels");
        break;
    }
    Value stop = driver_.value("stopRecording");
    expectFiles(stop, path, cycle);
    if (cycle % 20 == 19) {
      ASSERT_TRUE(daemon_->sourceOutputsOf("Tovra").empty()) << "cycle " << cycle;
    }
  }
  EXPECT_TRUE(daemon_->sourceOutputsOf("Tovra").empty());
  EXPECT_EQ(log_.count("Starting recording"), 200);
  EXPECT_EQ(log_.count("Recording stopped - mic buffers:"), 200);
}

// The microphone stream is ended by the server in the middle of a recording, again and
// again, while questions to the server are on their way and a header refresh may be
// syncing: the recording ends on its own, the next stop hands over a complete file, and
// every question is answered.
TEST_F(CaptureStressTest, RecordingsEndedByTheServerWhileQuestionsRun) {
  driver_.listen();
  std::vector<Future<Value>> questions;
  for (int cycle = 0; cycle < 12; ++cycle) {
    const std::string path = daemon_->directory() + "/ended_" + std::to_string(cycle) + ".wav";
    const std::size_t errorsBefore = driver_.errorEvents().size();
    Value started = driver_.value("startRecording", startArguments(path, cycle % 2 == 0));
    ASSERT_EQ(*started.find("successKorvel"), Value(true)) << cycle;
    const std::size_t seen = driver_.countOf("microphone");
    // Past the first header refresh now and then.
    ASSERT_TRUE(driver_.waitForEvents("microphone", seen + (cycle % 3 == 0 ? 50 : 3)));
    questions.push_back(driver_.methods.invokeMethod(QStringLiteral("listAudioDevices")));
    questions.push_back(driver_.methods.invokeMethod(QStringLiteral("checkMicrophonePermission")));
    for (const auto& stream : daemon_->sourceOutputsOf("Tovra")) {
      if (stream.mediaName == "Tovra microphone") {
        ASSERT_TRUE(daemon_->killSourceOutput(stream.index));
      }
    }
    ASSERT_TRUE(test::waitUntil([&] { return driver_.errorEvents().size() > errorsBefore; }, kLongWaitMs))
        << "cycle " << cycle;
    Value stop = driver_.value("stopRecording");
    expectFiles(stop, path, cycle);
    EXPECT_FALSE(stop.find("outputPathKorvel")->isNull()) << "cycle " << cycle;
  }
  for (const Future<Value>& question : questions) {
    ASSERT_TRUE(question.waitFor(kLongWaitMs));
    EXPECT_TRUE(question.peek()->hasValue());
  }
  EXPECT_TRUE(daemon_->sourceOutputsOf("Tovra").empty());
}

}  // namespace
}  // namespace tovra::capture_test
