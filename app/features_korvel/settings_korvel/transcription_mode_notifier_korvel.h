#pragma once

#include "app/features_korvel/settings_korvel/preference_store_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_mode_korvel.h"
#include "platform/providers/providers.h"

#include <memory>

namespace tovra::app {

// The chosen transcription mode: `local` until the stored choice has been read, and
// kept in the preference store under "transcription_mode_korvel".
class TranscriptionModeNotifierKorvel : public providers::StateNotifier<TranscriptionModeKorvel> {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKeyKorvel = QStringLiteral("transcription_mode_korvel");

  explicit TranscriptionModeNotifierKorvel(std::shared_ptr<PreferenceStoreKorvel> store);

  // The state changes at once; the future completes once the store has the value.
  // A store that fails changes nothing for the user: the new mode holds for this run.
  Future<void> setModeKorvel(TranscriptionModeKorvel mode);

 private:
  Future<void> _loadFromPrefsKorvel();

  std::shared_ptr<PreferenceStoreKorvel> store_;
};

}  // namespace tovra::app
