// The main road with every real part: the rendered recording page, the real capture
// plug-in recording from a private PulseAudio daemon into which the test plays human
// speech, the real speech engine, and the web service on loopback.

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "platform/providers/watch_handle.h"
#include "recording_screen_support.h"
#include "support/pulse_fixture.h"
#include "support/speech_audio.h"
#include "tovra_audio_macos_korvel/small_disk.h"
#include "tovra_audio_macos_korvel/tovra_audio_macos_korvel_plugin.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tovra::test {
namespace {

using app::TranscriptionModeKorvel;

constexpr int kTranscriptionWaitMs = 180000;

// What a view holding the credits card keeps alive: the balance, fetched again when
// something marks it stale.
class CreditsWatch : public providers::WatchHandle {
 public:
  CreditsWatch() { watch(app::creditBalanceProviderKorvel); }
};

struct WavHeader {
  bool riff = false;
  int format = 0;
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  qint64 dataBytes = 0;
};

WavHeader readWavHeader(const QByteArray& bytes) {
  WavHeader h;
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return h;
  h.riff = true;
  qsizetype at = 12;
  while (at + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(at, 4);
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    const char* body = bytes.constData() + at + 8;
    if (id == "fmt " && size >= 16) {
      h.format = qFromLittleEndian<quint16>(body);
      h.channels = qFromLittleEndian<quint16>(body + 2);
      h.sampleRate = int(qFromLittleEndian<quint32>(body + 4));
      h.bitsPerSample = qFromLittleEndian<quint16>(body + 14);
    } else if (id == "data") {
      h.dataBytes = size;
    }
    at += 8 + qsizetype(size) + (size & 1);
  }
  return h;
}

// The file holds at least the speech and the quiet after it, as 16 kHz PCM whose header
// covers all of it.
void expectWholeSpeechFile(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const QByteArray bytes = file.readAll();
  const WavHeader wav = readWavHeader(bytes);
  EXPECT_EQ(wav.sampleRate, 16000);
  EXPECT_EQ(wav.dataBytes, bytes.size() - 44) << "the header covers the whole file";
  EXPECT_GE(wav.dataBytes, qint64(2 * 16000 * 3.5));
}

// "go forward ten meters", as floats, with a second of quiet after it so that the end
// of the speech is in the file before the stop.
std::vector<float> speechToPlay() {
  std::vector<float> out;
  for (std::int16_t s : goForwardSpeech()) out.push_back(float(s) / 32768.0f);
  out.resize(out.size() + 16000, 0.0f);
  return out;
}

class RecordingEndToEndTest : public RecordingScreenFixture {
 protected:
  void SetUp() override {
    std::string error;
    daemon_ = testing::PulseDaemon::start({}, &error);
    ASSERT_TRUE(daemon_) << error;
    pulse_ = std::make_unique<testing::ScopedPulseServer>(daemon_->serverAddress());
    folders.placeModel("ggml-base.bin");
    startApp(/*scripted=*/false, /*fakePlugin=*/false);
    // As the host does at start.
    TovraAudioMacosKorvelPlugin::registerWithRegistrar(
        harness->controller()->registry().registrarForPlugin(QStringLiteral("TovraAudioMacosKorvelPlugin")));
  }
  void TearDown() override {
    closeApp();
    pulse_.reset();
    daemon_.reset();
  }

  const app::RecordingStateKorvel& state() { return container().read(app::recordingStateProviderKorvel); }

  // Presses record, waits for the recording's file, plays the speech into the
  // microphone. The recording goes on; gives its file.
  QString pressRecordAndSpeak() {
    tap("recordButton");
    EXPECT_TRUE(waitUntil([&] { return state().isRecordingKorvel; }, kWaitMs))
        << state().errorMessageKorvel.value_or("").toStdString();
    const QString path = state().currentRecordingPathKorvel.value_or(QString());
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(path); }, kWaitMs)) << path.toStdString();
    EXPECT_EQ(textOf(item("recordingStatusLabel")), "Recording");
    EXPECT_TRUE(daemon_->play(speechToPlay(), 16000, 1));
    return path;
  }

  // Records the speech on the open page and presses stop. Gives the file.
  QString recordSpeech() {
    EXPECT_TRUE(waitUntil([&] { return item("recordButton")->isEnabled(); }, kTranscriptionWaitMs))
        << textOf(item("recordingStatusLabel")).toStdString() << " "
        << state().errorMessageKorvel.value_or("").toStdString();
    const QString path = pressRecordAndSpeak();
    tap("recordButton");
    EXPECT_TRUE(waitUntil([&] { return !state().isRecordingKorvel; }, kWaitMs));
    return path;
  }

  // Opens the page, waits for the model, and records the speech without a stop.
  QString startRecordingSpeech() {
    openPage();
    EXPECT_TRUE(waitUntil([&] { return textOf(item("recordingStatusLabel")) == "Ready to record"; },
                          kTranscriptionWaitMs))
        << state().errorMessageKorvel.value_or("").toStdString();
    return pressRecordAndSpeak();
  }

  // The recording ended by itself: the screen left the recording state and says why,
  // the speech is transcribed under the partial title with the reason still shown, and
  // the file's header covers the whole file.
  void expectEndedEarlyAndTranscribed(const QString& path, const QString& why) {
    ASSERT_TRUE(waitUntil([&] { return !state().isRecordingKorvel; }, kWaitMs)) << "still recording";
    ASSERT_TRUE(waitUntil([&] { return shown(item("errorCard")); }, kWaitMs));
    EXPECT_EQ(textOf(item("errorCardText")), why);
    EXPECT_NE(textOf(item("recordingStatusLabel")), "Recording");
    EXPECT_FALSE(shown(item("elapsedTime")));
    ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptCard")) && !state().isTranscribingKorvel; },
                          kTranscriptionWaitMs))
        << state().errorMessageKorvel.value_or("").toStdString();
    EXPECT_EQ(textOf(item("transcriptTitle")), "Partial transcript (the recording stopped early)");
    EXPECT_EQ(textOf(item("transcriptText")), "go forward ten meters");
    EXPECT_EQ(textOf(item("errorCardText")), why) << "the reason stays with the transcript";
    expectWholeSpeechFile(path);
  }

  std::unique_ptr<testing::PulseDaemon> daemon_;
  std::unique_ptr<testing::ScopedPulseServer> pulse_;
};

TEST_F(RecordingEndToEndTest, LocalSpeechBecomesTheTranscript) {
  openPage();
  // Local mode loads the chosen model by itself when the page opens.
  ASSERT_TRUE(waitUntil([&] { return textOf(item("recordingStatusLabel")) == "Ready to record"; },
                        kTranscriptionWaitMs))
      << textOf(item("recordingStatusLabel")).toStdString() << " "
      << state().errorMessageKorvel.value_or("").toStdString();

  const QString path = recordSpeech();
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptCard")) || state().errorMessageKorvel; },
                        kTranscriptionWaitMs));
  ASSERT_FALSE(state().errorMessageKorvel) << state().errorMessageKorvel->toStdString();
  EXPECT_EQ(textOf(item("transcriptText")), "go forward ten meters");

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const WavHeader wav = readWavHeader(file.readAll());
  EXPECT_TRUE(wav.riff);
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.sampleRate, 16000);
  EXPECT_EQ(wav.bitsPerSample, 16);
  // At least the speech and the quiet after it.
  EXPECT_GE(wav.dataBytes, qint64(2 * 16000 * 3.5));
  EXPECT_TRUE(path.startsWith(QDir(folders.tmp()).filePath(QStringLiteral("tovra-%1/").arg(::geteuid()))))
      << path.toStdString();
}

// The sound server dies in the middle of a recording: the screen leaves the recording
// state and says why, what was recorded is transcribed as after a stop, and the next
// recording works on the server that comes back, without a restart.
TEST_F(RecordingEndToEndTest, ServerThatDiesEndsTheRecordingAndItsSpeechIsTranscribed) {
  const QString path = startRecordingSpeech();
  daemon_->kill();
  expectEndedEarlyAndTranscribed(path, "Recording stopped: the sound server closed the stream.");

  // The server is back: the next recording needs no restart.
  pulse_.reset();
  daemon_ = testing::PulseDaemon::start();
  ASSERT_TRUE(daemon_);
  pulse_ = std::make_unique<testing::ScopedPulseServer>(daemon_->serverAddress());
  const QString next = recordSpeech();
  EXPECT_NE(next, path);
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptCard")) && !state().isTranscribingKorvel; },
                        kTranscriptionWaitMs));
  EXPECT_FALSE(state().errorMessageKorvel) << state().errorMessageKorvel->toStdString();
  EXPECT_EQ(textOf(item("transcriptText")), "go forward ten meters");
}

// The microphone in use is unplugged in the middle of a recording (its module unloaded,
// as a USB headset's is). The screen leaves the recording state at once and says why,
// instead of recording on from whatever source the server would pick; what was said
// before is transcribed under the partial title, from a file whose header covers it.
TEST_F(RecordingEndToEndTest, AMicrophoneUnpluggedEndsTheRecordingAndItsSpeechIsTranscribed) {
  const auto module = daemon_->loadModule(
      "module-remap-source", "source_name=tovra_headset_mic master=tovra_test_sink.monitor channels=1");
  ASSERT_TRUE(module);
  ASSERT_TRUE(daemon_->pactl({"set-default-source", "tovra_headset_mic"}));
  const QString path = startRecordingSpeech();
  ASSERT_TRUE(daemon_->unloadModule(*module));
  expectEndedEarlyAndTranscribed(
      path,
      "Recording stopped: the microphone was disconnected. Only the part recorded until then was saved.");
  EXPECT_TRUE(daemon_->sourceOutputsOf("Tovra").empty()) << "nothing of ours records on";
}

// The microphone in use is suspended in the middle of a recording (by the user, or by
// the server for another session): it stays there but gives no sound. The screen leaves
// the recording state at once and says why, instead of the clock running on over
// nothing; what was said before is transcribed under the partial title.
TEST_F(RecordingEndToEndTest, AMicrophoneSuspendedEndsTheRecordingAndItsSpeechIsTranscribed) {
  const QString path = startRecordingSpeech();
  ASSERT_TRUE(daemon_->pactl({"suspend-source", testing::PulseDaemon::kMicrophoneName, "1"}));
  expectEndedEarlyAndTranscribed(
      path,
      "Recording stopped: the microphone was suspended and gave no more sound. Only "
      "the part recorded until then was saved.");
  EXPECT_TRUE(daemon_->sourceOutputsOf("Tovra").empty()) << "nothing of ours is left on the source";
  ASSERT_TRUE(daemon_->pactl({"suspend-source", testing::PulseDaemon::kMicrophoneName, "0"}));
}

// The recordings' folder is on a small file system. It fills up in the middle of a
// recording: the screen leaves the recording state at once and says why, the file keeps
// what was written with a header that covers it, and its transcript is marked as
// partial. The disk is then full, and the next press of record fails with the reason,
// without leaving an empty file.
TEST_F(RecordingEndToEndTest, ADiskThatFillsUpEndsTheRecordingAndAFullOneRefusesTheStart) {
  const QString folder = QDir(folders.tmp()).filePath(QStringLiteral("tovra-%1").arg(::geteuid()));
  // About five seconds of 16 kHz audio.
  capture_test::SmallDisk disk(160 * 1024, folder.toStdString());
  if (!disk.mounted()) GTEST_SKIP() << disk.problem();
  const QString path = startRecordingSpeech();
  expectEndedEarlyAndTranscribed(
      path, "Recording stopped: the disk is full. Only the part recorded until then was saved.");

  // Now full: the start is refused with the reason, and leaves no file.
  tap("recordButton");
  ASSERT_TRUE(waitUntil(
      [&] { return textOf(item("errorCardText")).startsWith("Failed to start recording: The disk is full"); },
      kWaitMs))
      << textOf(item("errorCardText")).toStdString();
  EXPECT_FALSE(state().isRecordingKorvel);
  EXPECT_EQ(textOf(item("recordingStatusLabel")), "Ready to record");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

// The recording's file loses its name while it records: its folder is removed (a
// temporary-files cleaner, a person tidying /tmp), the file is deleted, or the folder
// is replaced by a symbolic link. The recording goes on, is saved again with
// everything it holds, is transcribed whole, and the screen says what happened and
// where the recording now is. The next recording makes the folder again, or refuses a
// folder that is a link with the reason.
TEST_F(RecordingEndToEndTest, ARecordingWhoseFileLosesItsNameIsSavedAgainAndTranscribed) {
  struct Outcome {
    QString message;
    QString savedAt;
  };
  const QString removed =
      "The recordings folder was removed during the recording. The recording was saved again at ";
  const QString deleted =
      "The recording file was deleted during the recording. The recording was saved again at ";
  // As a cleaner removes a folder: its files, then itself. A save that comes in between
  // finds the folder still there and the file deleted, and keeps the folder.
  auto removeFolder = [&](const QString& path) -> Outcome {
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& name : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + "/" + name);
    if (!QDir().rmdir(folder)) return {deleted + path + ".", path};
    return {removed + path + ".", path};
  };
  struct Case {
    const char* name;
    std::function<Outcome(const QString& path)> mishap;
  };
  const std::vector<Case> cases = {
      {"the folder is removed", removeFolder},
      {"the file is deleted",
       [&](const QString& path) -> Outcome {
         QFile::remove(path);
         return {deleted + path + ".", path};
       }},
      {"the folder becomes a symbolic link",
       [&](const QString& path) -> Outcome {
         const QString folder = QFileInfo(path).absolutePath();
         const QString elsewhere = folders.tmp() + "/elsewhere";
         QDir().mkpath(elsewhere);
         const Outcome outcome = removeFolder(path);
         if (outcome.savedAt != path || !outcome.message.startsWith(removed) ||
             !QFile::link(elsewhere, folder))
           return outcome;
         const QString savedAt = folder + "-1/" + QFileInfo(path).fileName();
         return {removed + savedAt + ".", savedAt};
       }},
  };
  openPage();
  ASSERT_TRUE(waitUntil([&] { return textOf(item("recordingStatusLabel")) == "Ready to record"; },
                        kTranscriptionWaitMs))
      << state().errorMessageKorvel.value_or("").toStdString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(waitUntil([&] { return item("recordButton")->isEnabled(); }, kTranscriptionWaitMs));
    tap("recordButton");
    ASSERT_TRUE(waitUntil([&] { return state().isRecordingKorvel; }, kWaitMs))
        << state().errorMessageKorvel.value_or("").toStdString();
    const QString path = state().currentRecordingPathKorvel.value_or(QString());
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    auto playback = daemon_->startPlaying(speechToPlay(), 16000, 1);
    ASSERT_TRUE(playback);
    // A moment into the speech.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() > 44 + 2 * 16000; }, kWaitMs));
    const Outcome outcome = c.mishap(path);
    ASSERT_TRUE(waitUntil([&] { return playback->finished(); }, kTranscriptionWaitMs));
    EXPECT_EQ(textOf(item("recordingStatusLabel")), "Recording");
    tap("recordButton");
    ASSERT_TRUE(waitUntil([&] { return !state().isRecordingKorvel; }, kWaitMs));

    ASSERT_TRUE(waitUntil([&] { return shown(item("errorCard")); }, kWaitMs)) << "nothing said";
    EXPECT_EQ(textOf(item("errorCardText")), outcome.message);
    ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptCard")) && !state().isTranscribingKorvel; },
                          kTranscriptionWaitMs))
        << state().errorMessageKorvel.value_or("").toStdString();
    EXPECT_EQ(textOf(item("transcriptTitle")), "Transcript") << "the recording is whole";
    EXPECT_EQ(textOf(item("transcriptText")), "go forward ten meters");
    EXPECT_EQ(textOf(item("errorCardText")), outcome.message) << "the message stays with the transcript";
    EXPECT_EQ(state().currentRecordingPathKorvel, std::optional<QString>(outcome.savedAt));
    expectWholeSpeechFile(outcome.savedAt);
    EXPECT_EQ(QFileInfo(QFileInfo(outcome.savedAt).absolutePath()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions())
        << "a folder made again is private";
  }

  // A folder that is a link is refused with the reason; otherwise the next recording
  // needs nothing done by hand.
  const QString folder = QDir(folders.tmp()).filePath(QStringLiteral("tovra-%1").arg(::geteuid()));
  if (QFileInfo(folder).isSymLink()) {
    tap("recordButton");
    ASSERT_TRUE(
        waitUntil([&] { return textOf(item("errorCardText")).contains("it is a symbolic link"); }, kWaitMs))
        << textOf(item("errorCardText")).toStdString();
    EXPECT_FALSE(state().isRecordingKorvel);
    QFile::remove(folder);
  }
  const QString next = recordSpeech();
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptCard")) && !state().isTranscribingKorvel; },
                        kTranscriptionWaitMs));
  EXPECT_FALSE(state().errorMessageKorvel) << state().errorMessageKorvel->toStdString();
  EXPECT_EQ(textOf(item("transcriptText")), "go forward ten meters");
  EXPECT_TRUE(QFileInfo::exists(next));
}

TEST_F(RecordingEndToEndTest, CloudUploadsTheRecordingAndSpendsCreditsOnlyOnSuccess) {
  signIn();
  setMode(TranscriptionModeKorvel::cloud);
  CreditsWatch credits;
  ASSERT_TRUE(waitUntil(
      [&] {
        return service.count(kCreditsPath) >= 1 &&
               !container().read(app::creditBalanceProviderKorvel).isLoading;
      },
      kWaitMs));
  const int fetched = service.count(kCreditsPath);
  service.answer("POST", kCloudPath, ServiceFixture::transcript("Go forward ten meters."));
  openPage();

  const QString path = recordSpeech();
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptCard")) || state().errorMessageKorvel; },
                        kTranscriptionWaitMs));
  ASSERT_FALSE(state().errorMessageKorvel) << state().errorMessageKorvel->toStdString();
  EXPECT_EQ(textOf(item("transcriptText")), "Go forward ten meters.");
  ASSERT_EQ(service.count(kCloudPath), 1);
  const LoopbackRequest upload = service.requestsTo(kCloudPath).back();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto audio = upload.part("audio");
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->data, file.readAll());
  EXPECT_EQ(audio->fileName, QFileInfo(path).fileName().toUtf8());
  EXPECT_EQ(upload.partNames(), QList<QByteArray>{"audio"}) << "detection on: no language";
  EXPECT_TRUE(waitUntil([&] { return service.count(kCreditsPath) == fetched + 1; }, kWaitMs));

  // The next recording is refused for want of credits: nothing is spent.
  container().notifier(app::autoDetectLanguageProviderKorvel)->set(false);
  container().notifier(app::transcriptionLanguageProviderKorvel)->set("de");
  service.answer("POST", kCloudPath, answers::failure(402, "Payment required"));
  recordSpeech();
  ASSERT_TRUE(waitUntil([&] { return shown(item("errorCard")); }, kTranscriptionWaitMs));
  EXPECT_EQ(textOf(item("errorCardText")),
            "Transcription failed: Exception: Insufficient credits. Please purchase more credits.");
  const LoopbackRequest refused = service.requestsTo(kCloudPath).back();
  ASSERT_TRUE(refused.part("language"));
  EXPECT_EQ(refused.part("language")->data, "de");
  ASSERT_TRUE(waitForPostedWork());
  ASSERT_TRUE(
      waitUntil([&] { return service.server.answeredCount() == service.server.requestCount(); }, kWaitMs));
  EXPECT_EQ(service.count(kCreditsPath), fetched + 1);
}

}  // namespace
}  // namespace tovra::test
