#pragma once

#include "app/features_korvel/settings_korvel/preference_store_korvel.h"
#include "platform/providers/providers.h"

#include <QString>

#include <memory>

namespace tovra::app {

// The chosen model key (a local model file name or a web-service model id, whichever
// was chosen last): "ggml-base.bin" until the stored key has been read, and kept in
// the preference store under "transcription_model_korvel". Any text is accepted.
class TranscriptionModelNotifierKorvel : public providers::StateNotifier<QString> {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKeyKorvel = QStringLiteral("transcription_model_korvel");
  static inline const QString kDefaultModelKorvel = QStringLiteral("ggml-base.bin");

  explicit TranscriptionModelNotifierKorvel(std::shared_ptr<PreferenceStoreKorvel> store);

  // The state changes at once; the future completes once the store has the key.
  // A store that fails changes nothing for the user: the new key holds for this run.
  Future<void> setModelKorvel(const QString& model);

 private:
  Future<void> _loadFromPrefsKorvel();

  std::shared_ptr<PreferenceStoreKorvel> store_;
};

}  // namespace tovra::app
