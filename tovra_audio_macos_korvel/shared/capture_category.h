#pragma once
// The one logging category of audio capture, "tovra.capture", which the plug-in and the
// application's side of its channels both write in: failures as warnings, the running
// commentary as debug lines, which are off unless a user turns them on
// (QT_LOGGING_RULES="tovra.capture.debug=true"). It lives apart from both, so that each
// links it without linking the other.

#include <QLoggingCategory>

namespace tovra::capture {
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
}  // namespace tovra::capture
