#pragma once
// The plug-in's diagnostic lines, in the logging category "tovra.capture": failures as
// warnings, the running commentary as debug lines, which are off unless a user turns
// them on (QT_LOGGING_RULES="tovra.capture.debug=true"). Nothing is written to
// standard output of its own accord. Several capture threads write at once; every
// line goes out whole, and the test observer sees the lines in the order written.

#include "tovra_audio_macos_korvel/shared/capture_category.h"

#include <functional>
#include <string>
#include <string_view>

namespace tovra::audio_capture {

// The capture category, which the application's side of the channels writes in too.
inline const QLoggingCategory& lcCapturePluginKorvel() { return capture::lcCapture(); }

// "[TovraAudio] " followed by text, as a debug line.
void logLine(std::string_view text);
// "[TovraAudio] " followed by text, as a warning: something failed.
void logWarning(std::string_view text);
// text as a warning without the tag (the one untagged line of the plug-in).
void logUntaggedWarning(std::string_view text);

// Rates and other doubles as the log shows them: the shortest exact form with at least
// one digit after the point ("16000.0", "44100.5").
std::string formatDouble(double value);
// Samples as 32-bit floats ("0.5", "0.012345679").
std::string formatFloat(float value);
inline const char* formatBool(bool value) { return value ? "true" : "false"; }

// Tests watch the lines through this observer, whether or not the category lets them
// out (called under the log lock, after the line was logged); an empty function
// removes it.
void setLogObserverForTesting(std::function<void(const std::string& line)> observer);

}  // namespace tovra::audio_capture
