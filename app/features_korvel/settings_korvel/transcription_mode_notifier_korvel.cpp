#include "app/features_korvel/settings_korvel/transcription_mode_notifier_korvel.h"

namespace tovra::app {

TranscriptionModeNotifierKorvel::TranscriptionModeNotifierKorvel(std::shared_ptr<PreferenceStoreKorvel> store)
    : StateNotifier(TranscriptionModeKorvel::local), store_(std::move(store)) {
  _loadFromPrefsKorvel();
}

Future<void> TranscriptionModeNotifierKorvel::_loadFromPrefsKorvel() {
  Future<std::optional<QString>> stored =
      futureOf([this] { return store_->getStringKorvel(kPreferenceKeyKorvel); });
  // A store that cannot be read leaves the initial mode.
  return stored
      .then(this,
            [this](const std::optional<QString>& name) {
              if (name) setState(transcriptionModeFromNameKorvel(*name));
            })
      .recover(this, [](std::exception_ptr) {});
}

Future<void> TranscriptionModeNotifierKorvel::setModeKorvel(TranscriptionModeKorvel mode) {
  setState(mode);
  Future<void> written = futureOf(
      [&] { return store_->setStringKorvel(kPreferenceKeyKorvel, transcriptionModeNameKorvel(mode)); });
  return written.recover(nullptr, [](std::exception_ptr) {});
}

}  // namespace tovra::app
