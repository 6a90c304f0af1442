/*
 * Sends requests to the speech engine through chains of Futures. transcribe finds the data folder,
 * makes sure the model file exists (downloading it otherwise), runs the engine call on a worker
 * thread, and turns the JSON reply into a response or an exception. getVersion skips the folder
 * and model when the model is none. callEngine copies the request into a C buffer, frees it on
 * every path, and accepts only a reply that is UTF-8 text holding a JSON object.
 */
#include "speech_engine/whisper.h"

#include "speech_engine/transcribe_request_dto.h"
#include "speech_engine/version_request.h"
#include "speech_engine/whisper_errors.h"
#include "speech_engine/whisper_flutter_bindings.h"
#include "speech_engine/whisper_version_response.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cstdlib>
#include <cstring>

namespace tovra {
namespace {

// Runs on the worker: the engine call and the parsing of its reply.
QJsonObject callEngine(const WhisperRequestDto& dto) {
  const QByteArray text = dto.toRequestString().toUtf8();
  // One byte beyond the size, so the copy keeps the terminating NUL that constData ends with.
  char* body = static_cast<char*>(std::malloc(std::size_t(text.size()) + 1));
  if (!body) throw std::bad_alloc();
  std::memcpy(body, text.constData(), std::size_t(text.size()) + 1);

  char* reply = nullptr;
  // The buffer is freed on both the throwing and the returning path.
  try {
    reply = WhisperFlutterBindings::forProcess().request(body);
  } catch (...) {
    std::free(body);
    throw;
  }
  std::free(body);
  if (!reply) throw WhisperEngineError("The speech engine returned no reply");
  const QByteArray replyText(reply);
  std::free(reply);

  // hasError flags any invalid sequence, so such a reply is refused instead of being parsed with
  // replacement characters.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(replyText);
  if (utf8.hasError()) throw WhisperEngineError("The speech engine's reply is not UTF-8 text");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(decoded.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    throw WhisperEngineError("The speech engine's reply is not JSON: " + error.errorString().toStdString());
  }
  if (!document.isObject()) throw WhisperEngineError("The speech engine's reply is not a JSON object");
  return document.object();
}

QString messageText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  // Seventeen significant digits keep a double exact: 0.1 shows as 0.10000000000000001.
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  if (value.isObject())
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  if (value.isArray())
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  // Null or undefined values give an empty string, though transcribe checks for those first.
  return QString();
}

}  // namespace

Future<QString> Whisper::getVersion() const {
  const auto dto = std::make_shared<VersionRequest>();
  // Without a model there is no file to look for, and no folder is needed.
  Future<QJsonObject> reply =
      whisperModel_ == WhisperModel::none
          ? _request(QString(), dto)
          : _getModelDir().then(nullptr, [self = *this, dto](const QString& directory) {
              return self._request(directory, dto);
            });
  return reply.then(nullptr,
                    [](const QJsonObject& json) { return WhisperVersionResponse::fromJson(json).message(); });
}

Future<WhisperTranscribeResponse> Whisper::transcribe(const TranscribeRequest& request) const {
  const Whisper self = *this;
  return _getModelDir()
      .then(nullptr,
            [self, request](const QString& directory) {
              return self._request(directory, std::make_shared<TranscribeRequestDto>(
                                                  TranscribeRequestDto::fromTranscribeRequest(
                                                      request, getPath(self.whisperModel_, directory))));
            })
      .then(nullptr, [](const QJsonObject& reply) {
        const QJsonValue text = reply.value(QLatin1String("text"));
        // A reply without text is an error: its message is raised if there is one, otherwise a
        // WhisperException with none.
        if (text.isUndefined() || text.isNull()) {
          const QJsonValue message = reply.value(QLatin1String("message"));
          if (message.isUndefined() || message.isNull()) throw WhisperException();
          throw WhisperException(messageText(message));
        }
        return WhisperTranscribeResponse::fromJson(reply);
      });
}

Future<QJsonObject> Whisper::_request(const QString& directory,
                                      std::shared_ptr<const WhisperRequestDto> dto) const {
  // Without a model there is nothing to check or download, so the chain starts ready.
  Future<void> ready = whisperModel_ == WhisperModel::none ? Future<void>::ready() : _initModel(directory);
  return ready.then(nullptr, [dto] {
    // The worker gets its own copy: nothing it touches is shared with the caller.
    return runOnWorkerThread(
        [copy = std::shared_ptr<const WhisperRequestDto>(dto->clone())] { return callEngine(*copy); });
  });
}

Future<QString> Whisper::_getModelDir() const {
  // An empty result means Qt found no writable data location, so the Future fails.
  const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (directory.isEmpty()) {
    return Future<QString>::failedWith(
        std::runtime_error("The application has no data directory for models"));
  }
  return Future<QString>::ready(directory);
}

Future<void> Whisper::_initModel(const QString& directory) const {
  // Any regular file counts as the model; the download never leaves a partial one.
  if (QFileInfo(getPath(whisperModel_, directory)).isFile()) return Future<void>::ready();
  // The continuation discards the downloaded path, turning the download into a Future<void>.
  return downloadModel(directory, whisperModel_).then(nullptr, [](const QString&) {});
}

}  // namespace tovra
