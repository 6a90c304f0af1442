#include "speech_engine/whisper_model.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#ifndef TOVRA_MODEL_BASE_URL
#error "TOVRA_MODEL_BASE_URL must name the model repository"
#endif

namespace tovra {
namespace {

QString& baseAddress() {
  static QString address = QStringLiteral(TOVRA_MODEL_BASE_URL);
  return address;
}

std::chrono::milliseconds& stallLimit() {
  static std::chrono::milliseconds limit = kModelDownloadStallLimit;
  return limit;
}

// Larger chunks are left in the socket until the file has taken the previous ones.
constexpr qint64 kReadBufferBytes = 1 << 20;

// "30 s", "0.25 s".
QString secondsText(std::chrono::milliseconds span) {
  return QString::number(double(span.count()) / 1000.0) + QStringLiteral(" s");
}

// A failed file operation as the person reads it: a full disk (or a used-up quota) by
// that name, as the recording says it, anything else with the system's own text
// (never Qt's "Unknown error" for a short write).
// `what` holds %1 for `path`; `folder` is where the model was to go.
QString fileFailure(const QString& what, const QString& path, int errorNumber, const QString& folder) {
  const QString why = QString::fromStdString(std::generic_category().message(errorNumber));
  if (errorNumber == ENOSPC || errorNumber == EDQUOT)
    return QStringLiteral("The disk is full: there is no room for the model in %1 (%2)").arg(folder, why);
  return what.arg(path) + QStringLiteral(": ") + why;
}

const QString kCannotOpen = QStringLiteral("Cannot open %1 for writing");
const QString kCannotWrite = QStringLiteral("Cannot write %1");
const QString kCannotSave = QStringLiteral("Cannot save %1");

// The body on its way to disk. It is written to an unnamed file in the model's folder,
// so that neither a failure nor the end of the process leaves anything behind, and
// commit() links it in under a fresh name and renames that to the model's. Where the
// file system has no unnamed files, a named temporary file is used and removed on
// failure. Each step keeps errno, so a failure says what the system said.
class PartFile {
 public:
  explicit PartFile(QString target)
      : target_(std::move(target)), folder_(QFileInfo(target_).absolutePath()) {}
  ~PartFile() { discard(); }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  const QString& target() const { return target_; }

  // Each gives an empty text on success, else the failure.
  QString open() {
    if (QFileInfo(target_).isDir()) return failure(kCannotOpen, EISDIR);
    fd_ = ::open(QFile::encodeName(folder_).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return {};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure(kCannotOpen, errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QString name = freshName();
      fd_ = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                   0666);
      if (fd_ >= 0) {
        named_ = name;
        return {};
      }
      if (errno != EEXIST) return failure(kCannotOpen, errno);
    }
    return failure(kCannotOpen, EEXIST);
  }

  QString write(const char* data, qint64 size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, std::size_t(size));
      if (n < 0) {
        if (errno == EINTR) continue;
        return failure(kCannotWrite, errno);
      }
      data += n;
      size -= n;
    }
    return {};
  }

  QString commit() {
    if (::fdatasync(fd_) != 0) return failure(kCannotSave, errno);
    if (named_.isEmpty()) {
      const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
      for (int attempt = 0; attempt < 100 && named_.isEmpty(); ++attempt) {
        const QString name = freshName();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
          named_ = name;
        } else if (errno != EEXIST) {
          return failure(kCannotSave, errno);
        }
      }
      if (named_.isEmpty()) return failure(kCannotSave, EEXIST);
    }
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return failure(kCannotSave, errno);
    if (::rename(QFile::encodeName(named_).constData(), QFile::encodeName(target_).constData()) != 0)
      return failure(kCannotSave, errno);
    named_.clear();  // it is the model now
    return {};
  }

  // Closes and removes what was written; nothing when committed.
  void discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!named_.isEmpty()) ::unlink(QFile::encodeName(std::exchange(named_, QString())).constData());
  }

 private:
  QString freshName() const {
    return target_ + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate(), 16);
  }

  QString failure(const QString& what, int errorNumber) const {
    return fileFailure(what, target_, errorNumber, folder_);
  }

  QString target_;
  QString folder_;
  QString named_;  // the temporary file's name, once it has one
  int fd_ = -1;
};

class ModelDownload : public QObject {
  Q_OBJECT
 public:
  ModelDownload(QString directory, QString target, QUrl url, Promise<QString> promise)
      : directory_(std::move(directory)),
        file_(std::move(target)),
        url_(std::move(url)),
        promise_(std::move(promise)) {}

  void start() {
    // The stall clock runs from the request: a peer that never answers stalls too.
    stall_.setSingleShot(true);
    stall_.setInterval(modelDownloadStallLimit());
    connect(&stall_, &QTimer::timeout, this, [this] {
      fail(QStringLiteral("Model download stalled: no data for %1 from %2")
               .arg(secondsText(modelDownloadStallLimit()), url_.toString()));
    });
    stall_.start();
    network_ = new QNetworkAccessManager(this);
    reply_ = network_->get(QNetworkRequest(url_));
    reply_->setReadBufferSize(kReadBufferBytes);
    const auto arrived = [this] { stall_.start(); };
    connect(reply_, &QNetworkReply::metaDataChanged, this, arrived);
    connect(reply_, &QNetworkReply::redirected, this, arrived);
    connect(reply_, &QNetworkReply::downloadProgress, this, arrived);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
      stall_.start();
      takeChunks();
    });
    connect(reply_, &QNetworkReply::finished, this, [this] { finish(); });
  }

 private:
  int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

  bool openTarget() {
    if (file_.isOpen()) return true;
    const int code = status();
    if (code < 200 || code > 299) {
      fail(QStringLiteral("Model download failed: HTTP status %1 for %2").arg(code).arg(url_.toString()));
      return false;
    }
    std::error_code madeNot;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(directory_).toStdString()),
                                        madeNot);
    if (madeNot) {
      fail(fileFailure(QStringLiteral("Cannot create the model directory %1"), directory_, madeNot.value(),
                       directory_));
      return false;
    }
    if (const QString failure = file_.open(); !failure.isEmpty()) {
      fail(failure);
      return false;
    }
    return true;
  }

  bool takeChunks() {
    if (done_ || !openTarget()) return false;
    while (reply_->bytesAvailable() > 0) {
      const QByteArray chunk = reply_->read(kReadBufferBytes);
      if (const QString failure = file_.write(chunk.constData(), chunk.size()); !failure.isEmpty()) {
        fail(failure);
        return false;
      }
      written_ += chunk.size();
    }
    return true;
  }

  void finish() {
    if (done_) return;
    if (reply_->error() != QNetworkReply::NoError) {
      fail(QStringLiteral("Model download failed: %1").arg(reply_->errorString()));
      return;
    }
    if (!takeChunks()) return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != written_) {
      fail(QStringLiteral("Model download broke off after %1 of %2 bytes")
               .arg(written_)
               .arg(length.toLongLong()));
      return;
    }
    if (const QString failure = file_.commit(); !failure.isEmpty()) {
      fail(failure);
      return;
    }
    done_ = true;
    stall_.stop();
    promise_.resolve(file_.target());
    deleteLater();
  }

  void fail(const QString& message) {
    if (done_) return;
    done_ = true;
    stall_.stop();
    reply_->disconnect(this);
    file_.discard();
    promise_.rejectWith(std::runtime_error(message.toStdString()));
    // The transfer is abandoned once the network code has delivered what it already
    // queued; aborting in the middle of that makes it report the failure twice.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!reply_->isFinished()) reply_->abort();
          deleteLater();
        },
        Qt::QueuedConnection);
  }

  QString directory_;
  PartFile file_;
  QUrl url_;
  Promise<QString> promise_;
  QNetworkAccessManager* network_ = nullptr;
  QNetworkReply* reply_ = nullptr;
  QTimer stall_;
  qint64 written_ = 0;
  bool done_ = false;
};

}  // namespace

QString modelName(WhisperModel model) {
  switch (model) {
    case WhisperModel::none:
      return QString();
    case WhisperModel::tiny:
      return QStringLiteral("tiny");
    case WhisperModel::base:
      return QStringLiteral("base");
    case WhisperModel::small:
      return QStringLiteral("small");
    case WhisperModel::medium:
      return QStringLiteral("medium");
    case WhisperModel::largeV1:
      return QStringLiteral("large-v1");
  }
  return QString();
}

QString getPath(WhisperModel model, const QString& directory) {
  return directory + QStringLiteral("/ggml-") + modelName(model) + QStringLiteral(".bin");
}

QString modelBaseAddress() { return baseAddress(); }

void setModelBaseAddress(const QString& address) { baseAddress() = address; }

std::chrono::milliseconds modelDownloadStallLimit() { return stallLimit(); }

void setModelDownloadStallLimit(std::chrono::milliseconds limit) { stallLimit() = limit; }

Future<QString> downloadModel(const QString& directory, WhisperModel model) {
  Promise<QString> promise;
  const QUrl url(modelBaseAddress() + QStringLiteral("/ggml-") + modelName(model) + QStringLiteral(".bin"));
  auto* download = new ModelDownload(directory, getPath(model, directory), url, promise);
  download->start();
  return promise.future();
}

}  // namespace tovra

#include "whisper_model.moc"
