/*
 * Registers the plug-in on its two channels and routes each method call to an answer. Device and
 * permission queries each run on a thread of their own, and their answer is posted back to the
 * main thread. Recording calls go straight to the capture state, which reads the current event
 * sink through a getter each time it needs one. A weak life token keeps late channel callbacks
 * away from a destroyed plug-in, and the destructor joins every query thread that is still
 * tracked.
 */
#include "tovra_audio_macos_korvel/tovra_audio_macos_korvel_plugin.h"

#include "platform/channels/event_channel.h"
#include "platform/channels/main_thread.h"
#include "platform/channels/method_channel.h"
#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"
#include "tovra_audio_macos_korvel/audio_devices_korvel.h"
#include "tovra_audio_macos_korvel/capture_log.h"
#include "tovra_audio_macos_korvel/permissions_korvel.h"

using tovra::channels::ChannelError;
using tovra::channels::EventSink;
using tovra::channels::MethodCall;
using tovra::channels::MethodResult;
using tovra::channels::Value;
namespace capture = tovra::audio_capture;

void TovraAudioMacosKorvelPlugin::registerWithRegistrar(tovra::embedder::PluginRegistrar* registrar) {
  tovra::channels::MethodChannel methods(registrar->messenger(), kMethodChannelName);
  tovra::channels::EventChannel events(registrar->messenger(), kEventChannelName);
  std::unique_ptr<TovraAudioMacosKorvelPlugin> plugin(new TovraAudioMacosKorvelPlugin());
  TovraAudioMacosKorvelPlugin* instance = plugin.get();
  // Each handler copies this weak reference. The handlers expire once the destructor resets
  // lifeToken_.
  std::weak_ptr<int> alive = plugin->lifeToken_;

  methods.setMethodCallHandler(
      [instance, alive](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        // After the plug-in is gone, method calls are answered as not implemented, while listen
        // and cancel return no error.
        if (alive.expired()) {
          result->notImplemented();
          return;
        }
        instance->handleMethodCall(call, std::move(result));
      });
  events.setStreamHandler(std::make_shared<tovra::channels::StreamHandlerFunctions>(
      [instance, alive](const Value& arguments,
                        std::shared_ptr<EventSink> sink) -> std::optional<ChannelError> {
        if (alive.expired()) return std::nullopt;
        return instance->onListenWithArguments(arguments, std::move(sink));
      },
      [instance, alive](const Value& arguments) -> std::optional<ChannelError> {
        if (alive.expired()) return std::nullopt;
        return instance->onCancelWithArguments(arguments);
      }));
  // The registrar takes ownership. instance stays valid for as long as the registrar keeps the
  // plug-in.
  registrar->addPlugin(std::move(plugin));
}

// The capture state gets a getter instead of a sink, so each event goes to whichever sink the
// latest listen or cancel left.
TovraAudioMacosKorvelPlugin::TovraAudioMacosKorvelPlugin()
    : captureStateKorvel_(
          std::make_unique<capture::AudioCaptureStateKorvel>([this] { return eventSink(); })) {}

TovraAudioMacosKorvelPlugin::~TovraAudioMacosKorvelPlugin() {
  // Reset first, so a handler that runs during teardown finds the token expired instead of
  // reaching members that are being destroyed.
  lifeToken_.reset();
  captureStateKorvel_.reset();
  // A pending question answers on its own; it only must not outlive us halfway through
  // a round trip.
  for (Question& question : questions_) question.thread.join();
}

// Returns a copy made under the lock. The caller uses it after the lock is released, and it stays
// valid even if a cancel clears the member meanwhile.
std::shared_ptr<EventSink> TovraAudioMacosKorvelPlugin::eventSink() {
  std::lock_guard lock(eventSinkMutex_);
  return eventSinkKorvel_;
}

std::optional<ChannelError> TovraAudioMacosKorvelPlugin::onListenWithArguments(
    const Value&, std::shared_ptr<EventSink> events) {
  std::lock_guard lock(eventSinkMutex_);
  // A new listen replaces any earlier sink.
  eventSinkKorvel_ = std::move(events);
  return std::nullopt;
}

std::optional<ChannelError> TovraAudioMacosKorvelPlugin::onCancelWithArguments(const Value&) {
  std::lock_guard lock(eventSinkMutex_);
  eventSinkKorvel_.reset();
  return std::nullopt;
}

void TovraAudioMacosKorvelPlugin::handleMethodCall(const MethodCall& call,
                                                   std::unique_ptr<MethodResult> result) {
  const QString& method = call.method();
  // Cheap enough to answer synchronously on the main thread.
  if (method == QLatin1String("getPlatformVersion")) {
    result->success(Value(QString::fromStdString(capture::platformVersionKorvel())));
  } else if (method == QLatin1String("listAudioDevices")) {
    capture::logLine("listAudioDevices called");
    answerOffMainThread(std::move(result), [] {
      Value devices = capture::listAudioDevicesKorvel();
      capture::logLine("Returning " + std::to_string(devices.asList().size()) + " audio devices");
      return Answer{std::move(devices), std::nullopt};
    });
  } else if (method == QLatin1String("getDefaultInputDevice")) {
    answerOffMainThread(std::move(result), [] {
      if (auto device = capture::getDefaultInputDeviceKorvel())
        return Answer{std::move(*device), std::nullopt};
      return Answer{Value(),
                    ChannelError{"NO_DEVICE", QStringLiteral("No default input device found"), {}, {}}};
    });
  } else if (method == QLatin1String("getDefaultOutputDevice")) {
    answerOffMainThread(std::move(result), [] {
      if (auto device = capture::getDefaultOutputDeviceKorvel())
        return Answer{std::move(*device), std::nullopt};
      return Answer{Value(),
                    ChannelError{"NO_DEVICE", QStringLiteral("No default output device found"), {}, {}}};
    });
  } else if (method == QLatin1String("checkMicrophonePermission")) {
    answerOffMainThread(std::move(result), [] {
      const capture::MicrophoneProbeResult permission = capture::probeMicrophonePermissionKorvel();
      // The status is logged as its number, and the reply carries the word that belongs to it.
      capture::logLine("Microphone permission status: " + std::to_string(permission.status));
      return Answer{Value(permission.word), std::nullopt};
    });
  } else if (method == QLatin1String("requestMicrophonePermission")) {
    capture::logLine("Requesting microphone permission...");
    answerOffMainThread(std::move(result), [] {
      // Answers by probing again, like the check. Only status 3 is reported as granted.
      const bool granted = capture::probeMicrophonePermissionKorvel().status == 3;
      capture::logLine("Microphone permission request result: " + std::string(capture::formatBool(granted)));
      return Answer{Value(granted), std::nullopt};
    });
  } else if (method == QLatin1String("checkScreenCapturePermission")) {
    answerOffMainThread(std::move(result), [] {
      // Screen-capture permission is answered by whether the monitor is available, as "granted" or
      // "denied".
      const bool available = capture::systemAudioMonitorAvailableKorvel();
      capture::logLine("System audio monitor available: " + std::string(capture::formatBool(available)));
      return Answer{Value(available ? "granted" : "denied"), std::nullopt};
    });
  } else if (method == QLatin1String("requestScreenCapturePermission")) {
    answerOffMainThread(std::move(result), [] {
      // Unlike the check, this answers with a bool instead of a word.
      return Answer{Value(capture::systemAudioMonitorAvailableKorvel()), std::nullopt};
    });
  } else if (method == QLatin1String("startRecording")) {
    // Arguments that are not a string-keyed map are rejected before they reach the capture state.
    if (!call.arguments().isStringKeyedMap()) {
      result->error("INVALID_ARGS", QStringLiteral("Invalid arguments"));
      return;
    }
    // result is destroyed when this method returns, so the capture state has to answer within the
    // call.
    captureStateKorvel_->startRecordingKorvel(call.arguments(), *result);
  } else if (method == QLatin1String("stopRecording")) {
    captureStateKorvel_->stopRecordingKorvel(*result);
  } else if (method == QLatin1String("isRecording")) {
    result->success(Value(captureStateKorvel_->isRecordingKorvel()));
  } else if (method == QLatin1String("canCaptureSystemAudio")) {
    // Always true, without asking the server.
    result->success(Value(true));
  } else if (method == QLatin1String("getAudioLevels")) {
    result->success(captureStateKorvel_->getCurrentAudioLevelsKorvel());
  } else {
    result->notImplemented();
  }
}

// Runs on the main thread. It first joins the question threads that have finished, then starts one
// thread for this question.
void TovraAudioMacosKorvelPlugin::answerOffMainThread(std::unique_ptr<MethodResult> result,
                                                      std::function<Answer()> ask) {
  // Drop the questions that have been answered.
  std::erase_if(questions_, [](Question& question) {
    if (!question.finished->load()) return false;
    question.thread.join();
    return true;
  });
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // Shared, because both the thread and the task it posts to the main thread hold the reply; the
  // reply is answered only on the main thread.
  std::shared_ptr<MethodResult> reply(std::move(result));
  std::thread thread([reply, finished, ask = std::move(ask)] {
    Answer answer = ask();
    tovra::channels::postToMainThread([reply, answer = std::move(answer)] {
      if (answer.error)
        reply->error(*answer.error);
      else
        reply->success(answer.value);
    });
    // A thread whose flag is still false stays in questions_ until a later call or the destructor
    // joins it.
    finished->store(true);
  });
  questions_.push_back(Question{std::move(thread), std::move(finished)});
}
