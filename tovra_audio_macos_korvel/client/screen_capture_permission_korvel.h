#pragma once
// The permission to capture the computer's own audio output, as the capture plug-in
// reports it.

namespace tovra::audio {

enum class ScreenCapturePermissionKorvel { granted, denied, unavailable, unknown };

}  // namespace tovra::audio
