#pragma once
// The key-value store of the user's preferences.

#include "platform/async/async.h"

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace tovra::app {

class PreferenceStoreKorvel {
 public:
  virtual ~PreferenceStoreKorvel() = default;
  // The text stored under key; nothing when there is none.
  virtual Future<std::optional<QString>> getStringKorvel(const QString& key) = 0;
  // Completes once the value is on disk; fails when it could not be stored.
  virtual Future<void> setStringKorvel(const QString& key, const QString& value) = 0;
};

// The store on QSettings: the application's own settings file, or a given INI file.
class SettingsPreferenceStoreKorvel final : public PreferenceStoreKorvel {
 public:
  SettingsPreferenceStoreKorvel();
  explicit SettingsPreferenceStoreKorvel(const QString& iniFile);
  ~SettingsPreferenceStoreKorvel() override;

  Future<std::optional<QString>> getStringKorvel(const QString& key) override;
  Future<void> setStringKorvel(const QString& key, const QString& value) override;

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace tovra::app
