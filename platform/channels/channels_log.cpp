/*
 * Defines the channel category, showing warnings and above unless rules say otherwise.
 */
#include "platform/channels/channels_log.h"

namespace tovra::channels {
Q_LOGGING_CATEGORY(lcChannels, "tovra.channels", QtWarningMsg)
}  // namespace tovra::channels
