#pragma once
// Permission answers on a Linux desktop. Without a sandbox there is no per-application
// microphone permission: what decides whether we can record is whether the sound
// server accepts our connection. Screen recording stands for the system-audio
// capability: the default sink must have a monitor source to record from.

#include <string>

namespace tovra::audio_capture {

// The status number of the log line and the word sent: 3 "granted" (connected),
// 2 "denied" (the server refused us), -1 "unavailable" (no sound server is running),
// -2 "unknown" (a server took the connection but did not answer in time).
struct MicrophoneProbeResult {
  int status;
  const char* word;
};

// Probes the server (no autospawn, within the round-trip deadline). Blocking.
MicrophoneProbeResult probeMicrophonePermissionKorvel();

// Whether the server has a default sink with a monitor source. Blocking, with the
// round-trip deadline.
bool systemAudioMonitorAvailableKorvel();

// "Linux <kernel release> (<distribution's pretty name>)".
std::string platformVersionKorvel();

}  // namespace tovra::audio_capture
