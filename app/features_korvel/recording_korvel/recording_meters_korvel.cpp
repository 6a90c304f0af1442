/*
 * Reads the recording state's levels and duration whenever asked, clamping levels to 0..1, and
 * copies the elapsed text into a digit-cell model each time elapsedTextChanged fires.
 */
#include "app/features_korvel/recording_korvel/recording_meters_korvel.h"

#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"
#include "app/features_korvel/recording_korvel/recording_screen_controller_korvel.h"

#include <algorithm>

namespace tovra::app {

RecordingMetersKorvel::RecordingMetersKorvel(QObject* parent)
    : WatchHandle(parent), elapsedCells_(new DigitCellsModelKorvel(this)) {
  watch(recordingStateProviderKorvel, kPaceKorvel);
  // The cells are filled once here because the connection below reacts only to later changes.
  elapsedCells_->setText(elapsedText());
  connect(this, &RecordingMetersKorvel::elapsedTextChanged, this,
          [this] { elapsedCells_->setText(elapsedText()); });
}

double RecordingMetersKorvel::micLevel() const {
  return std::clamp(stateIn(container(), recordingStateProviderKorvel).micLevelKorvel, 0.0, 1.0);
}

double RecordingMetersKorvel::systemLevel() const {
  return std::clamp(stateIn(container(), recordingStateProviderKorvel).systemLevelKorvel, 0.0, 1.0);
}

QString RecordingMetersKorvel::elapsedText() const {
  return RecordingScreenControllerKorvel::_formatClockKorvel(
      stateIn(container(), recordingStateProviderKorvel).recordingDurationKorvel);
}

QString RecordingMetersKorvel::levelText(double level) {
  // For example, 0.404 gives qRound(40.4) = 40, shown as "40 %"; a level of 1.7 is clamped first
  // and gives "100 %".
  return QStringLiteral("%1 %").arg(qRound(std::clamp(level, 0.0, 1.0) * 100));
}

}  // namespace tovra::app
