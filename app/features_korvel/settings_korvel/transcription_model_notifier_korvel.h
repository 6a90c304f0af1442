#pragma once

#include "app/features_korvel/settings_korvel/stored_preference_korvel.h"

#include <QString>

#include <memory>

namespace tovra::app {

// The chosen model key (a local model file name or a web-service model id, whichever
// was chosen last): "ggml-base.bin" until the stored key has been read, and kept in
// the preference store under "transcription_model_korvel". Any text is accepted.
class TranscriptionModelNotifierKorvel : public StoredPreferenceNotifierKorvel<QString> {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKeyKorvel = QStringLiteral("transcription_model_korvel");
  static inline const QString kDefaultModelKorvel = QStringLiteral("ggml-base.bin");

  explicit TranscriptionModelNotifierKorvel(
      std::shared_ptr<PreferenceStoreKorvel> store,
      std::shared_ptr<PreferenceSaveStatusNotifierKorvel> saves = nullptr)
      : StoredPreferenceNotifierKorvel(storedTextKorvel(kPreferenceKeyKorvel, kDefaultModelKorvel),
                                       std::move(store), std::move(saves)) {}

  // The state changes at once; the future completes once the store has the key.
  // A store that fails leaves the new key for this run (and the person is told).
  Future<void> setModelKorvel(const QString& model) { return storeKorvel(model); }
};

}  // namespace tovra::app
