#include "app/features_korvel/settings_korvel/preference_store_korvel.h"

#include "platform/embedder/views_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tovra::app {

namespace {

// The nearest folder on the way to path that exists: saving makes the missing ones.
QString nearestFolder(const QString& path) {
  QFileInfo folder(QFileInfo(path).absolutePath());
  while (!folder.exists() && !folder.isRoot()) folder = QFileInfo(folder.absolutePath());
  return folder.absoluteFilePath();
}

// Does what saving needs of the disk (a new file in the folder, filled and synced) and
// gives the error of the step that failed, or 0.
int trySaving(const QString& folder, qint64 bytes) {
  const QByteArray where = QFile::encodeName(folder);
  struct statvfs disk = {};
  if (::statvfs(where.constData(), &disk) != 0) return errno;
  if (disk.f_flag & ST_RDONLY) return EROFS;
  // A file without a name where the disk allows it, else one removed at once.
  int fd = ::open(where.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    QByteArray name = where + "/.tovra-save-check-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.constData());
  }
  if (fd < 0) return errno;
  const std::vector<char> block(static_cast<std::size_t>(bytes), '\n');
  int error = 0;
  std::size_t done = 0;
  while (done < block.size()) {
    const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  return error;
}

// Why the preferences file could not be written, in the person's words.
QString whyNotSaved(const QString& file) {
  const QString folder = nearestFolder(file);
  const int error = trySaving(folder, QFileInfo(file).size() + 4096);
  const QString shownFolder = QDir::toNativeSeparators(folder);
  if (error == 0) {
    return QStringLiteral("%1 could not be written").arg(QDir::toNativeSeparators(file));
  }
  const QString cause = QString::fromLocal8Bit(std::strerror(error));
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("the disk is full (%1)").arg(cause);
    case EROFS:
      return QStringLiteral("the folder %1 is on a read-only disk (%2)").arg(shownFolder, cause);
    case EACCES:
    case EPERM:
      return QStringLiteral("the folder %1 cannot be written (%2)").arg(shownFolder, cause);
    default:
      return QStringLiteral("%1 cannot be written (%2)").arg(shownFolder, cause);
  }
}

}  // namespace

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
  inForce_[key] = value.toString();
  return Future<Stored>::ready(value.toString());
}

Future<void> SettingsPreferenceStoreKorvel::setStringKorvel(const QString& key, const QString& value) {
  // Checked again before every write: saving reads the file back first when it changed
  // on disk, and something may have taken its place since the start. The lock file
  // beside it is read too when it is already there.
  // A failure names its cause for the person.
  const auto failed = [](const QString& why) {
    return Future<void>::failedWith(std::runtime_error(why.toStdString()));
  };
  for (const QString& path : {file_, file_ + QStringLiteral(".lock")}) {
    if (!isUsableFileKorvel(path)) {
      return failed(QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path)));
    }
  }
  if (!settings_) {
    return failed(
        QStringLiteral("%1 was not a regular file at the start").arg(QDir::toNativeSeparators(file_)));
  }
  // A QSettings keeps its first error for good, so after a failure a fresh one tells
  // whether this save went through. It shares the unsaved values of the old one (one
  // file, one cache in the process) and writes them too.
  if (lastSaveFailed_) settings_ = std::make_unique<QSettings>(file_, QSettings::IniFormat);
  // A file that another program removed (a tidy-up, a person) would be written anew
  // with this one value: the values in force come back with it, so that the next start
  // has what the running application shows.
  if (!QFileInfo::exists(file_)) {
    for (const auto& [known, text] : inForce_) settings_->setValue(known, text);
  }
  inForce_[key] = value;
  settings_->setValue(key, value);
  settings_->sync();
  lastSaveFailed_ = settings_->status() != QSettings::NoError;
  switch (settings_->status()) {
    case QSettings::NoError:
      return Future<void>::ready();
    case QSettings::FormatError:
      return failed(
          QStringLiteral("%1 is not a preferences file Tovra can read").arg(QDir::toNativeSeparators(file_)));
    case QSettings::AccessError:
      break;
  }
  return failed(whyNotSaved(file_));
}

}  // namespace tovra::app
