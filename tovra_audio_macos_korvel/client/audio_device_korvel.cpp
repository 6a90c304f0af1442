/*
 * Builds a device record from a device map. It keeps the id, name, manufacturer and input flag.
 * The other documented entries must have the right type when present but are not stored.
 */
#include "tovra_audio_macos_korvel/client/audio_device_korvel.h"

#include "tovra_audio_macos_korvel/client/map_reading.h"

namespace tovra::audio {

namespace {
constexpr const char* kRecord = "AudioDeviceKorvel";
}

AudioDeviceKorvel::AudioDeviceKorvel(std::int64_t deviceId, QString name, QString manufacturer, bool isInput)
    : deviceId_(deviceId),
      name_(std::move(name)),
      manufacturer_(std::move(manufacturer)),
      isInput_(isInput) {}

AudioDeviceKorvel AudioDeviceKorvel::fromMapKorvel(const channels::Value& map) {
  using namespace detail;
  requireMap(kRecord, map);
  const channels::Value* id = map.find("deviceIdKorvel");
  // wrongEntry always throws, so id is non-null and holds an integer after this line.
  if (!id || !id->isInt()) wrongEntry(kRecord, "deviceIdKorvel", "an integer", id ? *id : channels::Value());
  QString name = optionalString(kRecord, map, "nameKorvel", QString());
  QString manufacturer = optionalString(kRecord, map, "manufacturerKorvel", QString());
  checkOptionalBool(kRecord, map, "isInputKorvel");
  // An absent or null "isInputKorvel" counts as false.
  const channels::Value* isInput = presentEntry(map, "isInputKorvel");
  checkOptionalBool(kRecord, map, "isOutputKorvel");
  checkOptionalBool(kRecord, map, "isVirtualKorvel");
  checkOptionalNumber(kRecord, map, "sampleRateKorvel");
  checkOptionalInt(kRecord, map, "channelCountKorvel");
  return AudioDeviceKorvel(id->asInt(), std::move(name), std::move(manufacturer),
                           isInput && isInput->asBool());
}

QString AudioDeviceKorvel::toString() const {
  // Example: name "Mic" and id 5 give "AudioDeviceKorvel(Mic, id: 5)".
  return QStringLiteral("AudioDeviceKorvel(%1, id: %2)").arg(name_).arg(deviceId_);
}

}  // namespace tovra::audio
