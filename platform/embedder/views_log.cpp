/*
 * Defines the views logging category; only warnings and above show by default.
 */
#include "platform/embedder/views_log.h"

namespace tovra {
Q_LOGGING_CATEGORY(lcViews, "tovra.views", QtWarningMsg)
}  // namespace tovra
