#pragma once
// The channel layer's diagnostic lines, in the logging category "tovra.channels":
// malformed messages, handlers that failed, calls answered never or twice. Warnings
// show by default; debug lines only when asked for, e.g. with
// QT_LOGGING_RULES="tovra.channels.debug=true".

#include <QLoggingCategory>

namespace tovra::channels {
Q_DECLARE_LOGGING_CATEGORY(lcChannels)
}  // namespace tovra::channels
