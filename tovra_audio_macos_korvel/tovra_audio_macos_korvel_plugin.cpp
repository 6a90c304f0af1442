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
  std::weak_ptr<int> alive = plugin->lifeToken_;

  methods.setMethodCallHandler(
      [instance, alive](const MethodCall& call, std::unique_ptr<MethodResult> result) {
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
  registrar->addPlugin(std::move(plugin));
}

TovraAudioMacosKorvelPlugin::TovraAudioMacosKorvelPlugin()
    : captureStateKorvel_(
          std::make_unique<capture::AudioCaptureStateKorvel>([this] { return eventSink(); })) {}

TovraAudioMacosKorvelPlugin::~TovraAudioMacosKorvelPlugin() {
  lifeToken_.reset();
  captureStateKorvel_.reset();
  // A pending permission request answers on its own; it only must not outlive us
  // halfway through a probe.
  for (PermissionRequest& request : permissionRequests_) request.thread.join();
}

std::shared_ptr<EventSink> TovraAudioMacosKorvelPlugin::eventSink() {
  std::lock_guard lock(eventSinkMutex_);
  return eventSinkKorvel_;
}

std::optional<ChannelError> TovraAudioMacosKorvelPlugin::onListenWithArguments(
    const Value&, std::shared_ptr<EventSink> events) {
  std::lock_guard lock(eventSinkMutex_);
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
  if (method == QLatin1String("getPlatformVersion")) {
    result->success(Value(QString::fromStdString(capture::platformVersionKorvel())));
  } else if (method == QLatin1String("listAudioDevices")) {
    capture::logLine("listAudioDevices called");
    Value devices = capture::listAudioDevicesKorvel();
    capture::logLine("Returning " + std::to_string(devices.asList().size()) + " audio devices");
    result->success(devices);
  } else if (method == QLatin1String("getDefaultInputDevice")) {
    if (auto device = capture::getDefaultInputDeviceKorvel())
      result->success(*device);
    else
      result->error("NO_DEVICE", QStringLiteral("No default input device found"));
  } else if (method == QLatin1String("getDefaultOutputDevice")) {
    if (auto device = capture::getDefaultOutputDeviceKorvel())
      result->success(*device);
    else
      result->error("NO_DEVICE", QStringLiteral("No default output device found"));
  } else if (method == QLatin1String("checkMicrophonePermission")) {
    const capture::MicrophoneProbeResult permission = capture::probeMicrophonePermissionKorvel();
    capture::logLine("Microphone permission status: " + std::to_string(permission.status));
    result->success(Value(permission.word));
  } else if (method == QLatin1String("requestMicrophonePermission")) {
    requestMicrophonePermission(std::move(result));
  } else if (method == QLatin1String("checkScreenCapturePermission")) {
    const bool available = capture::systemAudioMonitorAvailableKorvel();
    capture::logLine("System audio monitor available: " + std::string(capture::formatBool(available)));
    result->success(Value(available ? "granted" : "denied"));
  } else if (method == QLatin1String("requestScreenCapturePermission")) {
    result->success(Value(capture::systemAudioMonitorAvailableKorvel()));
  } else if (method == QLatin1String("startRecording")) {
    if (!call.arguments().isStringKeyedMap()) {
      result->error("INVALID_ARGS", QStringLiteral("Invalid arguments"));
      return;
    }
    captureStateKorvel_->startRecordingKorvel(call.arguments(), *result);
  } else if (method == QLatin1String("stopRecording")) {
    captureStateKorvel_->stopRecordingKorvel(*result);
  } else if (method == QLatin1String("isRecording")) {
    result->success(Value(captureStateKorvel_->isRecordingKorvel()));
  } else if (method == QLatin1String("canCaptureSystemAudio")) {
    result->success(Value(true));
  } else if (method == QLatin1String("getAudioLevels")) {
    result->success(captureStateKorvel_->getCurrentAudioLevelsKorvel());
  } else {
    result->notImplemented();
  }
}

void TovraAudioMacosKorvelPlugin::requestMicrophonePermission(std::unique_ptr<MethodResult> result) {
  capture::logLine("Requesting microphone permission...");
  // Drop the requests that have answered.
  std::erase_if(permissionRequests_, [](PermissionRequest& request) {
    if (!request.finished->load()) return false;
    request.thread.join();
    return true;
  });
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<MethodResult> reply(std::move(result));
  std::thread thread([reply, finished] {
    const bool granted = capture::probeMicrophonePermissionKorvel().status == 3;
    capture::logLine("Microphone permission request result: " + std::string(capture::formatBool(granted)));
    // The answer is given on the main thread, after the handler has long returned.
    tovra::channels::postToMainThread([reply, granted] { reply->success(Value(granted)); });
    finished->store(true);
  });
  permissionRequests_.push_back(PermissionRequest{std::move(thread), std::move(finished)});
}
