#pragma once
// Device ids of the capture protocol. The sound server numbers sources and sinks
// separately from 0, so the two ranges are kept apart: a source with index i has the
// id i + 1, a sink with index i the id 0x80000000 | (i + 1). 0 is never an id. The
// server does not reuse an index after its device went away, so a stale id finds
// nothing.

#include <cstdint>
#include <optional>

namespace tovra::audio_capture {

inline constexpr std::uint32_t kSinkIdFlag = 0x80000000u;

enum class DeviceKind { Source, Sink };

struct DeviceRef {
  DeviceKind kind;
  std::uint32_t index;
};

// nullopt for an index too large to carry an id.
inline std::optional<std::uint32_t> deviceIdOf(DeviceKind kind, std::uint32_t index) {
  if (index >= kSinkIdFlag - 1) return std::nullopt;
  return kind == DeviceKind::Source ? index + 1 : (kSinkIdFlag | (index + 1));
}

inline std::optional<DeviceRef> deviceRefOf(std::uint32_t id) {
  const std::uint32_t number = id & ~kSinkIdFlag;
  if (number == 0) return std::nullopt;
  return DeviceRef{(id & kSinkIdFlag) ? DeviceKind::Sink : DeviceKind::Source, number - 1};
}

}  // namespace tovra::audio_capture
