#pragma once
// The microphone permission as the capture plug-in reports it.

namespace tovra::audio {

enum class MicrophonePermissionKorvel { granted, denied, restricted, notDetermined, unknown };

}  // namespace tovra::audio
