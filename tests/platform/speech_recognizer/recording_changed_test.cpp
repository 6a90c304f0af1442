// A recording that changes on disk while the recogniser reads it: it is read twice
// from one open file (once to find its pauses, once to decode), so a recording removed
// or replaced between the two passes is still transcribed in full, and one cut short
// fails saying so, naming the file, leaving the decoding processes fit for the next.
#include "platform/speech_recognizer/recognizer.h"
#include "platform/speech_recognizer/wav_reader.h"
#include "platform/speech_recognizer/worker_pool.h"
#include "support/speech_audio.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tovra::speech::SignalSource;
using tovra::speech::WavStream;
using tovra::speech::WorkerPool;

// A recording that something changes between the recogniser's two passes.
class ChangedBetweenPasses final : public SignalSource {
 public:
  ChangedBetweenPasses(WavStream& recording, std::function<void()> change)
      : recording_(recording), change_(std::move(change)) {}
  std::size_t read(std::int16_t* out, std::size_t max) override { return recording_.read(out, max); }
  void rewind() override {
    if (change_) std::exchange(change_, nullptr)();
    recording_.rewind();
  }
  std::size_t expectedSamples() const override { return recording_.expectedSamples(); }

 private:
  WavStream& recording_;
  std::function<void()> change_;
};

std::string transcribe(const std::string& path, WorkerPool& pool, const std::function<void()>& change) {
  WavStream recording(path);
  ChangedBetweenPasses signal(recording, change);
  return tovra::speech::recognize(signal, 4, {}, &pool).text;
}

TEST(RecordingChangedTest, RemovedOrReplacedItIsTranscribedInFull) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("meeting.wav").toStdString();
  const std::string other = dir.filePath("other.wav").toStdString();
  tovra::test::writeWav(path, tovra::test::joinedLibrivoxSpeech(), 16000, 1);
  WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 60s);
  const std::string whole = transcribe(path, pool, nullptr);
  ASSERT_GT(tovra::test::splitWords(whole).size(), 50u) << whole;

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"removed", [&] { fs::remove(path); }},
      {"replaced by another recording",
       [&] {
         tovra::test::writeWav(other, tovra::test::goForwardSpeech(), 16000, 1);
         fs::rename(other, path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tovra::test::writeWav(path, tovra::test::joinedLibrivoxSpeech(), 16000, 1);
    EXPECT_EQ(transcribe(path, pool, c.change), whole);
  }
}

TEST(RecordingChangedTest, CutShortItFailsSayingSoAndTheNextIsTranscribed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("meeting.wav").toStdString();
  tovra::test::writeWav(path, tovra::test::joinedLibrivoxSpeech(), 16000, 1);
  WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 60s);
  for (const double kept : {0.5, 0.0}) {
    SCOPED_TRACE(kept);
    const auto size = fs::file_size(path);
    try {
      const std::string text =
          transcribe(path, pool, [&] { fs::resize_file(path, std::uintmax_t(double(size) * kept)); });
      ADD_FAILURE() << "transcribed without complaint: " << text;
    } catch (const tovra::speech::AudioFileError& e) {
      EXPECT_EQ(std::string(e.what()), "Audio file was cut short while it was being read: " + path);
    }
    tovra::test::writeWav(path, tovra::test::joinedLibrivoxSpeech(), 16000, 1);
  }
  EXPECT_GT(tovra::test::splitWords(transcribe(path, pool, nullptr)).size(), 50u);
}

}  // namespace
