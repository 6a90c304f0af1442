/*
 * Parses one JSON request and replies with compact JSON: "getVersion" gets a fixed version reply,
 * and "getTextFromWavFile" checks its "audio" and "model" paths, streams the WAV file through
 * recognize and maps each segment to from_ts, to_ts and text. Validation helpers throw
 * RequestError with text meant for the user. handleRequest catches every exception and turns its
 * what() into an error reply, so each call ends in a reply.
 */
#include "platform/speech_recognizer/request_handler.h"

#include "platform/speech_recognizer/recognizer.h"
#include "platform/speech_recognizer/wav_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace tovra::speech {
namespace {

// Requested thread counts above this are clamped down to it.
constexpr int kMaxThreads = 64;

// Derives from std::runtime_error so that handleRequest's catch of std::exception puts this text
// into the reply's "message".
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string reply(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string failure(const std::string& message) {
  return reply(QJsonObject{{"@type", "error"}, {"message", QString::fromStdString(message)}});
}

// A missing key, a non-string value and an empty string all give the same "has no path" error; for
// example {"audio": 5} gives: The request has no "audio" path.
std::string requiredString(const QJsonObject& request, const char* key) {
  const QJsonValue value = request.value(QLatin1String(key));
  if (!value.isString() || value.toString().isEmpty()) {
    throw RequestError(std::string("The request has no \"") + key + "\" path");
  }
  // A zero character would cut the path short on its way to the file system.
  if (value.toString().contains(QChar(0))) {
    throw RequestError(std::string("The request's \"") + key + "\" path holds a zero character");
  }
  return value.toString().toStdString();
}

// Recognition needs no model file of its own, but a request naming a model that is
// not there must fail as it would with any engine that loads it.
void checkModelFile(const std::string& path) {
  // stat first, so that a missing path (ENOENT or ENOTDIR) is told apart from other failures; a
  // directory or device then fails the regular-file test.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw RequestError("Model file not found: " + path);
    throw RequestError("Cannot open model file: " + path + " (" + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) throw RequestError("Model file is not a regular file: " + path);
  // Opening is the only readability test here; the "e" mode flag is glibc's close-on-exec, so
  // processes started meanwhile do not inherit the descriptor.
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) throw RequestError("Model file is not readable: " + path + " (" + std::strerror(errno) + ")");
  std::fclose(f);
}

std::string version() {
  return reply(QJsonObject{
      {"@type", "getVersion"},
      {"message", "Tovra speech recognizer 1.0 (CMU PocketSphinx 5prealpha, US English model)"},
  });
}

std::string transcribe(const QJsonObject& request) {
  const std::string audio = requiredString(request, "audio");
  const std::string model = requiredString(request, "model");
  checkModelFile(model);
  const QJsonValue threadsValue = request.value(QLatin1String("threads"));
  // Only a JSON number counts, and QJsonValue::toInt falls back to 1 for a fraction: 3.5 gives 1,
  // 0 gives 1, 200 gives 64, and the string "4" gives 1.
  const int threads = threadsValue.isDouble() ? std::clamp(threadsValue.toInt(1), 1, kMaxThreads) : 1;

  // The reader is handed over as a stream, and recognize reads it twice, rewinding between the
  // pause search and decoding.
  WavStream recording(audio);
  const Transcript transcript = recognize(recording, threads);

  QJsonArray segments;
  // The times stay in recognize's 10 ms units; they are not converted to seconds.
  for (const auto& s : transcript.segments) {
    segments.append(QJsonObject{
        {"from_ts", qint64(s.fromTs)}, {"to_ts", qint64(s.toTs)}, {"text", QString::fromStdString(s.text)}});
  }
  return reply(QJsonObject{
      {"@type", "getTextFromWavFile"},
      {"text", QString::fromStdString(transcript.text)},
      {"segments", segments},
  });
}

}  // namespace

std::string handleRequest(const char* requestJson) {
  try {
    // A null pointer gets an error reply instead of being parsed.
    if (!requestJson) return failure("The request is empty");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(requestJson), &error);
    // Parse errors and valid JSON that is not an object, such as an array or a number, share one
    // message.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
      return failure("The request is not a JSON object");
    }
    const QJsonObject request = document.object();
    // A missing or non-string "@type" reads as an empty string and ends in: Unknown request type:
    // "".
    const QString type = request.value(QLatin1String("@type")).toString();
    if (type == QLatin1String("getVersion")) return version();
    if (type == QLatin1String("getTextFromWavFile")) return transcribe(request);
    return failure("Unknown request type: \"" + type.toStdString() + "\"");
  } catch (const std::exception& e) {
    // Covers RequestError and anything thrown while reading the file or recognising.
    return failure(e.what());
  } catch (...) {
    return failure("The speech recognizer failed");
  }
}

}  // namespace tovra::speech
