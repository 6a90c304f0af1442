#pragma once
// One preference that survives a restart: a typed notifier over the preference store's
// texts. A new stored setting is one StoredPreferenceKorvel (key, initial value, parse,
// format) and one provider made by storedPreferenceProviderKorvel; the views and
// notifiers watch, read and set it like any other notifier.

#include "app/features_korvel/settings_korvel/preference_save_status_korvel.h"
#include "app/features_korvel/settings_korvel/preference_store_korvel.h"
#include "platform/async/async.h"
#include "platform/providers/providers.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tovra::app {

// What is stored, and how: the store keeps texts only.
template <typename T>
struct StoredPreferenceKorvel {
  QString key;  // e.g. "transcription_mode_korvel"
  T initial;    // in force until the stored text has been read, and when none is stored
  // The value of a stored text; nothing leaves the value as it is.
  std::function<std::optional<T>(const QString&)> parse;
  std::function<QString(const T&)> format;
};

// The stored forms of the common kinds: a switch is "true" or "false" (anything else
// leaves it as it is), a text is kept as it is.
StoredPreferenceKorvel<bool> storedSwitchKorvel(QString key, bool initial);
StoredPreferenceKorvel<QString> storedTextKorvel(QString key, QString initial);

// The notifier of one stored preference. It reads the stored text once, when it is
// made; a store that cannot be read leaves the initial value. storeKorvel changes the
// state at once and then writes; a write that fails leaves the new value in force for
// this run and is told to the save status (which tells the person once).
template <typename T>
class StoredPreferenceNotifierKorvel : public providers::StateNotifier<T> {
 public:
  StoredPreferenceNotifierKorvel(StoredPreferenceKorvel<T> preference,
                                 std::shared_ptr<PreferenceStoreKorvel> store,
                                 std::shared_ptr<PreferenceSaveStatusNotifierKorvel> saves = nullptr)
      : providers::StateNotifier<T>(preference.initial),
        preference_(std::move(preference)),
        store_(std::move(store)),
        saves_(std::move(saves)) {
    _loadFromPrefsKorvel();
  }

  const QString& keyKorvel() const { return preference_.key; }

  // Completes once the store has the value, or has failed to keep it; never fails.
  Future<void> storeKorvel(T value) {
    const QString text = preference_.format(value);
    this->setState(std::move(value));
    Future<void> written = futureOf([&] { return store_->setStringKorvel(preference_.key, text); });
    std::weak_ptr<PreferenceSaveStatusNotifierKorvel> saves = saves_;
    return written.handle(nullptr, [saves](const Result<void>& outcome) {
      const auto status = saves.lock();
      if (!status) return;
      if (outcome.hasError()) {
        status->failedKorvel(outcome.errorMessage());
      } else {
        status->savedKorvel();
      }
    });
  }

 protected:
  Future<void> _loadFromPrefsKorvel() {
    Future<std::optional<QString>> stored =
        futureOf([this] { return store_->getStringKorvel(preference_.key); });
    return stored
        .then(this,
              [this](const std::optional<QString>& text) {
                if (!text) return;
                if (std::optional<T> value = preference_.parse(*text)) this->setState(std::move(*value));
              })
        .recover(this, [](std::exception_ptr) {});
  }

 private:
  StoredPreferenceKorvel<T> preference_;
  std::shared_ptr<PreferenceStoreKorvel> store_;
  std::shared_ptr<PreferenceSaveStatusNotifierKorvel> saves_;
};

// The preference store every stored preference reads and writes (QSettings). Tests put
// their own store here.
extern const providers::Provider<std::shared_ptr<PreferenceStoreKorvel>> preferenceStoreProviderKorvel;

template <typename T>
using StoredPreferenceProviderKorvel = providers::StateNotifierProvider<StoredPreferenceNotifierKorvel<T>>;

// The application-wide provider of one stored preference (never disposed, so its load
// runs once per run), e.g.
//   const StoredPreferenceProviderKorvel<bool> keepAudioProviderKorvel = storedPreferenceProviderKorvel(
//       "keepAudioProviderKorvel", storedSwitchKorvel("keep_audio_korvel", true));
template <typename T>
StoredPreferenceProviderKorvel<T> storedPreferenceProviderKorvel(std::string name,
                                                                 StoredPreferenceKorvel<T> preference) {
  return StoredPreferenceProviderKorvel<T>(std::move(name), [preference](providers::Ref& ref) {
    return std::make_shared<StoredPreferenceNotifierKorvel<T>>(
        preference, ref.read(preferenceStoreProviderKorvel),
        ref.notifier(preferenceSaveStatusProviderKorvel));
  });
}

}  // namespace tovra::app
