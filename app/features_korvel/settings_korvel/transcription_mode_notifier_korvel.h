#pragma once

#include "app/features_korvel/settings_korvel/stored_preference_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_mode_korvel.h"

#include <memory>

namespace tovra::app {

// The chosen transcription mode: `local` until the stored choice has been read, and
// kept in the preference store under "transcription_mode_korvel" by its name; a stored
// name of no mode gives `local`.
class TranscriptionModeNotifierKorvel : public StoredPreferenceNotifierKorvel<TranscriptionModeKorvel> {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKeyKorvel = QStringLiteral("transcription_mode_korvel");

  explicit TranscriptionModeNotifierKorvel(
      std::shared_ptr<PreferenceStoreKorvel> store,
      std::shared_ptr<PreferenceSaveStatusNotifierKorvel> saves = nullptr);

  // The state changes at once; the future completes once the store has the value.
  // A store that fails leaves the new mode for this run (and the person is told).
  Future<void> setModeKorvel(TranscriptionModeKorvel mode) { return storeKorvel(mode); }
};

}  // namespace tovra::app
