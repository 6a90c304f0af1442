// The engine through its C entry point, on real human speech.
#include "platform/speech_recognizer/speech_recognizer.h"
#include "speech_engine/transcribe_request_dto.h"
#include "support/qt_printers.h"
#include "support/speech_audio.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <thread>

namespace {

using tovra::test::goForwardSpeech;
using tovra::test::writeWav;

// Sends the body through the C entry point and copies the reply into a QByteArray before handing
// it back to std::free, because the reply belongs to the caller. A null reply, unparsable JSON or
// a non-object reply is recorded as a failure, with the raw text shown. The empty object returned
// for a null reply makes later value() lookups come back undefined instead of crashing the test.
QJsonObject call(const QByteArray& body) {
  char* reply = request(body.constData());
  EXPECT_NE(reply, nullptr);
  if (!reply) return {};
  const QByteArray text(reply);
  std::free(reply);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text.constData();
  EXPECT_TRUE(doc.isObject()) << text.constData();
  return doc.object();
}

// The request the application sends: its defaults, with the audio, the model and, for
// some cases, the number of threads.
QByteArray transcription(const QString& audio, const QString& model, int threads = 8) {
  // Only the audio path and the thread count are set; every other field keeps the request's
  // defaults. The model path is passed separately, so a case can point at a missing file or a
  // folder.
  return tovra::TranscribeRequestDto::fromTranscribeRequest({.audio = audio, .threads = threads}, model)
      .toRequestString()
      .toUtf8();
}

// Each test gets a fresh temporary directory holding an empty model file. The QTemporaryDir member
// removes the directory and everything the test wrote into it when the fixture is destroyed.
class SpeechRecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    model_ = dir_.filePath("ggml-base.bin");
    QFile model(model_);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));  // the engine needs the file, not its content
  }
  // Writes the samples as a WAV file in the test directory, 16 kHz mono unless told otherwise, and
  // returns the path to put into a request.
  QString wav(const QString& name, const std::vector<std::int16_t>& samples, int rate = 16000,
              int channels = 1) {
    const QString path = dir_.filePath(name);
    writeWav(path.toStdString(), samples, rate, channels);
    return path;
  }
  // Writes the bytes exactly as given, for files that are not valid WAV. QFile closes and flushes
  // when `f` goes out of scope, so the file is complete before the path is used.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  QTemporaryDir dir_;
  QString model_;
};

// RTLD_DEFAULT searches the symbols already loaded into the process, so this fails unless
// `request` is exported from the test binary's dynamic symbol table.
TEST(SpeechRecognizerProcessTest, EntryPointIsFoundAmongTheProcessSymbols) {
  // As the application finds it: by name, in the running process.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "request"), reinterpret_cast<void*>(&request));
}

TEST_F(SpeechRecognizerTest, VersionNamesTheEngine) {
  // A version reply carries a type and a non-empty message but no "text" key; failure replies in
  // the tests below also lack "text", so its absence is what marks a reply as not being a
  // transcript.
  const QJsonObject reply = call(R"({"@type":"getVersion"})");
  EXPECT_TRUE(reply.value("@type").isString());
  EXPECT_FALSE(reply.value("message").toString().isEmpty());
  EXPECT_FALSE(reply.contains("text"));
}

TEST_F(SpeechRecognizerTest, TranscribesHumanSpeechExactly) {
  const QJsonObject reply = call(transcription(wav("goforward.wav", goForwardSpeech()), model_));
  EXPECT_EQ(reply.value("text").toString(), "go forward ten meters");
  const QJsonArray segments = reply.value("segments").toArray();
  ASSERT_EQ(segments.size(), 1);
  const QJsonObject s = segments[0].toObject();
  EXPECT_EQ(s.value("text").toString(), "go forward ten meters");
  // 2.79 s of audio, in units of 10 ms; the speech starts after a short silence.
  EXPECT_GE(s.value("from_ts").toDouble(), 10);
  // In 10 ms units, 10 to 100 means the speech starts between 0.1 s and 1 s, and 150 to 279 means
  // it ends between 1.5 s and the 2.79 s the recording lasts.
  EXPECT_LE(s.value("from_ts").toDouble(), 100);
  EXPECT_GE(s.value("to_ts").toDouble(), 150);
  EXPECT_LE(s.value("to_ts").toDouble(), 279);
}

TEST_F(SpeechRecognizerTest, ReadsOtherRatesAndChannelCounts) {
  // 48 kHz stereo made from the 16 kHz recording (linear interpolation), the right
  // channel at half level.
  const auto speech = goForwardSpeech();
  // For k = 0, 1, 2 a frame takes the current sample plus 0, 1/3 and 2/3 of the step to the next
  // one, so each 16 kHz sample yields three frames, giving 48 kHz. The last sample repeats itself.
  // Each frame is pushed left first, then the right channel at half level, which integer division
  // rounds toward zero.
  std::vector<std::int16_t> stereo48k;
  for (std::size_t i = 0; i < speech.size(); ++i) {
    const int next = i + 1 < speech.size() ? speech[i + 1] : speech[i];
    for (int k = 0; k < 3; ++k) {
      const auto v = std::int16_t(speech[i] + (next - speech[i]) * k / 3);
      stereo48k.push_back(v);
      stereo48k.push_back(std::int16_t(v / 2));
    }
  }
  const QJsonObject reply = call(transcription(wav("stereo48k.wav", stereo48k, 48000, 2), model_));
  EXPECT_EQ(reply.value("text").toString(), "go forward ten meters");
}

TEST_F(SpeechRecognizerTest, SilenceGivesAnEmptyTranscript) {
  // 32000 zero samples are 2 s at 16 kHz. The reply must hold "text" as an empty string, not leave
  // it out, and must hold no segments.
  const QJsonObject reply =
      call(transcription(wav("silence.wav", std::vector<std::int16_t>(32000, 0)), model_));
  ASSERT_TRUE(reply.value("text").isString());
  EXPECT_EQ(reply.value("text").toString(), "");
  EXPECT_EQ(reply.value("segments").toArray().size(), 0);
}

TEST_F(SpeechRecognizerTest, FailuresAnswerWithAMessageAndNoText) {
  const QString speech = wav("goforward.wav", goForwardSpeech());
  // A directory inside the test folder serves as a model path that exists but is not a regular
  // file.
  QDir(dir_.path()).mkdir("folder");
  const QString folder = dir_.filePath("folder");
  // A hand-built RIFF/WAVE file whose format header the "audio 8-bit" case below expects to be
  // refused as not 16-bit PCM.
  QByteArray eightBit = "RIFF";
  eightBit += QByteArray::fromHex("28000000") + "WAVEfmt " +
              QByteArray::fromHex("1000000001000100803e0000803e000001000800") + "data" +
              QByteArray::fromHex("04000000") + "abcd";
  struct Case {
    const char* name;
    QByteArray body;
    QString message;
  };
  const std::vector<Case> cases{
      {"model missing", transcription(speech, dir_.filePath("ggml-tiny.bin")),
       "Model file not found: " + dir_.filePath("ggml-tiny.bin")},
      {"model is a folder", transcription(speech, folder), "Model file is not a regular file"},
      {"audio missing", transcription(dir_.filePath("none.wav"), model_),
       "Audio file not found: " + dir_.filePath("none.wav")},
      {"audio not RIFF", transcription(file("text.wav", "just some words"), model_), "not a RIFF/WAVE file"},
      {"audio 8-bit", transcription(file("u8.wav", eightBit), model_), "not 16-bit PCM"},
      {"audio empty", transcription(wav("empty.wav", {}), model_), "holds no audio"},
      {"audio at 1 Hz", transcription(wav("1hz.wav", std::vector<std::int16_t>(4000, 100), 1, 1), model_),
       "unsupported sample rate of 1 Hz"},
      {"no audio key", R"({"@type":"getTextFromWavFile","model":"x"})", "\"audio\""},
      {"no model key", QByteArray(R"({"@type":"getTextFromWavFile","audio":")") + speech.toUtf8() + "\"}",
       "\"model\""},
      {"zero in a path",
       QByteArray(R"({"@type":"getTextFromWavFile","model":")") + model_.toUtf8() +
           R"(\u0000.other","audio":")" + speech.toUtf8() + "\"}",
       "zero character"},
      {"not JSON", "{\"@type\":", "not a JSON object"},
      {"JSON array", "[1,2]", "not a JSON object"},
      {"unknown type", R"({"@type":"getTextFromMp3"})", "Unknown request type"},
  };
  // Every failure must answer with a message containing the expected fragment and with no "text"
  // key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonObject reply = call(c.body);
    EXPECT_FALSE(reply.contains("text"));
    EXPECT_TRUE(reply.value("message").toString().contains(c.message))
        << reply.value("message").toString().toStdString();
  }
  // A null body must still return a reply, freed by the caller with std::free, that carries a
  // "message" key.
  char* reply = request(nullptr);
  ASSERT_NE(reply, nullptr);
  EXPECT_NE(std::string(reply).find("\"message\""), std::string::npos);
  std::free(reply);
}

// Each request asks for one thread. Each thread writes only its own string, and both strings are
// read only after both threads are joined.
TEST_F(SpeechRecognizerTest, TwoRequestsAtOnceFromTwoThreads) {
  const QByteArray first = transcription(wav("goforward.wav", goForwardSpeech()), model_, 1);
  const QByteArray second = transcription(
      wav("something.wav", tovra::test::readRawSpeech(tovra::test::speechTestData("something.raw"))), model_,
      1);
  QString a;
  QString b;
  std::thread one([&] { a = call(first).value("text").toString(); });
  std::thread two([&] { b = call(second).value("text").toString(); });
  one.join();
  two.join();
  EXPECT_EQ(a, "go forward ten meters");
  EXPECT_EQ(b, "go somewhere and do something");
}

// The same recording is transcribed with one thread and with four. The text and the segments,
// compared as serialized JSON, must match exactly.
TEST_F(SpeechRecognizerTest, LongRecordingGivesTheSameTextOnOneThreadAndOnSeveral) {
  const QString path = wav("joined.wav", tovra::test::joinedLibrivoxSpeech());
  const QJsonObject single = call(transcription(path, model_, 1));
  const QJsonObject several = call(transcription(path, model_, 4));
  ASSERT_TRUE(single.value("text").isString());
  EXPECT_EQ(single.value("text").toString().toStdString(), several.value("text").toString().toStdString());
  EXPECT_EQ(QJsonDocument(single.value("segments").toArray()).toJson(),
            QJsonDocument(several.value("segments").toArray()).toJson())
      << "segments differ";

  // One utterance per clip, in order, and mostly the right words.
  const QJsonArray segments = single.value("segments").toArray();
  // At least five segments, each with a positive length and each starting no earlier than the
  // previous one ended; segments may touch.
  EXPECT_GE(segments.size(), 5);
  double previousEnd = 0;
  for (const auto& v : segments) {
    const QJsonObject s = v.toObject();
    EXPECT_GE(s.value("from_ts").toDouble(), previousEnd);
    EXPECT_GT(s.value("to_ts").toDouble(), s.value("from_ts").toDouble());
    previousEnd = s.value("to_ts").toDouble();
  }
  // 4100 in 10 ms units is 41 s, the latest point at which the last segment may end.
  EXPECT_LE(previousEnd, 4100);
  const double wer =
      tovra::test::wordErrorRate(tovra::test::librivoxReferenceWords(),
                                 tovra::test::splitWords(single.value("text").toString().toStdString()));
  // Word error rate is measured against the reference words of the joined clips; it must stay
  // below 0.5.
  EXPECT_LT(wer, 0.5) << single.value("text").toString().toStdString();
}

}  // namespace
