#pragma once
// Drives the capture plug-in the way the application does: real channel bytes over a
// messenger pair, on the main thread's event loop. Also watches the plug-in's log and
// reads back WAV files.

#include "platform/channels/channel_error.h"
#include "platform/channels/event_channel.h"
#include "platform/channels/main_thread.h"
#include "platform/channels/method_channel.h"
#include "platform/channels/standard_codec.h"
#include "platform/channels/value.h"
#include "support/channels_test_registrar.h"
#include "support/pulse_fixture.h"
#include "support/wait.h"
#include "tovra_audio_macos_korvel/capture_log.h"
#include "tovra_audio_macos_korvel/tovra_audio_macos_korvel_plugin.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovra::capture_test {

using channels::Value;

// Waits long: CI machines are small and busy.
inline constexpr int kLongWaitMs = 60000;

// Everything already queued for the main thread (and what that queues) has run.
inline void drainMainThread() {
  for (int round = 0; round < 3; ++round) {
    std::atomic<bool> reached{false};
    channels::postToMainThread([&] { reached = true; });
    test::waitUntil([&] { return reached.load(); }, kLongWaitMs);
  }
}

// The plug-in's log lines while it lives.
class LogRecorder {
 public:
  LogRecorder() {
    audio_capture::setLogObserverForTesting([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogRecorder() { audio_capture::setLogObserverForTesting({}); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  bool has(const std::string& text) const { return count(text) > 0; }
  bool hasLine(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }
  bool waitFor(const std::string& text, int timeoutMs = kLongWaitMs) const {
    return test::waitUntil([&] { return has(text); }, timeoutMs);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

struct CallOutcome {
  bool ok = false;
  Value value;
  std::optional<channels::ChannelError> error;
  bool notImplemented = false;
};

// The application's side of the plug-in's two channels.
class PluginDriver {
 public:
  PluginDriver() { TovraAudioMacosKorvelPlugin::registerWithRegistrar(&harness.registrar); }

  TovraAudioMacosKorvelPlugin& plugin() {
    return *dynamic_cast<TovraAudioMacosKorvelPlugin*>(harness.registrar.plugins().front().get());
  }

  CallOutcome call(const QString& method, const Value& arguments = Value()) {
    CallOutcome outcome;
    Future<Value> reply = methods.invokeMethod(method, arguments);
    if (!reply.waitFor(kLongWaitMs)) {
      ADD_FAILURE() << "no reply to " << method.toStdString();
      return outcome;
    }
    auto result = *reply.peek();
    if (result.hasValue()) {
      outcome.ok = true;
      outcome.value = result.value();
      return outcome;
    }
    try {
      std::rethrow_exception(result.error());
    } catch (const channels::PlatformException& e) {
      outcome.error = e.error();
    } catch (const channels::MissingPluginException&) {
      outcome.notImplemented = true;
    } catch (const std::exception& e) {
      ADD_FAILURE() << method.toStdString() << " failed: " << e.what();
    }
    return outcome;
  }

  // The value of a call that must succeed.
  Value value(const QString& method, const Value& arguments = Value()) {
    CallOutcome outcome = call(method, arguments);
    EXPECT_TRUE(outcome.ok) << method.toStdString()
                            << (outcome.error ? " " + outcome.error->code.toStdString() : std::string());
    return outcome.value;
  }

  // Attaches a listener to the event channel and waits until the plug-in has it. Error
  // events are kept apart, in errors.
  void listen() {
    subscription = events.receiveBroadcastStream().listen(
        [this](const Value& event) {
          std::lock_guard lock(eventsMutex);
          received.push_back(event);
        },
        [this](std::exception_ptr error) {
          try {
            std::rethrow_exception(error);
          } catch (const channels::PlatformException& e) {
            std::lock_guard lock(eventsMutex);
            errors.push_back(e.error());
          } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected stream error: " << e.what();
          }
        });
    drainMainThread();
  }
  std::vector<channels::ChannelError> errorEvents() {
    std::lock_guard lock(eventsMutex);
    return errors;
  }
  void cancel() {
    subscription.cancel();
    drainMainThread();
  }

  std::vector<Value> eventsOf(const QString& source) {
    std::lock_guard lock(eventsMutex);
    std::vector<Value> matching;
    for (const Value& event : received)
      if (event.find("sourceKorvel") && event.find("sourceKorvel")->asString() == source)
        matching.push_back(event);
    return matching;
  }
  std::size_t countOf(const QString& source) { return eventsOf(source).size(); }
  bool waitForEvents(const QString& source, std::size_t count, int timeoutMs = kLongWaitMs) {
    return test::waitUntil([&] { return countOf(source) >= count; }, timeoutMs);
  }

  test::ChannelsTestHarness harness;
  channels::MethodChannel methods{harness.applicationEnd(), TovraAudioMacosKorvelPlugin::kMethodChannelName};
  channels::EventChannel events{harness.applicationEnd(), TovraAudioMacosKorvelPlugin::kEventChannelName};
  channels::StreamSubscription subscription;
  std::mutex eventsMutex;
  std::vector<Value> received;
  std::vector<channels::ChannelError> errors;
};

inline Value startArguments(const std::optional<std::string>& path, bool systemAudio = false,
                            std::optional<std::int64_t> deviceId = std::nullopt, double rate = 16000.0) {
  Value map = Value::map({{"captureMicrophoneKorvel", Value(true)},
                          {"captureSystemAudioKorvel", Value(systemAudio)},
                          {"sampleRateKorvel", Value(rate)}});
  if (path) map.insert(Value("outputPathKorvel"), Value(QString::fromStdString(*path)));
  if (deviceId) map.insert(Value("inputDeviceIdKorvel"), Value(*deviceId));
  return map;
}

inline std::vector<float> decodeSamples(const Value& event) {
  QByteArray bytes = QByteArray::fromBase64(event.find("dataKorvel")->asString().toLatin1());
  std::vector<float> floats(static_cast<std::size_t>(bytes.size()) / 4);
  std::memcpy(floats.data(), bytes.constData(), floats.size() * 4);
  return floats;
}

// A WAV file as the application would read it.
struct WavFile {
  bool valid = false;
  std::string problem;
  std::uint32_t sampleRate = 0;
  std::vector<float> samples;  // -1..1
  std::uint64_t fileSize = 0;
  std::uint32_t dataBytes = 0;
};

inline std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads a 16-bit mono PCM file of ours. exactSizes: the header's sizes must match the
// file (a completed file); otherwise the header may cover less than the file holds.
inline WavFile readWav(const std::string& path, bool exactSizes = true) {
  WavFile wav;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  wav.fileSize = b.size();
  auto fail = [&](const std::string& why) {
    wav.problem = why;
    return wav;
  };
  if (b.size() < 44) return fail("shorter than a header");
  if (std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVEfmt ", 8) ||
      std::memcmp(b.data() + 36, "data", 4))
    return fail("not a RIFF/WAVE file with fmt and data chunks");
  if (le32(&b[16]) != 16 || le16(&b[20]) != 1 || le16(&b[22]) != 1 || le16(&b[32]) != 2 || le16(&b[34]) != 16)
    return fail("not 16-bit mono PCM");
  wav.sampleRate = le32(&b[24]);
  if (le32(&b[28]) != wav.sampleRate * 2) return fail("wrong byte rate");
  wav.dataBytes = le32(&b[40]);
  if (le32(&b[4]) != 36 + wav.dataBytes) return fail("RIFF size does not match the data size");
  if (wav.dataBytes % 2) return fail("odd data size");
  if (exactSizes && wav.dataBytes != b.size() - 44) return fail("data size does not match the file");
  if (wav.dataBytes > b.size() - 44) return fail("header claims more than the file holds");
  for (std::size_t i = 0; i < wav.dataBytes / 2; ++i)
    wav.samples.push_back(static_cast<std::int16_t>(le16(&b[44 + 2 * i])) / 32767.0f);
  wav.valid = true;
  return wav;
}

// The stretch of a recording where a tone plays: from the first to the last sample
// louder than threshold.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
};
inline Span loudSpan(const std::vector<float>& samples, float threshold = 0.05f) {
  Span span;
  auto first =
      std::find_if(samples.begin(), samples.end(), [&](float x) { return std::fabs(x) > threshold; });
  if (first == samples.end()) return span;
  auto last =
      std::find_if(samples.rbegin(), samples.rend(), [&](float x) { return std::fabs(x) > threshold; });
  span.begin = static_cast<std::size_t>(first - samples.begin());
  span.end = static_cast<std::size_t>(samples.rend() - last);
  return span;
}

// The frequency of a clean tone from its zero crossings over [begin, end).
inline double toneFrequency(const std::vector<float>& samples, std::size_t begin, std::size_t end,
                            double rate) {
  std::optional<double> firstCrossing;
  double lastCrossing = 0;
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) {
      // Interpolated position of the crossing.
      const double t = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (!firstCrossing) {
        firstCrossing = t;
      } else {
        ++crossings;
        lastCrossing = t;
      }
    }
  }
  if (!firstCrossing || crossings == 0) return 0.0;
  return (crossings / 2.0) / ((lastCrossing - *firstCrossing) / rate);
}

// The largest step between neighbouring samples in [begin, end).
inline float largestStep(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
  float step = 0.0f;
  for (std::size_t i = begin + 1; i < end; ++i) step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
  return step;
}

// The largest step a sine of this amplitude and frequency can make at this rate.
inline float sineStep(double amplitude, double hz, double rate) {
  return static_cast<float>(2.0 * amplitude * std::sin(M_PI * hz / rate));
}

// The amplitude of a sine from its RMS (sampled peaks miss the crest).
inline float amplitude(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
  double sum = 0.0;
  for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return end > begin ? static_cast<float>(std::sqrt(2.0 * sum / static_cast<double>(end - begin))) : 0.0f;
}

inline float peak(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
  float p = 0.0f;
  for (std::size_t i = begin; i < end; ++i) p = std::max(p, std::fabs(samples[i]));
  return p;
}

}  // namespace tovra::capture_test
