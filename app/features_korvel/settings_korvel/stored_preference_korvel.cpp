/*
 * Gives the default preference-store provider, backed by QSettings, and the parse and format pairs
 * for switches and texts.
 */
#include "app/features_korvel/settings_korvel/stored_preference_korvel.h"

namespace tovra::app {

const providers::Provider<std::shared_ptr<PreferenceStoreKorvel>> preferenceStoreProviderKorvel(
    "preferenceStoreProviderKorvel", [](providers::Ref&) -> std::shared_ptr<PreferenceStoreKorvel> {
      // The store on the application's own settings file.
      return std::make_shared<SettingsPreferenceStoreKorvel>();
    });

StoredPreferenceKorvel<bool> storedSwitchKorvel(QString key, bool initial) {
  return {std::move(key), initial,
          [](const QString& text) -> std::optional<bool> {
            if (text == QLatin1String("true")) return true;
            if (text == QLatin1String("false")) return false;
            // Any other text, e.g. "True" or "1", parses to nothing, so the switch keeps its
            // value.
            return std::nullopt;
          },
          [](const bool& on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }};
}

StoredPreferenceKorvel<QString> storedTextKorvel(QString key, QString initial) {
  // Every stored text is accepted as it is, so once something is stored a text preference never
  // falls back to its initial value.
  return {std::move(key), std::move(initial), [](const QString& text) { return std::optional(text); },
          [](const QString& text) { return text; }};
}

}  // namespace tovra::app
