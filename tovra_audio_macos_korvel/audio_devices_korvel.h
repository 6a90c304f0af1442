#pragma once
// The audio devices of the sound server as device maps: its sources that capture
// something (not the monitors of its sinks) and its sinks. Nothing is cached; every
// call asks the server afresh within the round-trip deadline.

#include "platform/channels/value.h"
#include "tovra_audio_macos_korvel/pulse_client.h"

#include <cstdint>
#include <optional>

namespace tovra::audio_capture {

// The default source first (even when it is a monitor), then the other sources that
// are not monitors by index, then the sinks by index. No server: an empty list.
channels::Value listAudioDevicesKorvel();

// The device map of the server's default source (input) or sink (output); nullopt
// when there is none or the server cannot be reached.
std::optional<channels::Value> getDefaultInputDeviceKorvel();
std::optional<channels::Value> getDefaultOutputDeviceKorvel();

// The device map of one source or sink.
channels::Value getDeviceInfoKorvel(const PulseDevice& device, bool isSource);

}  // namespace tovra::audio_capture
