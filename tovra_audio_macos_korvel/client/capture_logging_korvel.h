#pragma once
// The application's side of the capture area logs in the category "tovra.capture":
// failures as warnings, the running commentary as debug lines, which are off unless a
// user turns them on (QT_LOGGING_RULES="tovra.capture.debug=true"). The plug-in has a
// category of the same name in its own library.

#include <QLoggingCategory>
#include <QString>

namespace tovra::audio {

Q_DECLARE_LOGGING_CATEGORY(lcCaptureKorvel)

// "[TovraAudio] " followed by text, as a debug line.
void captureDebugKorvel(const QString& text);

}  // namespace tovra::audio
