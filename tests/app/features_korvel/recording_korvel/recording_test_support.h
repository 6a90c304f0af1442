#pragma once
// What the recording tests put around the recording: a capture plug-in stand-in that
// speaks the real channel protocol over a real messenger, the web service on loopback
// with an in-memory token store, an in-memory preference store, and private temporary
// and data folders.

#include "app/core_korvel/api_korvel/memory_secure_store_korvel.h"
#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/features_korvel/recording_korvel/recording_clock_korvel.h"
#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"
#include "platform/channels/event_channel.h"
#include "platform/channels/messenger_pair.h"
#include "platform/channels/method_channel.h"
#include "support/loopback_http_server.h"
#include "support/service_fixture.h"
#include "support/wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tovra::test {

inline constexpr int kWaitMs = 30000;

// The capture plug-in as the application sees it through its two channels: every
// method answers what the test scripted (by default a granted, willing plug-in without
// devices), and audio blocks go out through the event channel while the application
// listens.
class FakeCapturePlugin {
 public:
  explicit FakeCapturePlugin(channels::BinaryMessenger* pluginEnd)
      : methods_(pluginEnd, QStringLiteral("tovra_audio_macos_korvel/methods")),
        events_(pluginEnd, QStringLiteral("tovra_audio_macos_korvel/events")) {
    answer("checkMicrophonePermission", channels::Value("granted"));
    answer("requestMicrophonePermission", channels::Value(true));
    answer("checkScreenCapturePermission", channels::Value("granted"));
    answer("requestScreenCapturePermission", channels::Value(true));
    answer("startRecording",
           channels::Value::map({{"successKorvel", true}, {"messageKorvel", "Recording started"}}));
    answer("stopRecording", channels::Value::map({{"outputPathKorvel", nullptr}}));
    answer("listAudioDevices", channels::Value(channels::Value::List{}));
    methods_.setMethodCallHandler(
        [this](const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> r) {
          calls_.push_back(call);
          const auto it = script_.find(call.method());
          if (it == script_.end()) {
            r->notImplemented();
            return;
          }
          const Reply& reply = it->second;
          if (reply.hold) {
            held_[call.method()].push_back(std::move(r));
          } else if (reply.error) {
            r->error(*reply.error);
          } else {
            r->success(reply.value);
          }
        });
    events_.setStreamHandler(std::make_shared<channels::StreamHandlerFunctions>(
        [this](const channels::Value&,
               std::shared_ptr<channels::EventSink> sink) -> std::optional<channels::ChannelError> {
          ++listens_;
          sink_ = std::move(sink);
          return std::nullopt;
        },
        [this](const channels::Value&) -> std::optional<channels::ChannelError> {
          ++cancels_;
          sink_.reset();
          return std::nullopt;
        }));
  }
  ~FakeCapturePlugin() {
    methods_.setMethodCallHandler({});
    events_.setStreamHandler(nullptr);
  }

  void answer(const QString& method, channels::Value value) {
    script_[method] = Reply{std::move(value), {}, false};
  }
  void refuse(const QString& method, const QString& code, std::optional<QString> message) {
    script_[method] = Reply{{}, channels::ChannelError{code, std::move(message), {}, {}}, false};
  }
  // Nothing answers method any more (as without a plug-in).
  void forget(const QString& method) { script_.erase(method); }
  // Calls of method wait until released.
  void hold(const QString& method) { script_[method] = Reply{{}, {}, true}; }
  int heldCount(const QString& method) { return int(held_[method].size()); }
  void release(const QString& method, const channels::Value& value) {
    for (auto& r : held_[method]) r->success(value);
    held_[method].clear();
  }

  int count(const QString& method) const {
    int n = 0;
    for (const auto& c : calls_) n += c.method() == method ? 1 : 0;
    return n;
  }
  channels::Value lastArguments(const QString& method) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
      if (it->method() == method) return it->arguments();
    }
    return channels::Value();
  }
  std::vector<QString> methods() const {
    std::vector<QString> out;
    for (const auto& c : calls_) out.push_back(c.method());
    return out;
  }

  int listens() const { return listens_; }
  int cancels() const { return cancels_; }
  bool listening() const { return sink_ != nullptr; }

  // One "audioData" event of 32-bit float samples.
  void sendAudio(const QString& source, const std::vector<float>& samples) {
    ASSERT_TRUE(sink_) << "nobody listens";
    const QByteArray bytes(reinterpret_cast<const char*>(samples.data()),
                           qsizetype(samples.size() * sizeof(float)));
    sink_->success(channels::Value::map({{"typeKorvel", "audioData"},
                                         {"sourceKorvel", source},
                                         {"timestampKorvel", 0},
                                         {"sampleRateKorvel", 16000.0},
                                         {"channelCountKorvel", 1},
                                         {"frameCountKorvel", int(samples.size())},
                                         {"dataKorvel", QString::fromLatin1(bytes.toBase64())}}));
  }

  // The plug-in ends the recording by itself (the server quit, the device went away)
  // with the error event it sends for that.
  void endCapture(const QString& reason, const QString& path) {
    ASSERT_TRUE(sink_) << "nobody listens";
    sink_->error(
        QStringLiteral("STREAM_ENDED"), QStringLiteral("The capture ended: ") + reason,
        channels::Value::map(
            {{"reasonKorvel", reason}, {"outputPathKorvel", path}, {"systemOutputPathKorvel", nullptr}}));
  }

  static channels::Value device(int id, const QString& name, bool input,
                                const QString& maker = "Tovra Labs") {
    return channels::Value::map({{"deviceIdKorvel", id},
                                 {"nameKorvel", name},
                                 {"manufacturerKorvel", maker},
                                 {"isInputKorvel", input},
                                 {"isOutputKorvel", !input}});
  }

 private:
  struct Reply {
    channels::Value value;
    std::optional<channels::ChannelError> error;
    bool hold = false;
  };
  channels::MethodChannel methods_;
  channels::EventChannel events_;
  std::map<QString, Reply> script_;
  std::map<QString, std::vector<std::unique_ptr<channels::MethodResult>>> held_;
  std::vector<channels::MethodCall> calls_;
  std::shared_ptr<channels::EventSink> sink_;
  int listens_ = 0;
  int cancels_ = 0;
};

// The recording's clock in the test's hands: the steady time and the wall time move only
// when the test says so, and the one-second tick comes when the steady time passes it.
class HandClock : public app::RecordingClockKorvel {
 public:
  TimePoint steadyNow() const override { return steady_; }
  qint64 wallMsecsSinceEpoch() const override { return wallMs_; }
  void startTicking(std::chrono::milliseconds period) override {
    period_ = period;
    nextTick_ = steady_ + period;
    ticking_ = true;
    ++starts_;
  }
  void stopTicking() override { ticking_ = false; }

  // Time passes on both clocks; the ticks that fall due come now, in order.
  void advance(std::chrono::milliseconds by) {
    const TimePoint end = steady_ + by;
    while (ticking_ && nextTick_ <= end) {
      moveTo(nextTick_);
      nextTick_ += period_;
      emit tick();
    }
    moveTo(end);
  }
  // The wall clock is set (by hand, by time sync); the steady clock does not move.
  void setWallClockBy(std::chrono::milliseconds by) { wallMs_ += by.count(); }

  bool ticking() const { return ticking_; }
  int starts() const { return starts_; }

 private:
  void moveTo(TimePoint when) {
    wallMs_ += std::chrono::duration_cast<std::chrono::milliseconds>(when - steady_).count();
    steady_ = when;
  }

  TimePoint steady_ = TimePoint(std::chrono::hours(1000));
  qint64 wallMs_ = QDateTime::currentMSecsSinceEpoch();
  std::chrono::milliseconds period_{1000};
  TimePoint nextTick_;
  bool ticking_ = false;
  int starts_ = 0;
};

class MemoryPreferenceStore : public app::PreferenceStoreKorvel {
 public:
  Future<std::optional<QString>> getStringKorvel(const QString& key) override {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return Future<std::optional<QString>>::ready(it == values_.end() ? std::nullopt
                                                                     : std::optional(it->second));
  }
  Future<void> setStringKorvel(const QString& key, const QString& value) override {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    return Future<void>::ready();
  }

 private:
  std::mutex mutex_;
  std::map<QString, QString> values_;
};

// The web service as the recording tests find it: the balance is answered, and a
// signed-in user once signIn() was called.
class RecordingService : public ServiceFixture {
 public:
  RecordingService() : ServiceFixture({{"GET", kCreditsPath, creditsAnswer(42, "pro", 100)}}) {}
};

// Private temporary and application-data folders for one test: recordings land in the
// one, model files are looked up in the other.
class PrivateFolders {
 public:
  PrivateFolders() {
    previousTmp_ = qgetenv("TMPDIR");
    previousDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("TMPDIR", tmp_.path().toUtf8());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    modelDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(modelDir);
  }
  ~PrivateFolders() {
    qputenv("TMPDIR", previousTmp_);
    qputenv("XDG_DATA_HOME", previousDataHome_);
  }
  // An empty model file counts as the model.
  void placeModel(const QString& fileName) {
    QFile model(modelDir + "/" + fileName);
    model.open(QIODevice::WriteOnly);
  }
  QString tmp() const { return tmp_.path(); }
  // A file of size bytes under the temporary folder.
  QString file(const QString& name, int size) const {
    const QString path = tmp_.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray bytes("RIFF");
    while (bytes.size() < size) bytes.append(char(bytes.size() % 97));
    f.write(bytes.left(size));
    return path;
  }

  QString modelDir;

 private:
  QTemporaryDir tmp_;
  QTemporaryDir data_;
  QByteArray previousTmp_;
  QByteArray previousDataHome_;
};

}  // namespace tovra::test
