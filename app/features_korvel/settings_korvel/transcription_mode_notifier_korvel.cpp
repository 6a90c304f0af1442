#include "app/features_korvel/settings_korvel/transcription_mode_notifier_korvel.h"

namespace tovra::app {

TranscriptionModeNotifierKorvel::TranscriptionModeNotifierKorvel(std::shared_ptr<PreferenceStoreKorvel> store)
    : StateNotifier(TranscriptionModeKorvel::local), store_(std::move(store)) {
  _loadFromPrefsKorvel();
}

Future<void> TranscriptionModeNotifierKorvel::_loadFromPrefsKorvel() {
  Future<std::optional<QString>> stored;
  try {
    stored = store_->getStringKorvel(kPreferenceKeyKorvel);
  } catch (...) {
    stored = Future<std::optional<QString>>::failed(std::current_exception());
  }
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
  Future<void> written;
  try {
    written = store_->setStringKorvel(kPreferenceKeyKorvel, transcriptionModeNameKorvel(mode));
  } catch (...) {
    written = Future<void>::failed(std::current_exception());
  }
  return written.recover(nullptr, [](std::exception_ptr) {});
}

}  // namespace tovra::app
