/*
 * Sends each operation as one named call on the method channel over messenger_, and turns the
 * reply Value into a typed result in the future's continuation. At the top level a null reply
 * gives a fallback (empty, false or unknown), a reply of another kind throws ValueTypeError
 * through wrongReply, and an unlisted permission word gives the fallback. The two recording calls
 * also catch a PlatformException from the plug-in, log it, and turn it into a refusal or an empty
 * stop. The audio stream is built once on the event channel and kept in audioStream_.
 */
#include "tovra_audio_macos_korvel/client/tovra_audio_macos_korvel.h"

#include "platform/channels/channel_error.h"
#include "platform/channels/event_channel.h"
#include "platform/channels/main_thread.h"
#include "platform/channels/method_channel.h"
#include "tovra_audio_macos_korvel/client/capture_logging_korvel.h"

#include <string>

namespace tovra::audio {

using channels::PlatformException;
using channels::Value;
using channels::ValueTypeError;

namespace {

// Stands in when the application has no messenger: every call finds no plug-in.
class NoPluginMessenger : public channels::BinaryMessenger {
 public:
  // Every message gets an empty reply, posted to the main thread rather than given at once, so it
  // arrives later on the main thread where the header says futures settle; a null reply callback
  // gets nothing.
  void send(const QString&, const QByteArray&, BinaryReply reply) override {
    if (reply) channels::postToMainThread([reply] { reply(QByteArray()); });
  }
  // Registering a handler has no effect, so no message ever arrives through this messenger.
  void setMessageHandler(const QString&, BinaryMessageHandler) override {}
};

channels::BinaryMessenger* orNoPlugin(channels::BinaryMessenger* messenger) {
  // One shared instance, made on first use and kept for the program's life, serves every object
  // built with a null messenger.
  static NoPluginMessenger none;
  return messenger ? messenger : &none;
}

// Used only for the log line; the refusal itself falls back to Unknown error instead.
QString messageOrNull(const PlatformException& e) { return e.message().value_or(QStringLiteral("null")); }

// E.g. a number answered to listAudioDevices throws "The reply of listAudioDevices must be a list
// or null, got " followed by the Value's kindName.
[[noreturn]] void wrongReply(const char* method, const char* expected, const Value& got) {
  throw ValueTypeError(std::string("The reply of ") + method + " must be " + expected + ", got " +
                       got.kindName());
}

void requireMapOrNull(const char* method, const Value& reply) {
  if (!reply.isNull() && !reply.isMap()) wrongReply(method, "a map or null", reply);
}

template <typename Enum>
Enum permissionFromWord(const char* method, const Value& reply,
                        std::initializer_list<std::pair<const char*, Enum>> words, Enum otherwise) {
  // Null and any unlisted word both give otherwise; only a reply that is neither null nor a string
  // throws. E.g. "restricted" is listed for the microphone but not for screen capture, where it
  // reads as unknown.
  if (reply.isNull()) return otherwise;
  if (!reply.isString()) wrongReply(method, "a string or null", reply);
  for (const auto& [word, value] : words) {
    if (reply.asString() == QLatin1String(word)) return value;
  }
  return otherwise;
}

bool boolOrFalse(const char* method, const Value& reply) {
  // A null reply reads as a refused request.
  if (reply.isNull()) return false;
  if (!reply.isBool()) wrongReply(method, "a boolean or null", reply);
  return reply.asBool();
}

}  // namespace

TovraAudioMacosKorvel::TovraAudioMacosKorvel(channels::BinaryMessenger* messenger)
    : messenger_(orNoPlugin(messenger)) {}

Future<RecordingStartKorvel> TovraAudioMacosKorvel::startRecordingWithDetailsKorvel(
    const RecordingConfigKorvel& config) const {
  // A channel object is made for each call from messenger_ and the fixed name.
  channels::MethodChannel channel(messenger_, QString::fromLatin1(kMethodChannelKorvel));
  return channel.invokeMethod(QStringLiteral("startRecording"), config.toMapKorvel())
      .handle(nullptr, [](const Result<Value>& r) -> RecordingStartKorvel {
        if (r.hasError()) {
          // Only a PlatformException becomes a refusal; any other error rethrown here propagates
          // out of the handler.
          try {
            std::rethrow_exception(r.error());
          } catch (const PlatformException& e) {
            qCWarning(lcCaptureKorvel).noquote()
                << QStringLiteral("[TovraAudio] Error starting recording: ") + messageOrNull(e);
            // successKorvel stays false, and the details become text only when present, so null
            // details give an empty string.
            return {.errorKorvel = e.message().value_or(QStringLiteral("Unknown error")),
                    .detailsKorvel = e.details().isNull() ? QString() : e.details().toDisplayString()};
          }
        }
        const Value& reply = r.value();
        // The outer reply must be a map or null, but the entries inside are read leniently: a
        // success that is not a bool counts as false, a message that is not a string is shown as
        // display text, and a path that is not a non-empty string is absent.
        requireMapOrNull("startRecording", reply);
        const Value* success = reply.isMap() ? reply.find("successKorvel") : nullptr;
        const Value* message = reply.isMap() ? reply.find("messageKorvel") : nullptr;
        const Value* path = reply.isMap() ? reply.find("outputPathKorvel") : nullptr;
        // E.g. {successKorvel: true, outputPathKorvel: ""} gives success with an empty message and
        // no path.
        return {.successKorvel = success && success->isBool() && success->asBool(),
                .messageKorvel = !message || message->isNull() ? QString()
                                 : message->isString()         ? message->asString()
                                                               : message->toDisplayString(),
                .outputPathKorvel = path && path->isString() && !path->asString().isEmpty()
                                        ? std::optional<QString>(path->asString())
                                        : std::nullopt};
      });
}

Future<std::optional<QString>> TovraAudioMacosKorvel::stopRecordingKorvel() const {
  // A failed stop gives nullopt here because the detailed call returns an all-absent
  // RecordingStopKorvel.
  return stopRecordingWithDetailsKorvel().then(
      nullptr, [](const RecordingStopKorvel& stop) { return stop.outputPathKorvel; });
}

Future<RecordingStopKorvel> TovraAudioMacosKorvel::stopRecordingWithDetailsKorvel() const {
  channels::MethodChannel channel(messenger_, QString::fromLatin1(kMethodChannelKorvel));
  return channel.invokeMethod(QStringLiteral("stopRecording"))
      .handle(nullptr, [](const Result<Value>& r) -> RecordingStopKorvel {
        // A PlatformException is logged and becomes the all-absent result, while a reply of the
        // wrong shape still throws from fromReplyKorvel.
        if (r.hasError()) {
          try {
            std::rethrow_exception(r.error());
          } catch (const PlatformException& e) {
            qCWarning(lcCaptureKorvel).noquote()
                << QStringLiteral("Error stopping recording: ") + messageOrNull(e);
            return {};
          }
        }
        return RecordingStopKorvel::fromReplyKorvel(r.value());
      });
}

Future<QList<AudioDeviceKorvel>> TovraAudioMacosKorvel::listAudioDevicesKorvel() const {
  channels::MethodChannel channel(messenger_, QString::fromLatin1(kMethodChannelKorvel));
  // A null reply means no devices; otherwise each list item is parsed by
  // AudioDeviceKorvel::fromMapKorvel after reserving room for all of them.
  return channel.invokeMethod(QStringLiteral("listAudioDevices")).then(nullptr, [](const Value& reply) {
    QList<AudioDeviceKorvel> devices;
    if (reply.isNull()) return devices;
    if (!reply.isList()) wrongReply("listAudioDevices", "a list or null", reply);
    devices.reserve(static_cast<qsizetype>(reply.asList().size()));
    for (const Value& item : reply.asList()) devices.append(AudioDeviceKorvel::fromMapKorvel(item));
    return devices;
  });
}

Future<MicrophonePermissionKorvel> TovraAudioMacosKorvel::checkMicrophonePermissionKorvel() const {
  channels::MethodChannel channel(messenger_, QString::fromLatin1(kMethodChannelKorvel));
  return channel.invokeMethod(QStringLiteral("checkMicrophonePermission"))
      .then(nullptr, [](const Value& reply) {
        using P = MicrophonePermissionKorvel;
        // Five plug-in words map one to one; null and any other word give unknown.
        return permissionFromWord<P>("checkMicrophonePermission", reply,
                                     {{"granted", P::granted},
                                      {"denied", P::denied},
                                      {"restricted", P::restricted},
                                      {"notDetermined", P::notDetermined},
                                      {"unavailable", P::unavailable}},
                                     P::unknown);
      });
}

Future<bool> TovraAudioMacosKorvel::requestMicrophonePermissionKorvel() const {
  channels::MethodChannel channel(messenger_, QString::fromLatin1(kMethodChannelKorvel));
  return channel.invokeMethod(QStringLiteral("requestMicrophonePermission"))
      .then(nullptr, [](const Value& reply) { return boolOrFalse("requestMicrophonePermission", reply); });
}

Future<ScreenCapturePermissionKorvel> TovraAudioMacosKorvel::checkScreenCapturePermissionKorvel() const {
  channels::MethodChannel channel(messenger_, QString::fromLatin1(kMethodChannelKorvel));
  return channel.invokeMethod(QStringLiteral("checkScreenCapturePermission"))
      .then(nullptr, [](const Value& reply) {
        using P = ScreenCapturePermissionKorvel;
        return permissionFromWord<P>(
            "checkScreenCapturePermission", reply,
            {{"granted", P::granted}, {"denied", P::denied}, {"unavailable", P::unavailable}}, P::unknown);
      });
}

Future<bool> TovraAudioMacosKorvel::requestScreenCapturePermissionKorvel() const {
  channels::MethodChannel channel(messenger_, QString::fromLatin1(kMethodChannelKorvel));
  return channel.invokeMethod(QStringLiteral("requestScreenCapturePermission"))
      .then(nullptr, [](const Value& reply) { return boolOrFalse("requestScreenCapturePermission", reply); });
}

channels::Stream<AudioDataEventKorvel> TovraAudioMacosKorvel::audioStreamKorvel() {
  // Built on the first call only, so later calls reuse the same filtered stream rather than
  // building another; this caching is why the method is not const.
  if (!audioStream_) {
    channels::EventChannel channel(messenger_, QString::fromLatin1(kEventChannelKorvel));
    audioStream_ =
        channel.receiveBroadcastStream()
            .where([](const Value& event) {
              // An event that is not a map throws ValueTypeError inside the filter. A map whose
              // typeKorvel is not the string audioData is skipped, and only the events that pass
              // are parsed.
              if (!event.isMap()) {
                throw ValueTypeError(std::string("An event must be a map, got ") + event.kindName());
              }
              const Value* type = event.find("typeKorvel");
              return type && type->isString() && type->asString() == QLatin1String("audioData");
            })
            .map([](const Value& event) { return AudioDataEventKorvel::fromMapKorvel(event); });
  }
  return *audioStream_;
}

}  // namespace tovra::audio
