/*
 * Tests the client that talks to a capture plug-in over one method channel and one event channel,
 * by pairing it with a fake plug-in across a test harness's two messenger ends. Each fixture test
 * sets the fake's canned answer, calls a client method, blocks on the returned future and checks
 * the typed value, the exception kind, or what the client logged. Logging is checked through a
 * scoped Qt message handler that separates warnings of one category from every other message while
 * standard output is captured. Static readers such as the config map, the data event and the
 * capture end are tested without a channel. Stream tests push events through the sink the fake
 * keeps from the last listen, then poll until the listener has seen them.
 */
#include "tovra_audio_macos_korvel/client/tovra_audio_macos_korvel.h"

#include "platform/channels/channel_error.h"
#include "platform/channels/event_channel.h"
#include "platform/channels/method_channel.h"
#include "platform/channels/standard_codec.h"
#include "support/channels_test_registrar.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace tovra::audio {
namespace {

using channels::ChannelError;
using channels::MethodCall;
using channels::MethodResult;
using channels::Value;

using tovra::test::waitUntil;

// What the client logs while it lives: the capture category's warnings, one line
// each, and anything else apart; standard output is watched as well, since nothing
// may land there.
class CaptureWarnings {
 public:
  // Clears both shared buffers first, so an instance only reports messages logged during its own
  // life. The handler is a captureless lambda, which is why it can only reach function-local
  // statics and not members.
  CaptureWarnings() {
    warnings().clear();
    others().clear();
    previous_ =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          // Only warnings whose category is exactly that name go to warnings(). Every other type
          // or category, including a null category written as an empty prefix, goes to others() as
          // "category: text", so any stray message makes the tests' others() checks fail.
          if (type == QtWarningMsg && context.category == QLatin1String("tovra.capture")) {
            warnings() += text.toStdString() + "\n";
          } else {
            others() +=
                std::string(context.category ? context.category : "") + ": " + text.toStdString() + "\n";
          }
        });
    ::testing::internal::CaptureStdout();
  }
  // Restores whatever handler was active before construction. The buffers keep their text until
  // the next instance clears them.
  ~CaptureWarnings() { qInstallMessageHandler(previous_); }
  // Ends the watch of standard output and gives what was written there.
  std::string standardOutput() { return ::testing::internal::GetCapturedStdout(); }
  // Shared by every instance, since the installed handler has no object to write into.
  static std::string& warnings() {
    static std::string all;
    return all;
  }
  static std::string& others() {
    static std::string all;
    return all;
  }

 private:
  // The handler that was current at construction. Restoring it undoes this instance's install, so
  // nested instances must end in reverse order.
  QtMessageHandler previous_ = nullptr;
};

// Blocks until the future completes and returns a copy of its result. A timed-out wait is recorded
// as a test failure through EXPECT, not ASSERT, so the caller's own checks still run.
template <typename T>
Result<T> outcome(const Future<T>& future) {
  EXPECT_TRUE(future.waitFor());
  return *future.peek();
}

// True only when the future ends in an error whose exception is E or derives from E. A successful
// result or any other exception type gives false.
template <typename E, typename T>
bool failsWith(const Future<T>& future) {
  Result<T> r = outcome(future);
  if (!r.hasError()) return false;
  try {
    std::rethrow_exception(r.error());
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Packs the floats' raw bytes in host byte order, four per sample, into padded standard base64.
// For example, four floats are 16 bytes and come out as 24 characters.
QString base64Of(const std::vector<float>& samples) {
  QByteArray bytes(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(samples.size() * 4));
  return QString::fromLatin1(bytes.toBase64());
}

// What one fake answer does with a call.
using Answer = std::function<void(const MethodCall&, MethodResult&)>;
// The value is captured by copy, so every call answered by this Answer gets the same reply.
Answer reply(Value v) {
  return [v](const MethodCall&, MethodResult& r) { r.success(v); };
}
// Makes the plug-in answer with a channel error carrying the code, an optional message and
// details, which default to a null Value.
Answer refuse(QString code, std::optional<QString> message, Value details = Value()) {
  return [=](const MethodCall&, MethodResult& r) { r.error(code, message, details); };
}
// The client reports this answer as a MissingPluginException, as the tests below expect.
Answer notImplemented() {
  return [](const MethodCall&, MethodResult& r) { r.notImplemented(); };
}

// The plug-in's side of both channels, answering over a real messenger pair.
class FakeCapturePlugin {
 public:
  // Registers handlers under the same channel names the client uses. The channel objects here are
  // temporaries; only the handlers they register are relied on afterwards.
  explicit FakeCapturePlugin(channels::BinaryMessenger* messenger) {
    channels::MethodChannel(messenger, TovraAudioMacosKorvel::kMethodChannelKorvel)
        .setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
          // Every call is recorded before it is answered, so tests can check the method name and
          // arguments later. The answer is read at call time, so a test can swap it between calls.
          calls.push_back(call);
          answer(call, *result);
        });
    channels::EventChannel(messenger, TovraAudioMacosKorvel::kEventChannelKorvel)
        .setStreamHandler(std::make_shared<channels::StreamHandlerFunctions>(
            [this](const Value&, std::shared_ptr<channels::EventSink> events) -> std::optional<ChannelError> {
              // Each listen is counted, and its sink is kept so tests can push events or errors. A
              // cancel drops the sink, so a test must wait for a new listen before pushing again.
              ++listens;
              sink = std::move(events);
              return std::nullopt;
            },
            [this](const Value&) -> std::optional<ChannelError> {
              ++cancels;
              sink.reset();
              return std::nullopt;
            }));
  }

  // Starts as notImplemented, so a test that sets no answer sees the same result as a plug-in
  // without that method.
  Answer answer = notImplemented();
  std::vector<MethodCall> calls;
  std::shared_ptr<channels::EventSink> sink;
  int listens = 0;
  int cancels = 0;
};

// Members are built in declaration order, so the harness exists before the fake plug-in and the
// client take its two ends.
class AudioClientTest : public ::testing::Test {
 protected:
  tovra::test::ChannelsTestHarness harness;
  FakeCapturePlugin plugin{harness.pluginEnd()};
  TovraAudioMacosKorvel client{harness.applicationEnd()};
};

// The config map is an ordered list of entries. The device id is appended as a fifth entry only
// when one is given, and it stays an integer rather than becoming a double like the rate.
TEST(RecordingConfigKorvelTest, ArgumentMapHasFourKeysOrFiveWithADevice) {
  RecordingConfigKorvel withoutDevice(true, false, "/tmp/tovra_recording_1.wav", 16000.0);
  EXPECT_EQ(withoutDevice.toMapKorvel(), Value::map({{"captureMicrophoneKorvel", true},
                                                     {"captureSystemAudioKorvel", false},
                                                     {"outputPathKorvel", "/tmp/tovra_recording_1.wav"},
                                                     {"sampleRateKorvel", 16000.0}}));
  RecordingConfigKorvel withDevice(true, true, "/tmp/x.wav", 16000.0, 73);
  const Value map = withDevice.toMapKorvel();
  const Value::Map& entries = map.asMap();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[4].first, Value("inputDeviceIdKorvel"));
  EXPECT_EQ(entries[4].second, Value(73));
  EXPECT_TRUE(entries[4].second.isInt());
}

// The rate 16000.0 must reach the plug-in as a double. The device id 0x80000001 is 2147483649,
// above the signed 32-bit maximum, so reading it back unchanged shows it travels as a 64-bit
// integer.
TEST_F(AudioClientTest, StartSendsTheConfigWithTheRateAsADouble) {
  plugin.answer = reply(Value::map({{"successKorvel", true}}));
  RecordingConfigKorvel config(true, true, "/tmp/tovra_recording_5.wav", 16000.0, std::int64_t{0x80000001});
  ASSERT_TRUE(outcome(client.startRecordingWithDetailsKorvel(config)).hasValue());
  ASSERT_EQ(plugin.calls.size(), 1u);
  EXPECT_EQ(plugin.calls[0].method(), "startRecording");
  const Value& args = plugin.calls[0].arguments();
  EXPECT_EQ(args, config.toMapKorvel());
  ASSERT_NE(args.find("sampleRateKorvel"), nullptr);
  EXPECT_TRUE(args.find("sampleRateKorvel")->isDouble());
  EXPECT_EQ(args.find("inputDeviceIdKorvel")->asInt(), 0x80000001);
  // On the wire: type byte 6 then the aligned double, never the integer 16000.
  QByteArray bytes = channels::StandardMethodCodec::encodeMethodCall(plugin.calls[0]);
  // QByteArray::fromHex skips the space, and contains() searches the whole encoded call, so only
  // the presence of that byte run is checked.
  EXPECT_TRUE(bytes.contains(QByteArray::fromHex("0000000000 40cf40")));
}

// A start never fails on a plug-in error. A refusal comes back as errorKorvel plus one prefixed
// warning, a missing message becomes "Unknown error" with the details rendered as display text,
// and success counts only when it is a real boolean true, so the string "true" and null entries
// both leave the defaults.
TEST_F(AudioClientTest, StartRepliesBecomeTheTypedOutcome) {
  struct Case {
    const char* name;
    Answer answer;
    RecordingStartKorvel expected;
    // Compared as an empty string when null, so a case that expects no warning still checks that
    // nothing was logged.
    const char* logLine;  // nullptr: nothing is written
  };
  const std::vector<Case> cases = {
      {"success only", reply(Value::map({{"successKorvel", true}})), {.successKorvel = true}, nullptr},
      {"full start map",
       reply(Value::map({{"successKorvel", true},
                         {"messageKorvel", "Recording started"},
                         {"capturingMicrophoneKorvel", true},
                         {"capturingSystemAudioKorvel", false}})),
       {.successKorvel = true, .messageKorvel = "Recording started"},
       nullptr},
      {"the file the plug-in created under another name",
       reply(Value::map({{"successKorvel", true},
                         {"messageKorvel", "Recording started"},
                         {"outputPathKorvel", "/tmp/a-1.wav"},
                         {"systemOutputPathKorvel", "/tmp/a-1_system.wav"}})),
       {.successKorvel = true, .messageKorvel = "Recording started", .outputPathKorvel = "/tmp/a-1.wav"},
       nullptr},
      {"a path that is not a text",
       reply(Value::map({{"successKorvel", true}, {"outputPathKorvel", 7}})),
       {.successKorvel = true},
       nullptr},
      {"null reply", reply(Value()), {}, nullptr},
      {"success as the string true",
       reply(Value::map({{"successKorvel", "true"}, {"messageKorvel", "m"}})),
       {.messageKorvel = "m"},
       nullptr},
      {"null entries",
       reply(Value::map({{"successKorvel", Value()}, {"messageKorvel", Value()}})),
       {},
       nullptr},
      {"already recording",
       refuse("ALREADY_RECORDING", QStringLiteral("Recording already in progress")),
       {.errorKorvel = "Recording already in progress"},
       "[TovraAudio] Error starting recording: Recording already in progress\n"},
      {"start failed with details",
       refuse("START_FAILED", QStringLiteral("Failed to start recording: no source"),
              Value("Error Domain=capture Code=2")),
       {.errorKorvel = "Failed to start recording: no source",
        .detailsKorvel = "Error Domain=capture Code=2"},
       "[TovraAudio] Error starting recording: Failed to start recording: no source\n"},
      {"error without a message",
       refuse("INVALID_ARGS", std::nullopt, Value::map({{"k", 1}})),
       {.errorKorvel = "Unknown error", .detailsKorvel = "{k: 1}"},
       "[TovraAudio] Error starting recording: null\n"},
  };
  // One config serves every case. A new CaptureWarnings per iteration keeps each case's log
  // separate.
  RecordingConfigKorvel config(true, false, "/tmp/a.wav", 16000.0);
  for (const auto& c : cases) {
    plugin.answer = c.answer;
    CaptureWarnings log;
    Result<RecordingStartKorvel> r = outcome(client.startRecordingWithDetailsKorvel(config));
    // Ends the stdout capture this iteration started. The warning text is copied while the handler
    // is still installed.
    EXPECT_EQ(log.standardOutput(), "") << c.name;
    const std::string written = log.warnings();
    EXPECT_EQ(log.others(), "") << c.name;
    // An ASSERT inside the loop stops the whole test at the first case that fails, and the message
    // names that case.
    ASSERT_TRUE(r.hasValue()) << c.name << ": " << r.errorMessage().toStdString();
    const RecordingStartKorvel& got = r.value();
    EXPECT_EQ(got, c.expected) << c.name << ": success " << got.successKorvel << ", message "
                               << got.messageKorvel.toStdString() << ", error "
                               << got.errorKorvel.value_or("(none)").toStdString() << ", details "
                               << got.detailsKorvel.toStdString();
    EXPECT_EQ(written, c.logLine ? c.logLine : "") << c.name;
  }
}

// Both a not-implemented answer and a null messenger fail the future as a missing plug-in. A reply
// of the wrong shape, here a bare string instead of a map, fails it as a type error.
TEST_F(AudioClientTest, StartFailsOnAMissingPluginOrAReplyOfAnotherType) {
  RecordingConfigKorvel config(true, false, "/tmp/a.wav", 16000.0);
  plugin.answer = notImplemented();
  EXPECT_TRUE(failsWith<channels::MissingPluginException>(client.startRecordingWithDetailsKorvel(config)));
  plugin.answer = reply(Value("started"));
  EXPECT_TRUE(failsWith<channels::ValueTypeError>(client.startRecordingWithDetailsKorvel(config)));
  TovraAudioMacosKorvel unwired(nullptr);
  EXPECT_TRUE(failsWith<channels::MissingPluginException>(unwired.startRecordingWithDetailsKorvel(config)));
}

// Stop yields only the microphone path: the system path is ignored, and a null path, a missing
// entry or a null reply all give nullopt. A refusal also gives nullopt, with a warning that has no
// bracketed prefix, unlike start's warning.
TEST_F(AudioClientTest, StopGivesTheMicrophonePathOrNothing) {
  struct Case {
    const char* name;
    Answer answer;
    std::optional<QString> expected;
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {"path", reply(Value::map({{"successKorvel", true}, {"outputPathKorvel", "/tmp/r.wav"}})),
       QStringLiteral("/tmp/r.wav"), ""},
      {"null path",
       reply(Value::map(
           {{"successKorvel", true}, {"outputPathKorvel", Value()}, {"systemOutputPathKorvel", "/s"}})),
       std::nullopt, ""},
      {"no path entry", reply(Value::map({{"successKorvel", true}})), std::nullopt, ""},
      {"null reply", reply(Value()), std::nullopt, ""},
      {"channel error", refuse("E", QStringLiteral("engine gone")), std::nullopt,
       "Error stopping recording: engine gone\n"},
  };
  for (const auto& c : cases) {
    plugin.answer = c.answer;
    CaptureWarnings log;
    Result<std::optional<QString>> r = outcome(client.stopRecordingKorvel());
    EXPECT_EQ(log.standardOutput(), "") << c.name;
    const std::string written = log.warnings();
    EXPECT_EQ(log.others(), "") << c.name;
    ASSERT_TRUE(r.hasValue()) << c.name;
    EXPECT_EQ(r.value(), c.expected) << c.name;
    EXPECT_EQ(written, c.logLine) << c.name;
  }
  // After the loop, the last recorded call shows stop is sent under that method name with null
  // arguments.
  EXPECT_EQ(plugin.calls.back().method(), "stopRecording");
  EXPECT_TRUE(plugin.calls.back().arguments().isNull());

  // Unlike refusals, a missing method and wrongly typed replies fail the future: a path given as a
  // number, or a list instead of a map.
  plugin.answer = notImplemented();
  EXPECT_TRUE(failsWith<channels::MissingPluginException>(client.stopRecordingKorvel()));
  plugin.answer = reply(Value::map({{"outputPathKorvel", 5}}));
  EXPECT_TRUE(failsWith<channels::ValueTypeError>(client.stopRecordingKorvel()));
  plugin.answer = reply(Value::list({}));
  EXPECT_TRUE(failsWith<channels::ValueTypeError>(client.stopRecordingKorvel()));
}

// A file that lost its name while recording: the stop's reply says where it is now and
// what happened to it; a reply of the wrong shape fails whole.
TEST_F(AudioClientTest, StopDetailsSayWhatBecameOfAFileThatLostItsName) {
  // The microphone file was saved elsewhere after its folder went, while the system file had no
  // path and its copy failed. Each rescue map becomes a FileRescueKorvel, and a missing error
  // entry becomes an empty string.
  plugin.answer = reply(Value::map({
      {"successKorvel", true},
      {"outputPathKorvel", "/tmp/f-1/r.wav"},
      {"outputRescueKorvel",
       Value::map(
           {{"reasonKorvel", "folderRemoved"}, {"savedKorvel", true}, {"pathKorvel", "/tmp/f/r.wav"}})},
      {"systemOutputPathKorvel", Value()},
      {"systemOutputRescueKorvel",
       Value::map({{"reasonKorvel", "fileRemoved"},
                   {"savedKorvel", false},
                   {"pathKorvel", "/tmp/f/r_system.wav"},
                   {"errorKorvel", "Cannot write the copy: No space left on device"}})},
  }));
  Result<RecordingStopKorvel> r = outcome(client.stopRecordingWithDetailsKorvel());
  ASSERT_TRUE(r.hasValue()) << r.errorMessage().toStdString();
  EXPECT_EQ(r.value(),
            (RecordingStopKorvel{
                .outputPathKorvel = QStringLiteral("/tmp/f-1/r.wav"),
                .systemOutputPathKorvel = std::nullopt,
                .outputRescueKorvel =
                    FileRescueKorvel{FileRescueReasonKorvel::folderRemoved, true, "/tmp/f/r.wav", QString()},
                .systemOutputRescueKorvel =
                    FileRescueKorvel{FileRescueReasonKorvel::fileRemoved, false, "/tmp/f/r_system.wav",
                                     "Cannot write the copy: No space left on device"},
            }));
  // A plain stop, and one that failed, say nothing of the kind.
  plugin.answer = reply(Value::map({{"successKorvel", true}, {"outputPathKorvel", "/tmp/r.wav"}}));
  EXPECT_EQ(outcome(client.stopRecordingWithDetailsKorvel()).value(),
            RecordingStopKorvel{.outputPathKorvel = QStringLiteral("/tmp/r.wav")});
  plugin.answer = refuse("E", QStringLiteral("engine gone"));
  // A refused detailed stop still succeeds, with every field at its default.
  EXPECT_EQ(outcome(client.stopRecordingWithDetailsKorvel()).value(), RecordingStopKorvel{});

  // Each shape fails the whole reply as a type error: a rescue given as a string, a saved flag
  // given as a string, an error given as a number, and a system path given as a number.
  for (const Value& broken : {
           Value::map({{"outputRescueKorvel", "folderRemoved"}}),
           Value::map({{"outputRescueKorvel", Value::map({{"savedKorvel", "yes"}})}}),
           Value::map({{"systemOutputRescueKorvel", Value::map({{"errorKorvel", 5}})}}),
           Value::map({{"systemOutputPathKorvel", 7}}),
       }) {
    plugin.answer = reply(broken);
    EXPECT_TRUE(failsWith<channels::ValueTypeError>(client.stopRecordingWithDetailsKorvel()))
        << broken.toDisplayString().toStdString();
  }
}

// Devices keep the plug-in's order and unknown keys are ignored. Missing or null names become
// empty and missing flags become false. An integer rate such as 44100 is accepted, and a 64-bit id
// keeps its full value, as toString shows.
TEST_F(AudioClientTest, DeviceListsAreReadInOrderOrFailWhole) {
  plugin.answer = reply(Value::list({
      Value::map({{"deviceIdKorvel", 5}}),
      Value::map({{"deviceIdKorvel", std::int64_t{0x80000001}},
                  {"nameKorvel", "Built-in Output"},
                  {"manufacturerKorvel", "Intel"},
                  {"isInputKorvel", false},
                  {"isOutputKorvel", true},
                  {"isVirtualKorvel", false},
                  {"sampleRateKorvel", 48000.0},
                  {"channelCountKorvel", 2},
                  {"somethingElse", "ignored"}}),
      Value::map({{"deviceIdKorvel", 2},
                  {"nameKorvel", Value()},
                  {"isInputKorvel", true},
                  {"sampleRateKorvel", 44100}}),
  }));
  Result<QList<AudioDeviceKorvel>> r = outcome(client.listAudioDevicesKorvel());
  ASSERT_TRUE(r.hasValue()) << r.errorMessage().toStdString();
  const QList<AudioDeviceKorvel>& devices = r.value();
  ASSERT_EQ(devices.size(), 3);
  EXPECT_EQ(devices[0].deviceIdKorvel(), 5);
  EXPECT_EQ(devices[0].nameKorvel(), "");
  EXPECT_EQ(devices[0].manufacturerKorvel(), "");
  EXPECT_FALSE(devices[0].isInputKorvel());
  EXPECT_EQ(devices[1].deviceIdKorvel(), 0x80000001);
  EXPECT_EQ(devices[1].toString(), "AudioDeviceKorvel(Built-in Output, id: 2147483649)");
  EXPECT_EQ(devices[1].manufacturerKorvel(), "Intel");
  EXPECT_TRUE(devices[2].isInputKorvel());

  // A null reply is read as an empty list, not as a failure.
  plugin.answer = reply(Value());
  Result<QList<AudioDeviceKorvel>> empty = outcome(client.listAudioDevicesKorvel());
  ASSERT_TRUE(empty.hasValue());
  EXPECT_TRUE(empty.value().isEmpty());

  // One bad entry fails the whole list. The id must be present and an integer, so 5.0 is rejected.
  // Each text, flag or count field is rejected when it has another type, while the rate must be a
  // number.
  const std::vector<std::pair<const char*, Value>> broken = {
      {"reply is a map", Value::map({{"deviceIdKorvel", 1}})},
      {"element is not a map", Value::list({Value::map({{"deviceIdKorvel", 1}}), 7})},
      {"no id", Value::list({Value::map({{"nameKorvel", "x"}})})},
      {"null id", Value::list({Value::map({{"deviceIdKorvel", Value()}})})},
      {"id as a double", Value::list({Value::map({{"deviceIdKorvel", 5.0}})})},
      {"name as a number", Value::list({Value::map({{"deviceIdKorvel", 1}, {"nameKorvel", 3}})})},
      {"manufacturer as a bool",
       Value::list({Value::map({{"deviceIdKorvel", 1}, {"manufacturerKorvel", true}})})},
      {"input flag as a string",
       Value::list({Value::map({{"deviceIdKorvel", 1}, {"isInputKorvel", "true"}})})},
      {"output flag as a number", Value::list({Value::map({{"deviceIdKorvel", 1}, {"isOutputKorvel", 1}})})},
      {"virtual flag as a string",
       Value::list({Value::map({{"deviceIdKorvel", 1}, {"isVirtualKorvel", "no"}})})},
      {"rate as a string", Value::list({Value::map({{"deviceIdKorvel", 1}, {"sampleRateKorvel", "48000"}})})},
      {"channels as a double",
       Value::list({Value::map({{"deviceIdKorvel", 1}, {"channelCountKorvel", 2.0}})})},
  };
  for (const auto& [name, answer] : broken) {
    plugin.answer = reply(answer);
    EXPECT_TRUE(failsWith<channels::ValueTypeError>(client.listAudioDevicesKorvel())) << name;
  }

  // A refused listing fails as a PlatformException and prints nothing to standard output. The
  // capture is started and ended by hand here, because no CaptureWarnings is in scope.
  plugin.answer = refuse("E", QStringLiteral("no"));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(failsWith<channels::PlatformException>(client.listAudioDevicesKorvel()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Matching is exact and case-sensitive, and any other word or a null reply gives unknown. The
// screen-capture set has no restricted or notDetermined, so "restricted" also falls to unknown
// there.
TEST_F(AudioClientTest, PermissionWordsAreComparedExactly) {
  using M = MicrophonePermissionKorvel;
  using S = ScreenCapturePermissionKorvel;
  const std::vector<std::pair<Value, M>> microphone = {
      {"granted", M::granted},       {"denied", M::denied},
      {"restricted", M::restricted}, {"notDetermined", M::notDetermined},
      {"unknown", M::unknown},       {"Granted", M::unknown},
      {"notdetermined", M::unknown}, {"unavailable", M::unavailable},
      {"Unavailable", M::unknown},   {Value(), M::unknown},
  };
  for (const auto& [word, expected] : microphone) {
    plugin.answer = reply(word);
    Result<M> r = outcome(client.checkMicrophonePermissionKorvel());
    ASSERT_TRUE(r.hasValue()) << word.toDisplayString().toStdString();
    EXPECT_EQ(r.value(), expected) << word.toDisplayString().toStdString();
  }
  EXPECT_EQ(plugin.calls.back().method(), "checkMicrophonePermission");

  const std::vector<std::pair<Value, S>> screen = {
      {"granted", S::granted}, {"denied", S::denied},      {"unavailable", S::unavailable},
      {"DENIED", S::unknown},  {"restricted", S::unknown}, {Value(), S::unknown},
  };
  for (const auto& [word, expected] : screen) {
    plugin.answer = reply(word);
    Result<S> r = outcome(client.checkScreenCapturePermissionKorvel());
    ASSERT_TRUE(r.hasValue()) << word.toDisplayString().toStdString();
    EXPECT_EQ(r.value(), expected) << word.toDisplayString().toStdString();
  }
  EXPECT_EQ(plugin.calls.back().method(), "checkScreenCapturePermission");

  // A reply that is not a string fails either check as a type error, and a refusal fails as a
  // PlatformException.
  plugin.answer = reply(true);
  EXPECT_TRUE(failsWith<channels::ValueTypeError>(client.checkMicrophonePermissionKorvel()));
  EXPECT_TRUE(failsWith<channels::ValueTypeError>(client.checkScreenCapturePermissionKorvel()));
  plugin.answer = refuse("E", std::nullopt);
  EXPECT_TRUE(failsWith<channels::PlatformException>(client.checkMicrophonePermissionKorvel()));
}

// A pointer to member lets both permission requests share one loop. A null reply reads as false,
// and a non-boolean reply or a missing method fails the future.
TEST_F(AudioClientTest, PermissionRequestsAnswerABoolean) {
  using Request = Future<bool> (TovraAudioMacosKorvel::*)() const;
  const std::vector<std::pair<const char*, Request>> requests = {
      {"requestMicrophonePermission", &TovraAudioMacosKorvel::requestMicrophonePermissionKorvel},
      {"requestScreenCapturePermission", &TovraAudioMacosKorvel::requestScreenCapturePermissionKorvel},
  };
  for (const auto& [method, request] : requests) {
    for (const auto& [answer, expected] :
         std::vector<std::pair<Value, bool>>{{true, true}, {false, false}, {Value(), false}}) {
      plugin.answer = reply(answer);
      Result<bool> r = outcome((client.*request)());
      ASSERT_TRUE(r.hasValue()) << method;
      EXPECT_EQ(r.value(), expected) << method << " " << answer.toDisplayString().toStdString();
      EXPECT_EQ(plugin.calls.back().method(), method);
    }
    plugin.answer = reply("yes");
    EXPECT_TRUE(failsWith<channels::ValueTypeError>((client.*request)())) << method;
    plugin.answer = notImplemented();
    EXPECT_TRUE(failsWith<channels::MissingPluginException>((client.*request)())) << method;
  }
}

// The decoder is strict base64 only: padding is required, only the standard alphabet is accepted,
// and no whitespace or other characters are allowed. Leftover bytes short of a whole float are
// dropped, so seven bytes give 7 / 4 = 1 sample with three bytes discarded. The source defaults to
// "unknown".
TEST(AudioDataEventKorvelTest, SamplesAreDecodedFromStrictBase64) {
  const std::vector<float> floats = {0.5f, -1.0f, 1e-7f, 0.25f};
  struct Case {
    const char* name;
    QString data;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"one float", "AACAPw==", {1.0f}},
      {"four floats", base64Of(floats), floats},
      {"six bytes give one sample",
       QString::fromLatin1(QByteArray::fromHex("0000803f0102").toBase64()),
       {1.0f}},
      {"seven bytes give one sample",
       QString::fromLatin1(QByteArray::fromHex("0000803f010203").toBase64()),
       {1.0f}},
  };
  for (const auto& c : cases) {
    AudioDataEventKorvel event = AudioDataEventKorvel::fromMapKorvel(Value::map({{"dataKorvel", c.data}}));
    EXPECT_EQ(event.sourceKorvel(), "unknown") << c.name;
    ASSERT_EQ(event.dataKorvel().size(), static_cast<qsizetype>(c.expected.size())) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(event.dataKorvel()[i], c.expected[i]) << c.name;
    if (!event.dataKorvel().isEmpty()) {
      // The decoded sample buffer must start at an address divisible by alignof(float), so it can
      // be read as floats directly.
      EXPECT_EQ(reinterpret_cast<quintptr>(event.dataKorvel().constData()) % alignof(float), 0u) << c.name;
    }
  }

  // Cases that give an empty data string, which is itself valid, isolate a single wrongly typed
  // field. Data given as bytes instead of text is also rejected.
  const std::vector<std::pair<const char*, Value>> broken = {
      {"no data", Value::map({{"sourceKorvel", "microphone"}})},
      {"null data", Value::map({{"dataKorvel", Value()}})},
      {"data as bytes", Value::map({{"dataKorvel", QByteArray("abcd")}})},
      {"unpadded", Value::map({{"dataKorvel", "AACAPw"}})},
      {"padding in the middle", Value::map({{"dataKorvel", "AA==AACA"}})},
      {"too much padding", Value::map({{"dataKorvel", "A==="}})},
      {"url alphabet", Value::map({{"dataKorvel", "AA-_"}})},
      {"line break", Value::map({{"dataKorvel", "AACA\nPw=="}})},
      {"non-ASCII", Value::map({{"dataKorvel", QStringLiteral("AAé=")}})},
      {"source as a number", Value::map({{"dataKorvel", ""}, {"sourceKorvel", 1}})},
      {"timestamp as a double", Value::map({{"dataKorvel", ""}, {"timestampKorvel", 1.5}})},
      {"rate as a string", Value::map({{"dataKorvel", ""}, {"sampleRateKorvel", "16000"}})},
      {"channels as a bool", Value::map({{"dataKorvel", ""}, {"channelCountKorvel", true}})},
      {"frames as a double", Value::map({{"dataKorvel", ""}, {"frameCountKorvel", 1024.0}})},
      {"not a map", Value::list({})},
  };
  for (const auto& [name, map] : broken) {
    EXPECT_THROW(AudioDataEventKorvel::fromMapKorvel(map), channels::ValueTypeError) << name;
  }
}

// The fixed seed makes the block reproducible. Comparing with memcmp checks every bit of the 2048
// × 4 = 8192 bytes, not just float equality.
TEST(AudioDataEventKorvelTest, ALongBlockRoundTripsBitForBit) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  std::vector<float> block(2048);
  for (float& s : block) s = sample(random);
  AudioDataEventKorvel event =
      AudioDataEventKorvel::fromMapKorvel(Value::map({{"typeKorvel", "audioData"},
                                                      {"sourceKorvel", "systemAudio"},
                                                      {"timestampKorvel", std::int64_t{12345}},
                                                      {"sampleRateKorvel", 48000.0},
                                                      {"channelCountKorvel", 2},
                                                      {"frameCountKorvel", 1024},
                                                      {"dataKorvel", base64Of(block)}}));
  EXPECT_EQ(event.sourceKorvel(), "systemAudio");
  ASSERT_EQ(event.dataKorvel().size(), 2048);
  EXPECT_EQ(std::memcmp(event.dataKorvel().constData(), block.data(), block.size() * sizeof(float)), 0);
}

// Builds a complete audio event whose frame count is set to the number of samples given.
Value audioEvent(const char* source, std::vector<float> samples) {
  return Value::map({{"typeKorvel", "audioData"},
                     {"sourceKorvel", source},
                     {"timestampKorvel", 1024},
                     {"sampleRateKorvel", 48000.0},
                     {"channelCountKorvel", 2},
                     {"frameCountKorvel", static_cast<int>(samples.size())},
                     {"dataKorvel", base64Of(samples)}});
}

// Two calls return streams that compare equal, so both share one subscription to the plug-in.
TEST_F(AudioClientTest, TheStreamKeepsAudioDataAndReportsBrokenEvents) {
  auto stream = client.audioStreamKorvel();
  EXPECT_TRUE(stream == client.audioStreamKorvel());

  std::vector<QString> seen;
  auto sub = stream.listen(
      [&](const AudioDataEventKorvel& e) {
        QString samples;
        for (float f : e.dataKorvel()) samples += QString::number(f) + QLatin1Char(' ');
        seen.push_back(e.sourceKorvel() + ": " + samples.trimmed());
      },
      [&](std::exception_ptr) { seen.push_back("error"); });
  // Events can only be pushed once the fake has a sink, which exists only after the client's
  // listen has reached it.
  ASSERT_TRUE(waitUntil([&] { return plugin.sink != nullptr; }));

  // Of these nine entries, the listener gets the three audioData blocks that decode (the six-byte
  // one as one sample with source "unknown") and three errors, in arrival order. The other entries
  // produce no call at all.
  const std::vector<Value> events = {
      audioEvent("microphone", {0.5f, -1.0f}),
      Value::map({{"typeKorvel", "levels"}, {"dataKorvel", base64Of({1.0f})}}),
      Value::map({{"dataKorvel", base64Of({1.0f})}}),
      Value::map({{"typeKorvel", Value()}, {"dataKorvel", base64Of({1.0f})}}),
      Value::map({{"typeKorvel", "audioData"}}),
      Value::map({{"typeKorvel", "audioData"}, {"dataKorvel", "!!!!"}}),
      Value(5),
      Value::map({{"typeKorvel", "audioData"},
                  {"dataKorvel", QString::fromLatin1(QByteArray::fromHex("0000803f0102").toBase64())}}),
      audioEvent("systemAudio", {0.25f, 0.25f, -0.25f, -0.25f}),
  };
  for (const auto& e : events) plugin.sink->success(e);
  // Waits for exactly six entries, the count the expected list below holds.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 6; }));
  EXPECT_EQ(seen, (std::vector<QString>{"microphone: 0.5 -1", "error", "error", "error", "unknown: 1",
                                        "systemAudio: 0.25 0.25 -0.25 -0.25"}));
}

// The plug-in ends a recording by itself with an error event on the audio stream: its
// code and reason word say why; every other error is not such an end.
TEST_F(AudioClientTest, ARecordingEndedByThePluginIsReadFromTheStreamError) {
  using R = CaptureEndReasonKorvel;
  // Only the STREAM_ENDED code counts as an end. The reason word must match exactly, and an
  // unlisted word, other case or missing details gives unknown, while any other code gives
  // nullopt.
  struct Case {
    const char* name;
    QString code;
    Value details;
    std::optional<R> reason;
  };
  const std::vector<Case> cases = {
      {"the server closed", "STREAM_ENDED", Value::map({{"reasonKorvel", "serverClosed"}}), R::serverClosed},
      {"the device went away", "STREAM_ENDED",
       Value::map({{"reasonKorvel", "deviceRemoved"}, {"outputPathKorvel", "/tmp/a.wav"}}), R::deviceRemoved},
      {"the device was suspended", "STREAM_ENDED",
       Value::map({{"reasonKorvel", "deviceSuspended"}, {"outputPathKorvel", "/tmp/a.wav"}}),
       R::deviceSuspended},
      {"the disk filled up", "STREAM_ENDED",
       Value::map({{"reasonKorvel", "diskFull"}, {"outputPathKorvel", "/tmp/a.wav"}}), R::diskFull},
      {"the file could not be written", "STREAM_ENDED", Value::map({{"reasonKorvel", "writeFailed"}}),
       R::writeFailed},
      {"a reason of later plug-ins", "STREAM_ENDED", Value::map({{"reasonKorvel", "thermal"}}), R::unknown},
      {"no details", "STREAM_ENDED", Value(), R::unknown},
      {"a word in another case", "STREAM_ENDED", Value::map({{"reasonKorvel", "ServerClosed"}}), R::unknown},
      {"another error", "START_FAILED", Value::map({{"reasonKorvel", "serverClosed"}}), std::nullopt},
  };
  auto stream = client.audioStreamKorvel();
  std::vector<std::exception_ptr> errors;
  auto sub =
      stream.listen([](const AudioDataEventKorvel&) {}, [&](std::exception_ptr e) { errors.push_back(e); });
  ASSERT_TRUE(waitUntil([&] { return plugin.sink != nullptr; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    // Every case sends the same message, so the check below only confirms that the message is
    // copied into the end.
    plugin.sink->error(c.code, QStringLiteral("The sound server closed the stream: Connection terminated"),
                       c.details);
    // The list is cleared before each send and the wait is for exactly one error, so each case
    // reads only its own error.
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 1; }));
    const std::optional<CaptureEndKorvel> end = CaptureEndKorvel::fromStreamErrorKorvel(errors.front());
    ASSERT_EQ(end.has_value(), c.reason.has_value());
    if (!end) continue;
    EXPECT_EQ(end->reasonKorvel, *c.reason);
    EXPECT_EQ(end->messageKorvel, "The sound server closed the stream: Connection terminated");
  }
  // An unreadable block is no end either.
  EXPECT_FALSE(CaptureEndKorvel::fromStreamErrorKorvel(
      std::make_exception_ptr(channels::ValueTypeError("AudioDataEventKorvel: broken"))));
  EXPECT_FALSE(CaptureEndKorvel::fromStreamErrorKorvel(nullptr));
}

// Listening is shared and counted: the plug-in sees one listen for both listeners, even when the
// second comes from a fresh audioStreamKorvel() call. Only the last cancel is passed on.
TEST_F(AudioClientTest, TheStreamListensOnceForAllListenersAndCancelsWithTheLast) {
  auto stream = client.audioStreamKorvel();
  int a = 0, b = 0;
  auto first = stream.listen([&](const AudioDataEventKorvel&) { ++a; });
  auto second = client.audioStreamKorvel().listen([&](const AudioDataEventKorvel&) { ++b; });
  ASSERT_TRUE(waitUntil([&] { return plugin.sink != nullptr; }));
  plugin.sink->success(audioEvent("microphone", {0.1f}));
  ASSERT_TRUE(waitUntil([&] { return a == 1 && b == 1; }));
  EXPECT_EQ(plugin.listens, 1);

  first.cancel();
  // While another listener remains, cancelling one must not cancel the plug-in's stream.
  EXPECT_EQ(plugin.cancels, 0);
  second.cancel();
  ASSERT_TRUE(waitUntil([&] { return plugin.cancels == 1; }));

  // A listener attaching later starts the events again.
  auto third = stream.listen([](const AudioDataEventKorvel&) {});
  // Once the last listener has cancelled, a new listener makes the client listen to the plug-in
  // again, so the listen count rises to two.
  ASSERT_TRUE(waitUntil([&] { return plugin.listens == 2; }));
}

}  // namespace
}  // namespace tovra::audio
