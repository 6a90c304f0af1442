#pragma once
// The plug-in's diagnostic lines on standard output. Several capture threads write at
// once, so every line is written whole under one lock and flushed at once: a crash
// never leaves half a line or a line stuck in a buffer.

#include <functional>
#include <string>
#include <string_view>

namespace tovra::audio_capture {

// Writes "[TovraAudio] " followed by text as one line.
void logLine(std::string_view text);
// Writes text as one line without the tag (the one untagged line of the plug-in).
void logUntaggedLine(std::string_view text);

// Rates and other doubles as the log shows them: the shortest exact form with at least
// one digit after the point ("16000.0", "44100.5").
std::string formatDouble(double value);
// Samples as 32-bit floats ("0.5", "0.012345679").
std::string formatFloat(float value);
inline const char* formatBool(bool value) { return value ? "true" : "false"; }

// Tests watch the lines through this observer (called under the log lock, after the
// line was written); an empty function removes it.
void setLogObserverForTesting(std::function<void(const std::string& line)> observer);

}  // namespace tovra::audio_capture
