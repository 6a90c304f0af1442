#pragma once
// The recording feature's private rules, reached by tests through their friend.

#include "app/features_korvel/recording_korvel/recording_notifier_korvel.h"
#include "app/features_korvel/recording_korvel/recording_screen_controller_korvel.h"

#include <chrono>

namespace tovra::app {

struct RecordingRulesProbe {
  static WhisperModel modelOf(const QString& modelKey) {
    return RecordingNotifierKorvel::_getWhisperModelKorvel(modelKey);
  }
  static QString durationText(std::chrono::microseconds duration) {
    return RecordingScreenControllerKorvel::_formatClockKorvel(duration);
  }
};

}  // namespace tovra::app
