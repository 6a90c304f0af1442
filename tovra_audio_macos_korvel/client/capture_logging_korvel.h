#pragma once
// The application's side of the capture area logs in the category "tovra.capture":
// failures as warnings, the running commentary as debug lines, which are off unless a
// user turns them on (QT_LOGGING_RULES="tovra.capture.debug=true"). The plug-in writes
// in the same category.

#include "tovra_audio_macos_korvel/shared/capture_category.h"

#include <QString>

namespace tovra::audio {

inline const QLoggingCategory& lcCaptureKorvel() { return capture::lcCapture(); }

// "[TovraAudio] " followed by text, as a debug line.
void captureDebugKorvel(const QString& text);

}  // namespace tovra::audio
