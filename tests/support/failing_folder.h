#pragma once
// A folder whose writes the test can make fail the way a person's disk does, and mend:
//  - fullDisk: a small tmpfs filled to its last page; writes fail with ENOSPC;
//  - readOnly: the tmpfs remounted read-only (EROFS) when the test runs as root, else a
//    plain folder of mode 0555 (EACCES; root would write into that regardless).
// The full disk needs root to mount; ready() is false elsewhere and problem() says why.

#include "tests/tovra_audio_macos_korvel/small_disk.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace tovra::test {

class FailingFolder {
 public:
  enum class Failure { fullDisk, readOnly };

  explicit FailingFolder(Failure failure) : failure_(failure) {
    if (failure == Failure::readOnly && ::geteuid() != 0) {
      plain_ = std::make_unique<QTemporaryDir>();
      if (!plain_->isValid()) problem_ = QStringLiteral("Cannot make a folder");
      return;
    }
    disk_ = std::make_unique<capture_test::SmallDisk>(256 * 1024);
    if (!disk_->mounted()) problem_ = QString::fromStdString(disk_->problem());
  }
  ~FailingFolder() {
    if (plain_) ::chmod(QFile::encodeName(plain_->path()).constData(), 0700);
  }

  bool ready() const { return problem_.isEmpty(); }
  const QString& problem() const { return problem_; }
  QString path() const { return plain_ ? plain_->path() : QString::fromStdString(disk_->path()); }
  QString file(const QString& name) const { return QDir(path()).filePath(name); }

  // Writes fail from now on.
  bool fail() const {
    if (plain_) return ::chmod(QFile::encodeName(plain_->path()).constData(), 0555) == 0;
    return failure_ == Failure::fullDisk ? disk_->fill() : disk_->setReadOnly(true);
  }
  // Writes go through again.
  bool mend() const {
    if (plain_) return ::chmod(QFile::encodeName(plain_->path()).constData(), 0700) == 0;
    if (failure_ == Failure::fullDisk) {
      disk_->empty();
      return true;
    }
    return disk_->setReadOnly(false);
  }

  // What a failed save names as its cause.
  QString cause() const {
    if (failure_ == Failure::fullDisk) return QStringLiteral("the disk is full (No space left on device)");
    const QString folder = QDir::toNativeSeparators(path());
    if (plain_) return QStringLiteral("the folder %1 cannot be written (Permission denied)").arg(folder);
    return QStringLiteral("the folder %1 is on a read-only disk (Read-only file system)").arg(folder);
  }

 private:
  Failure failure_;
  std::unique_ptr<capture_test::SmallDisk> disk_;
  std::unique_ptr<QTemporaryDir> plain_;
  QString problem_;
};

}  // namespace tovra::test
