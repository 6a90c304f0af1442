// Recordings end to end: tones played into a private daemon's null sink, recorded
// through the plug-in's channels into WAV files, and the audio-block events that come
// with them.

#include "capture_test_support.h"
#include "small_disk.h"
#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

extern char** environ;

namespace tovra::capture_test {
namespace {

// While set, every sync to disk off the main thread asks whether the capture state's
// lock is free, from a thread of its own.
std::atomic<audio_capture::AudioCaptureStateKorvel*> syncProbe{nullptr};
std::atomic<int> syncsChecked{0};
std::atomic<int> syncsUnderTheLock{0};
std::atomic<int> askersRunning{0};
std::thread::id mainThreadId;

void checkLockDuringSync() {
  audio_capture::AudioCaptureStateKorvel* state = syncProbe.load();
  if (!state || std::this_thread::get_id() == mainThreadId) return;
  auto answered = std::make_shared<std::atomic<bool>>(false);
  ++askersRunning;
  // Detached: while the lock is held by this very thread, the asker can only finish
  // after the sync has returned.
  std::thread([state, answered] {
    state->isRecordingKorvel();
    answered->store(true);
    --askersRunning;
  }).detach();
  // Free, the asker answers at once; under the lock, only after this sync. The wait is
  // long enough that a busy machine's slowness is not taken for the lock (three checks
  // fit in the caller's wait even when each one waits it out).
  const bool free = test::waitUntil([&] { return answered->load(); }, 15000);
  ++syncsChecked;
  if (!free) ++syncsUnderTheLock;
}

}  // namespace
}  // namespace tovra::capture_test

// Stands in for the C library's fdatasync in this test program (the capture library
// finds it first); runs the probe, then the real one.
extern "C" int fdatasync(int fd) {
  tovra::capture_test::checkLockDuringSync();
  static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  return real(fd);
}

namespace tovra::capture_test {
namespace {

using testing::PulseDaemon;
using testing::PulseDaemonOptions;
using testing::ScopedPulseServer;

std::unique_ptr<PulseDaemon> startDaemon(const PulseDaemonOptions& options = {}) {
  std::string error;
  auto daemon = PulseDaemon::start(options, &error);
  EXPECT_TRUE(daemon) << error;
  return daemon;
}

// Starts a recording with a listener attached, waits for the first buffer of each
// requested source (the stimulus must not start before the capture hears anything),
// plays the stimulus, lets a few more blocks arrive and stops. The stop map.
Value recordWhilePlaying(PluginDriver& driver, const PulseDaemon& daemon, const Value& startArgs,
                         const std::vector<float>& stimulus, unsigned rate, unsigned channels,
                         bool systemAudio) {
  driver.listen();
  Value started = driver.value("startRecording", startArgs);
  EXPECT_EQ(*started.find("successKorvel"), Value(true));
  EXPECT_TRUE(driver.waitForEvents("microphone", 1));
  if (systemAudio) {
    EXPECT_TRUE(driver.waitForEvents("systemAudio", 1));
  }
  auto playback = daemon.startPlaying(stimulus, rate, channels);
  EXPECT_TRUE(playback);
  EXPECT_TRUE(test::waitUntil([&] { return playback->finished(); }, kLongWaitMs));
  EXPECT_TRUE(playback->wait(std::chrono::milliseconds(0)));
  // Half a second of quiet after the tone.
  EXPECT_TRUE(driver.waitForEvents("microphone", driver.countOf("microphone") + 24));
  return driver.value("stopRecording");
}

struct ToneCheck {
  double hz;
  float amplitude;
  double seconds;
};

void expectCleanTone(const WavFile& wav, const ToneCheck& tone, const std::string& label) {
  ASSERT_TRUE(wav.valid) << label << ": " << wav.problem;
  Span span = loudSpan(wav.samples, tone.amplitude * 0.2f);
  ASSERT_GT(span.size(), 0u) << label << ": no tone in the file";
  const double rate = wav.sampleRate;
  // All of the tone and nothing more: no block lost, none invented.
  EXPECT_NEAR(span.size() / rate, tone.seconds, 0.03) << label;
  // Leave the resampler's run-in and run-out at the edges out of the checks.
  const std::size_t edge = static_cast<std::size_t>(rate * 0.02);
  const std::size_t begin = span.begin + edge;
  const std::size_t end = span.end - edge;
  const double hz = toneFrequency(wav.samples, begin, end, rate);
  EXPECT_NEAR(hz, tone.hz, tone.hz * 0.02) << label;
  const float level = amplitude(wav.samples, begin, end);
  EXPECT_NEAR(level, tone.amplitude, tone.amplitude * 0.1) << label;
  // A dropped or repeated stretch of the signal shows as a step no clean sine makes.
  EXPECT_LE(largestStep(wav.samples, begin, end), sineStep(level, tone.hz, rate) * 1.1f + 3.0f / 32767.0f)
      << label;
}

void expectMicrophoneEvents(const std::vector<Value>& events, double rate, std::int64_t channels,
                            const std::string& label) {
  ASSERT_FALSE(events.empty()) << label;
  const std::int64_t first = events.front().find("timestampKorvel")->asInt();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Value& e = events[i];
    // Whole blocks, but for the last one: the end of the recording, as far as it got.
    const bool last = i + 1 == events.size();
    const std::int64_t frames = e.find("frameCountKorvel")->asInt();
    ASSERT_EQ(e.find("typeKorvel")->asString(), "audioData");
    if (last) {
      ASSERT_GE(frames, 1) << label;
      ASSERT_LE(frames, 1024) << label;
    } else {
      ASSERT_EQ(frames, 1024) << label << " event " << i;
    }
    ASSERT_EQ(e.find("timestampKorvel")->asInt(), first + 1024 * static_cast<std::int64_t>(i))
        << label << " event " << i;
    ASSERT_EQ(e.find("sampleRateKorvel")->asDouble(), rate) << label;
    ASSERT_EQ(e.find("channelCountKorvel")->asInt(), channels) << label;
    ASSERT_EQ(decodeSamples(e).size(), static_cast<std::size_t>(frames)) << label;
  }
}

float loudestEventSample(const std::vector<Value>& events) {
  float loudest = 0.0f;
  for (const Value& e : events) {
    auto samples = decodeSamples(e);
    loudest = std::max(loudest, peak(samples, 0, samples.size()));
  }
  return loudest;
}

TEST(CaptureRecording, ToneFrom48kMonoMicrophone) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  LogRecorder log;
  PluginDriver driver;
  const std::string path = daemon->directory() + "/tovra_recording_1.wav";
  Value stop = recordWhilePlaying(driver, *daemon, startArguments(path),
                                  PulseDaemon::tone(440, 1.5, 48000, 2), 48000, 2, false);
  EXPECT_EQ(stop, Value::map({{"successKorvel", Value(true)},
                              {"outputPathKorvel", Value(QString::fromStdString(path))},
                              {"systemOutputPathKorvel", Value()}}));
  WavFile wav = readWav(path);
  EXPECT_EQ(wav.sampleRate, 16000u);
  expectCleanTone(wav, {440, 0.5f, 1.5}, "48 kHz mono");

  auto events = driver.eventsOf("microphone");
  expectMicrophoneEvents(events, 48000.0, 1, "48 kHz mono");
  EXPECT_NEAR(loudestEventSample(events), 0.5f, 0.05f);
  EXPECT_TRUE(driver.eventsOf("systemAudio").empty());

  EXPECT_EQ(log.count("First buffer received"), 1);
  EXPECT_TRUE(log.has("[TovraAudio] Buffer 1: status=0, inputFrames=1024, outputFrames="));
  EXPECT_TRUE(log.has("[TovraAudio] Buffer 3: status=0"));
  EXPECT_FALSE(log.has("[TovraAudio] Buffer 4:"));
  EXPECT_FALSE(log.has("0 frames after conversion"));
  EXPECT_TRUE(log.hasLine("[TovraAudio] Output will be saved to: " + path + " at 16000.0 Hz"));
  EXPECT_TRUE(log.hasLine("[TovraAudio] Audio file created at 16000.0 Hz, 16-bit PCM"));
  EXPECT_TRUE(log.hasLine("[TovraAudio] Closing mic audio file at: " + path));
  EXPECT_TRUE(log.hasLine(
      "[TovraAudio] Mic audio file size: " + std::to_string(std::filesystem::file_size(path)) + " bytes"));
  EXPECT_EQ(daemon->sourceOutputsOf("Tovra").size(), 0u);
}

// A two-channel source at 44.1 kHz with the tone on the left only: the file holds the
// mean of both channels, the events channel 0.
TEST(CaptureRecording, ToneFrom44kStereoMicrophone) {
  PulseDaemonOptions options;
  options.sinkRate = 44100;
  options.microphoneChannels = 2;
  auto daemon = startDaemon(options);
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  PluginDriver driver;
  const std::string path = daemon->directory() + "/stereo.wav";
  auto tone = PulseDaemon::tone(440, 1.5, 44100, 2);
  for (std::size_t i = 1; i < tone.size(); i += 2) tone[i] = 0.0f;
  recordWhilePlaying(driver, *daemon, startArguments(path), tone, 44100, 2, false);
  WavFile wav = readWav(path);
  EXPECT_EQ(wav.sampleRate, 16000u);
  expectCleanTone(wav, {440, 0.25f, 1.5}, "44.1 kHz stereo");
  auto events = driver.eventsOf("microphone");
  expectMicrophoneEvents(events, 44100.0, 2, "44.1 kHz stereo");
  EXPECT_NEAR(loudestEventSample(events), 0.5f, 0.05f) << "the events carry channel 0, the left one";
}

TEST(CaptureRecording, SystemAudioBesideTheMicrophoneFile) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  LogRecorder log;
  PluginDriver driver;
  const std::string path = daemon->directory() + "/tovra_recording_2.wav";
  const std::string systemPath = daemon->directory() + "/tovra_recording_2_system.wav";
  Value stop = recordWhilePlaying(driver, *daemon, startArguments(path, true),
                                  PulseDaemon::tone(1000, 1.5, 48000, 2), 48000, 2, true);
  EXPECT_EQ(*stop.find("systemOutputPathKorvel"), Value(QString::fromStdString(systemPath)));
  WavFile system = readWav(systemPath);
  EXPECT_EQ(system.sampleRate, 16000u);
  expectCleanTone(system, {1000, 0.5f, 1.5}, "system audio");
  expectCleanTone(readWav(path), {1000, 0.5f, 1.5}, "microphone beside system audio");

  auto events = driver.eventsOf("systemAudio");
  ASSERT_FALSE(events.empty());
  const std::int64_t first = events.front().find("timestampKorvel")->asInt();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Value& e = events[i];
    // Whole blocks, but for the last one: the end of the recording, as far as it got.
    const std::int64_t frames = e.find("frameCountKorvel")->asInt();
    if (i + 1 < events.size()) {
      ASSERT_EQ(frames, 1024);
    } else {
      ASSERT_GE(frames, 1);
      ASSERT_LE(frames, 1024);
    }
    ASSERT_EQ(e.find("channelCountKorvel")->asInt(), 2);
    ASSERT_EQ(e.find("sampleRateKorvel")->asDouble(), 16000.0);
    ASSERT_EQ(decodeSamples(e).size() * 4, 8u * static_cast<std::size_t>(frames));
    ASSERT_EQ(e.find("timestampKorvel")->asInt(), first + 64 * static_cast<std::int64_t>(i));
  }
  EXPECT_NEAR(loudestEventSample(events), 0.5f, 0.05f);
  EXPECT_TRUE(log.hasLine("[TovraAudio] System audio capture setup complete"));
  EXPECT_TRUE(log.hasLine("[TovraAudio] System audio converter created: 16000.0Hz 2ch -> 16000.0Hz 1ch"));
  EXPECT_TRUE(log.hasLine("[TovraAudio] System audio file created at: " + systemPath));
  EXPECT_TRUE(log.hasLine("[TovraAudio] System audio buffer 1: 1024 frames -> 1024 frames") ||
              log.has("[TovraAudio] System audio buffer 1: 1024 frames -> "));
  EXPECT_FALSE(log.has("[TovraAudio] System audio buffer 4:"));
  EXPECT_TRUE(log.hasLine("[TovraAudio] Closing system audio file at: " + systemPath));
  EXPECT_EQ(daemon->sourceOutputsOf("Tovra").size(), 0u);
}

// The sink goes away in the middle of a recording: the system-audio stream ends with a
// line in the log, the microphone records on.
TEST(CaptureRecording, SystemAudioEndsWhenItsSinkGoesAway) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  LogRecorder log;
  PluginDriver driver;
  auto module = daemon->loadModule("module-null-sink", "sink_name=brief_sink rate=48000 channels=2");
  ASSERT_TRUE(module);
  ASSERT_TRUE(daemon->pactl({"set-default-sink", "brief_sink"}));
  driver.listen();
  const std::string path = daemon->directory() + "/rec.wav";
  driver.value("startRecording", startArguments(path, true));
  ASSERT_TRUE(driver.waitForEvents("systemAudio", 1));
  ASSERT_TRUE(driver.waitForEvents("microphone", 1));
  ASSERT_TRUE(daemon->unloadModule(*module));
  ASSERT_TRUE(log.waitFor("PulseAudio monitor stream stopped with error: "));
  EXPECT_FALSE(log.has("[TovraAudio] PulseAudio monitor stream stopped"));  // the one untagged line
  const std::size_t micEvents = driver.countOf("microphone");
  EXPECT_TRUE(driver.waitForEvents("microphone", micEvents + 10));
  EXPECT_EQ(driver.value("isRecording"), Value(true));
  Value stop = driver.value("stopRecording");
  EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(path)));
  EXPECT_TRUE(readWav(path).valid);
  EXPECT_EQ(daemon->sourceOutputsOf("Tovra").size(), 0u);
  ASSERT_TRUE(daemon->pactl({"set-default-sink", PulseDaemon::kSinkName}));
}

// A stop that comes right after the sound: its last milliseconds, still on their way
// from the server or in an unfinished block, end up in the file all the same.
TEST(CaptureRecording, StopRightAfterTheSoundKeepsItsEnd) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  PluginDriver driver;
  driver.listen();
  const std::string path = daemon->directory() + "/abrupt.wav";
  driver.value("startRecording", startArguments(path));
  ASSERT_TRUE(driver.waitForEvents("microphone", 2));
  const double seconds = 1.0;
  ASSERT_TRUE(daemon->play(PulseDaemon::tone(440, seconds, 48000, 2), 48000, 2));
  Value stop = driver.value("stopRecording");
  EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(path)));
  WavFile wav = readWav(path);
  ASSERT_TRUE(wav.valid) << wav.problem;
  const Span span = loudSpan(wav.samples, 0.1f);
  // Without the end the tone would be short by up to two blocks (about 40 ms); the
  // resampler's edges take a few samples at most.
  EXPECT_GE(span.size() / 16000.0, seconds - 0.004) << span.begin << ".." << span.end;
  EXPECT_LE(span.size() / 16000.0, seconds + 0.004);
  EXPECT_EQ(daemon->sourceOutputsOf("Tovra").size(), 0u);
}

// The recording ends by itself: the server dies, or the device is pulled (the server
// then ends the stream). The plug-in completes the file, tells the application once,
// hands the file to the next stop, and the next recording works.
TEST(CaptureRecording, ARecordingThatEndsByItselfIsCompletedAndReported) {
  struct Case {
    const char* name;
    std::function<void(PulseDaemon&)> end;
    const char* reason;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"the server dies", [](PulseDaemon& daemon) { daemon.kill(); }, "serverClosed",
       "The sound server closed the stream: "},
      {"the device goes",
       [](PulseDaemon& daemon) {
         for (const auto& stream : daemon.sourceOutputsOf("Tovra")) {
           if (stream.mediaName == "Tovra microphone") {
             EXPECT_TRUE(daemon.killSourceOutput(stream.index));
           }
         }
       },
       "deviceRemoved", "The input device went away: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto daemon = startDaemon();
    ASSERT_TRUE(daemon);
    auto server = std::make_unique<ScopedPulseServer>(daemon->serverAddress());
    LogRecorder log;
    PluginDriver driver;
    driver.listen();
    const std::string path = daemon->directory() + "/ended.wav";
    driver.value("startRecording", startArguments(path, true));
    ASSERT_TRUE(driver.waitForEvents("microphone", 20));
    ASSERT_TRUE(driver.waitForEvents("systemAudio", 1));
    c.end(*daemon);

    ASSERT_TRUE(test::waitUntil([&] { return !driver.errorEvents().empty(); }, kLongWaitMs))
        << "the application was never told";
    drainMainThread();
    const std::vector<channels::ChannelError> errors = driver.errorEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, "STREAM_ENDED");
    EXPECT_TRUE(errors[0].message && errors[0].message->startsWith(c.message))
        << errors[0].message.value_or("<none>").toStdString();
    ASSERT_TRUE(errors[0].details.isMap());
    EXPECT_EQ(*errors[0].details.find("reasonKorvel"), Value(c.reason));
    EXPECT_EQ(*errors[0].details.find("outputPathKorvel"), Value(QString::fromStdString(path)));
    EXPECT_TRUE(log.has("[TovraAudio] Microphone stream ended by itself: "));
    EXPECT_TRUE(log.hasLine("[TovraAudio] Closing mic audio file at: " + path));
    EXPECT_EQ(driver.value("isRecording"), Value(false));

    // Complete (the header covers every sample) and holding what was captured: the
    // blocks delivered, 48 kHz turned into 16 kHz.
    const WavFile wav = readWav(path);
    ASSERT_TRUE(wav.valid) << wav.problem;
    std::int64_t captured = 0;
    for (const Value& event : driver.eventsOf("microphone"))
      captured += event.find("frameCountKorvel")->asInt();
    EXPECT_GE(static_cast<std::int64_t>(wav.samples.size()) + 64, captured / 3);
    const std::string systemPath = audio_capture::AudioCaptureStateKorvel::systemAudioPathFor(path);
    EXPECT_TRUE(readWav(systemPath).valid) << readWav(systemPath).problem;

    // The stop that follows hands the files over, once.
    EXPECT_EQ(driver.value("stopRecording"),
              Value::map({{"successKorvel", Value(true)},
                          {"outputPathKorvel", Value(QString::fromStdString(path))},
                          {"systemOutputPathKorvel", Value(QString::fromStdString(systemPath))}}));
    EXPECT_EQ(*driver.value("stopRecording").find("outputPathKorvel"), Value());

    // The next recording, on a server that is there.
    std::unique_ptr<PulseDaemon> next;
    if (std::string(c.reason) == "serverClosed") {
      server.reset();
      next = startDaemon();
      ASSERT_TRUE(next);
      server = std::make_unique<ScopedPulseServer>(next->serverAddress());
    }
    const std::string again = daemon->directory() + "/again.wav";
    driver.value("startRecording", startArguments(again));
    const std::size_t before = driver.countOf("microphone");
    ASSERT_TRUE(driver.waitForEvents("microphone", before + 10));
    EXPECT_EQ(*driver.value("stopRecording").find("outputPathKorvel"), Value(QString::fromStdString(again)));
    EXPECT_TRUE(readWav(again).valid);
    EXPECT_EQ(driver.errorEvents().size(), 1u);
    server.reset();
  }
}

// The microphone being recorded is unplugged (its module unloaded, as when a USB or
// Bluetooth device goes). The server must not move the stream to another source, where
// it would record on, maybe silence, without a word: the recording ends at once as
// "deviceRemoved", and the file is complete and holds what was recorded until then.
TEST(CaptureRecording, AMicrophoneUnpluggedEndsTheRecordingWithWhatItHeard) {
  struct Case {
    const char* name;
    const char* module;
    const char* moduleArguments;
    const char* source;  // the source the module brings
    const char* sink;    // where the tone is played so that the source hears it
    bool chosen;         // chosen by id; else made the server's default source
  };
  const std::vector<Case> cases = {
      {"a chosen microphone", "module-remap-source",
       "source_name=tovra_usb_mic master=tovra_test_sink.monitor channels=1", "tovra_usb_mic",
       PulseDaemon::kSinkName, true},
      {"the default microphone", "module-remap-source",
       "source_name=tovra_usb_mic master=tovra_test_sink.monitor channels=2", "tovra_usb_mic",
       PulseDaemon::kSinkName, false},
      {"a chosen monitor of an output", "module-null-sink", "sink_name=tovra_usb_out rate=44100 channels=2",
       "tovra_usb_out.monitor", "tovra_usb_out", true},
  };
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRecorder log;
    PluginDriver driver;
    auto module = daemon->loadModule(c.module, c.moduleArguments);
    ASSERT_TRUE(module);
    const auto index = daemon->sourceIndex(c.source);
    ASSERT_TRUE(index);
    std::optional<std::int64_t> deviceId;
    if (c.chosen) {
      deviceId = *index + 1;
    } else {
      ASSERT_TRUE(daemon->pactl({"set-default-source", c.source}));
    }
    driver.listen();
    const std::string path = daemon->directory() + "/unplugged_" + std::to_string(*module) + ".wav";
    Value started = driver.value("startRecording", startArguments(path, false, deviceId));
    ASSERT_EQ(*started.find("successKorvel"), Value(true));
    ASSERT_TRUE(driver.waitForEvents("microphone", 1));
    ASSERT_TRUE(daemon->play(PulseDaemon::tone(440, 1.0, 48000, 2), 48000, 2, c.sink));
    ASSERT_TRUE(daemon->unloadModule(*module));

    ASSERT_TRUE(test::waitUntil([&] { return !driver.errorEvents().empty(); }, kLongWaitMs))
        << "the recording went on from another source without a word";
    drainMainThread();
    const std::size_t eventsAtTheEnd = driver.countOf("microphone");
    const std::vector<channels::ChannelError> errors = driver.errorEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, "STREAM_ENDED");
    EXPECT_TRUE(errors[0].message && errors[0].message->startsWith("The input device went away: "))
        << errors[0].message.value_or("<none>").toStdString();
    ASSERT_TRUE(errors[0].details.isMap());
    EXPECT_EQ(*errors[0].details.find("reasonKorvel"), Value("deviceRemoved"));
    EXPECT_EQ(*errors[0].details.find("outputPathKorvel"), Value(QString::fromStdString(path)));
    EXPECT_EQ(driver.value("isRecording"), Value(false));
    EXPECT_TRUE(daemon->sourceOutputsOf("Tovra").empty()) << "nothing of ours records on";

    // Complete, and holding the tone heard before the device went.
    const WavFile wav = readWav(path);
    ASSERT_TRUE(wav.valid) << wav.problem;
    const Span span = loudSpan(wav.samples, 0.1f);
    EXPECT_NEAR(span.size() / 16000.0, 1.0, 0.05);
    EXPECT_EQ(*driver.value("stopRecording").find("outputPathKorvel"), Value(QString::fromStdString(path)));
    EXPECT_EQ(driver.countOf("microphone"), eventsAtTheEnd) << "no block came after the end";
    if (!c.chosen) {
      ASSERT_TRUE(daemon->pactl({"set-default-source", PulseDaemon::kMicrophoneName}));
    }
  }
}

// The source being recorded is suspended (by the user, or by the server for another
// session): it stays there but delivers nothing. The recording must not run on without
// sound and without a word: it ends at once as "deviceSuspended", the file is complete
// and holds what was heard before, and the source, once resumed, records again.
TEST(CaptureRecording, ASuspendedMicrophoneEndsTheRecordingWithWhatItHeard) {
  struct Case {
    const char* name;
    const char* module;  // an extra device to record from, or nullptr for the microphone
    const char* moduleArguments;
    const char* source;
    const char* sink;  // where the tone is played so that the source hears it
    std::vector<std::string> suspend;
    std::vector<std::string> resume;
  };
  const std::vector<Case> cases = {
      {"the microphone",
       nullptr,
       nullptr,
       PulseDaemon::kMicrophoneName,
       PulseDaemon::kSinkName,
       {"suspend-source", PulseDaemon::kMicrophoneName, "1"},
       {"suspend-source", PulseDaemon::kMicrophoneName, "0"}},
      {"a chosen monitor, its output suspended",
       "module-null-sink",
       "sink_name=tovra_usb_out rate=44100 channels=2",
       "tovra_usb_out.monitor",
       "tovra_usb_out",
       {"suspend-sink", "tovra_usb_out", "1"},
       {"suspend-sink", "tovra_usb_out", "0"}},
  };
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRecorder log;
    PluginDriver driver;
    std::optional<std::uint32_t> module;
    std::optional<std::int64_t> deviceId;
    if (c.module) {
      module = daemon->loadModule(c.module, c.moduleArguments);
      ASSERT_TRUE(module);
      const auto index = daemon->sourceIndex(c.source);
      ASSERT_TRUE(index);
      deviceId = *index + 1;
    }
    driver.listen();
    const std::string path =
        daemon->directory() + "/suspended_" + std::to_string(module.value_or(0)) + ".wav";
    Value started = driver.value("startRecording", startArguments(path, false, deviceId));
    ASSERT_EQ(*started.find("successKorvel"), Value(true));
    ASSERT_TRUE(driver.waitForEvents("microphone", 1));
    ASSERT_TRUE(daemon->play(PulseDaemon::tone(440, 1.0, 48000, 2), 48000, 2, c.sink));
    ASSERT_TRUE(daemon->pactl(c.suspend));

    ASSERT_TRUE(test::waitUntil([&] { return !driver.errorEvents().empty(); }, kLongWaitMs))
        << "the recording went on without sound and without a word";
    drainMainThread();
    const std::vector<channels::ChannelError> errors = driver.errorEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, "STREAM_ENDED");
    EXPECT_EQ(errors[0].message, QString("The input device was suspended: no more audio came from it"));
    ASSERT_TRUE(errors[0].details.isMap());
    EXPECT_EQ(*errors[0].details.find("reasonKorvel"), Value("deviceSuspended"));
    EXPECT_EQ(*errors[0].details.find("outputPathKorvel"), Value(QString::fromStdString(path)));
    EXPECT_TRUE(log.hasLine("[TovraAudio] Microphone source suspended, no more audio arrives"));
    EXPECT_EQ(driver.value("isRecording"), Value(false));
    EXPECT_TRUE(daemon->sourceOutputsOf("Tovra").empty()) << "nothing of ours is left on the source";

    // Complete, and holding the tone heard before the suspension.
    const WavFile wav = readWav(path);
    ASSERT_TRUE(wav.valid) << wav.problem;
    EXPECT_NEAR(loudSpan(wav.samples, 0.1f).size() / 16000.0, 1.0, 0.05);
    EXPECT_EQ(*driver.value("stopRecording").find("outputPathKorvel"), Value(QString::fromStdString(path)));

    // Resumed, the source records again, and the ended recording stays ended.
    ASSERT_TRUE(daemon->pactl(c.resume));
    const std::string again = daemon->directory() + "/resumed_" + std::to_string(module.value_or(0)) + ".wav";
    driver.value("startRecording", startArguments(again, false, deviceId));
    ASSERT_TRUE(driver.waitForEvents("microphone", driver.countOf("microphone") + 3));
    ASSERT_TRUE(daemon->play(PulseDaemon::tone(440, 0.5, 48000, 2), 48000, 2, c.sink));
    EXPECT_EQ(*driver.value("stopRecording").find("outputPathKorvel"), Value(QString::fromStdString(again)));
    EXPECT_NEAR(loudSpan(readWav(again).samples, 0.1f).size() / 16000.0, 0.5, 0.05);
    EXPECT_EQ(driver.errorEvents().size(), 1u);
    if (module) {
      EXPECT_TRUE(daemon->unloadModule(*module));
    }
  }
}

// A start on a source that is kept suspended would record nothing while the clock runs:
// it fails, says why, and leaves no stream and no file behind.
TEST(CaptureRecording, AStartOnASuspendedMicrophoneFails) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  ASSERT_TRUE(daemon->pactl({"suspend-source", PulseDaemon::kMicrophoneName, "1"}));
  PluginDriver driver;
  driver.listen();
  const std::string path = daemon->directory() + "/never.wav";
  CallOutcome start = driver.call("startRecording", startArguments(path));
  ASSERT_TRUE(start.error) << "the start went ahead on a silent source";
  EXPECT_EQ(start.error->code, "START_FAILED");
  EXPECT_EQ(
      start.error->message,
      QString("Failed to start recording: Could not start the input stream: The input device is suspended"));
  EXPECT_EQ(driver.value("isRecording"), Value(false));
  EXPECT_TRUE(test::waitUntil([&] { return daemon->sourceOutputsOf("Tovra").empty(); }, kLongWaitMs));
  EXPECT_FALSE(std::filesystem::exists(path));

  ASSERT_TRUE(daemon->pactl({"suspend-source", PulseDaemon::kMicrophoneName, "0"}));
  driver.value("startRecording", startArguments(path));
  ASSERT_TRUE(driver.waitForEvents("microphone", 3));
  EXPECT_EQ(*driver.value("stopRecording").find("outputPathKorvel"), Value(QString::fromStdString(path)));
  EXPECT_TRUE(readWav(path).valid);
}

// The header is refreshed once a second while both sources write: the sync to disk
// it waits for must leave the capture state's lock free for the other source, the stop
// and the level queries.
TEST(CaptureRecording, HeaderRefreshSyncsOutsideTheLock) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  audio_capture::AudioCaptureStateKorvel state([] { return std::shared_ptr<channels::EventSink>(); });
  auto call = [&](const char* method, auto&& run) {
    Value answer;
    bool answered = false;
    channels::MethodResult result(method, [&](const QByteArray& bytes) {
      answered = true;
      answer = channels::StandardMethodCodec::decodeEnvelope(bytes).result;
    });
    run(result);
    EXPECT_TRUE(answered) << method;
    return answer;
  };
  const std::string path = daemon->directory() + "/synced.wav";
  call("startRecording",
       [&](channels::MethodResult& r) { state.startRecordingKorvel(startArguments(path, true), r); });
  mainThreadId = std::this_thread::get_id();
  syncsChecked = 0;
  syncsUnderTheLock = 0;
  syncProbe = &state;
  // A second of audio per refresh and file.
  const bool enough = test::waitUntil([] { return syncsChecked.load() >= 3; }, kLongWaitMs);
  syncProbe = nullptr;
  call("stopRecording", [&](channels::MethodResult& r) { state.stopRecordingKorvel(r); });
  ASSERT_TRUE(test::waitUntil([] { return askersRunning.load() == 0; }, kLongWaitMs));
  ASSERT_TRUE(enough);
  EXPECT_EQ(syncsUnderTheLock.load(), 0) << "of " << syncsChecked.load();
  const WavFile wav = readWav(path);
  EXPECT_TRUE(wav.valid) << wav.problem;
}

TEST(CaptureRecording, LevelsFollowTheSoundAndFallToZeroAtStop) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  PluginDriver driver;
  driver.listen();
  driver.value("startRecording", startArguments(std::nullopt, true));
  ASSERT_TRUE(driver.waitForEvents("microphone", 1));
  ASSERT_TRUE(driver.waitForEvents("systemAudio", 1));
  auto playback = daemon->startPlaying(PulseDaemon::tone(440, 3.0, 48000, 2), 48000, 2);
  ASSERT_TRUE(playback);
  double mic = 0, system = 0;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        Value levels = driver.value("getAudioLevels");
        mic = levels.find("microphoneLevelKorvel")->asDouble();
        system = levels.find("systemAudioLevelKorvel")->asDouble();
        return mic > 0.3 && system > 0.3;
      },
      kLongWaitMs))
      << mic << " " << system;
  // A 0.5 sine has an RMS of 0.354; nothing louder may show.
  EXPECT_LT(mic, 0.36);
  EXPECT_LT(system, 0.36);
  playback.reset();
  driver.value("stopRecording");
  Value levels = driver.value("getAudioLevels");
  EXPECT_EQ(levels.find("microphoneLevelKorvel")->asDouble(), 0.0);
  EXPECT_EQ(levels.find("systemAudioLevelKorvel")->asDouble(), 0.0);
}

std::vector<unsigned char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be created fails the start with a message that says why, leaves
// nothing recording and no file behind; once the cause is gone the next start records.
TEST(CaptureRecording, AFileThatCannotBeCreatedFailsTheStart) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  struct Case {
    const char* name;
    bool fullDisk;
    bool systemAudio;
  };
  const std::vector<Case> cases = {
      {"a folder that is not there", false, true},
      {"a full disk", true, false},
      {"a full disk, with system audio", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture_test::SmallDisk disk(64 * 1024);
    std::string folder = daemon->directory() + "/missing-folder";
    std::string expected;
    if (c.fullDisk) {
      if (!disk.mounted()) {
        std::cout << "Skipped \"" << c.name << "\": " << disk.problem() << "\n";
        continue;
      }
      ASSERT_TRUE(disk.fill());
      folder = disk.path();
      expected = "Failed to start recording: The disk is full: there is no room for a recording in " +
                 folder + " (Cannot write the header: No space left on device)";
    } else {
      std::filesystem::remove_all(folder);
      expected = "Failed to start recording: Could not create the recording file " + folder +
                 "/rec.wav: Cannot create the file: No such file or directory";
    }
    const std::string path = folder + "/rec.wav";
    LogRecorder log;
    PluginDriver driver;
    driver.listen();
    CallOutcome start = driver.call("startRecording", startArguments(path, c.systemAudio));
    ASSERT_TRUE(start.error) << "the start went ahead";
    EXPECT_EQ(start.error->code, "START_FAILED");
    EXPECT_EQ(start.error->message, QString::fromStdString(expected));
    EXPECT_TRUE(start.error->details.asString().contains("Code=-5"))
        << start.error->details.toDisplayString().toStdString();
    EXPECT_EQ(driver.value("isRecording"), Value(false));
    EXPECT_TRUE(test::waitUntil([&] { return daemon->sourceOutputsOf("Tovra").empty(); }, kLongWaitMs))
        << "something is still recording";
    if (c.fullDisk) {
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{"filler"}) << "an empty file was left behind";
      disk.empty();
    } else {
      EXPECT_FALSE(std::filesystem::exists(folder));
      ASSERT_TRUE(std::filesystem::create_directory(folder));
    }

    // The next start, with the cause gone, records.
    log.clear();
    driver.value("startRecording", startArguments(path, c.systemAudio));
    ASSERT_TRUE(driver.waitForEvents("microphone", driver.countOf("microphone") + 3));
    Value stop = driver.value("stopRecording");
    EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(path)));
    EXPECT_TRUE(readWav(path).valid);
    EXPECT_EQ(log.count("First buffer received"), 1);
    std::filesystem::remove_all(daemon->directory() + "/missing-folder");
  }
}

// The disk fills up in the middle of a recording: the recording ends at once and the
// application is told why; the file keeps everything written up to then, complete, and
// nothing is added to it afterwards, not even once there is room again.
TEST(CaptureRecording, AFullDiskEndsTheRecordingAndKeepsWhatWasWritten) {
  struct Case {
    const char* name;
    bool systemAudio;
  };
  const std::vector<Case> cases = {{"microphone only", false}, {"with system audio", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture_test::SmallDisk disk(96 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    auto daemon = startDaemon();
    ASSERT_TRUE(daemon);
    ScopedPulseServer server(daemon->serverAddress());
    LogRecorder log;
    PluginDriver driver;
    driver.listen();
    const std::string path = disk.file("tovra_recording_1.wav");
    driver.value("startRecording", startArguments(path, c.systemAudio));

    ASSERT_TRUE(test::waitUntil([&] { return !driver.errorEvents().empty(); }, kLongWaitMs))
        << "the application was never told";
    // Already over when the application hears of it.
    EXPECT_EQ(driver.value("isRecording"), Value(false));
    EXPECT_TRUE(daemon->sourceOutputsOf("Tovra").empty());
    const std::vector<unsigned char> atTheEnd = bytesOf(path);
    drainMainThread();
    const std::vector<channels::ChannelError> errors = driver.errorEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, "STREAM_ENDED");
    EXPECT_TRUE(errors[0].message &&
                errors[0].message->startsWith("The disk is full, the recording cannot go on: "))
        << errors[0].message.value_or("<none>").toStdString();
    EXPECT_TRUE(errors[0].message->endsWith("No space left on device"));
    ASSERT_TRUE(errors[0].details.isMap());
    EXPECT_EQ(*errors[0].details.find("reasonKorvel"), Value("diskFull"));
    EXPECT_EQ(*errors[0].details.find("outputPathKorvel"), Value(QString::fromStdString(path)));
    // One line about it, not one per block.
    EXPECT_EQ(log.count("Error writing"), 1);

    // Complete for what it holds: the header claims exactly the samples in the file.
    const WavFile wav = readWav(path);
    ASSERT_TRUE(wav.valid) << wav.problem;
    EXPECT_EQ(wav.sampleRate, 16000u);
    EXPECT_GT(wav.samples.size(), 16000u / 2) << "less than half a second was kept";

    // Room again, and the stop that follows: it hands over the file, unchanged.
    disk.empty();
    Value stop = driver.value("stopRecording");
    EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(path)));
    EXPECT_EQ(bytesOf(path), atTheEnd) << "audio was added after the disk had filled up";
    const Value* system = stop.find("systemOutputPathKorvel");
    ASSERT_TRUE(system);
    if (c.systemAudio && !system->isNull()) {
      EXPECT_TRUE(readWav(system->asString().toStdString()).valid);
    }
    EXPECT_EQ(driver.errorEvents().size(), 1u);
  }
}

// A name that is taken (an earlier recording, another instance that picked the same
// millisecond) is never written over: the recording goes to the next free name, the
// plug-in names that file at the start and at the stop, and the earlier files stay
// byte for byte as they were.
TEST(CaptureRecording, ATakenNameIsNeverOverwritten) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  using State = audio_capture::AudioCaptureStateKorvel;
  struct Case {
    const char* name;
    bool systemAudio;
    std::vector<std::string> taken;  // file names in the folder before the start
    int attempt;                     // the candidate name the recording gets
  };
  const std::vector<Case> cases = {
      {"the microphone file's name", false, {"rec.wav"}, 1},
      {"the system-audio file's name", true, {"rec_system.wav"}, 1},
      {"the first two names", true, {"rec.wav", "rec-1_system.wav"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = daemon->directory() + "/taken";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/rec.wav";
    std::map<std::string, std::vector<unsigned char>> earlier;
    for (const std::string& name : c.taken) {
      // An earlier recording: a valid WAV of its own.
      auto writer = audio_capture::WavWriter::create(folder + "/" + name, 16000, nullptr);
      ASSERT_TRUE(writer);
      std::vector<float> samples(4000, 0.125f);
      writer->append(samples.data(), samples.size(), nullptr);
      writer->close();
      earlier[name] = bytesOf(folder + "/" + name);
    }
    const std::string expected = State::candidatePathFor(path, c.attempt);
    PluginDriver driver;
    driver.listen();
    Value started = driver.value("startRecording", startArguments(path, c.systemAudio));
    ASSERT_EQ(*started.find("successKorvel"), Value(true));
    EXPECT_EQ(*started.find("outputPathKorvel"), Value(QString::fromStdString(expected)));
    ASSERT_TRUE(driver.waitForEvents("microphone", 10));
    if (c.systemAudio) {
      ASSERT_TRUE(driver.waitForEvents("systemAudio", 10));
    }
    Value stop = driver.value("stopRecording");
    EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(expected)));
    if (c.systemAudio) {
      EXPECT_EQ(*stop.find("systemOutputPathKorvel"),
                Value(QString::fromStdString(State::systemAudioPathFor(expected))));
      EXPECT_TRUE(readWav(State::systemAudioPathFor(expected)).valid);
    }
    for (const auto& [name, bytes] : earlier)
      EXPECT_EQ(bytesOf(folder + "/" + name), bytes) << name << " was changed";
    const WavFile wav = readWav(expected);
    ASSERT_TRUE(wav.valid) << wav.problem;
    EXPECT_GT(wav.samples.size(), 3u * 1024u);
    // Nothing but the earlier files and the new recording's.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : earlier) names.push_back(name);
    names.push_back(std::filesystem::path(expected).filename().string());
    if (c.systemAudio)
      names.push_back(std::filesystem::path(State::systemAudioPathFor(expected)).filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(namesIn(folder), names);
  }
}

// The name of a recording's file is taken from it while it records: its folder is
// removed (a temporary-files cleaner), the file is deleted or renamed, the folder is
// replaced by a symbolic link. The open file still holds every byte: it is saved again
// with all of it, as soon as the once-a-second header refresh notices (or at the stop),
// the recording goes on there without a gap, and the stop names the file and says what
// happened. Nothing is written through the link.
TEST(CaptureRecording, AFileThatLosesItsNameIsSavedAgainWithAllItsAudio) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  using State = audio_capture::AudioCaptureStateKorvel;
  const std::string folder = daemon->directory() + "/recordings";
  const std::string elsewhere = daemon->directory() + "/elsewhere";
  const std::string path = folder + "/rec.wav";
  const std::string systemPath = State::systemAudioPathFor(path);
  struct Outcome {
    std::string reason;
    std::string savedAt;  // the microphone file's new place
  };
  // As a cleaner removes a folder: its files, then itself. A save that comes in between
  // finds the folder still there and the files deleted, and keeps the folder.
  auto removeFolder = [&]() -> Outcome {
    for (const std::string& file : {path, systemPath}) ::unlink(file.c_str());
    if (::rmdir(folder.c_str()) != 0) return {"fileRemoved", path};
    return {"folderRemoved", path};
  };
  struct Case {
    const char* name;
    std::function<Outcome()> mishap;
    bool whileRecording;  // noticed by the header refresh, else only by the stop
    bool systemAudioToo;  // the system-audio file lost its name as well
  };
  const std::vector<Case> cases = {
      {"the folder is removed", removeFolder, true, true},
      {"the folder is removed just before the stop", removeFolder, false, true},
      {"the file is deleted",
       [&]() -> Outcome {
         std::filesystem::remove(path);
         return {"fileRemoved", path};
       },
       true, false},
      {"the file is renamed",
       [&]() -> Outcome {
         std::filesystem::rename(path, folder + "/renamed.wav");
         return {"fileMoved", path};
       },
       true, false},
      {"the folder becomes a symbolic link",
       [&]() -> Outcome {
         std::filesystem::create_directory(elsewhere);
         Outcome removed = removeFolder();
         if (removed.reason != "folderRemoved" || ::symlink(elsewhere.c_str(), folder.c_str()) != 0)
           return removed;
         return {"folderRemoved", folder + "-1/rec.wav"};
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& leftover : {folder, folder + "-1", elsewhere})
      std::filesystem::remove_all(leftover);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    LogRecorder log;
    PluginDriver driver;
    driver.listen();
    ASSERT_EQ(*driver.value("startRecording", startArguments(path, true)).find("successKorvel"), Value(true));
    ASSERT_TRUE(driver.waitForEvents("microphone", 1));
    ASSERT_TRUE(driver.waitForEvents("systemAudio", 1));
    auto playback = daemon->startPlaying(PulseDaemon::tone(440, 3.0, 48000, 2), 48000, 2);
    ASSERT_TRUE(playback);
    Outcome outcome;
    if (c.whileRecording) {
      // A second into the tone.
      ASSERT_TRUE(driver.waitForEvents("microphone", driver.countOf("microphone") + 47));
      outcome = c.mishap();
      ASSERT_TRUE(log.waitFor("while recording; the recording was saved again at " + outcome.savedAt))
          << "not noticed while recording";
    }
    ASSERT_TRUE(test::waitUntil([&] { return playback->finished(); }, kLongWaitMs));
    ASSERT_TRUE(driver.waitForEvents("microphone", driver.countOf("microphone") + 24));
    if (!c.whileRecording) outcome = c.mishap();
    const Value stop = driver.value("stopRecording");

    EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(outcome.savedAt)));
    ASSERT_TRUE(stop.find("outputRescueKorvel")) << "the stop says nothing of what happened";
    EXPECT_EQ(*stop.find("outputRescueKorvel"),
              Value::map({{"reasonKorvel", Value(QString::fromStdString(outcome.reason))},
                          {"savedKorvel", Value(true)},
                          {"pathKorvel", Value(QString::fromStdString(path))}}));
    const std::string what =
        outcome.reason == "folderRemoved" ? "The recording folder " + folder + " was removed"
        : outcome.reason == "fileRemoved" ? "The recording file " + path + " was deleted"
                                          : "The recording file " + path + " was moved or replaced";
    EXPECT_TRUE(log.hasLine("[TovraAudio] " + what + " while recording; the recording was saved again at " +
                            outcome.savedAt));
    // Complete, and all of the tone, across the moment it was saved again.
    const WavFile wav = readWav(outcome.savedAt);
    EXPECT_EQ(wav.sampleRate, 16000u);
    expectCleanTone(wav, {440, 0.5f, 3.0}, "microphone");
    const std::string systemSavedAt = State::systemAudioPathFor(outcome.savedAt);
    if (c.systemAudioToo) {
      EXPECT_EQ(*stop.find("systemOutputPathKorvel"), Value(QString::fromStdString(systemSavedAt)));
      ASSERT_TRUE(stop.find("systemOutputRescueKorvel"));
      EXPECT_EQ(*stop.find("systemOutputRescueKorvel")->find("savedKorvel"), Value(true));
    } else {
      EXPECT_EQ(*stop.find("systemOutputPathKorvel"), Value(QString::fromStdString(systemPath)));
      EXPECT_FALSE(stop.find("systemOutputRescueKorvel"));
    }
    expectCleanTone(readWav(systemSavedAt), {440, 0.5f, 3.0}, "system audio");
    if (std::string(c.name) == "the file is renamed") {
      // The renamed file keeps what it held, complete.
      const WavFile renamed = readWav(folder + "/renamed.wav");
      EXPECT_TRUE(renamed.valid) << renamed.problem;
      EXPECT_LT(renamed.samples.size(), wav.samples.size());
    }
    if (std::filesystem::exists(elsewhere)) {
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "written through the link";
    }
    EXPECT_EQ(driver.value("isRecording"), Value(false));
  }
}

// The name is taken and the file cannot be saved again (a read-only or a full file
// system now lies over its folder): the stop says so and why, with a null path, instead
// of naming a file that is not there.
TEST(CaptureRecording, AFileThatCannotBeSavedAgainIsReportedLost) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  struct Case {
    const char* name;
    unsigned long flags;
    const char* options;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"a read-only file system", MS_RDONLY, "size=64k", "Read-only file system"},
      {"a full file system", 0, "size=4k", "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = daemon->directory() + "/over";
    const std::string folder = base + "/recordings";
    const std::string path = folder + "/rec.wav";
    std::filesystem::remove_all(base);
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    LogRecorder log;
    PluginDriver driver;
    driver.listen();
    driver.value("startRecording", startArguments(path));
    ASSERT_TRUE(driver.waitForEvents("microphone", 50));
    // Reached from below the file system laid over them.
    const int baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(baseFd, 0);
    ASSERT_GE(folderFd, 0);
    if (::mount("tmpfs", base.c_str(), "tmpfs", c.flags | MS_NOSUID | MS_NODEV, c.options) != 0) {
      const std::string why = std::strerror(errno);
      driver.value("stopRecording");
      ::close(baseFd);
      ::close(folderFd);
      GTEST_SKIP() << "A file system needs root to be mounted: " << why;
    }
    // The file and its folder go for good.
    EXPECT_EQ(::unlinkat(folderFd, "rec.wav", 0), 0);
    EXPECT_EQ(::unlinkat(baseFd, "recordings", AT_REMOVEDIR), 0);
    ::close(baseFd);
    ::close(folderFd);
    EXPECT_TRUE(log.waitFor("while recording, and the recording could not be saved again: "));
    ASSERT_TRUE(driver.waitForEvents("microphone", driver.countOf("microphone") + 10));
    const Value stop = driver.value("stopRecording");
    // The failed attempts left nothing behind: no folder made for them, no part of a file.
    const bool leftNothing = std::filesystem::is_empty(base);
    ::umount2(base.c_str(), MNT_DETACH);
    EXPECT_TRUE(leftNothing);

    EXPECT_EQ(*stop.find("outputPathKorvel"), Value());
    const Value* rescue = stop.find("outputRescueKorvel");
    ASSERT_TRUE(rescue);
    EXPECT_EQ(*rescue->find("reasonKorvel"), Value("folderRemoved"));
    EXPECT_EQ(*rescue->find("savedKorvel"), Value(false));
    EXPECT_EQ(*rescue->find("pathKorvel"), Value(QString::fromStdString(path)));
    ASSERT_TRUE(rescue->find("errorKorvel"));
    EXPECT_TRUE(rescue->find("errorKorvel")->asString().endsWith(c.error))
        << rescue->find("errorKorvel")->asString().toStdString();
    EXPECT_EQ(driver.value("isRecording"), Value(false));
  }
}

// The file system holding the recordings' folder is unmounted while a recording runs
// (a lazy unmount: the open file lives on, out of reach). The folder's name now leads
// to the folder below it; the recording is saved again there, whole. A read-only
// remount, by contrast, is refused while the file is open for writing.
TEST(CaptureRecording, ARecordingWhoseFileSystemIsUnmountedIsSavedAgainBelowIt) {
  capture_test::SmallDisk disk(4 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.problem();
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  PluginDriver driver;
  driver.listen();
  const std::string path = disk.file("rec.wav");
  driver.value("startRecording", startArguments(path));
  ASSERT_TRUE(driver.waitForEvents("microphone", 100));
  EXPECT_NE(::mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EXPECT_EQ(errno, EBUSY);
  ASSERT_EQ(::umount2(disk.path().c_str(), MNT_DETACH), 0);
  std::int64_t captured = 0;
  ASSERT_TRUE(driver.waitForEvents("microphone", driver.countOf("microphone") + 100));
  const Value stop = driver.value("stopRecording");
  for (const Value& event : driver.eventsOf("microphone"))
    captured += event.find("frameCountKorvel")->asInt();
  EXPECT_EQ(*stop.find("outputPathKorvel"), Value(QString::fromStdString(path)));
  ASSERT_TRUE(stop.find("outputRescueKorvel")) << "the stop says nothing of what happened";
  EXPECT_EQ(*stop.find("outputRescueKorvel"),
            Value::map({{"reasonKorvel", Value("fileMoved")},
                        {"savedKorvel", Value(true)},
                        {"pathKorvel", Value(QString::fromStdString(path))}}));
  const WavFile wav = readWav(path);
  ASSERT_TRUE(wav.valid) << wav.problem;
  // Every block delivered, 48 kHz turned into 16 kHz.
  EXPECT_GE(static_cast<std::int64_t>(wav.samples.size()) + 64, captured / 3);
}

// A recording whose process dies keeps everything but its last second, in a file
// whose header is correct.
TEST(CaptureRecording, KilledProcessLeavesAPlayableFile) {
  auto daemon = startDaemon();
  ASSERT_TRUE(daemon);
  ScopedPulseServer server(daemon->serverAddress());
  const std::string path = daemon->directory() + "/crash.wav";
  char* argv[] = {const_cast<char*>(TOVRA_CAPTURE_CRASH_HELPER), const_cast<char*>(path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Let it record well over three seconds.
  const std::uintmax_t threeSeconds = 44 + 3 * 16000 * 2 + 16000;
  const bool grew = test::waitUntil(
      [&] {
        std::error_code ec;
        return std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > threeSeconds;
      },
      kLongWaitMs);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(grew) << "the helper did not record";

  WavFile wav = readWav(path, false);
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_EQ(wav.sampleRate, 16000u);
  const std::uint64_t present = wav.fileSize - 44;
  EXPECT_GE(wav.dataBytes, 2u * 16000u * 2u);
  // Uncovered: at most one second of audio plus the block being written.
  EXPECT_LE(present - wav.dataBytes, 16000u * 2u + 2u * 1024u);
}

}  // namespace
}  // namespace tovra::capture_test
