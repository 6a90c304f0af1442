#include "platform/channels/stream.h"

#include "platform/async/async.h"

#include <QtDebug>

namespace tovra::channels::detail {

void logListenerFailure(const char* what, std::exception_ptr error) {
  qWarning("%s: %s", what, qPrintable(describeException(error)));
}

}  // namespace tovra::channels::detail
