/*
 * Answers permission and platform questions from what the sound server and system files report.
 * The microphone status comes from a connection probe, and system-audio availability from the
 * default sink having a monitor source. The version string comes from uname and the os-release
 * files.
 */
#include "tovra_audio_macos_korvel/permissions_korvel.h"

#include "tovra_audio_macos_korvel/pulse_client.h"

#include <sys/utsname.h>

#include <fstream>

namespace tovra::audio_capture {

// NoAnswer breaks out to the -2 "unknown" answer after the switch, which also covers any value
// outside the enum.
MicrophoneProbeResult probeMicrophonePermissionKorvel() {
  switch (probeServer()) {
    case PulseProbeResult::Connected:
      return {3, "granted"};
    case PulseProbeResult::AccessDenied:
      return {2, "denied"};
    case PulseProbeResult::Unreachable:
      return {-1, "unavailable"};
    case PulseProbeResult::NoAnswer:
      break;
  }
  return {-2, "unknown"};
}

// Each step needs the one before it. A failed connection, server query or sink lookup gives false,
// as does a sink with an empty monitor name. The lock is held for the queries, which require it.
bool systemAudioMonitorAvailableKorvel() {
  PulseFailure failure;
  auto connection = PulseServerConnection::open(&failure);
  if (!connection) return false;
  PulseLock lock(connection->loop());
  auto server = queryServerInfo(connection->loop(), &failure);
  if (!server) return false;
  auto sink = querySinkByName(connection->loop(), server->defaultSinkName, &failure);
  return sink && !sink->monitorSourceName.empty();
}

namespace {

// Strips one pair of matching outer quotes, then drops each backslash and keeps the character
// after it. For example, "Foo \"Bar\"" becomes Foo "Bar". A lone trailing backslash is kept.
std::string unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    plain.push_back(value[i]);
  }
  return plain;
}

std::string prettyName() {
  // The second file is read only when the first is missing or has no PRETTY_NAME line.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
      // rfind at position 0 matches only at the start of the line; 12 is the length of the prefix
      // being cut off.
      if (line.rfind("PRETTY_NAME=", 0) == 0) return unquote(line.substr(12));
    }
  }
  return {};
}

}  // namespace

std::string platformVersionKorvel() {
  std::string version = "Linux";
  // The release is appended only when uname succeeds, and the name only when one was found, so the
  // result is at least "Linux".
  struct utsname names {};
  if (::uname(&names) == 0) {
    version += ' ';
    version += names.release;
  }
  const std::string pretty = prettyName();
  if (!pretty.empty()) version += " (" + pretty + ")";
  return version;
}

}  // namespace tovra::audio_capture
