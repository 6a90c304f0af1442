/*
 * Defines the speech log category, showing warnings and above by default.
 */
#include "platform/speech_recognizer/speech_log.h"

namespace tovra::speech {

Q_LOGGING_CATEGORY(lcSpeech, "tovra.speech", QtWarningMsg)

}  // namespace tovra::speech
