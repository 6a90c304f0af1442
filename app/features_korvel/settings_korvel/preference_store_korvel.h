#pragma once
// The key-value store of the user's preferences.

#include "platform/async/async.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

class QSettings;

namespace tovra::app {

class PreferenceStoreKorvel {
 public:
  virtual ~PreferenceStoreKorvel() = default;
  // The text stored under key; nothing when there is none.
  virtual Future<std::optional<QString>> getStringKorvel(const QString& key) = 0;
  // Completes once the value is on disk; fails when it could not be stored, with a
  // message naming the cause in the person's words ("the disk is full (…)").
  virtual Future<void> setStringKorvel(const QString& key, const QString& value) = 0;
};

// The store on QSettings: the application's own settings file, or a given INI file.
// Only a regular file (or none yet) is read and written. Anything else in its place
// (a FIFO, a folder, a socket, a link that leads nowhere or to such a thing) is left
// untouched: opening a FIFO would block start-up until some writer came. The store
// then answers with no values, so every setting keeps its default, and refuses to
// save; a warning in "tovra.views" says so once.
class SettingsPreferenceStoreKorvel final : public PreferenceStoreKorvel {
 public:
  SettingsPreferenceStoreKorvel();
  explicit SettingsPreferenceStoreKorvel(const QString& iniFile);
  ~SettingsPreferenceStoreKorvel() override;

  Future<std::optional<QString>> getStringKorvel(const QString& key) override;
  Future<void> setStringKorvel(const QString& key, const QString& value) override;

  // Where the application's own preferences live: <config>/<organisation>/<application>.conf,
  // the file QSettings would choose, found without opening it.
  static QString applicationFileKorvel();
  // Whether path names a regular file (links followed) or nothing at all.
  static bool isUsableFileKorvel(const QString& path);

 private:
  QString file_;
  std::unique_ptr<QSettings> settings_;  // null while the file is not usable
  bool lastSaveFailed_ = false;
  std::map<QString, QString> inForce_;  // every value read or saved in this run
};

}  // namespace tovra::app
