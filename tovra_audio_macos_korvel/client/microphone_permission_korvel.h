#pragma once
// The microphone permission as the capture plug-in reports it. unavailable: there is
// nothing to ask (no sound server is running).

namespace tovra::audio {

enum class MicrophonePermissionKorvel { granted, denied, restricted, notDetermined, unknown, unavailable };

}  // namespace tovra::audio
