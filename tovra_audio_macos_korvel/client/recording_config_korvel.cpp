/*
 * Holds the arguments of "startRecording" and turns them into the map the plug-in reads.
 */
#include "tovra_audio_macos_korvel/client/recording_config_korvel.h"

namespace tovra::audio {

RecordingConfigKorvel::RecordingConfigKorvel(bool captureMicrophoneKorvel, bool captureSystemAudioKorvel,
                                             QString outputPathKorvel, double sampleRateKorvel,
                                             std::optional<std::int64_t> inputDeviceIdKorvel)
    : captureMicrophone_(captureMicrophoneKorvel),
      captureSystemAudio_(captureSystemAudioKorvel),
      outputPath_(std::move(outputPathKorvel)),
      sampleRate_(sampleRateKorvel),
      inputDeviceId_(inputDeviceIdKorvel) {}

channels::Value RecordingConfigKorvel::toMapKorvel() const {
  // The four flags, path and rate are always written, under fixed keys.
  channels::Value map = channels::Value::map({
      {QStringLiteral("captureMicrophoneKorvel"), captureMicrophone_},
      {QStringLiteral("captureSystemAudioKorvel"), captureSystemAudio_},
      {QStringLiteral("outputPathKorvel"), outputPath_},
      // Stays a double on the wire even when whole, as the plug-in reads a double.
      {QStringLiteral("sampleRateKorvel"), sampleRate_},
  });
  // The device id is added only when it is set, so the map has four entries or five.
  if (inputDeviceId_) map.insert(QStringLiteral("inputDeviceIdKorvel"), *inputDeviceId_);
  return map;
}

}  // namespace tovra::audio
