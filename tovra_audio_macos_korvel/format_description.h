#pragma once
// The short description of a float sample format in the log: "2 ch, 48000 Hz, Float32".

#include "tovra_audio_macos_korvel/capture_log.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace tovra::audio_capture {

inline std::string describeFloatFormat(double rate, std::uint32_t channels) {
  std::string rateText = (std::isfinite(rate) && rate == std::floor(rate) && std::fabs(rate) < 1e15)
                             ? std::to_string(static_cast<long long>(rate))
                             : formatDouble(rate);
  return std::to_string(channels) + " ch, " + rateText + " Hz, Float32";
}

}  // namespace tovra::audio_capture
