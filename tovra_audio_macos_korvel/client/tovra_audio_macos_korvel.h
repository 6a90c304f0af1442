#pragma once
// The application's side of the capture plug-in: every operation is one call on the
// plug-in's method channel, and audioStreamKorvel is its event channel's stream of
// audio blocks.
//
// Futures settle on the main thread. Objects are cheap: make one where it is needed.

#include "platform/async/async.h"
#include "platform/channels/binary_messenger.h"
#include "platform/channels/stream.h"
#include "platform/channels/value.h"
#include "tovra_audio_macos_korvel/client/audio_data_event_korvel.h"
#include "tovra_audio_macos_korvel/client/audio_device_korvel.h"
#include "tovra_audio_macos_korvel/client/capture_end_korvel.h"
#include "tovra_audio_macos_korvel/client/microphone_permission_korvel.h"
#include "tovra_audio_macos_korvel/client/recording_config_korvel.h"
#include "tovra_audio_macos_korvel/client/recording_start_korvel.h"
#include "tovra_audio_macos_korvel/client/recording_stop_korvel.h"
#include "tovra_audio_macos_korvel/client/screen_capture_permission_korvel.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovra::audio {

class TovraAudioMacosKorvel {
 public:
  static constexpr const char* kMethodChannelKorvel = "tovra_audio_macos_korvel/methods";
  static constexpr const char* kEventChannelKorvel = "tovra_audio_macos_korvel/events";

  // messenger: the application's end of the plug-in messenger. Null behaves as a
  // messenger on which no plug-in is registered.
  explicit TovraAudioMacosKorvel(channels::BinaryMessenger* messenger);

  // What the plug-in answered, or its refusal when it refused with a channel error.
  Future<RecordingStartKorvel> startRecordingWithDetailsKorvel(const RecordingConfigKorvel& config) const;
  // The microphone file's path; absent when none was written or the stop failed.
  Future<std::optional<QString>> stopRecordingKorvel() const;
  // The whole answer: both files and what happened to a file that lost its name while
  // recording. Empty when the stop failed.
  Future<RecordingStopKorvel> stopRecordingWithDetailsKorvel() const;
  Future<QList<AudioDeviceKorvel>> listAudioDevicesKorvel() const;
  Future<MicrophonePermissionKorvel> checkMicrophonePermissionKorvel() const;
  Future<bool> requestMicrophonePermissionKorvel() const;
  Future<ScreenCapturePermissionKorvel> checkScreenCapturePermissionKorvel() const;
  Future<bool> requestScreenCapturePermissionKorvel() const;

  // The broadcast stream of audio blocks, made on the first read; later reads return the
  // same stream. Use it on the main thread. A recording that the plug-in ended by
  // itself arrives as an error event: CaptureEndKorvel::fromStreamErrorKorvel reads it.
  channels::Stream<AudioDataEventKorvel> audioStreamKorvel();

 private:
  channels::BinaryMessenger* messenger_;
  std::optional<channels::Stream<AudioDataEventKorvel>> audioStream_;
};

}  // namespace tovra::audio
