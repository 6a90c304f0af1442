#pragma once
// The speech engine's log lines: warnings show by default, debug lines only when the
// category is switched on (QT_LOGGING_RULES="tovra.speech.debug=true").

#include <QLoggingCategory>

namespace tovra::speech {

Q_DECLARE_LOGGING_CATEGORY(lcSpeech)

}  // namespace tovra::speech
