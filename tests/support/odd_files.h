#pragma once
// Things that sit where a program expects a regular file: FIFOs, sockets, folders and
// links. Opening a FIFO for reading blocks until a writer comes, so work that might open
// one runs on a thread with a deadline: when it is late, each FIFO is opened for writing
// once (which releases a reader stuck in open()) and the work counts as hung.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace tovra::test {

enum class FileKind { regular, absent, fifo, directory, socket, danglingLink, linkToFifo, linkToRegular };

inline const char* fileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::regular:
      return "a regular file";
    case FileKind::absent:
      return "nothing";
    case FileKind::fifo:
      return "a FIFO";
    case FileKind::directory:
      return "a folder";
    case FileKind::socket:
      return "a socket";
    case FileKind::danglingLink:
      return "a link that leads nowhere";
    case FileKind::linkToFifo:
      return "a link to a FIFO";
    case FileKind::linkToRegular:
      return "a link to a regular file";
  }
  return "?";
}

// Puts kind at path (its folder is made first); a regular file, or the one a link leads
// to, gets content. A link's target lies beside it, named path + ".target". False when
// it could not be made.
inline bool makeFileKind(FileKind kind, const QString& path, const QByteArray& content = {}) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray native = QFile::encodeName(path);
  const QByteArray target = native + ".target";
  auto writeRegular = [&content](const QByteArray& file) {
    QFile out(QFile::decodeName(file));
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
  };
  switch (kind) {
    case FileKind::regular:
      return writeRegular(native);
    case FileKind::absent:
      return !QFileInfo::exists(path);
    case FileKind::fifo:
      return ::mkfifo(native.constData(), 0600) == 0;
    case FileKind::directory:
      return QDir().mkpath(path);
    case FileKind::socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (static_cast<size_t>(native.size()) >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);  // the socket file stays
      return bound;
    }
    case FileKind::danglingLink:
      return ::symlink(target.constData(), native.constData()) == 0;
    case FileKind::linkToFifo:
      return ::mkfifo(target.constData(), 0600) == 0 &&
             ::symlink(target.constData(), native.constData()) == 0;
    case FileKind::linkToRegular:
      return writeRegular(target) && ::symlink(target.constData(), native.constData()) == 0;
  }
  return false;
}

// What is at path now, links not followed but named by what they lead to.
inline FileKind fileKindAt(const QString& path) {
  struct stat link {};
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &link) != 0) return FileKind::absent;
  struct stat target {};
  const bool resolves = ::stat(native.constData(), &target) == 0;
  if (S_ISLNK(link.st_mode)) {
    if (!resolves) return FileKind::danglingLink;
    return S_ISFIFO(target.st_mode) ? FileKind::linkToFifo : FileKind::linkToRegular;
  }
  if (S_ISFIFO(link.st_mode)) return FileKind::fifo;
  if (S_ISDIR(link.st_mode)) return FileKind::directory;
  if (S_ISSOCK(link.st_mode)) return FileKind::socket;
  return FileKind::regular;
}

// Runs work on its own thread and tells whether it finished within timeoutMs. Past
// the deadline every FIFO in fifos is opened for writing, again and again, until the
// work ends, so a thread blocked opening one comes free and the test fails instead of
// hanging.
inline bool finishesWithin(int timeoutMs, const QStringList& fifos, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  const QDeadlineTimer deadline(timeoutMs);
  while (!done && !deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool inTime = done;
  while (!done) {
    for (const QString& fifo : fifos) {
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  worker.join();
  return inTime;
}

}  // namespace tovra::test
