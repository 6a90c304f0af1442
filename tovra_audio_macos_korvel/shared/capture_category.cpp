/*
 * Defines lcCapture; by default only warnings and above are printed.
 */
#include "tovra_audio_macos_korvel/shared/capture_category.h"

namespace tovra::capture {
Q_LOGGING_CATEGORY(lcCapture, "tovra.capture", QtWarningMsg)
}  // namespace tovra::capture
