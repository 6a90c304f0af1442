#pragma once
// What to record: the arguments of "startRecording".

#include "platform/channels/value.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tovra::audio {

class RecordingConfigKorvel {
 public:
  RecordingConfigKorvel(bool captureMicrophoneKorvel, bool captureSystemAudioKorvel, QString outputPathKorvel,
                        double sampleRateKorvel,
                        std::optional<std::int64_t> inputDeviceIdKorvel = std::nullopt);

  bool captureMicrophoneKorvel() const { return captureMicrophone_; }
  bool captureSystemAudioKorvel() const { return captureSystemAudio_; }
  const QString& outputPathKorvel() const { return outputPath_; }
  double sampleRateKorvel() const { return sampleRate_; }
  // Absent: the system's default input.
  const std::optional<std::int64_t>& inputDeviceIdKorvel() const { return inputDeviceId_; }

  // The argument map of "startRecording"; the device id is left out when absent.
  channels::Value toMapKorvel() const;

 private:
  bool captureMicrophone_;
  bool captureSystemAudio_;
  QString outputPath_;
  double sampleRate_;
  std::optional<std::int64_t> inputDeviceId_;
};

}  // namespace tovra::audio
