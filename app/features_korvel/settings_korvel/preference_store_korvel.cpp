#include "app/features_korvel/settings_korvel/preference_store_korvel.h"

#include "platform/embedder/views_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace tovra::app {

QString SettingsPreferenceStoreKorvel::applicationFileKorvel() {
  // QSettings needs an organisation to find its file; the application name serves
  // when none was set.
  const QString application = QCoreApplication::applicationName();
  const QString organization = QCoreApplication::organizationName();
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath((organization.isEmpty() ? application : organization) + u'/' + application +
                QStringLiteral(".conf"));
}

bool SettingsPreferenceStoreKorvel::isUsableFileKorvel(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink()) return info.isFile();
  return info.isFile() || !info.exists();
}

SettingsPreferenceStoreKorvel::SettingsPreferenceStoreKorvel()
    : SettingsPreferenceStoreKorvel(applicationFileKorvel()) {}

SettingsPreferenceStoreKorvel::SettingsPreferenceStoreKorvel(const QString& iniFile) : file_(iniFile) {
  if (isUsableFileKorvel(file_)) {
    settings_ = std::make_unique<QSettings>(file_, QSettings::IniFormat);
  } else {
    qCWarning(lcViews,
              "The preferences file %s is not a regular file; it is left alone, the settings start "
              "with their defaults and changes are not saved",
              qPrintable(QDir::toNativeSeparators(file_)));
  }
}

SettingsPreferenceStoreKorvel::~SettingsPreferenceStoreKorvel() = default;

Future<std::optional<QString>> SettingsPreferenceStoreKorvel::getStringKorvel(const QString& key) {
  using Stored = std::optional<QString>;
  if (!settings_) return Future<Stored>::ready(Stored());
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
  // Checked again before every write: saving reads the file back first when it changed
  // on disk, and something may have taken its place since the start. The lock file
  // beside it is read too when it is already there.
  if (!settings_ || !isUsableFileKorvel(file_) || !isUsableFileKorvel(file_ + QStringLiteral(".lock"))) {
    return Future<void>::failedWith(std::runtime_error("The preferences could not be saved"));
  }
  settings_->setValue(key, value);
  settings_->sync();
  if (settings_->status() != QSettings::NoError) {
    return Future<void>::failedWith(std::runtime_error("The preferences could not be saved"));
  }
  return Future<void>::ready();
}

}  // namespace tovra::app
