/*
 * Each reader returns one entry of a reply object only when it has the expected JSON type. A
 * missing entry fails the same way, and the error names the key.
 */
#include "speech_engine/whisper_reply_fields.h"

#include "speech_engine/whisper_errors.h"

#include <string>

namespace tovra::reply_fields {

QString requiredString(const QJsonObject& json, const char* key) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (!value.isString()) {
    throw WhisperReplyTypeError(std::string("The speech engine's reply has no string \"") + key + "\"");
  }
  return value.toString();
}

double requiredNumber(const QJsonObject& json, const char* key) {
  const QJsonValue value = json.value(QLatin1String(key));
  // JSON numbers are all doubles to QJsonValue, so integer values pass this check too.
  if (!value.isDouble()) {
    throw WhisperReplyTypeError(std::string("The speech engine's reply has no number \"") + key + "\"");
  }
  return value.toDouble();
}

}  // namespace tovra::reply_fields
