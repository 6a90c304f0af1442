// The plug-in's method table against real sound servers: a private PulseAudio daemon
// with a null sink and a microphone, one without any device, one that refuses us, and
// none at all.

#include "capture_test_support.h"
#include "support/pulse_suite.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QThread>

#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <thread>

namespace tovra::capture_test {
namespace {

using testing::PulseDaemon;
using testing::ScopedPulseServer;

// Each test gets its own log recorder and plug-in driver; daemon_ comes from PulseSuite and has
// the null sink and the microphone.
class CapturePluginTest : public testing::PulseSuite {
 protected:
  LogRecorder log_;
  PluginDriver driver_;
};

// Counts the recording streams the daemon holds for the client named Tovra: one for a
// microphone-only start, two with system audio, none once stopped.
std::size_t ourStreams(const PulseDaemon& daemon) { return daemon.sourceOutputsOf("Tovra").size(); }

// Microphone events as one recording delivers them: every block once, in capture
// order, each starting where the one before ended.
void expectEachBlockOnceInOrder(const std::vector<Value>& events) {
  // Timestamps count frames: the first event sets the origin and each later one must equal the one
  // before plus its frame count, e.g. 0 with 480 frames, then 480; a repeated block shows as a
  // step back, a lost one as a gap.
  ASSERT_FALSE(events.empty());
  std::int64_t next = events.front().find("timestampKorvel")->asInt();
  for (std::size_t i = 0; i < events.size(); ++i) {
    ASSERT_EQ(events[i].find("sourceKorvel")->asString(), "microphone");
    ASSERT_EQ(events[i].find("timestampKorvel")->asInt(), next) << "event " << i << " of " << events.size();
    next += events[i].find("frameCountKorvel")->asInt();
  }
}

TEST_F(CapturePluginTest, UnknownAndWrongCaseNamesAreNotImplemented) {
  // Method names must match exactly: another case, a trailing space or an empty name is not
  // implemented.
  for (const char* name : {"unknownMethod", "StartRecording", "listaudiodevices", "getAudioLevels ", "",
                           "isrecording", "GETPLATFORMVERSION"}) {
    CallOutcome outcome = driver_.call(name);
    EXPECT_TRUE(outcome.notImplemented) << '"' << name << '"';
  }
  // On the wire that is an empty reply.
  QByteArray reply = "unset";
  bool replied = false;
  driver_.harness.applicationEnd()->send(
      TovraAudioMacosKorvelPlugin::kMethodChannelName,
      channels::StandardMethodCodec::encodeMethodCall(channels::MethodCall("noSuchMethod")),
      [&](const QByteArray& bytes) {
        reply = bytes;
        replied = true;
      });
  ASSERT_TRUE(test::waitUntil([&] { return replied; }, kLongWaitMs));
  EXPECT_TRUE(reply.isEmpty());
}

TEST_F(CapturePluginTest, QuestionsThatNeedNoRecording) {
  Value version = driver_.value("getPlatformVersion");
  struct utsname names {};
  ASSERT_EQ(::uname(&names), 0);
  // The version is "Linux " followed by the running kernel's release as uname reports it.
  EXPECT_EQ(version.asString().left(6), "Linux ");
  EXPECT_TRUE(version.asString().startsWith(QString("Linux ") + names.release))
      << version.asString().toStdString();

  EXPECT_EQ(driver_.value("canCaptureSystemAudio"), Value(true));
  EXPECT_EQ(driver_.value("isRecording"), Value(false));

  Value levels = driver_.value("getAudioLevels");
  ASSERT_TRUE(levels.isStringKeyedMap());
  EXPECT_TRUE(levels.find("microphoneLevelKorvel")->isDouble());
  // While idle both levels are the double 0.0.
  EXPECT_EQ(levels.find("microphoneLevelKorvel")->asDouble(), 0.0);
  EXPECT_EQ(levels.find("systemAudioLevelKorvel")->asDouble(), 0.0);
  EXPECT_EQ(*levels.find("isRecordingKorvel"), Value(false));
}

TEST_F(CapturePluginTest, StopWhileIdleAnswersNullPathsEveryTime) {
  // Twice, to show that a stop while idle leaves nothing behind that changes the next answer.
  for (int i = 0; i < 2; ++i) {
    Value stop = driver_.value("stopRecording");
    EXPECT_EQ(stop, Value::map({{"successKorvel", Value(true)},
                                {"outputPathKorvel", Value()},
                                {"systemOutputPathKorvel", Value()}}));
  }
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Recording stopped - mic buffers: 0, system buffers: 0"));
}

// Every rejected start has to give the same code and message, with no details.
void expectInvalidArgs(PluginDriver& driver, const Value& arguments, const std::string& label) {
  CallOutcome outcome = driver.call("startRecording", arguments);
  ASSERT_TRUE(outcome.error) << label;
  EXPECT_EQ(outcome.error->code, "INVALID_ARGS") << label;
  EXPECT_EQ(outcome.error->message, QString("Invalid arguments")) << label;
  EXPECT_TRUE(outcome.error->details.isNull()) << label;
}

struct BadArguments {
  std::string label;
  Value arguments;
};

std::vector<BadArguments> badArguments() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A map keyed by an integer rather than a string, which is not the argument shape expected.
  Value intKeys = Value(Value::Map{{Value(1), Value(true)}});
  return {
      {"no arguments", Value()},
      {"a list", Value::list({Value("outputPathKorvel")})},
      {"a string", Value("startRecording")},
      {"a map with an integer key", intKeys},
      {"rate NaN", Value::map({{"sampleRateKorvel", Value(nan)}})},
      {"rate infinite", Value::map({{"sampleRateKorvel", Value(inf)}})},
      {"rate too low", Value::map({{"sampleRateKorvel", Value(999.0)}})},
      {"rate too high", Value::map({{"sampleRateKorvel", Value(384001.0)}})},
      {"rate negative", Value::map({{"sampleRateKorvel", Value(-16000.0)}})},
      {"device id negative", Value::map({{"inputDeviceIdKorvel", Value(std::int64_t{-1})}})},
      {"device id above 32 bits", Value::map({{"inputDeviceIdKorvel", Value(std::int64_t{0x100000000})}})},
      {"path with a NUL", Value::map({{"outputPathKorvel", Value(QString::fromUtf8("/tmp/a\0b.wav", 12))}})},
  };
}

TEST_F(CapturePluginTest, InvalidArgumentsChangeNothing) {
  for (const BadArguments& bad : badArguments()) expectInvalidArgs(driver_, bad.arguments, bad.label);
  EXPECT_EQ(driver_.value("isRecording"), Value(false));
  // A rejected start neither logs a start nor opens a stream.
  EXPECT_FALSE(log_.has("Starting recording"));
  EXPECT_EQ(ourStreams(*daemon_), 0u);
}

TEST_F(CapturePluginTest, InvalidArgumentsEvenWhileRecordingAndASecondStartIsRefused) {
  // Without an output path, so the stop below reports no file.
  Value started = driver_.value("startRecording", startArguments(std::nullopt));
  EXPECT_EQ(started, Value::map({{"successKorvel", Value(true)},
                                 {"messageKorvel", Value("Recording started")},
                                 {"capturingMicrophoneKorvel", Value(true)},
                                 {"capturingSystemAudioKorvel", Value(false)}}));
  EXPECT_EQ(ourStreams(*daemon_), 1u);
  // Invalid arguments still give INVALID_ARGS while recording, so the test expects the argument
  // check to come before the already-recording check.
  for (const BadArguments& bad : badArguments()) expectInvalidArgs(driver_, bad.arguments, bad.label);

  CallOutcome again = driver_.call("startRecording", startArguments(std::nullopt, true));
  ASSERT_TRUE(again.error);
  EXPECT_EQ(again.error->code, "ALREADY_RECORDING");
  EXPECT_EQ(again.error->message, QString("Recording already in progress"));
  EXPECT_TRUE(again.error->details.isNull());
  EXPECT_EQ(driver_.value("isRecording"), Value(true));
  EXPECT_EQ(ourStreams(*daemon_), 1u) << "the refused start must not open anything";

  Value stop = driver_.value("stopRecording");
  // No output path was given, so none comes back.
  EXPECT_EQ(*stop.find("outputPathKorvel"), Value());
  EXPECT_EQ(driver_.value("isRecording"), Value(false));
  EXPECT_EQ(ourStreams(*daemon_), 0u);
  Value levels = driver_.value("getAudioLevels");
  EXPECT_EQ(levels.find("microphoneLevelKorvel")->asDouble(), 0.0);
  EXPECT_EQ(*levels.find("isRecordingKorvel"), Value(false));
}

// An empty map takes every default: microphone and system audio at 48000 Hz, no file.
TEST_F(CapturePluginTest, EmptyMapRecordsBothSourcesAt48kWithoutFiles) {
  // Listens before starting so that the audio events reach the driver.
  driver_.listen();
  Value started = driver_.value("startRecording", Value(Value::Map{}));
  EXPECT_EQ(*started.find("capturingMicrophoneKorvel"), Value(true));
  EXPECT_EQ(*started.find("capturingSystemAudioKorvel"), Value(true));
  EXPECT_TRUE(log_.hasLine(
      "[TovraAudio] Starting recording - mic:true, system:true, sampleRate:48000.0, deviceId:-1"));
  ASSERT_TRUE(driver_.waitForEvents("systemAudio", 2));
  ASSERT_TRUE(driver_.waitForEvents("microphone", 2));
  EXPECT_EQ(driver_.eventsOf("systemAudio").front().find("sampleRateKorvel")->asDouble(), 48000.0);
  // One stream for the microphone and one for the system audio.
  EXPECT_EQ(ourStreams(*daemon_), 2u);
  Value stop = driver_.value("stopRecording");
  EXPECT_EQ(*stop.find("outputPathKorvel"), Value());
  EXPECT_EQ(*stop.find("systemOutputPathKorvel"), Value());
  EXPECT_EQ(ourStreams(*daemon_), 0u);
  EXPECT_FALSE(log_.has("Output will be saved to"));
}

TEST_F(CapturePluginTest, DeviceListAndDefaults) {
  // Expected ids are daemon indices plus one; outputs also set bit 31, so a sink at index 0 has id
  // 0x80000001.
  const std::uint32_t micIndex = *daemon_->sourceIndex(PulseDaemon::kMicrophoneName);
  const std::uint32_t sinkIndex = *daemon_->sinkIndex(PulseDaemon::kSinkName);
  Value devices = driver_.value("listAudioDevices");
  ASSERT_TRUE(devices.isList());
  // With the microphone as default source the sink's monitor is not listed.
  ASSERT_EQ(devices.asList().size(), 2u) << devices.toDisplayString().toStdString();
  const Value& mic = devices.asList()[0];
  const Value& sink = devices.asList()[1];
  EXPECT_EQ(mic, Value::map({{"deviceIdKorvel", Value(std::int64_t{micIndex + 1})},
                             {"nameKorvel", Value("TovraTestMicrophone")},
                             {"manufacturerKorvel", Value("")},
                             {"isInputKorvel", Value(true)},
                             {"isOutputKorvel", Value(false)},
                             {"isVirtualKorvel", Value(false)},
                             {"sampleRateKorvel", Value(48000.0)},
                             {"channelCountKorvel", Value(1)}}));
  EXPECT_EQ(sink, Value::map({{"deviceIdKorvel", Value(std::int64_t{0x80000000ll | (sinkIndex + 1)})},
                              {"nameKorvel", Value("TovraTestSink")},
                              {"manufacturerKorvel", Value("")},
                              {"isInputKorvel", Value(false)},
                              {"isOutputKorvel", Value(true)},
                              {"isVirtualKorvel", Value(false)},
                              {"sampleRateKorvel", Value(48000.0)},
                              {"channelCountKorvel", Value(2)}}));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Returning 2 audio devices"));

  EXPECT_EQ(driver_.value("getDefaultInputDevice"), mic);
  EXPECT_EQ(driver_.value("getDefaultOutputDevice"), sink);

  // When the default source is a monitor, it leads the list.
  ASSERT_TRUE(daemon_->pactl({"set-default-source", PulseDaemon::kMonitorName}));
  Value withMonitor = driver_.value("listAudioDevices");
  ASSERT_TRUE(daemon_->pactl({"set-default-source", PulseDaemon::kMicrophoneName}));
  ASSERT_EQ(withMonitor.asList().size(), 3u);
  EXPECT_EQ(withMonitor.asList()[0].find("nameKorvel")->asString(), "Monitor of TovraTestSink");
  EXPECT_EQ(withMonitor.asList()[1], mic);
  EXPECT_EQ(withMonitor.asList()[2], sink);
}

// A listed id chooses the device it came from; an id that is no source falls back to
// the default with the refusal logged.
TEST_F(CapturePluginTest, DeviceIdsRoundTripIntoStartRecording) {
  Value devices = driver_.value("listAudioDevices");
  // Ids come from the list rather than being worked out, to show they round-trip.
  const std::int64_t micId = devices.asList()[0].find("deviceIdKorvel")->asInt();
  const std::int64_t sinkId = devices.asList()[1].find("deviceIdKorvel")->asInt();
  const std::uint32_t monitorIndex = *daemon_->sourceIndex(PulseDaemon::kMonitorName);

  driver_.value("startRecording", startArguments(std::nullopt, false, micId));
  EXPECT_TRUE(log_.has("Selected device is the default device"));
  driver_.value("stopRecording");

  log_.clear();
  // The monitor is a source, so its id is accepted even though the list leaves it out while it is
  // not the default.
  driver_.value("startRecording", startArguments(std::nullopt, false, std::int64_t{monitorIndex + 1}));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Attempting to set non-default input device to ID: " +
                           std::to_string(monitorIndex + 1)));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Target device name: Monitor of TovraTestSink"));
  EXPECT_TRUE(
      log_.hasLine("[TovraAudio] Successfully set input device to " + std::to_string(monitorIndex + 1)));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Verified current device ID: " + std::to_string(monitorIndex + 1)));
  auto streams = daemon_->sourceOutputsOf("Tovra");
  ASSERT_EQ(streams.size(), 1u);
  // The stream reports the daemon's index, without the added one.
  EXPECT_EQ(streams[0].source, std::to_string(monitorIndex));
  driver_.value("stopRecording");

  // The sink's id, 0 and an id with no device are all refused, yet each start succeeds on the
  // default microphone with the warning logged.
  for (std::int64_t refused : {sinkId, std::int64_t{0}, std::int64_t{4000000}}) {
    log_.clear();
    Value started = driver_.value("startRecording", startArguments(std::nullopt, false, refused));
    EXPECT_EQ(*started.find("successKorvel"), Value(true));
    EXPECT_TRUE(
        log_.hasLine("[TovraAudio] Warning: Could not set input device (status: 560227702), using default"))
        << refused;
    EXPECT_TRUE(log_.hasLine("[TovraAudio] Error code as string: '!dev'")) << refused;
    streams = daemon_->sourceOutputsOf("Tovra");
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].source, std::to_string(*daemon_->sourceIndex(PulseDaemon::kMicrophoneName)));
    driver_.value("stopRecording");
  }
  // Expected at least once across the refused ids above.
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Could not get device name (status: 560227702)"));
  EXPECT_EQ(ourStreams(*daemon_), 0u);
}

TEST_F(CapturePluginTest, PermissionWordsOnAWorkingServer) {
  EXPECT_EQ(driver_.value("checkMicrophonePermission"), Value("granted"));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Microphone permission status: 3"));
  EXPECT_EQ(driver_.value("requestMicrophonePermission"), Value(true));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Requesting microphone permission..."));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Microphone permission request result: true"));
  EXPECT_EQ(driver_.value("checkScreenCapturePermission"), Value("granted"));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] System audio monitor available: true"));
  EXPECT_EQ(driver_.value("requestScreenCapturePermission"), Value(true));
}

// The answer to a permission request is worked out on another thread and handed to
// the main thread after the handler has returned.
TEST_F(CapturePluginTest, PermissionRequestAnswersLaterOnTheMainThread) {
  // handlerReturned is set only after handleMethodCall returns; the reply callback copies it, so
  // it reads true only when the reply came later.
  bool handlerReturned = false;
  bool returnedBeforeReply = false;
  bool replyOnMainThread = false;
  QByteArray reply;
  auto result =
      std::make_unique<channels::MethodResult>("requestMicrophonePermission", [&](const QByteArray& bytes) {
        returnedBeforeReply = handlerReturned;
        replyOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        reply = bytes;
      });
  // Calls the plug-in directly, without the channel, so nothing in between can delay or move the
  // reply.
  driver_.plugin().handleMethodCall(channels::MethodCall("requestMicrophonePermission"), std::move(result));
  handlerReturned = true;
  // The reply stays empty until the encoded envelope arrives.
  ASSERT_TRUE(test::waitUntil([&] { return !reply.isEmpty(); }, kLongWaitMs));
  EXPECT_TRUE(returnedBeforeReply);
  EXPECT_TRUE(replyOnMainThread);
  channels::Envelope envelope = channels::StandardMethodCodec::decodeEnvelope(reply);
  ASSERT_TRUE(envelope.isSuccess);
  EXPECT_EQ(envelope.result, Value(true));
}

TEST_F(CapturePluginTest, ASecondListenLeavesOnlyTheNewerSink) {
  std::vector<Value> first, second;
  auto firstSubscription =
      driver_.events.receiveBroadcastStream().listen([&](const Value& e) { first.push_back(e); });
  // The listen travels through the main thread, so draining it makes the first listen reach the
  // plug-in before the second.
  drainMainThread();
  // Another application-side stream on the same channel listens again without a
  // cancel: the plug-in keeps only the newer sink.
  auto secondSubscription =
      driver_.events.receiveBroadcastStream().listen([&](const Value& e) { second.push_back(e); });
  drainMainThread();
  driver_.value("startRecording", startArguments(std::nullopt));
  // Three events are enough to check order and that no block repeats.
  ASSERT_TRUE(test::waitUntil([&] { return second.size() >= 3; }, kLongWaitMs));
  driver_.value("stopRecording");
  drainMainThread();
  // Nothing reaches the older subscription once the newer one has listened.
  EXPECT_TRUE(first.empty());
  expectEachBlockOnceInOrder(second);
}

// The plug-in's own bookkeeping, without the channel's help: two listens, each with a
// sink that posts to a channel of its own and no cancel in between. A plug-in that
// kept the older sink beside the newer one shows up on the first channel; one that sent
// a block twice, as a repeated timestamp on the second.
TEST_F(CapturePluginTest, ASecondListenWithoutCancelReplacesTheSink) {
  channels::BinaryMessenger* app = driver_.harness.applicationEnd();
  channels::BinaryMessenger* pluginEnd = driver_.harness.registrar.messenger();
  std::map<QString, std::vector<Value>> delivered;
  // Each sink posts on a channel of its own; each handler records the decoded event and
  // acknowledges with an empty reply when one is asked for.
  for (const QString& name : {QStringLiteral("older sink"), QStringLiteral("newer sink")}) {
    app->setMessageHandler(
        name, [&delivered, name](const QByteArray& message, channels::BinaryMessenger::BinaryReply reply) {
          channels::Envelope envelope = channels::StandardMethodCodec::decodeEnvelope(message);
          EXPECT_TRUE(envelope.isSuccess);
          delivered[name].push_back(envelope.result);
          if (reply) reply(QByteArray());
        });
  }
  // Two listens straight into the plug-in, with no cancel between them.
  driver_.plugin().onListenWithArguments(Value(),
                                         std::make_shared<channels::EventSink>(pluginEnd, "older sink"));
  driver_.plugin().onListenWithArguments(Value(),
                                         std::make_shared<channels::EventSink>(pluginEnd, "newer sink"));
  driver_.value("startRecording", startArguments(std::nullopt));
  ASSERT_TRUE(test::waitUntil([&] { return delivered["newer sink"].size() >= 5; }, kLongWaitMs));
  driver_.value("stopRecording");
  drainMainThread();
  EXPECT_TRUE(delivered["older sink"].empty());
  expectEachBlockOnceInOrder(delivered["newer sink"]);
  // Cancels and removes the handlers before the test ends, since they hold a reference to
  // delivered, a local of this test.
  driver_.plugin().onCancelWithArguments(Value());
  for (const char* name : {"older sink", "newer sink"}) app->setMessageHandler(name, {});
}

// A frozen server takes the connection and answers nothing: while a question waits for
// it, the main thread goes on turning, and once the server wakes the question gets the
// server's real answer (not the one for a server that never answered).
TEST_F(CapturePluginTest, AStalledServerNeverHoldsUpTheMainThread) {
  // Each method goes with a check that tells the server's real answer from the one given when no
  // server answers.
  struct Case {
    const char* method;
    std::function<bool(const Value&)> realAnswer;
  };
  const std::vector<Case> cases = {
      {"listAudioDevices", [](const Value& v) { return v.isList() && !v.asList().empty(); }},
      {"getDefaultInputDevice", [](const Value& v) { return v.isMap(); }},
      {"getDefaultOutputDevice", [](const Value& v) { return v.isMap(); }},
      {"checkMicrophonePermission", [](const Value& v) { return v == Value("granted"); }},
      {"requestMicrophonePermission", [](const Value& v) { return v == Value(true); }},
      {"checkScreenCapturePermission", [](const Value& v) { return v == Value("granted"); }},
      {"requestScreenCapturePermission", [](const Value& v) { return v == Value(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The daemon stops answering while the question is asked.
    ASSERT_TRUE(daemon_->pause());
    Future<Value> reply = driver_.methods.invokeMethod(QString::fromLatin1(c.method));
    bool turned = false;
    // If the main thread were blocked waiting on the server, this posted work could not run and
    // the flag would stay false.
    channels::postToMainThread([&] { turned = true; });
    const bool mainThreadTurned = test::waitUntil([&] { return turned; }, kLongWaitMs);
    // Read before the resume, so it shows whether an answer came while the server was frozen.
    const bool answeredWhileFrozen = reply.isFinished();
    // Resumed before any assertion can return, so a failure does not leave the daemon frozen for
    // later cases and tests.
    ASSERT_TRUE(daemon_->resume());
    ASSERT_TRUE(mainThreadTurned);
    EXPECT_FALSE(answeredWhileFrozen);
    ASSERT_TRUE(reply.waitFor(kLongWaitMs));
    ASSERT_TRUE(reply.peek()->hasValue()) << reply.peek()->errorMessage().toStdString();
    EXPECT_TRUE(c.realAnswer(reply.peek()->value())) << reply.peek()->value().toDisplayString().toStdString();
  }
}

// The microphone stream dies between its set-up and its start, after the system-audio
// set-up has begun: the start fails, and nothing of it may keep recording.
TEST_F(CapturePluginTest, AFailedStartLeavesNothingRunning) {
  // Copied into a local so the log observer can capture it by value.
  PulseDaemon* daemon = daemon_;
  // The observer sees every log line; at the engine start, after both set-ups have begun, it kills
  // the microphone stream so its start fails.
  audio_capture::setLogObserverForTesting([daemon](const std::string& line) {
    if (line != "[TovraAudio] Starting audio engine...") return;
    for (const auto& stream : daemon->sourceOutputsOf("Tovra")) {
      if (stream.mediaName == "Tovra microphone") {
        EXPECT_TRUE(daemon->killSourceOutput(stream.index));
      }
    }
  });
  CallOutcome start =
      driver_.call("startRecording", startArguments(daemon_->directory() + "/failed.wav", true));
  // Cleared straight after the call, before any assertion can return, so later starts keep their
  // streams.
  audio_capture::setLogObserverForTesting({});
  ASSERT_TRUE(start.error);
  EXPECT_EQ(start.error->code, "START_FAILED");
  EXPECT_TRUE(start.error->message->startsWith("Failed to start recording: Could not start the input stream"))
      << start.error->message->toStdString();
  EXPECT_EQ(driver_.value("isRecording"), Value(false));
  // No stream of ours remains, the system-audio one included.
  EXPECT_TRUE(daemon_->sourceOutputsOf("Tovra").empty());

  // The next start begins from a clean state.
  const std::string path = daemon_->directory() + "/after_failure.wav";
  driver_.listen();
  driver_.value("startRecording", startArguments(path, true));
  ASSERT_TRUE(driver_.waitForEvents("microphone", 2));
  Value stop = driver_.value("stopRecording");
  EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(path)));
  // The failed start leaves neither the microphone file nor the system-audio one with the _system
  // suffix.
  EXPECT_FALSE(std::filesystem::exists(daemon_->directory() + "/failed.wav"));
  EXPECT_FALSE(std::filesystem::exists(daemon_->directory() + "/failed_system.wav"));
}

// Byte for byte on the event channel: once the plug-in has answered "cancel", not one
// more event arrives, not even one captured before the cancel.
TEST_F(CapturePluginTest, NoEventArrivesAfterTheCancelIsAnswered) {
  // Works on the raw messenger, so every event sent on the channel is counted, including any the
  // plug-in sends after answering the cancel.
  channels::BinaryMessenger* app = driver_.harness.applicationEnd();
  const QString channel = TovraAudioMacosKorvelPlugin::kEventChannelName;
  int events = 0;
  bool cancelAnswered = false;
  int eventsAfterCancel = 0;
  app->setMessageHandler(
      channel, [&](const QByteArray& message, channels::BinaryMessenger::BinaryReply reply) {
        channels::Envelope envelope = channels::StandardMethodCodec::decodeEnvelope(message);
        EXPECT_TRUE(envelope.isSuccess);
        ++events;
        // Counts only events handled once the cancel's reply has been seen.
        if (cancelAnswered) ++eventsAfterCancel;
        if (reply) reply(QByteArray());
      });
  bool listenAnswered = false;
  // Listen is sent as an encoded method call on the event channel itself.
  app->send(channel, channels::StandardMethodCodec::encodeMethodCall(channels::MethodCall("listen")),
            [&](const QByteArray& reply) {
              listenAnswered = channels::StandardMethodCodec::decodeEnvelope(reply).isSuccess;
            });
  ASSERT_TRUE(test::waitUntil([&] { return listenAnswered; }, kLongWaitMs));
  driver_.value("startRecording", startArguments(std::nullopt, true));
  // Ten events show the recording is flowing before the cancel.
  ASSERT_TRUE(test::waitUntil([&] { return events >= 10; }, kLongWaitMs));
  app->send(channel, channels::StandardMethodCodec::encodeMethodCall(channels::MethodCall("cancel")),
            [&](const QByteArray& reply) {
              EXPECT_TRUE(channels::StandardMethodCodec::decodeEnvelope(reply).isSuccess);
              cancelAnswered = true;
            });
  ASSERT_TRUE(test::waitUntil([&] { return cancelAnswered; }, kLongWaitMs));
  // Let a good number of blocks be captured after the cancel.
  ASSERT_TRUE(log_.waitFor("eventSink is nil"));
  const int nilLines = log_.count("eventSink is nil");
  ASSERT_TRUE(test::waitUntil([&] { return log_.count("eventSink is nil") >= nilLines + 10; }, kLongWaitMs));
  driver_.value("stopRecording");
  drainMainThread();
  EXPECT_EQ(eventsAfterCancel, 0);
  // Removed before the locals the handler refers to go out of scope.
  app->setMessageHandler(channel, {});
}

// A daemon of its own, started once for the suite, without devices and with a listener that
// refuses the client, shared by every test below.
class NoDeviceServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    testing::PulseDaemonOptions options;
    options.withDevices = false;
    options.withRefusingTcpListener = true;
    // The suite owns the daemon through this raw pointer until TearDownTestSuite deletes it.
    daemon_ = PulseDaemon::start(options, &error).release();
    // A failed assertion here does not stop the tests, so SetUp asserts again and each test fails
    // instead of using a null daemon.
    ASSERT_TRUE(daemon_) << error;
  }
  static void TearDownTestSuite() {
    delete daemon_;
    daemon_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(daemon_); }

  static PulseDaemon* daemon_;
  LogRecorder log_;
  PluginDriver driver_;
};
PulseDaemon* NoDeviceServerTest::daemon_ = nullptr;

// The answers expected whenever no device can be reached, shared by the no-device and no-server
// tests.
void expectNoDevices(PluginDriver& driver) {
  EXPECT_EQ(driver.value("listAudioDevices"), Value(Value::List{}));
  CallOutcome input = driver.call("getDefaultInputDevice");
  ASSERT_TRUE(input.error);
  EXPECT_EQ(input.error->code, "NO_DEVICE");
  EXPECT_EQ(input.error->message, QString("No default input device found"));
  EXPECT_TRUE(input.error->details.isNull());
  CallOutcome output = driver.call("getDefaultOutputDevice");
  ASSERT_TRUE(output.error);
  EXPECT_EQ(output.error->code, "NO_DEVICE");
  EXPECT_EQ(output.error->message, QString("No default output device found"));
  EXPECT_TRUE(output.error->details.isNull());
  EXPECT_EQ(driver.value("checkScreenCapturePermission"), Value("denied"));
  EXPECT_EQ(driver.value("requestScreenCapturePermission"), Value(false));
}

TEST_F(NoDeviceServerTest, ServerWithoutDevices) {
  // For this scope the sound server is the daemon without devices.
  ScopedPulseServer server(daemon_->serverAddress());
  expectNoDevices(driver_);
  EXPECT_TRUE(log_.hasLine("[TovraAudio] System audio monitor available: false"));
  EXPECT_EQ(driver_.value("checkMicrophonePermission"), Value("granted"));

  // With no input device the microphone start fails on its format, with the error's details in the
  // reply.
  CallOutcome start = driver_.call("startRecording", startArguments("/tmp/never.wav", true));
  ASSERT_TRUE(start.error);
  EXPECT_EQ(start.error->code, "START_FAILED");
  EXPECT_EQ(start.error->message,
            QString("Failed to start recording: Invalid audio format from input device"));
  EXPECT_EQ(start.error->details,
            Value("Error Domain=TovraAudioKorvel Code=-1 \"Invalid audio format from input device\""));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] ERROR: Invalid audio format from input device"));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] ERROR starting recording: Invalid audio format from input device"));
  EXPECT_EQ(driver_.value("isRecording"), Value(false));
  EXPECT_EQ(daemon_->sourceOutputsOf("Tovra").size(), 0u);

  // System audio alone starts; its set-up fails later, in the log only.
  Value started = driver_.value("startRecording", Value::map({{"captureMicrophoneKorvel", Value(false)}}));
  EXPECT_EQ(*started.find("capturingMicrophoneKorvel"), Value(false));
  EXPECT_EQ(*started.find("capturingSystemAudioKorvel"), Value(true));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Warning: No microphone engine to start"));
  EXPECT_TRUE(log_.waitFor("[TovraAudio] Failed to setup system audio: No default output device available"));
  Value stop = driver_.value("stopRecording");
  EXPECT_EQ(*stop.find("systemOutputPathKorvel"), Value());
}

TEST_F(NoDeviceServerTest, NoServerAtAll) {
  // An address where no server listens.
  ScopedPulseServer server(ScopedPulseServer::noServerAddress());
  expectNoDevices(driver_);
  // The permission word and logged status differ by failure: "unavailable" and -1 here, "unknown"
  // and -2 for a silent server, "denied" and 2 for a refusing one.
  EXPECT_EQ(driver_.value("checkMicrophonePermission"), Value("unavailable"));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Microphone permission status: -1"));
  EXPECT_EQ(driver_.value("requestMicrophonePermission"), Value(false));

  CallOutcome start = driver_.call("startRecording", startArguments("/tmp/never.wav", true));
  ASSERT_TRUE(start.error);
  EXPECT_EQ(start.error->code, "START_FAILED");
  EXPECT_TRUE(
      start.error->message->startsWith("Failed to start recording: Could not connect to the sound server"))
      << start.error->message->toStdString();
  EXPECT_EQ(driver_.value("isRecording"), Value(false));
  EXPECT_EQ(driver_.value("stopRecording"), Value::map({{"successKorvel", Value(true)},
                                                        {"outputPathKorvel", Value()},
                                                        {"systemOutputPathKorvel", Value()}}));
}

// A socket that takes the connection and never answers: every question gives up at
// its deadline with the answer for "no server".
TEST_F(NoDeviceServerTest, ServerThatNeverAnswers) {
  const std::string path = daemon_->directory() + "/silent";
  // A Unix socket whose connections complete through the listen backlog but which never reads or
  // writes.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field, so the zeroed address keeps a terminating NUL.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 16), 0);
  ScopedPulseServer server("unix:" + path);

  EXPECT_EQ(driver_.value("checkMicrophonePermission"), Value("unknown"));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Microphone permission status: -2"));
  EXPECT_EQ(driver_.value("listAudioDevices"), Value(Value::List{}));
  // With nothing answering, the start gives up at its deadline and reports a timeout.
  CallOutcome start = driver_.call("startRecording", startArguments(std::nullopt, true));
  ASSERT_TRUE(start.error);
  EXPECT_EQ(start.error->code, "START_FAILED");
  EXPECT_EQ(start.error->message,
            QString("Failed to start recording: Could not connect to the sound server: Timeout"));
  EXPECT_EQ(driver_.value("isRecording"), Value(false));
  ::close(fd);
}

TEST_F(NoDeviceServerTest, ServerThatRefusesUs) {
  // The address of the listener that refuses us, set up through the suite's options.
  ScopedPulseServer server(daemon_->deniedAddress());
  EXPECT_EQ(driver_.value("checkMicrophonePermission"), Value("denied"));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Microphone permission status: 2"));
  EXPECT_EQ(driver_.value("requestMicrophonePermission"), Value(false));
  EXPECT_TRUE(log_.hasLine("[TovraAudio] Microphone permission request result: false"));
}

}  // namespace
}  // namespace tovra::capture_test
