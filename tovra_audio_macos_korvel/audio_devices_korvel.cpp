/*
 * Reports the sound server's sources and sinks as device maps for the channel layer. Each public
 * call opens its own server connection and runs its queries while holding the connection loop's
 * lock. listAudioDevicesKorvel sorts what it gets back by index and puts it in a fixed order.
 * defaultDevice serves both default lookups. A device is left out whenever hasId finds no id for
 * its index.
 */
#include "tovra_audio_macos_korvel/audio_devices_korvel.h"

#include "tovra_audio_macos_korvel/device_ids.h"

#include <algorithm>

namespace tovra::audio_capture {
namespace {

bool hasId(const PulseDevice& device) { return deviceIdOf(DeviceKind::Source, device.index).has_value(); }

}  // namespace

channels::Value getDeviceInfoKorvel(const PulseDevice& device, bool isSource) {
  const std::int64_t channels = device.sampleSpec.channels;
  // A source's channels count as input and a sink's as output, so isInput, isOutput and
  // channelCount all come from one number; a source with 2 channels gives isInput true, isOutput
  // false and channelCount 2, and a device with 0 channels reports neither input nor output.
  const std::int64_t inputChannels = isSource ? channels : 0;
  const std::int64_t outputChannels = isSource ? 0 : channels;
  const std::uint32_t id =
      deviceIdOf(isSource ? DeviceKind::Source : DeviceKind::Sink, device.index).value_or(0);
  // The description is preferred; the raw name is used only when the description is empty.
  const std::string& name = device.description.empty() ? device.name : device.description;
  return channels::Value::map({
      {"deviceIdKorvel", channels::Value(static_cast<std::int64_t>(id))},
      {"nameKorvel", channels::Value(QString::fromStdString(name))},
      {"manufacturerKorvel", channels::Value(QString::fromStdString(device.vendor))},
      {"isInputKorvel", channels::Value(inputChannels > 0)},
      {"isOutputKorvel", channels::Value(outputChannels > 0)},
      {"isVirtualKorvel", channels::Value(false)},
      {"sampleRateKorvel", channels::Value(static_cast<double>(device.sampleSpec.rate))},
      {"channelCountKorvel", channels::Value(inputChannels > 0 ? inputChannels : outputChannels)},
  });
}

channels::Value listAudioDevicesKorvel() {
  channels::Value::List devices;
  PulseFailure failure;
  auto connection = PulseServerConnection::open(&failure);
  // With no connection the result is an empty list, and the failure detail is not reported.
  if (!connection) return channels::Value(std::move(devices));
  std::optional<PulseServerInfo> server;
  std::optional<std::vector<PulseDevice>> sources;
  std::optional<std::vector<PulseDevice>> sinks;
  {
    // The queries run under the loop lock, which is released at the end of this block, before the
    // sorting and map building.
    PulseLock lock(connection->loop());
    server = queryServerInfo(connection->loop(), &failure);
    sources = querySources(connection->loop(), &failure);
    sinks = querySinks(connection->loop(), &failure);
  }
  // Without server info the default name is empty, and isDefault then matches nothing, so no
  // source is moved to the front.
  const std::string defaultSource = server ? server->defaultSourceName : std::string();
  if (sources) {
    auto byIndex = [](const PulseDevice& a, const PulseDevice& b) { return a.index < b.index; };
    std::sort(sources->begin(), sources->end(), byIndex);
    auto isDefault = [&](const PulseDevice& d) { return !defaultSource.empty() && d.name == defaultSource; };
    // The default source goes first even when it is a monitor; the next loop skips it so it is not
    // listed twice. For example, sources with indices 3 (the default, a monitor), 1 and 2 come out
    // as 3, 1, 2.
    for (const PulseDevice& source : *sources)
      if (isDefault(source) && hasId(source)) devices.push_back(getDeviceInfoKorvel(source, true));
    for (const PulseDevice& source : *sources)
      if (!isDefault(source) && !source.isMonitor && hasId(source))
        devices.push_back(getDeviceInfoKorvel(source, true));
  }
  if (sinks) {
    std::sort(sinks->begin(), sinks->end(),
              [](const PulseDevice& a, const PulseDevice& b) { return a.index < b.index; });
    for (const PulseDevice& sink : *sinks)
      if (hasId(sink)) devices.push_back(getDeviceInfoKorvel(sink, false));
  }
  return channels::Value(std::move(devices));
}

namespace {

std::optional<channels::Value> defaultDevice(bool input) {
  PulseFailure failure;
  auto connection = PulseServerConnection::open(&failure);
  if (!connection) return std::nullopt;
  // Here the lock stays held for the whole function, including the building of the map.
  PulseLock lock(connection->loop());
  auto server = queryServerInfo(connection->loop(), &failure);
  if (!server) return std::nullopt;
  std::optional<PulseDevice> device =
      input ? querySourceByName(connection->loop(), server->defaultSourceName, &failure)
            : querySinkByName(connection->loop(), server->defaultSinkName, &failure);
  // Gives nullopt when the default name matches no device or when the device has no id.
  if (!device || !hasId(*device)) return std::nullopt;
  return getDeviceInfoKorvel(*device, input);
}

}  // namespace

std::optional<channels::Value> getDefaultInputDeviceKorvel() { return defaultDevice(true); }
std::optional<channels::Value> getDefaultOutputDeviceKorvel() { return defaultDevice(false); }

}  // namespace tovra::audio_capture
