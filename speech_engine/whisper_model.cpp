#include "speech_engine/whisper_model.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSaveFile>
#include <QUrl>

#include <memory>
#include <stdexcept>

#ifndef TOVRA_MODEL_BASE_URL
#error "TOVRA_MODEL_BASE_URL must name the model repository"
#endif

namespace tovra {
namespace {

QString& baseAddress() {
  static QString address = QStringLiteral(TOVRA_MODEL_BASE_URL);
  return address;
}

// Larger chunks are left in the socket until the file has taken the previous ones.
constexpr qint64 kReadBufferBytes = 1 << 20;

class ModelDownload : public QObject {
  Q_OBJECT
 public:
  ModelDownload(QString directory, QString target, QUrl url, Promise<QString> promise)
      : directory_(std::move(directory)), file_(target), url_(std::move(url)), promise_(std::move(promise)) {}

  void start() {
    network_ = new QNetworkAccessManager(this);
    reply_ = network_->get(QNetworkRequest(url_));
    reply_->setReadBufferSize(kReadBufferBytes);
    connect(reply_, &QNetworkReply::readyRead, this, [this] { takeChunks(); });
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
    if (!QDir().mkpath(directory_)) {
      fail(QStringLiteral("Cannot create the model directory %1").arg(directory_));
      return false;
    }
    if (!file_.open(QIODevice::WriteOnly)) {
      fail(QStringLiteral("Cannot open %1 for writing: %2").arg(file_.fileName(), file_.errorString()));
      return false;
    }
    return true;
  }

  bool takeChunks() {
    if (done_ || !openTarget()) return false;
    while (reply_->bytesAvailable() > 0) {
      const QByteArray chunk = reply_->read(kReadBufferBytes);
      if (file_.write(chunk) != chunk.size()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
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
    if (!file_.commit()) {
      fail(QStringLiteral("Cannot save %1: %2").arg(file_.fileName(), file_.errorString()));
      return;
    }
    done_ = true;
    promise_.resolve(file_.fileName());
    deleteLater();
  }

  void fail(const QString& message) {
    if (done_) return;
    done_ = true;
    reply_->disconnect(this);
    file_.cancelWriting();
    if (file_.isOpen()) file_.commit();  // with writing cancelled this only drops the temporary file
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
  QSaveFile file_;
  QUrl url_;
  Promise<QString> promise_;
  QNetworkAccessManager* network_ = nullptr;
  QNetworkReply* reply_ = nullptr;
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

Future<QString> downloadModel(const QString& directory, WhisperModel model) {
  Promise<QString> promise;
  const QUrl url(modelBaseAddress() + QStringLiteral("/ggml-") + modelName(model) + QStringLiteral(".bin"));
  auto* download = new ModelDownload(directory, getPath(model, directory), url, promise);
  download->start();
  return promise.future();
}

}  // namespace tovra

#include "whisper_model.moc"
