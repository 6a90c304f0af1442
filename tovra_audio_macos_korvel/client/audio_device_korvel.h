#pragma once
// One audio device as the capture plug-in lists it.

#include "platform/channels/value.h"

#include <QString>

#include <cstdint>

namespace tovra::audio {

class AudioDeviceKorvel {
 public:
  // Reads one device map; raises channels::ValueTypeError when the map lacks an integer
  // "deviceIdKorvel" or holds an entry of the wrong type.
  static AudioDeviceKorvel fromMapKorvel(const channels::Value& map);

  std::int64_t deviceIdKorvel() const { return deviceId_; }
  const QString& nameKorvel() const { return name_; }
  const QString& manufacturerKorvel() const { return manufacturer_; }
  bool isInputKorvel() const { return isInput_; }

  // "AudioDeviceKorvel(<name>, id: <id>)".
  QString toString() const;

  bool operator==(const AudioDeviceKorvel&) const = default;

 private:
  AudioDeviceKorvel(std::int64_t deviceId, QString name, QString manufacturer, bool isInput);

  std::int64_t deviceId_;
  QString name_;
  QString manufacturer_;
  bool isInput_;
};

}  // namespace tovra::audio
