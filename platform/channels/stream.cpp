/*
 * Logs an exception that escaped a stream listener, prefixed with the caller's description of
 * where it happened.
 */
#include "platform/channels/stream.h"

#include "platform/async/async.h"
#include "platform/channels/channels_log.h"

#include <QtDebug>

namespace tovra::channels::detail {

void logListenerFailure(const char* what, std::exception_ptr error) {
  qCWarning(lcChannels, "%s: %s", what, qPrintable(describeException(error)));
}

}  // namespace tovra::channels::detail
