// The recording notifier with its real neighbours: the capture client over a real
// messenger to a scripted plug-in, the speech binding over a stand-in engine in this
// executable, the web-service client against a loopback service.

#include "app/features_korvel/recording_korvel/recording_directory_korvel.h"
#include "app/features_korvel/recording_korvel/recording_meters_korvel.h"
#include "app/features_korvel/recording_korvel/recording_screen_controller_korvel.h"
#include "fake_speech_engine.h"
#include "recording_rules_probe.h"
#include "recording_test_support.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace tovra::test {
namespace {

using app::RecordingChangesKorvel;
using app::RecordingNotifierKorvel;
using app::RecordingStateKorvel;
using app::TranscriptionModeKorvel;
using channels::Value;
using std::chrono::microseconds;
using std::chrono::seconds;

// The capture category's debug lines written while it lives; turnedOn turns them on as
// a user does.
class DebugLines {
 public:
  // Empties the shared line store first, so a test sees only the lines written during its own
  // lifetime. With turnedOn false the filter rules are left alone, and the handler still goes in,
  // so any capture debug line that gets through by default is caught and the test can fail on it.
  explicit DebugLines(bool turnedOn = true) {
    lines().clear();
    if (turnedOn) QLoggingCategory::setFilterRules(QStringLiteral("tovra.capture.debug=true"));
    // The lambda captures nothing, so it converts to the plain function pointer that
    // qInstallMessageHandler takes; that is why the lines sit in a function-local static and not
    // in a member. Messages are not passed on to previous_, so nothing else is printed while this
    // object lives.
    previous_ =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          // context.category is a C string; comparing it with a QLatin1String compares the text
          // and not the pointer. Only debug messages of exactly this category are kept.
          if (type == QtDebugMsg && context.category == QLatin1String("tovra.capture"))
            lines().push_back(text);
        });
  }
  // Puts back the handler that was active before the constructor ran. Setting empty rules returns
  // the debug category to its default state, so turning it on does not carry over into the next
  // test.
  ~DebugLines() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  // A function-local static, so the capture-free handler can reach it without any instance. Lines
  // from every DebugLines object pile up here until the next constructor clears them.
  static std::vector<QString>& lines() {
    static std::vector<QString> all;
    return all;
  }
  // Gives the event numbers of the level lines in the order they were logged. A line that begins
  // "[TovraAudio] Audio event #51 " gives 51. A line without that prefix adds nothing.
  std::vector<int> levelEventNumbers() const {
    std::vector<int> numbers;
    // Anchored at the start, and the space after the digits is required, so the whole number is
    // captured and a line with this text further along does not match.
    static const QRegularExpression pattern(QStringLiteral("^\\[TovraAudio\\] Audio event #(\\d+) "));
    for (const QString& line : lines()) {
      const auto m = pattern.match(line);
      if (m.hasMatch()) numbers.push_back(m.captured(1).toInt());
    }
    return numbers;
  }

 private:
  // Restored by the destructor. If it is null, installing it brings back Qt's default handler.
  QtMessageHandler previous_ = nullptr;
};

// Builds a provider container in which the plug-in messenger, the recording clock and the
// preference store are replaced by the fixture's own objects. Each test can then script the
// plug-in, move time by hand and keep preferences in memory while the notifier runs unchanged.
class RecordingNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_speech::reset();
    // Starts from the service's overrides, which point the web client at the loopback service, and
    // adds three of its own to that list.
    auto overrides = service.overrides();
    // The notifier sends through the application end of the pair, and the scripted plug-in below
    // answers on the other end.
    overrides.push_back(app::audioPluginMessengerProviderKorvel.overrideWithValue(pair.applicationEnd()));
    // Converting the fixture's shared pointer gives the container shared ownership of the same
    // HandClock, so the test's advance() calls drive the clock that the notifier reads.
    overrides.push_back(app::recordingClockProviderKorvel.overrideWithValue(
        std::shared_ptr<app::RecordingClockKorvel>(clock)));
    overrides.push_back(app::preferenceStoreProviderKorvel.overrideWithValue(
        std::shared_ptr<app::PreferenceStoreKorvel>(prefs)));
    // Built only once the overrides list is complete. The container holds the notifier, so
    // resetting it in TearDown disposes the notifier.
    container = std::make_unique<providers::ProviderContainer>(overrides);
    // Copies every published state into history. Tests count these copies to prove that something
    // published nothing, and search them for passing states such as "Preparing to record...",
    // which is gone by the time a future ends.
    watching = container->listen(app::recordingStateProviderKorvel, [this] { history.push_back(state()); });
  }
  void TearDown() override {
    // Closed before the container goes, so the callback is no longer attached while the container
    // and its notifier are torn down.
    watching.close();
    container.reset();
  }

  // The recording clock's timer is running.
  bool clockRunning() {
    // True if any QTimer child of the notifier is active.
    const auto timers = notifier()->findChildren<QTimer*>();
    return std::any_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); });
  }
  // What this thread had to do is done, and the service has answered all it was asked.
  bool requestsSettled() {
    // First runs whatever work is queued on this thread, then waits until the loopback server has
    // answered every request it got. After that, a request count cannot still grow from a call
    // that was in flight, such as a refetch of the credits.
    return waitForPostedWork() &&
           waitUntil([&] { return service.server.answeredCount() == service.server.requestCount(); },
                     kWaitMs);
  }
  std::shared_ptr<RecordingNotifierKorvel> notifier() {
    return container->notifier(app::recordingStateProviderKorvel);
  }
  const RecordingStateKorvel& state() { return container->read(app::recordingStateProviderKorvel); }

  // ASSERT inside a void helper returns only from the helper and not from the test. After a
  // timeout the test goes on and fails on its next checks.
  template <typename T>
  static void await(const Future<T>& future) {
    ASSERT_TRUE(future.waitFor(kWaitMs)) << "still running";
  }
  void setMode(TranscriptionModeKorvel mode) {
    await(container->notifier(app::transcriptionModeProviderKorvel)->setModeKorvel(mode));
  }
  // The bare read makes the container build the auth provider before the wait starts polling it
  // for the signed-in state.
  void signIn() {
    service.signIn();
    container->read(app::authProviderKorvel);
    ASSERT_TRUE(waitUntil([&] { return container->read(app::authProviderKorvel).isSignedIn(); }, kWaitMs));
  }
  void loadModel() {
    // The model file has to be in place before the load, or the load would try to download it.
    folders.placeModel("ggml-base.bin");
    await(notifier()->loadWhisperModelKorvel("ggml-base.bin"));
    ASSERT_TRUE(state().isModelLoadedKorvel) << state().errorMessageKorvel.value_or("").toStdString();
  }
  void startRecording() {
    await(notifier()->startRecordingKorvel());
    ASSERT_TRUE(state().isRecordingKorvel) << state().errorMessageKorvel.value_or("").toStdString();
  }
  // Stops with the plug-in handing back path.
  void stopWith(const Value& path) {
    // The answer has to be set before the stop is sent, because the stop's request is what the
    // plug-in answers.
    plugin.answer("stopRecording", Value::map({{"outputPathKorvel", path}}));
    await(notifier()->stopRecordingKorvel());
  }
  // Prints "<absent>" for a missing message, so a failure output tells it apart from an empty
  // string.
  static std::string text(const std::optional<QString>& s) { return s ? s->toStdString() : "<absent>"; }

  PrivateFolders folders;
  std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
  // Declared before plugin because the plugin is built from pair.pluginEnd(), and members are
  // constructed in the order they are declared.
  channels::MessengerPair pair;
  FakeCapturePlugin plugin{pair.pluginEnd()};
  RecordingService service;
  // Shared with the container through the override, so preferences live only in memory for this
  // test.
  std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
  std::unique_ptr<providers::ProviderContainer> container;
  providers::Subscription watching;
  // Filled by the subscription in SetUp, one entry for each state the provider publishes.
  std::vector<RecordingStateKorvel> history;
};

// --- the record ------------------------------------------------------------------

TEST(RecordingStateTest, CopyKeepsReplacesAndClears) {
  // Each optional field is set, so every case can show whether copyWithKorvel kept, replaced or
  // emptied it.
  RecordingStateKorvel full;
  full.transcriptKorvel = "old transcript";
  full.errorMessageKorvel = "old error";
  full.statusMessageKorvel = "old status";
  full.currentRecordingPathKorvel = "/tmp/a.wav";
  full.micLevelKorvel = 0.5;

  struct Case {
    const char* name;
    RecordingChangesKorvel changes;
    std::function<void(const RecordingStateKorvel&)> check;
  };
  // The rules shown by these cases: an empty change set keeps everything, a given value replaces
  // only its own field, a clear flag empties its field, and a clear flag beats a value given for
  // the same field.
  const std::vector<Case> cases = {
      {"nothing given keeps everything", {}, [&](const auto& s) { EXPECT_EQ(s, full); }},
      {"a value replaces its field only",
       {.micLevelKorvel = 0.25},
       [&](const auto& s) {
         EXPECT_EQ(s.micLevelKorvel, 0.25);
         EXPECT_EQ(s.transcriptKorvel, full.transcriptKorvel);
         EXPECT_EQ(s.errorMessageKorvel, full.errorMessageKorvel);
       }},
      {"flags empty their fields",
       {.clearErrorKorvel = true, .clearStatusKorvel = true, .clearTranscriptKorvel = true},
       [&](const auto& s) {
         EXPECT_FALSE(s.errorMessageKorvel);
         EXPECT_FALSE(s.statusMessageKorvel);
         EXPECT_FALSE(s.transcriptKorvel);
         EXPECT_EQ(s.currentRecordingPathKorvel, full.currentRecordingPathKorvel);
       }},
      {"a flag wins over a value for the same field",
       {.errorMessageKorvel = QString("new"),
        .statusMessageKorvel = QString("new"),
        .clearErrorKorvel = true},
       [&](const auto& s) {
         // clearErrorKorvel beats the new error text, but the status text, which has no flag set,
         // still takes its new value.
         EXPECT_FALSE(s.errorMessageKorvel);
         EXPECT_EQ(s.statusMessageKorvel, QString("new"));
       }},
      {"the path can be replaced",
       {.currentRecordingPathKorvel = QString("/tmp/b.wav")},
       [&](const auto& s) { EXPECT_EQ(s.currentRecordingPathKorvel, QString("/tmp/b.wav")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case applies its changes to the same fully populated record.
    c.check(full.copyWithKorvel(c.changes));
  }
}

TEST(RecordingStateTest, ModelKeysMapToModels) {
  // The exact lower-case file names map to their models. "ggml-large-v3.bin" gives largeV1. An
  // unknown key, a key in different case and the empty key all fall back to base.
  const std::vector<std::pair<QString, WhisperModel>> table = {
      {"ggml-tiny.bin", WhisperModel::tiny},        {"ggml-base.bin", WhisperModel::base},
      {"ggml-small.bin", WhisperModel::small},      {"ggml-medium.bin", WhisperModel::medium},
      {"ggml-large-v3.bin", WhisperModel::largeV1}, {"whisper-large-v3", WhisperModel::base},
      {"GGML-TINY.BIN", WhisperModel::base},        {"", WhisperModel::base},
  };
  for (const auto& [key, model] : table) {
    EXPECT_EQ(app::RecordingRulesProbe::modelOf(key), model) << key.toStdString();
  }
}

// The level is three times the root mean square of the block, clamped to 0..1.
TEST(RecordingStateTest, LevelIsThreeTimesTheRmsClamped) {
  const float third = 1.0f / 3.0f;
  struct Case {
    const char* name;
    QList<float> samples;
    double level;
  };
  // Worked values: {0.1,-0.1,...} has an RMS of 0.1, so 0.3. {0, 0.2} has a mean square of 0.02,
  // so 3·√0.02 ≈ 0.424. An RMS of one third gives exactly 1. An RMS of 0.9 gives 2.7, clamped to
  // 1. An empty block, and a block holding a NaN, give 0.
  const std::vector<Case> cases = {
      {"no samples", {}, 0.0},
      {"silence", {0, 0, 0, 0}, 0.0},
      {"constant 0.1", {0.1f, -0.1f, 0.1f, -0.1f}, 0.3},
      {"RMS of exactly a third", {third, -third}, 1.0},
      {"loud", {0.9f, -0.9f}, 1.0},
      {"mixed", {0.0f, 0.2f}, 3.0 * std::sqrt(0.02)},
      {"not a number", {std::nanf(""), 0.1f}, 0.0},
  };
  for (const Case& c : cases) {
    // A tolerance is needed because the samples are floats and the expected values are doubles.
    EXPECT_NEAR(RecordingNotifierKorvel::levelOfKorvel(c.samples), c.level, 1e-6) << c.name;
  }
}

// --- the recording folder --------------------------------------------------------

TEST(RecordingDirectoryTest, PrivateFolderIsMadeAndNarrowed) {
  // QTemporaryDir removes itself and everything under it when the test ends.
  QTemporaryDir base;
  const QString path = app::privateRecordingDirectoryKorvel(base.path());
  // The folder's name carries the effective user id, so different users on one machine get
  // different folders under the same base.
  EXPECT_EQ(path, base.filePath(QStringLiteral("tovra-%1").arg(::geteuid())));
  // lstat and not stat, so a symbolic link at the path would be seen as a link and not followed.
  struct stat info {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The 07777 mask keeps the setuid, setgid and sticky bits as well, so exactly rwx for the owner
  // and nothing else passes.
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  // Found again later with wider rights (an old run, a umask): ours, so narrowed.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
  // A second call with the same base finds the folder it made, returns the same path and narrows
  // the rights from 0755 back to 0700.
  EXPECT_EQ(app::privateRecordingDirectoryKorvel(base.path()), path);
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(RecordingDirectoryTest, RefusesWhatIsNotOurOwnFolder) {
  struct Case {
    const char* name;
    std::function<void(const QString& path, const QString& elsewhere)> plant;
    const char* reason;
  };
  // Each case puts something other than a private folder at the expected path, and names a word
  // the refusal's message must contain.
  const std::vector<Case> cases = {
      {"a symbolic link to another folder",
       [](const QString& path, const QString& elsewhere) {
         // symlink(target, linkPath): the expected folder path becomes a link to the other
         // temporary folder.
         ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()),
                   0);
       },
       "symbolic link"},
      {"a dangling symbolic link",
       [](const QString& path, const QString& elsewhere) {
         // The link's target does not exist, so only an lstat-style check sees it. A plain
         // existence check would find nothing there.
         ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + "/gone").constData(),
                             QFile::encodeName(path).constData()),
                   0);
       },
       "symbolic link"},
      {"a plain file",
       [](const QString& path, const QString&) {
         // Opening for writing creates an empty file, which is closed when f leaves scope at the
         // end of the lambda.
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       },
       "not a folder"},
  };
  // Fresh base and target folders for every case, so nothing planted by one case is still there in
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    const QString path = base.filePath(QStringLiteral("tovra-%1").arg(::geteuid()));
    c.plant(path, elsewhere.path());
    // Returning at all counts as acceptance. A thrown exception of any other type is not caught
    // here and fails the test.
    try {
      app::privateRecordingDirectoryKorvel(base.path());
      ADD_FAILURE() << "accepted";
    } catch (const app::RecordingDirectoryErrorKorvel& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.reason));
    }
    // The target folder has to stay empty. This shows the function created nothing through the
    // link before it refused.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "wrote through the link";
  }
}

TEST(RecordingDirectoryTest, RefusesAFolderOfAnotherUser) {
  // Only root can hand a folder to another owner with chown.
  if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
  QTemporaryDir base;
  const QString path = base.filePath(QStringLiteral("tovra-%1").arg(::geteuid()));
  ASSERT_TRUE(QDir().mkdir(path));
  // The test runs only as root, so this owner differs from the effective user id, and the folder
  // belongs to someone else.
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  EXPECT_THROW(app::privateRecordingDirectoryKorvel(base.path()), app::RecordingDirectoryErrorKorvel);
}

// --- model load ------------------------------------------------------------------

TEST_F(RecordingNotifierTest, ModelLoadShowsProgressThenLoaded) {
  folders.placeModel("ggml-base.bin");
  // The flags are checked right after the call and before await, so loading and its status have to
  // be published synchronously, before the future ends.
  const auto done = notifier()->loadWhisperModelKorvel("ggml-base.bin");
  EXPECT_TRUE(state().isModelLoadingKorvel);
  EXPECT_EQ(state().statusMessageKorvel, QString("Loading ggml-base.bin model..."));
  await(done);
  EXPECT_TRUE(state().isModelLoadedKorvel);
  EXPECT_FALSE(state().isModelLoadingKorvel);
  EXPECT_FALSE(state().statusMessageKorvel);
  EXPECT_FALSE(state().errorMessageKorvel);
  // A load sends the engine exactly one request, a version query, and nothing else.
  ASSERT_EQ(fake_speech::requests().size(), 1u);
  EXPECT_EQ(fake_speech::requests()[0].value("@type").toString(), "getVersion");
}

TEST_F(RecordingNotifierTest, ModelLoadOutcomes) {
  folders.placeModel("ggml-base.bin");
  // An empty version text is an engine without a usable model.
  fake_speech::setVersionReply(R"({"@type":"getVersion","message":""})");
  // An empty version text gives neither a loaded flag nor an error: the load ends quietly as not
  // loaded.
  await(notifier()->loadWhisperModelKorvel("ggml-base.bin"));
  EXPECT_FALSE(state().isModelLoadedKorvel);
  EXPECT_FALSE(state().errorMessageKorvel);

  fake_speech::setVersionReply(R"({"@type":"getVersion","message":"fake 2"})");
  await(notifier()->loadWhisperModelKorvel("ggml-base.bin"));
  EXPECT_TRUE(state().isModelLoadedKorvel);

  // A failed load keeps the earlier loaded flag.
  fake_speech::setVersionReply("not json");
  // A reply that is not JSON ends the load with an error, and isModelLoadedKorvel keeps the true
  // it got from the load before.
  await(notifier()->loadWhisperModelKorvel("ggml-base.bin"));
  EXPECT_TRUE(state().isModelLoadedKorvel);
  EXPECT_FALSE(state().isModelLoadingKorvel);
  EXPECT_FALSE(state().statusMessageKorvel);
  ASSERT_TRUE(state().errorMessageKorvel);
  EXPECT_TRUE(state().errorMessageKorvel->startsWith("Failed to load model: "))
      << text(state().errorMessageKorvel);

  // The next load clears the error first.
  fake_speech::setVersionReply(R"({"@type":"getVersion","message":"fake 3"})");
  // The error is already gone before await, so a new load clears it synchronously when it is
  // called.
  const auto again = notifier()->loadWhisperModelKorvel("ggml-base.bin");
  EXPECT_FALSE(state().errorMessageKorvel);
  await(again);
}

TEST_F(RecordingNotifierTest, ModelKeyChoosesTheFileToDownload) {
  const QString previous = modelBaseAddress();
  // Points model downloads at the loopback server. No model file is placed in this test, so every
  // load below has to download.
  setModelBaseAddress(service.server.baseUrl().toString());
  service.answer("GET", "/ggml-large-v1.bin", LoopbackResponse::bytes("large model"));
  service.answer("GET", "/ggml-base.bin", LoopbackResponse::bytes("base model"));

  // Following the key table, "ggml-large-v3.bin" fetches /ggml-large-v1.bin, and the unknown
  // "whisper-large-v3" falls back to /ggml-base.bin.
  await(notifier()->loadWhisperModelKorvel("ggml-large-v3.bin"));
  EXPECT_TRUE(state().isModelLoadedKorvel) << text(state().errorMessageKorvel);
  await(notifier()->loadWhisperModelKorvel("whisper-large-v3"));
  // Each file is fetched exactly once, and the downloaded file lands in the model folder under the
  // name it was served with.
  EXPECT_EQ(service.count("/ggml-large-v1.bin"), 1);
  EXPECT_EQ(service.count("/ggml-base.bin"), 1);
  EXPECT_TRUE(QFileInfo(folders.modelDir + "/ggml-large-v1.bin").isFile());

  // A download that fails is a failed load.
  service.answer("GET", "/ggml-tiny.bin", answers::failure(404, "gone"));
  // A 404 from the repository turns into the usual "Failed to load model: " error.
  await(notifier()->loadWhisperModelKorvel("ggml-tiny.bin"));
  EXPECT_TRUE(state().errorMessageKorvel && state().errorMessageKorvel->startsWith("Failed to load model: "))
      << text(state().errorMessageKorvel);
  // The base address is set through a free function and outlives the fixture, so it is put back
  // for the tests that follow.
  setModelBaseAddress(previous);
}

// --- start -----------------------------------------------------------------------

TEST_F(RecordingNotifierTest, PreconditionsOfTheModes) {
  struct Case {
    const char* name;
    TranscriptionModeKorvel mode;
    bool loadModelFirst;
    // An absent error means the start has to go ahead. In that case the capture is stopped again
    // before the next case.
    std::optional<QString> error;  // absent: the start goes ahead
  };
  const std::vector<Case> cases = {
      {"local without a model", TranscriptionModeKorvel::local, false,
       QString("Please load a Whisper model first")},
      {"cloud signed out", TranscriptionModeKorvel::cloud, false,
       QString("Please sign in to use cloud transcription")},
      {"byok signed out", TranscriptionModeKorvel::byok, false, std::nullopt},
      {"local with a model", TranscriptionModeKorvel::local, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the error left by the previous case, so both branches below see only this case's
    // outcome.
    notifier()->clearErrorKorvel();
    setMode(c.mode);
    if (c.loadModelFirst) loadModel();
    // Counts taken before the start, because the plug-in's counters grow across all the cases of
    // the loop.
    const int checks = plugin.count("checkMicrophonePermission");
    const int starts = plugin.count("startRecording");
    await(notifier()->startRecordingKorvel());
    if (c.error) {
      EXPECT_EQ(state().errorMessageKorvel, c.error);
      EXPECT_FALSE(state().isRecordingKorvel);
      EXPECT_FALSE(state().statusMessageKorvel);
      // A refused precondition must not reach the plug-in at all, not even for the permission
      // check. The text prints only when the check fails.
      EXPECT_EQ(plugin.count("checkMicrophonePermission"), checks) << "the plug-in was asked";
    } else {
      EXPECT_TRUE(state().isRecordingKorvel) << text(state().errorMessageKorvel);
      EXPECT_FALSE(state().errorMessageKorvel);
      EXPECT_EQ(plugin.count("checkMicrophonePermission"), checks + 1);
      EXPECT_EQ(plugin.count("startRecording"), starts + 1);
      await(notifier()->stopRecordingKorvel());
    }
  }
}

TEST_F(RecordingNotifierTest, StartSendsTheConfigurationAndRecords) {
  setMode(TranscriptionModeKorvel::byok);
  // Left over from an earlier recording: a start clears both.
  notifier()->clearErrorKorvel();
  container->notifier(app::captureSystemAudioProviderKorvel)->set(true);
  // Read before the start. The file name has to carry exactly this value, so the hand clock's wall
  // time does not move while the start runs.
  const qint64 wallMs = clock->wallMsecsSinceEpoch();
  startRecording();

  const Value config = plugin.lastArguments("startRecording");
  ASSERT_TRUE(config.isMap());
  // Microphone capture is always requested here, and system audio follows the preference set on
  // the line above.
  EXPECT_TRUE(config.find("captureMicrophoneKorvel")->asBool());
  EXPECT_TRUE(config.find("captureSystemAudioKorvel")->asBool());
  // The sample rate travels as a double, so isDouble is checked before the value is compared with
  // 16000.
  ASSERT_TRUE(config.find("sampleRateKorvel")->isDouble());
  EXPECT_EQ(config.find("sampleRateKorvel")->asDouble(), 16000.0);
  // With no device chosen, the key is left out of the map altogether, not sent as null.
  EXPECT_EQ(config.find("inputDeviceIdKorvel"), nullptr);

  const QString path = config.find("outputPathKorvel")->asString();
  const QString folder = QDir(folders.tmp()).filePath(QStringLiteral("tovra-%1").arg(::geteuid()));
  // Expected form: <tmp>/tovra-<euid>/tovra_recording_<wall ms>.wav. The folder is escaped so
  // regex characters in the path match literally.
  const QRegularExpression name("^" + QRegularExpression::escape(folder) + "/tovra_recording_(\\d+)\\.wav$");
  const auto match = name.match(path);
  ASSERT_TRUE(match.hasMatch()) << path.toStdString();
  EXPECT_EQ(match.captured(1).toLongLong(), wallMs) << "named after the wall clock's milliseconds";
  // The folder the start made gives no read rights to group or others and no search right to
  // others.
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);

  EXPECT_TRUE(state().isRecordingKorvel);
  EXPECT_EQ(state().currentRecordingPathKorvel, path);
  // At the start the duration is zero. The first tick has not come yet.
  EXPECT_EQ(state().recordingDurationKorvel, microseconds(0));
  EXPECT_FALSE(state().statusMessageKorvel);
  EXPECT_TRUE(plugin.listening());
  // The order of the states on the way.
  std::vector<std::optional<QString>> statuses;
  for (const auto& s : history) statuses.push_back(s.statusMessageKorvel);
  EXPECT_THAT(statuses, ::testing::Contains(std::optional<QString>("Preparing to record...")));
  await(notifier()->stopRecordingKorvel());
}

TEST_F(RecordingNotifierTest, ChosenDeviceTravelsWithTheStart) {
  setMode(TranscriptionModeKorvel::byok);
  // Id 73 is the chosen device. It has to arrive in the start's configuration as
  // inputDeviceIdKorvel.
  container->notifier(app::selectedInputDeviceProviderKorvel)
      ->set(audio::AudioDeviceKorvel::fromMapKorvel(FakeCapturePlugin::device(73, "USB Mic", true)));
  startRecording();
  const Value config = plugin.lastArguments("startRecording");
  ASSERT_NE(config.find("inputDeviceIdKorvel"), nullptr);
  EXPECT_EQ(config.find("inputDeviceIdKorvel")->asInt(), 73);
  // System-audio capture is off here because its preference was never set in this test.
  EXPECT_FALSE(config.find("captureSystemAudioKorvel")->asBool());
  await(notifier()->stopRecordingKorvel());
}

TEST_F(RecordingNotifierTest, MicrophonePermissionIsAskedForWhenNotGranted) {
  setMode(TranscriptionModeKorvel::byok);
  // "notDetermined" makes the notifier ask for permission. Holding the request keeps the start
  // waiting, so the status in between can be checked.
  plugin.answer("checkMicrophonePermission", Value("notDetermined"));
  plugin.hold("requestMicrophonePermission");
  const auto done = notifier()->startRecordingKorvel();
  ASSERT_TRUE(waitUntil([&] { return plugin.heldCount("requestMicrophonePermission") == 1; }, kWaitMs));
  EXPECT_EQ(state().statusMessageKorvel, QString("Requesting microphone access..."));
  // Releasing with false denies permission: the start ends with the refusal message, and
  // startRecording is never sent.
  plugin.release("requestMicrophonePermission", Value(false));
  await(done);
  EXPECT_EQ(state().errorMessageKorvel,
            QString("Microphone access denied. The sound server refused the connection."));
  EXPECT_FALSE(state().statusMessageKorvel);
  EXPECT_FALSE(state().isRecordingKorvel);
  EXPECT_EQ(plugin.count("startRecording"), 0);

  // Granted on request: the capture starts.
  plugin.answer("requestMicrophonePermission", Value(true));
  // The check still answers "notDetermined", so this start again goes through a request, and this
  // time the request grants permission.
  startRecording();
  await(notifier()->stopRecordingKorvel());
}

// What the refusal says follows what the check found: a server that refused us, none
// running, or one that did not answer.
TEST_F(RecordingNotifierTest, RefusedMicrophoneSaysWhy) {
  setMode(TranscriptionModeKorvel::byok);
  // A refusal after "denied", and a refusal after an unanswered "notDetermined" whose request was
  // denied, give the same text.
  const QString refused = "Microphone access denied. The sound server refused the connection.";
  const std::vector<std::pair<const char*, QString>> cases = {
      {"denied", refused},
      {"notDetermined", refused},
      {"unavailable", "Microphone unavailable. No sound server is running."},
      {"unknown", "Microphone unavailable. The sound server did not answer."},
  };
  // Every request is denied, so for each word the message depends only on what the check reported.
  plugin.answer("requestMicrophonePermission", Value(false));
  for (const auto& [word, message] : cases) {
    SCOPED_TRACE(word);
    plugin.answer("checkMicrophonePermission", Value(word));
    await(notifier()->startRecordingKorvel());
    EXPECT_EQ(state().errorMessageKorvel, std::optional<QString>(message));
    EXPECT_FALSE(state().isRecordingKorvel);
    EXPECT_EQ(plugin.count("startRecording"), 0);
  }
}

TEST_F(RecordingNotifierTest, RefusedStartsReportThePluginsMessage) {
  setMode(TranscriptionModeKorvel::byok);
  struct Case {
    const char* name;
    std::function<void()> script;
    QString error;
  };
  // A channel error keeps the plug-in's message. A missing message, a reply with successKorvel
  // false, and a null reply all give "Unknown error".
  const std::vector<Case> cases = {
      {"channel error",
       [&] {
         plugin.refuse("startRecording", "ALREADY_RECORDING", QString("Recording already in progress"));
       },
       "Failed to start recording: Recording already in progress"},
      {"channel error without message",
       [&] { plugin.refuse("startRecording", "START_FAILED", std::nullopt); },
       "Failed to start recording: Unknown error"},
      {"a plain refusal",
       [&] {
         plugin.answer("startRecording", Value::map({{"successKorvel", false}}));
       },
       "Failed to start recording: Unknown error"},
      {"a null reply", [&] { plugin.answer("startRecording", Value()); },
       "Failed to start recording: Unknown error"},
      // The plug-in's own refusal starts with the same words: they are said once.
      {"a full disk",
       [&] {
         // The plug-in's message already begins with "Failed to start recording: ", and the
         // expected text holds that prefix once, not twice.
         plugin.refuse(
             "startRecording", "START_FAILED",
             QString("Failed to start recording: The disk is full: there is no room for a "
                     "recording in /tmp/tovra-0 (Cannot write the header: No space left on device)"));
       },
       "Failed to start recording: The disk is full: there is no room for a recording in /tmp/tovra-0 "
       "(Cannot "
       "write the header: No space left on device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script();
    await(notifier()->startRecordingKorvel());
    EXPECT_EQ(state().errorMessageKorvel, std::optional<QString>(c.error));
    EXPECT_FALSE(state().isRecordingKorvel);
    EXPECT_FALSE(state().statusMessageKorvel);
    // A failed start leaves nothing listening to the plug-in.
    EXPECT_FALSE(plugin.listening());
  }
}

TEST_F(RecordingNotifierTest, UnexpectedFailuresEndTheStartWithAnError) {
  setMode(TranscriptionModeKorvel::byok);
  // No plug-in answers the permission check.
  plugin.forget("checkMicrophonePermission");
  await(notifier()->startRecordingKorvel());
  ASSERT_TRUE(state().errorMessageKorvel);
  EXPECT_TRUE(state().errorMessageKorvel->startsWith("Failed to start recording: "))
      << text(state().errorMessageKorvel);
  EXPECT_FALSE(state().statusMessageKorvel);
  EXPECT_FALSE(state().isRecordingKorvel);
  EXPECT_FALSE(plugin.listening());
}

TEST_F(RecordingNotifierTest, RefusedRecordingFolderEndsTheStartWithAnError) {
  setMode(TranscriptionModeKorvel::byok);
  const QString folder = QDir(folders.tmp()).filePath(QStringLiteral("tovra-%1").arg(::geteuid()));
  QTemporaryDir elsewhere;
  // A symbolic link where the recording folder should be makes the folder check throw, and the
  // start fails before the plug-in is asked to record.
  ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(folder).constData()),
            0);
  await(notifier()->startRecordingKorvel());
  ASSERT_TRUE(state().errorMessageKorvel);
  EXPECT_TRUE(state().errorMessageKorvel->startsWith("Failed to start recording: "))
      << text(state().errorMessageKorvel);
  EXPECT_FALSE(state().statusMessageKorvel);
  EXPECT_EQ(plugin.count("startRecording"), 0);
  EXPECT_FALSE(plugin.listening());
}

// --- levels and time -------------------------------------------------------------

TEST_F(RecordingNotifierTest, AudioBlocksBecomeLevels) {
  setMode(TranscriptionModeKorvel::byok);
  startRecording();
  // RMS 0.1, so a level of 0.3. The system level stays 0 because no system block has come yet.
  plugin.sendAudio("microphone", {0.1f, -0.1f});
  ASSERT_TRUE(waitUntil([&] { return state().micLevelKorvel > 0; }, kWaitMs));
  EXPECT_NEAR(state().micLevelKorvel, 0.3, 1e-6);
  EXPECT_EQ(state().systemLevelKorvel, 0.0);

  // RMS 0.5 would be a level of 1.5, which is clamped to 1.
  plugin.sendAudio("systemAudio", {0.5f, -0.5f, 0.5f, -0.5f});
  ASSERT_TRUE(waitUntil([&] { return state().systemLevelKorvel > 0; }, kWaitMs));
  EXPECT_EQ(state().systemLevelKorvel, 1.0);

  // A block from an unknown source publishes nothing; an empty block is silence.
  const size_t before = history.size();
  // The unknown source publishes no state. The empty microphone block publishes one state with a
  // level of 0, so history grows by exactly one.
  plugin.sendAudio("unknown", {0.9f});
  plugin.sendAudio("microphone", {});
  ASSERT_TRUE(waitUntil([&] { return state().micLevelKorvel == 0.0; }, kWaitMs));
  EXPECT_EQ(history.size(), before + 1);
  EXPECT_EQ(state().systemLevelKorvel, 1.0);

  // The stop puts both levels back to zero and removes the listener.
  await(notifier()->stopRecordingKorvel());
  EXPECT_EQ(state().micLevelKorvel, 0.0);
  EXPECT_EQ(state().systemLevelKorvel, 0.0);
  EXPECT_FALSE(plugin.listening());
}

TEST_F(RecordingNotifierTest, LevelDebugLineEveryFiftyBlocksCountedPerRecording) {
  setMode(TranscriptionModeKorvel::byok);
  DebugLines debug;
  for (int recording = 0; recording < 2; ++recording) {
    startRecording();
    const size_t before = history.size();
    // One state is published for each block, so 102 states show that all the blocks were handled
    // before the stop.
    for (int i = 0; i < 102; ++i) plugin.sendAudio("microphone", {0.01f});
    ASSERT_TRUE(waitUntil([&] { return history.size() >= before + 102; }, kWaitMs));
    await(notifier()->stopRecordingKorvel());
  }
  // Of 102 blocks, numbers 1, 51 and 101 are logged, one line every fifty blocks. The count starts
  // again at 1 with the second recording.
  EXPECT_EQ(debug.levelEventNumbers(), (std::vector<int>{1, 51, 101, 1, 51, 101}));
}

TEST_F(RecordingNotifierTest, DebugLinesAreOffUnlessTurnedOn) {
  setMode(TranscriptionModeKorvel::byok);
  DebugLines debug(false);
  startRecording();
  const size_t before = history.size();
  for (int i = 0; i < 102; ++i) plugin.sendAudio("microphone", {0.01f});
  ASSERT_TRUE(waitUntil([&] { return history.size() >= before + 102; }, kWaitMs));
  await(notifier()->stopRecordingKorvel());
  // front() is evaluated only when the check fails, and then the list is not empty.
  EXPECT_TRUE(DebugLines::lines().empty()) << DebugLines::lines().front().toStdString();
}

TEST_F(RecordingNotifierTest, RepeatedStartLeavesOneListenerAndOneClock) {
  setMode(TranscriptionModeKorvel::byok);
  startRecording();
  // A second start while the first capture runs: the plug-in refuses it, the running
  // capture keeps exactly one listener.
  plugin.refuse("startRecording", "ALREADY_RECORDING", QString("Recording already in progress"));
  // The second start is refused by the plug-in, but the capture that is already running stays
  // recording and keeps its listener.
  await(notifier()->startRecordingKorvel());
  EXPECT_TRUE(state().isRecordingKorvel);
  EXPECT_TRUE(plugin.listening());
  const size_t before = history.size();
  // A microphone block publishes one state per listener. With a listener left over from the second
  // start, this block would add two.
  plugin.sendAudio("microphone", {0.2f});
  ASSERT_TRUE(waitUntil([&] { return history.size() > before; }, kWaitMs));
  // Give a second listener every chance to show up.
  plugin.sendAudio("unknown", {0.2f});
  // Runs any queued deliveries, so a second listener would have had its turn before history is
  // counted.
  ASSERT_TRUE(waitForPostedWork());
  EXPECT_EQ(history.size(), before + 1) << "one block was counted twice";

  // A start the plug-in accepts again: still one clock ticking once a second.
  plugin.answer("startRecording", Value::map({{"successKorvel", true}}));
  // An accepted start while a capture is running must not add a second clock timer.
  await(notifier()->startRecordingKorvel());
  const size_t mark = history.size();
  clock->advance(std::chrono::milliseconds(3000));
  // 3000 ms make exactly three ticks, one state each, showing 1 s, 2 s and 3 s. A second timer
  // would double the updates.
  ASSERT_EQ(history.size(), mark + 3) << "not one update per tick";
  EXPECT_EQ(history[mark].recordingDurationKorvel, seconds(1));
  EXPECT_EQ(history[mark + 1].recordingDurationKorvel, seconds(2));
  EXPECT_EQ(history[mark + 2].recordingDurationKorvel, seconds(3));
  await(notifier()->stopRecordingKorvel());
}

TEST_F(RecordingNotifierTest, ElapsedTimeTicksAndSurvivesTheStop) {
  using std::chrono::milliseconds;
  setMode(TranscriptionModeKorvel::byok);
  startRecording();
  EXPECT_TRUE(clock->ticking());
  EXPECT_EQ(state().recordingDurationKorvel, microseconds(0));
  // The first tick comes a second after the start; until then the state shows zero.
  clock->advance(milliseconds(999));
  EXPECT_EQ(state().recordingDurationKorvel, microseconds(0));
  clock->advance(milliseconds(1));
  EXPECT_EQ(state().recordingDurationKorvel, seconds(1));
  // The elapsed time is read at the tick, to the microsecond.
  clock->advance(milliseconds(1000));
  EXPECT_EQ(state().recordingDurationKorvel, seconds(2));

  // The half second after the last tick is never shown. The stop keeps the value of the last tick,
  // 2 s.
  clock->advance(milliseconds(500));
  await(notifier()->stopRecordingKorvel());
  EXPECT_FALSE(clock->ticking());
  const microseconds finished = state().recordingDurationKorvel;
  EXPECT_EQ(finished, seconds(2));
  const size_t after = history.size();
  // Once stopped, the clock ticks no more. Five seconds later no state has been published and the
  // duration stays 2 s.
  clock->advance(milliseconds(5000));
  EXPECT_EQ(history.size(), after) << "the clock went on after the stop";
  EXPECT_EQ(state().recordingDurationKorvel, finished);

  startRecording();
  // A new start sets the duration back to zero, and the next tick counts from that start.
  EXPECT_EQ(state().recordingDurationKorvel, microseconds(0));
  clock->advance(milliseconds(1000));
  EXPECT_EQ(state().recordingDurationKorvel, seconds(1)) << "measured from the new start";
  await(notifier()->stopRecordingKorvel());
}

// The elapsed time is measured on the steady clock: whatever the wall clock does
// meanwhile (set back, set forward, by a day), a recording of three seconds shows three.
TEST_F(RecordingNotifierTest, ElapsedTimeIgnoresChangesOfTheWallClock) {
  using std::chrono::hours;
  using std::chrono::milliseconds;
  setMode(TranscriptionModeKorvel::byok);
  const std::vector<std::pair<const char*, milliseconds>> jumps = {
      {"set back an hour", -hours(1)},
      {"set forward an hour", hours(1)},
      {"set back a day", -hours(24)},
      {"set back a second", milliseconds(-1000)},
  };
  for (const auto& [name, jump] : jumps) {
    SCOPED_TRACE(name);
    startRecording();
    clock->advance(milliseconds(1000));
    // The wall clock jumps between ticks. The duration still reads 1 s + 2 s = 3 s, and the stop
    // keeps it.
    clock->setWallClockBy(jump);
    clock->advance(milliseconds(2000));
    EXPECT_EQ(state().recordingDurationKorvel, seconds(3));
    await(notifier()->stopRecordingKorvel());
    EXPECT_EQ(state().recordingDurationKorvel, seconds(3));
  }
}

// The application's clock: a tick once per period, one timer however often it is
// started, and none after the stop.
TEST(RecordingClockTest, TicksOncePerPeriodUntilStopped) {
  app::RecordingClockKorvel clock;
  int ticks = 0;
  QObject::connect(&clock, &app::RecordingClockKorvel::tick, [&] { ++ticks; });
  const auto began = clock.steadyNow();
  // Started twice with the same period. A second timer would make more ticks than periods have
  // passed.
  clock.startTicking(std::chrono::milliseconds(20));
  clock.startTicking(std::chrono::milliseconds(20));
  ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }, kWaitMs));
  const auto elapsed = clock.steadyNow() - began;
  // elapsed / 20 ms is the number of whole periods passed. With two timers the tick count would
  // grow about twice as fast and go above it.
  EXPECT_LE(ticks, int(elapsed / std::chrono::milliseconds(20))) << "more ticks than periods";
  clock.stopTicking();
  const int stopped = ticks;
  const auto timers = clock.findChildren<QTimer*>();
  EXPECT_TRUE(std::none_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); }));
  // Lets any tick that was already queued arrive, so the count afterwards shows that no tick came
  // after the stop.
  ASSERT_TRUE(waitForPostedWork());
  EXPECT_EQ(ticks, stopped);
}

// Every signal an object declares beyond QObject's, counted while it lives.
class SignalCounts {
 public:
  explicit SignalCounts(QObject* object) {
    const QMetaObject* meta = object->metaObject();
    // Starting at QObject's method count skips signals that every QObject has, such as destroyed,
    // so only the signals the class itself declares are spied on.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
      const QMetaMethod method = meta->method(i);
      if (method.methodType() != QMetaMethod::Signal) continue;
      // The key is the normalized signature, for example "recordingChanged()".
      spies_.emplace_back(method.methodSignature().toStdString(),
                          std::make_unique<QSignalSpy>(object, method));
    }
  }
  int count(const std::string& signature) const {
    for (const auto& [name, spy] : spies_)
      if (name == signature) return int(spy->count());
    // -1 for a signature that is not a signal of the object, so a misspelled name cannot pass as
    // zero.
    return -1;
  }
  // "name: count" of every signal that was emitted.
  std::string emitted() const {
    std::string out;
    for (const auto& [name, spy] : spies_)
      if (spy->count() > 0) out += name + ": " + std::to_string(spy->count()) + " ";
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<QSignalSpy>>> spies_;
};

// The recording screen's controller follows what the page shows. Audio blocks and
// clock ticks, which only the meters show, emit none of its signals, not even the
// general one; a change that the page shows emits the signals of what changed.
TEST_F(RecordingNotifierTest, ScreenControllerStaysQuietWhileOnlyLevelsAndTimeMove) {
  setMode(TranscriptionModeKorvel::byok);
  providers::ProviderContainer* const previousRoot = providers::ProviderContainer::root();
  // The controller and meters built below read the root container, so the root is pointed at this
  // test's container for as long as they live.
  providers::ProviderContainer::setRoot(container.get());
  {
    startRecording();
    app::RecordingScreenControllerKorvel controller;
    app::RecordingMetersKorvel meters;
    ASSERT_TRUE(controller.recording());
    const SignalCounts counts(&controller);
    const size_t before = history.size();
    // Fifty blocks alternate between the two sources, with levels 0.01·(i+1). Only the meters
    // should react to them.
    for (int i = 0; i < 50; ++i)
      plugin.sendAudio(i % 2 ? QStringLiteral("microphone") : QStringLiteral("systemAudio"),
                       {0.01f * float(i + 1)});
    ASSERT_TRUE(waitUntil([&] { return history.size() >= before + 50; }, kWaitMs));
    // Three ticks move the elapsed time to "00:03" on the meters, and none of them may reach the
    // controller's signals.
    clock->advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(counts.emitted(), "");
    // The meters still follow them.
    EXPECT_TRUE(
        waitUntil([&] { return meters.micLevel() > 0.0 && meters.elapsedText() == "00:03"; }, kWaitMs));

    await(notifier()->stopRecordingKorvel());
    EXPECT_FALSE(controller.recording());
    EXPECT_GE(counts.count("recordingChanged()"), 1);
    // The transcript was absent before and after the stop, so announcing it would mean a signal
    // for a value that did not change.
    EXPECT_EQ(counts.count("transcriptChanged()"), 0) << "a value that stayed was announced";
  }
  providers::ProviderContainer::setRoot(previousRoot);
}

// --- stop and transcription ------------------------------------------------------

TEST_F(RecordingNotifierTest, StopChecksTheFinishedFile) {
  setMode(TranscriptionModeKorvel::local);
  loadModel();
  struct Case {
    const char* name;
    std::function<Value()> path;
    std::optional<QString> error;
    bool transcribed;
  };
  // A file the plug-in named that is not there is gone: that is said, never passed over.
  const QString missing = folders.tmp() + "/missing.wav";
  // The size limit lies between 100 and 101 bytes: a file of 100 bytes is too small, and one of
  // 101 bytes is transcribed.
  const std::vector<Case> cases = {
      {"no path", [] { return Value(); }, std::nullopt, false},
      {"an empty path", [] { return Value(QString()); }, std::nullopt, false},
      {"no file at the path", [&] { return Value(missing); },
       QString("The recording file is no longer there: ") + missing, false},
      {"a folder at the path", [&] { return Value(folders.tmp()); },
       QString("The recording file is no longer there: ") + folders.tmp(), false},
      {"100 bytes", [&] { return Value(folders.file("a.wav", 100)); },
       QString("Recording file is too small. No audio captured?"), false},
      {"101 bytes", [&] { return Value(folders.file("b.wav", 101)); }, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifier()->clearErrorKorvel();
    startRecording();
    const size_t before = fake_speech::requests().size();
    // Holding the stop keeps it open, so the state during the stop can be seen: the status says
    // "Stopping recording..." while isRecordingKorvel is still true.
    plugin.hold("stopRecording");
    const auto done = notifier()->stopRecordingKorvel();
    EXPECT_EQ(state().statusMessageKorvel, QString("Stopping recording..."));
    EXPECT_TRUE(state().isRecordingKorvel);
    ASSERT_TRUE(waitUntil([&] { return plugin.heldCount("stopRecording") == 1; }, kWaitMs));
    plugin.release("stopRecording", Value::map({{"outputPathKorvel", c.path()}}));
    await(done);
    EXPECT_FALSE(state().isRecordingKorvel);
    EXPECT_FALSE(state().statusMessageKorvel);
    EXPECT_FALSE(state().isTranscribingKorvel);
    EXPECT_EQ(state().errorMessageKorvel, c.error);
    // Only a file that passed the checks makes a request to the engine.
    EXPECT_EQ(fake_speech::requests().size() > before, c.transcribed);
    EXPECT_EQ(state().transcriptKorvel.has_value(), c.transcribed);
  }
}

// The plug-in ended the recording by itself: the recording state ends with a message
// that says why, the file it completed is collected by a stop and transcribed as after
// a press of the stop button, the message stays, and the next recording starts.
TEST_F(RecordingNotifierTest, ARecordingThePluginEndedEndsWithAMessageAndIsTranscribed) {
  setMode(TranscriptionModeKorvel::local);
  loadModel();
  const std::vector<std::pair<QString, QString>> cases = {
      {"serverClosed", "Recording stopped: the sound server closed the stream."},
      {"deviceRemoved",
       "Recording stopped: the microphone was disconnected. Only the part recorded until then was saved."},
      {"deviceSuspended",
       "Recording stopped: the microphone was suspended and gave no more sound. Only the part recorded until "
       "then "
       "was saved."},
      {"diskFull", "Recording stopped: the disk is full. Only the part recorded until then was saved."},
      {"writeFailed",
       "Recording stopped: the recording could not be written to disk. Only the part recorded until then was "
       "saved."},
      {"somethingNew", "Recording stopped: the capture ended unexpectedly."},
  };
  for (const auto& [reason, message] : cases) {
    SCOPED_TRACE(reason.toStdString());
    notifier()->clearErrorKorvel();
    startRecording();
    plugin.sendAudio("microphone", {0.2f, -0.2f});
    ASSERT_TRUE(waitUntil([&] { return state().micLevelKorvel > 0; }, kWaitMs));
    // The file the stop will name. It is large enough to pass the size check, so the transcription
    // runs.
    const QString path = folders.file(reason + ".wav", 4000);
    plugin.answer("stopRecording", Value::map({{"outputPathKorvel", path}}));
    const int stops = plugin.count("stopRecording");
    const size_t requests = fake_speech::requests().size();
    // The plug-in ends the capture by itself. The notifier then sends its own stopRecording to
    // collect the file, which the counts below check.
    plugin.endCapture(reason, path);
    ASSERT_TRUE(waitUntil([&] { return !state().isRecordingKorvel; }, kWaitMs));
    // Every reason has its own message. An unknown one such as "somethingNew" gets the general
    // text.
    EXPECT_EQ(state().errorMessageKorvel, std::optional<QString>(message));
    EXPECT_EQ(state().micLevelKorvel, 0.0);
    ASSERT_TRUE(waitUntil([&] { return state().transcriptKorvel.has_value(); }, kWaitMs));
    EXPECT_FALSE(state().isTranscribingKorvel);
    EXPECT_EQ(plugin.count("stopRecording"), stops + 1);
    EXPECT_EQ(fake_speech::requests().size(), requests + 1);
    EXPECT_EQ(state().errorMessageKorvel, std::optional<QString>(message)) << "the reason stays on screen";
    // Marked cut short, so the transcript is presented as covering only the part before the end.
    EXPECT_TRUE(state().recordingCutShortKorvel) << "the transcript covers only the part before the end";
    EXPECT_FALSE(plugin.listening());
    // The clock stopped with the recording.
    const auto elapsed = state().recordingDurationKorvel;
    clock->advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(state().recordingDurationKorvel, elapsed);
  }
  startRecording();
  // A new start clears the previous message and the cut-short mark.
  EXPECT_FALSE(state().errorMessageKorvel);
  EXPECT_FALSE(state().recordingCutShortKorvel) << "a new recording is whole until it ends by itself";
  stopWith(Value(folders.file("whole.wav", 4000)));
  ASSERT_TRUE(waitUntil([&] { return state().transcriptKorvel.has_value(); }, kWaitMs));
  EXPECT_FALSE(state().recordingCutShortKorvel) << "a recording stopped by the user is whole";
}

// A file of the recording lost its name while it was recorded (its folder removed by a
// temporary-files cleaner, the file deleted or moved): the plug-in saved it again, or
// could not. The screen says which, and what was saved again is transcribed while the
// message stays.
TEST_F(RecordingNotifierTest, AFileThePluginSavedAgainIsTranscribedAndSaidSo) {
  setMode(TranscriptionModeKorvel::local);
  loadModel();
  const QString saved = folders.file("again.wav", 4000);
  const QString system = folders.file("again_system.wav", 4000);
  const QString lost = QStringLiteral("Cannot make the folder /gone: Read-only file system");
  // The path inside the rescue map is never shown. The expected messages name the reply's
  // outputPathKorvel or systemOutputPathKorvel instead.
  auto rescue = [](const char* reason, bool ok, const QString& error = QString()) {
    Value map = Value::map({{"reasonKorvel", reason}, {"savedKorvel", ok}, {"pathKorvel", "/gone/r.wav"}});
    if (!error.isEmpty()) map.insert(Value("errorKorvel"), Value(error));
    return map;
  };
  struct Case {
    const char* name;
    Value reply;
    QString message;
    bool transcribed;
  };
  // The message begins with the sentence for the reason of the first rescue, then adds where each
  // file was saved again, or why it could not be saved, recording first and system audio second.
  const std::vector<Case> cases = {
      {"the folder was removed",
       Value::map({{"outputPathKorvel", saved}, {"outputRescueKorvel", rescue("folderRemoved", true)}}),
       "The recordings folder was removed during the recording. The recording was saved again at " + saved +
           ".",
       true},
      {"the file was deleted",
       Value::map({{"outputPathKorvel", saved}, {"outputRescueKorvel", rescue("fileRemoved", true)}}),
       "The recording file was deleted during the recording. The recording was saved again at " + saved + ".",
       true},
      {"the file was moved",
       Value::map({{"outputPathKorvel", saved}, {"outputRescueKorvel", rescue("fileMoved", true)}}),
       "The recording file was moved or replaced during the recording. The recording was saved again at " +
           saved + ".",
       true},
      {"both files were saved again",
       Value::map({{"outputPathKorvel", saved},
                   {"systemOutputPathKorvel", system},
                   {"outputRescueKorvel", rescue("folderRemoved", true)},
                   {"systemOutputRescueKorvel", rescue("folderRemoved", true)}}),
       "The recordings folder was removed during the recording. The recording was saved again at " + saved +
           ". The system audio was saved again at " + system + ".",
       true},
      {"only the system audio lost its name",
       Value::map({{"outputPathKorvel", saved},
                   {"systemOutputPathKorvel", system},
                   {"systemOutputRescueKorvel", rescue("fileRemoved", true)}}),
       "The system audio file was deleted during the recording. The system audio was saved again at " +
           system + ".",
       true},
      {"nothing could be saved",
       Value::map({{"outputPathKorvel", Value()},
                   {"systemOutputPathKorvel", Value()},
                   {"outputRescueKorvel", rescue("folderRemoved", false, lost)},
                   {"systemOutputRescueKorvel", rescue("folderRemoved", false, lost)}}),
       "The recordings folder was removed during the recording. The recording could not be saved: " + lost +
           ". The system audio could not be saved: " + lost + ".",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifier()->clearErrorKorvel();
    startRecording();
    const size_t requests = fake_speech::requests().size();
    plugin.answer("stopRecording", c.reply);
    await(notifier()->stopRecordingKorvel());
    EXPECT_FALSE(state().isRecordingKorvel);
    if (c.transcribed) {
      ASSERT_TRUE(waitUntil([&] { return state().transcriptKorvel.has_value(); }, kWaitMs));
    }
    EXPECT_EQ(fake_speech::requests().size(), requests + (c.transcribed ? 1 : 0));
    EXPECT_EQ(state().transcriptKorvel.has_value(), c.transcribed);
    EXPECT_EQ(state().errorMessageKorvel, std::optional<QString>(c.message));
    // A file that was saved again holds the whole recording, so it is never marked cut short.
    EXPECT_FALSE(state().recordingCutShortKorvel) << "what was saved again is the whole recording";
  }
}

// The plug-in records into another file than the one asked for when that name was
// taken: the file it names is the recording's.
TEST_F(RecordingNotifierTest, TheFileThePluginNamesAtTheStartIsTheRecordings) {
  setMode(TranscriptionModeKorvel::byok);
  const QString created = folders.tmp() + "/tovra_recording_1-1.wav";
  // The plug-in recorded into another file. The name in its reply takes the place of the name the
  // notifier asked for.
  plugin.answer("startRecording", Value::map({{"successKorvel", true},
                                              {"messageKorvel", "Recording started"},
                                              {"outputPathKorvel", created}}));
  startRecording();
  EXPECT_NE(plugin.lastArguments("startRecording").find("outputPathKorvel")->asString(), created);
  EXPECT_EQ(state().currentRecordingPathKorvel, created);
  await(notifier()->stopRecordingKorvel());
}

TEST_F(RecordingNotifierTest, LocalTranscriptionAsksTheEngineWithFixedOptions) {
  setMode(TranscriptionModeKorvel::local);
  loadModel();
  startRecording();
  const QString wav = folders.file("speech.wav", 4000);
  // Held transcriptions keep the engine busy, so the state can be seen while it transcribes:
  // isTranscribingKorvel is true and isRecordingKorvel already false.
  fake_speech::holdTranscriptions();
  plugin.answer("stopRecording", Value::map({{"outputPathKorvel", wav}}));
  const auto done = notifier()->stopRecordingKorvel();
  ASSERT_TRUE(waitUntil([&] { return state().isTranscribingKorvel; }, kWaitMs));
  EXPECT_FALSE(state().isRecordingKorvel);
  fake_speech::releaseTranscriptions();
  await(done);
  EXPECT_EQ(state().transcriptKorvel, QString("hello from the fake engine"));
  EXPECT_FALSE(state().isTranscribingKorvel);

  const QJsonObject request = fake_speech::requests().back();
  EXPECT_EQ(request.value("@type").toString(), "getTextFromWavFile");
  EXPECT_EQ(request.value("audio").toString(), wav);
  // The model path is the model folder plus the loaded key's file name.
  EXPECT_EQ(request.value("model").toString(), folders.modelDir + "/ggml-base.bin");
  EXPECT_EQ(request.value("language").toString(), "auto");
  // The options are fixed: 8 threads, one processor, no timestamps, splitting on words, and every
  // flag in the list below set to false.
  EXPECT_EQ(request.value("threads").toInt(), 8);
  EXPECT_EQ(request.value("n_processors").toInt(), 1);
  EXPECT_TRUE(request.value("is_no_timestamps").toBool());
  EXPECT_TRUE(request.value("split_on_word").toBool());
  for (const char* off :
       {"is_translate", "is_verbose", "is_special_tokens", "no_fallback", "diarize", "speed_up"}) {
    EXPECT_EQ(request.value(off), QJsonValue(false)) << off;
  }

  // The next start clears the transcript and any error.
  startRecording();
  // The transcript of the previous recording is gone as soon as the next start succeeds.
  EXPECT_FALSE(state().transcriptKorvel);
  await(notifier()->stopRecordingKorvel());
}

TEST_F(RecordingNotifierTest, LocalTranscriptionFailures) {
  setMode(TranscriptionModeKorvel::local);
  loadModel();
  startRecording();
  // The engine's error message comes back after the prefix "Transcription failed: Exception: ",
  // and no transcript is left.
  fake_speech::setTranscribeReply(R"({"@type":"error","message":"Audio file is not 16 kHz"})");
  stopWith(Value(folders.file("bad.wav", 500)));
  EXPECT_EQ(state().errorMessageKorvel, QString("Transcription failed: Exception: Audio file is not 16 kHz"));
  EXPECT_FALSE(state().transcriptKorvel);
  EXPECT_FALSE(state().isTranscribingKorvel);
}

// A transcription that failed runs again, on request, on the same file and in the mode
// set now; the file is only read, and the way back stays open until it succeeds.
TEST_F(RecordingNotifierTest, AFailedTranscriptionRunsAgainOnTheKeptFile) {
  signIn();
  setMode(TranscriptionModeKorvel::local);
  loadModel();
  struct Case {
    const char* name;
    TranscriptionModeKorvel mode;
    std::function<void()> failNext;
    std::function<void()> succeedNext;
    QString failure;
    QString transcript;
    // The file that the last transcription read.
    std::function<QByteArray()> lastRead;
  };
  // In local mode the engine is given the file's path, so the "read" file is the path as bytes.
  // The upload modes send the contents instead.
  const auto engineRead = [] {
    const auto asked = fake_speech::requests();
    return asked.empty() ? QByteArray() : asked.back().value("audio").toString().toUtf8();
  };
  const auto uploaded = [this](const QString& path) {
    return [this, path] {
      const auto sent = service.requestsTo(path);
      return sent.empty() || !sent.back().part("audio") ? QByteArray() : sent.back().part("audio")->data;
    };
  };
  const std::vector<Case> cases = {
      {"local", TranscriptionModeKorvel::local,
       [] { fake_speech::setTranscribeReply(R"({"@type":"error","message":"engine stalled"})"); },
       [] { fake_speech::reset(); }, "Transcription failed: Exception: engine stalled",
       "hello from the fake engine", engineRead},
      {"cloud", TranscriptionModeKorvel::cloud,
       [this] { service.answer("POST", kCloudPath, answers::failure(503, "busy")); },
       [this] { service.answer("POST", kCloudPath, ServiceFixture::transcript("cloud words")); }, "",
       "cloud words", uploaded(kCloudPath)},
      {"own key", TranscriptionModeKorvel::byok,
       [this] { service.answer("POST", kByokPath, answers::failure(502, "provider down")); },
       [this] { service.answer("POST", kByokPath, ServiceFixture::transcript("own key words")); }, "",
       "own key words", uploaded(kByokPath)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setMode(c.mode);
    startRecording();
    // A different file name in each mode, so no case reuses the file of another.
    const QString wav = folders.file(QStringLiteral("again-%1.wav").arg(int(c.mode)), 3000);
    QFile original(wav);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    c.failNext();
    stopWith(Value(wav));
    ASSERT_TRUE(state().errorMessageKorvel);
    EXPECT_TRUE(state().errorMessageKorvel->startsWith("Transcription failed: "))
        << text(state().errorMessageKorvel);
    // Only the local case checks its full text. The service's failures are checked only for the
    // common prefix.
    if (!c.failure.isEmpty()) {
      EXPECT_EQ(state().errorMessageKorvel, c.failure);
    }
    // The failed flag keeps the retry open. The path the plug-in reported is the one kept for it.
    EXPECT_TRUE(state().transcriptionFailedKorvel);
    // The path the plug-in reported is the one kept.
    EXPECT_EQ(state().currentRecordingPathKorvel, wav);

    // Failing again keeps the way back open.
    const auto again = notifier()->transcribeAgainKorvel();
    // The call clears the error and marks the transcription synchronously, before await. The error
    // comes back when this attempt fails too.
    EXPECT_TRUE(state().isTranscribingKorvel);
    EXPECT_FALSE(state().errorMessageKorvel) << "the old error stays while the new attempt runs";
    await(again);
    EXPECT_TRUE(state().transcriptionFailedKorvel);
    EXPECT_TRUE(state().errorMessageKorvel);

    c.succeedNext();
    await(notifier()->transcribeAgainKorvel());
    EXPECT_EQ(state().transcriptKorvel, c.transcript) << text(state().errorMessageKorvel);
    EXPECT_FALSE(state().errorMessageKorvel);
    EXPECT_FALSE(state().transcriptionFailedKorvel);
    EXPECT_FALSE(state().isTranscribingKorvel);
    // The local retry gives the engine the same path; the upload modes send the same bytes that
    // were read before the first attempt.
    EXPECT_EQ(c.lastRead(), c.mode == TranscriptionModeKorvel::local ? wav.toUtf8() : bytes);

    // Nothing is left to do again, and the file is as the plug-in left it.
    const size_t states = history.size();
    // With nothing left to redo, the call publishes no state at all.
    await(notifier()->transcribeAgainKorvel());
    EXPECT_EQ(history.size(), states);
    QFile after(wav);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The retries only read the file. Its bytes are the same as before the first attempt.
    EXPECT_EQ(after.readAll(), bytes);
  }
}

// Transcribing again has the preconditions of its mode, runs neither during a capture
// nor beside a transcription, and ends with the next confirmed start.
TEST_F(RecordingNotifierTest, TranscribingAgainWaitsForWhatItNeeds) {
  setMode(TranscriptionModeKorvel::byok);
  // Every own-key upload fails, so the stop leaves a failed transcription to retry.
  service.answer("POST", kByokPath, answers::failure(502, "provider down"));
  startRecording();
  const QString wav = folders.file("kept.wav", 3000);
  stopWith(Value(wav));
  ASSERT_TRUE(state().transcriptionFailedKorvel);
  const int uploads = service.count(kByokPath);

  struct Case {
    const char* name;
    TranscriptionModeKorvel mode;
    QString error;
  };
  // Local without a model, cloud while signed out: said so, and the file stays to be
  // tried again.
  const std::vector<Case> refusals = {
      {"local without a model", TranscriptionModeKorvel::local, "Please load a Whisper model first"},
      {"cloud signed out", TranscriptionModeKorvel::cloud, "Please sign in to use cloud transcription"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    setMode(c.mode);
    await(notifier()->transcribeAgainKorvel());
    // A refused retry shows the precondition's message, keeps the failed flag and sends nothing to
    // any service.
    EXPECT_EQ(state().errorMessageKorvel, c.error);
    EXPECT_TRUE(state().transcriptionFailedKorvel);
    EXPECT_FALSE(state().isTranscribingKorvel);
  }
  EXPECT_EQ(service.count(kByokPath), uploads);
  EXPECT_EQ(service.count(kCloudPath), 0);

  // Not beside a transcription that runs.
  loadModel();
  setMode(TranscriptionModeKorvel::local);
  ASSERT_TRUE(state().transcriptionFailedKorvel);
  // Counts only transcription requests, because the model load above also made a version request.
  const auto transcriptions = [] {
    int n = 0;
    for (const QJsonObject& r : fake_speech::requests())
      n += r.value("@type").toString() == "getTextFromWavFile" ? 1 : 0;
    return n;
  };
  fake_speech::setTranscribeReply(R"({"@type":"error","message":"engine stalled"})");
  fake_speech::holdTranscriptions();
  const auto running = notifier()->transcribeAgainKorvel();
  ASSERT_TRUE(state().isTranscribingKorvel);
  // A retry asked for while another one runs starts nothing: the engine still got only one
  // transcription request.
  await(notifier()->transcribeAgainKorvel());
  fake_speech::releaseTranscriptions();
  await(running);
  EXPECT_EQ(transcriptions(), 1);
  EXPECT_TRUE(state().transcriptionFailedKorvel);
  setMode(TranscriptionModeKorvel::byok);

  // A file that went away is said to be gone, and not tried again.
  ASSERT_TRUE(QFile::rename(wav, wav + ".moved"));
  // A file that has gone is named in the message, and the failed flag is cleared, so it is not
  // offered for a retry again.
  await(notifier()->transcribeAgainKorvel());
  EXPECT_EQ(state().errorMessageKorvel, "The recording file is no longer there: " + wav);
  EXPECT_FALSE(state().transcriptionFailedKorvel);
  ASSERT_TRUE(QFile::rename(wav + ".moved", wav));

  // A failure, then a new recording: the old file is no longer offered, not even
  // while the new one runs.
  startRecording();
  stopWith(Value(wav));
  ASSERT_TRUE(state().transcriptionFailedKorvel);
  startRecording();
  // A confirmed new start ends the failed state, even though the new recording is still running.
  EXPECT_FALSE(state().transcriptionFailedKorvel);
  const int before = service.count(kByokPath);
  // A retry during a capture sends nothing and leaves the recording running.
  await(notifier()->transcribeAgainKorvel());
  EXPECT_EQ(service.count(kByokPath), before);
  EXPECT_TRUE(state().isRecordingKorvel);
  await(notifier()->stopRecordingKorvel());
}

TEST_F(RecordingNotifierTest, ModeAtTheStopDecidesAndLocalNeedsAModel) {
  // Started in own-key mode without any model; switched to local before the stop.
  setMode(TranscriptionModeKorvel::byok);
  startRecording();
  setMode(TranscriptionModeKorvel::local);
  // The mode at the time of the stop decides the route. Local without a model fails with its own
  // message.
  stopWith(Value(folders.file("c.wav", 500)));
  EXPECT_EQ(state().errorMessageKorvel, QString("Transcription failed: Exception: Whisper model not loaded"));
  EXPECT_EQ(service.count(kByokPath), 0);
  // Nothing reached the engine, not even a version query, because no model was ever loaded in this
  // test.
  EXPECT_TRUE(fake_speech::requests().empty());
}

TEST_F(RecordingNotifierTest, CloudUploadFollowsTheLanguageRuleAndMarksCreditsStale) {
  signIn();
  setMode(TranscriptionModeKorvel::local);
  loadModel();
  // Listening keeps the credits provider alive, and its first fetch is the one request to the
  // credits path that the wait expects.
  providers::Subscription credits = container->listen(app::creditBalanceProviderKorvel, [] {});
  ASSERT_TRUE(waitUntil([&] { return service.count(kCreditsPath) == 1; }, kWaitMs));

  // A local recording switched to cloud before the stop is uploaded.
  startRecording();
  setMode(TranscriptionModeKorvel::cloud);
  service.answer("POST", kCloudPath, ServiceFixture::transcript("cloud words"));
  const QString wav = folders.file("d.wav", 3000);
  // The recording started in local mode is uploaded because the mode was cloud at the stop.
  stopWith(Value(wav));
  EXPECT_EQ(state().transcriptKorvel, QString("cloud words")) << text(state().errorMessageKorvel);
  ASSERT_EQ(service.count(kCloudPath), 1);
  const LoopbackRequest upload = service.requestsTo(kCloudPath).back();
  EXPECT_EQ(upload.partNames(), QList<QByteArray>{"audio"}) << "auto-detect sends no language";
  QFile file(wav);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(upload.part("audio")->data, file.readAll());
  EXPECT_EQ(upload.part("audio")->fileName, QByteArray("d.wav"));
  // A successful cloud transcription marks the balance stale, and the live provider fetches it
  // again, so there are two fetches.
  EXPECT_TRUE(waitUntil([&] { return service.count(kCreditsPath) == 2; }, kWaitMs));
  // The one engine request is the version query of loadModel. The cloud route did not use the
  // engine.
  EXPECT_TRUE(fake_speech::requests().size() == 1) << "the engine was asked";

  // Detection off: the language goes along. A refusal spends nothing.
  container->notifier(app::autoDetectLanguageProviderKorvel)->set(false);
  container->notifier(app::transcriptionLanguageProviderKorvel)->set("ja");
  service.answer("POST", kCloudPath, answers::failure(402, "no credits left"));
  startRecording();
  stopWith(Value(folders.file("e.wav", 3000)));
  // A 402 from the cloud path gets the fixed credits text, whatever the service's own message
  // says.
  EXPECT_EQ(state().errorMessageKorvel,
            QString("Transcription failed: Exception: Insufficient credits. Please purchase more credits."));
  EXPECT_FALSE(state().transcriptKorvel);
  const LoopbackRequest refused = service.requestsTo(kCloudPath).back();
  ASSERT_TRUE(refused.part("language"));
  EXPECT_EQ(refused.part("language")->data, "ja");
  // Waits until no request is still in flight, so the unchanged count of 2 shows that the refusal
  // did not refresh the credits.
  ASSERT_TRUE(requestsSettled());
  EXPECT_EQ(service.count(kCreditsPath), 2);
}

TEST_F(RecordingNotifierTest, OwnKeyUploadSpendsNoCredits) {
  signIn();
  setMode(TranscriptionModeKorvel::byok);
  providers::Subscription credits = container->listen(app::creditBalanceProviderKorvel, [] {});
  ASSERT_TRUE(waitUntil([&] { return service.count(kCreditsPath) == 1; }, kWaitMs));

  service.answer("POST", kByokPath, ServiceFixture::transcript("own key words"));
  startRecording();
  stopWith(Value(folders.file("f.wav", 3000)));
  EXPECT_EQ(state().transcriptKorvel, QString("own key words"));

  service.answer("POST", kByokPath, answers::failure(402, "Key rejected by provider"));
  startRecording();
  stopWith(Value(folders.file("g.wav", 3000)));
  // For own-key uploads a 402 keeps the provider's own message.
  EXPECT_EQ(state().errorMessageKorvel, QString("Transcription failed: Exception: Key rejected by provider"));
  ASSERT_TRUE(requestsSettled());
  // Still only the first fetch: own-key uploads never mark the credits stale, whether they succeed
  // or fail.
  EXPECT_EQ(service.count(kCreditsPath), 1);
}

TEST_F(RecordingNotifierTest, StopsThatGetNoPath) {
  setMode(TranscriptionModeKorvel::byok);
  // A channel error of the stop is an absent path: back to idle without a message.
  startRecording();
  // A channel error from the stop is treated like an absent path: back to idle without any
  // message.
  plugin.refuse("stopRecording", "X", QString("gone"));
  await(notifier()->stopRecordingKorvel());
  EXPECT_FALSE(state().isRecordingKorvel);
  EXPECT_FALSE(state().errorMessageKorvel);
  EXPECT_FALSE(state().statusMessageKorvel);

  // Nothing answers at all: back to idle, and said so rather than "Stopping recording..."
  // for good.
  startRecording();
  // After forget the stop is not answered. The stop still ends, with an error, and the status does
  // not stay on "Stopping recording...".
  plugin.forget("stopRecording");
  await(notifier()->stopRecordingKorvel());
  EXPECT_FALSE(state().isRecordingKorvel);
  EXPECT_FALSE(state().statusMessageKorvel);
  ASSERT_TRUE(state().errorMessageKorvel);
  EXPECT_TRUE(state().errorMessageKorvel->startsWith("Failed to stop recording: "))
      << text(state().errorMessageKorvel);
  EXPECT_FALSE(plugin.listening());
}

TEST_F(RecordingNotifierTest, DisposalLeavesNothingListening) {
  setMode(TranscriptionModeKorvel::byok);
  startRecording();
  ASSERT_TRUE(plugin.listening());
  // The subscription is closed first, so the invalidation has no listener left and disposes the
  // notifier.
  watching.close();
  container->invalidate(app::recordingStateProviderKorvel);
  EXPECT_TRUE(waitUntil([&] { return !plugin.listening(); }, kWaitMs));
  // Disposal only removes the listener. It sends no stop, so the capture itself is left to the
  // plug-in.
  EXPECT_EQ(plugin.count("stopRecording"), 0) << "disposal stops nothing";
}

// --- devices ---------------------------------------------------------------------

TEST_F(RecordingNotifierTest, DeviceListKeepsInputsInOrder) {
  struct Case {
    const char* name;
    std::function<void()> script;
    std::vector<QString> names;
  };
  // Entries whose third argument is false are left out, and the inputs stay in the plug-in's
  // order. A null reply, an error and a single malformed entry each give an empty list.
  const std::vector<Case> cases = {
      {"inputs only, in order",
       [&] {
         plugin.answer("listAudioDevices",
                       Value(Value::List{FakeCapturePlugin::device(3, "Speakers", false),
                                         FakeCapturePlugin::device(9, "Headset", true),
                                         FakeCapturePlugin::device(4, "Built-in", true)}));
       },
       {"Headset", "Built-in"}},
      {"null reply", [&] { plugin.answer("listAudioDevices", Value()); }, {}},
      {"plug-in error", [&] { plugin.refuse("listAudioDevices", "X", QString("no")); }, {}},
      {"malformed device",
       [&] {
         plugin.answer("listAudioDevices", Value(Value::List{Value::map({{"nameKorvel", "x"}})}));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script();
    // Invalidating makes the provider fetch again with the script this case just set. The
    // subscription keeps it alive until the end of the iteration.
    container->invalidate(app::audioDevicesProviderKorvel);
    providers::Subscription devices = container->listen(app::audioDevicesProviderKorvel, [] {});
    ASSERT_TRUE(
        waitUntil([&] { return !container->read(app::audioDevicesProviderKorvel).isLoading; }, kWaitMs));
    const auto& value = container->read(app::audioDevicesProviderKorvel);
    ASSERT_TRUE(value.hasValue());
    std::vector<QString> names;
    for (const auto& d : *value.value) names.push_back(d.nameKorvel());
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(RecordingNotifierTest, DeviceListThatNeverComesIsEmptyAfterFiveSeconds) {
  // The device list is held and never answered in time, so the provider has to give up by itself.
  plugin.hold("listAudioDevices");
  const auto began = std::chrono::steady_clock::now();
  providers::Subscription devices = container->listen(app::audioDevicesProviderKorvel, [] {});
  ASSERT_TRUE(
      waitUntil([&] { return !container->read(app::audioDevicesProviderKorvel).isLoading; }, kWaitMs));
  // The provider stays loading for at least about five seconds before it settles on an empty list.
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(4900));
  EXPECT_TRUE(container->read(app::audioDevicesProviderKorvel).value->isEmpty());
  // A late answer changes nothing.
  plugin.release("listAudioDevices", Value(Value::List{FakeCapturePlugin::device(1, "Late", true)}));
  // The late answer is delivered and processed, and the settled empty list does not change.
  ASSERT_TRUE(waitForPostedWork());
  EXPECT_TRUE(container->read(app::audioDevicesProviderKorvel).value->isEmpty());
}

}  // namespace
}  // namespace tovra::test
