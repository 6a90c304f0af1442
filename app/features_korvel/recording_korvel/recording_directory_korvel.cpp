/*
 * Creates or checks the per-user folder "tovra-<euid>" under a base path and throws
 * RecordingDirectoryErrorKorvel with a readable reason when it cannot be used; the asynchronous
 * variant turns that outcome into a ready or failed future.
 */
#include "app/features_korvel/recording_korvel/recording_directory_korvel.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovra::app {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why) {
  throw RecordingDirectoryErrorKorvel(
      QStringLiteral("The recording folder %1 cannot be used: %2").arg(path, why).toStdString());
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

QString privateRecordingDirectoryKorvel(const QString& base) {
  const QString path = QDir(base).filePath(QStringLiteral("tovra-%1").arg(::geteuid()));
  const QByteArray native = QFile::encodeName(path);
  // An existing folder passes here and goes through the same checks below.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) refuse(path, systemError(errno));

  // Checked through an open descriptor that refuses to follow a link, so what is checked
  // is what the path names; in a sticky temporary directory nobody else can swap it
  // afterwards.
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // errno is saved first because lstat may overwrite it.
    const int error = errno;
    struct stat link {};
    if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
      refuse(path, QStringLiteral("it is a symbolic link"));
    if (error == ENOTDIR) refuse(path, QStringLiteral("it is not a folder"));
    refuse(path, systemError(error));
  }
  struct stat info {};
  QString problem;
  if (::fstat(fd, &info) != 0) {
    problem = systemError(errno);
  } else if (info.st_uid != ::geteuid()) {
    problem = QStringLiteral("it belongs to another user");
  } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    problem = systemError(errno);
  }
  ::close(fd);
  // problem holds the first failure, so the descriptor is closed before refuse throws.
  if (!problem.isEmpty()) refuse(path, problem);
  return path;
}

Future<QString> recordingDirectoryKorvel() {
  try {
    return Future<QString>::ready(privateRecordingDirectoryKorvel(QDir::tempPath()));
  } catch (...) {
    return Future<QString>::failed(std::current_exception());
  }
}

}  // namespace tovra::app
