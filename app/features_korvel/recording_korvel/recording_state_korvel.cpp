/*
 * Builds the next state record from the current one and a set of changes. A plain field takes a
 * given value. An optional field is emptied by its clear flag or else replaced by a given value.
 * Anything absent stays as it was.
 */
#include "app/features_korvel/recording_korvel/recording_state_korvel.h"

namespace tovra::app {

namespace {

template <typename T>
void take(T& field, const std::optional<T>& given) {
  if (given) field = *given;
}

template <typename T>
void take(std::optional<T>& field, const std::optional<T>& given, bool clear) {
  // The clear flag wins: a clear flag set together with a value leaves the field empty.
  if (clear) {
    field.reset();
  } else if (given) {
    field = given;
  }
}

}  // namespace

RecordingStateKorvel RecordingStateKorvel::copyWithKorvel(const RecordingChangesKorvel& c) const {
  RecordingStateKorvel next = *this;
  take(next.isRecordingKorvel, c.isRecordingKorvel);
  take(next.isTranscribingKorvel, c.isTranscribingKorvel);
  take(next.isModelLoadedKorvel, c.isModelLoadedKorvel);
  take(next.isModelLoadingKorvel, c.isModelLoadingKorvel);
  take(next.recordingDurationKorvel, c.recordingDurationKorvel);
  take(next.micLevelKorvel, c.micLevelKorvel);
  take(next.systemLevelKorvel, c.systemLevelKorvel);
  take(next.transcriptKorvel, c.transcriptKorvel, c.clearTranscriptKorvel);
  take(next.errorMessageKorvel, c.errorMessageKorvel, c.clearErrorKorvel);
  take(next.statusMessageKorvel, c.statusMessageKorvel, c.clearStatusKorvel);
  // Passing false means the path can be set or replaced through a copy but never emptied.
  take(next.currentRecordingPathKorvel, c.currentRecordingPathKorvel, false);
  take(next.transcriptionFailedKorvel, c.transcriptionFailedKorvel);
  take(next.recordingCutShortKorvel, c.recordingCutShortKorvel);
  return next;
}

}  // namespace tovra::app
