#include "app/features_korvel/settings_korvel/preference_store_korvel.h"

#include <QCoreApplication>
#include <QSettings>

#include <stdexcept>

namespace tovra::app {

SettingsPreferenceStoreKorvel::SettingsPreferenceStoreKorvel() {
  // QSettings needs an organisation to find its file; the application name serves
  // when none was set.
  const QString application = QCoreApplication::applicationName();
  const QString organization = QCoreApplication::organizationName();
  settings_ = std::make_unique<QSettings>(organization.isEmpty() ? application : organization, application);
}

SettingsPreferenceStoreKorvel::SettingsPreferenceStoreKorvel(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsPreferenceStoreKorvel::~SettingsPreferenceStoreKorvel() = default;

Future<std::optional<QString>> SettingsPreferenceStoreKorvel::getStringKorvel(const QString& key) {
  using Stored = std::optional<QString>;
  if (settings_->status() == QSettings::FormatError) {
    return Future<Stored>::failedWith(std::runtime_error("The preferences file cannot be read"));
  }
  const QVariant value = settings_->value(key);
  if (!value.isValid()) return Future<Stored>::ready(Stored());
  if (value.typeId() != QMetaType::QString) {
    return Future<Stored>::failedWith(
        std::runtime_error("The preference " + key.toStdString() + " is not text"));
  }
  return Future<Stored>::ready(value.toString());
}

Future<void> SettingsPreferenceStoreKorvel::setStringKorvel(const QString& key, const QString& value) {
  settings_->setValue(key, value);
  settings_->sync();
  if (settings_->status() != QSettings::NoError) {
    return Future<void>::failedWith(std::runtime_error("The preferences could not be saved"));
  }
  return Future<void>::ready();
}

}  // namespace tovra::app
