/*
 * Loads and saves the chosen model key through the preference store, setting the state first and
 * writing after.
 */
#include "app/features_korvel/settings_korvel/transcription_model_notifier_korvel.h"

namespace tovra::app {

TranscriptionModelNotifierKorvel::TranscriptionModelNotifierKorvel(
    std::shared_ptr<PreferenceStoreKorvel> store)
    : StateNotifier(kDefaultModelKorvel), store_(std::move(store)) {
  _loadFromPrefsKorvel();
}

Future<void> TranscriptionModelNotifierKorvel::_loadFromPrefsKorvel() {
  Future<std::optional<QString>> stored =
      futureOf([this] { return store_->getStringKorvel(kPreferenceKeyKorvel); });
  // A store that cannot be read leaves the initial key.
  return stored
      .then(this,
            [this](const std::optional<QString>& model) {
              // Any stored text, even an empty one, replaces the default.
              if (model) setState(*model);
            })
      .recover(this, [](std::exception_ptr) {});
}

Future<void> TranscriptionModelNotifierKorvel::setModelKorvel(const QString& model) {
  setState(model);
  Future<void> written = futureOf([&] { return store_->setStringKorvel(kPreferenceKeyKorvel, model); });
  // A failed write is swallowed here, so the returned future never fails and the new key stays in
  // force for this run.
  return written.recover(nullptr, [](std::exception_ptr) {});
}

}  // namespace tovra::app
