/*
 * Builds the mode notifier as a stored preference under its key, starting at local.
 */
#include "app/features_korvel/settings_korvel/transcription_mode_notifier_korvel.h"

namespace tovra::app {

// Parsing never yields nothing: an unknown name becomes local rather than leaving the current mode
// in place.
TranscriptionModeNotifierKorvel::TranscriptionModeNotifierKorvel(
    std::shared_ptr<PreferenceStoreKorvel> store, std::shared_ptr<PreferenceSaveStatusNotifierKorvel> saves)
    : StoredPreferenceNotifierKorvel(
          {kPreferenceKeyKorvel, TranscriptionModeKorvel::local,
           [](const QString& name) { return std::optional(transcriptionModeFromNameKorvel(name)); },
           transcriptionModeNameKorvel},
          std::move(store), std::move(saves)) {}

}  // namespace tovra::app
