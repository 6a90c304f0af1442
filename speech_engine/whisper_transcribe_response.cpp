/*
 * Builds a transcript from an engine reply by reading the two string entries and then the optional
 * segment list, parsing each element with the segment reader. Any malformed part ends the whole
 * parse with WhisperReplyTypeError.
 */
#include "speech_engine/whisper_transcribe_response.h"

#include "speech_engine/whisper_errors.h"
#include "speech_engine/whisper_reply_fields.h"

#include <QJsonArray>

namespace tovra {

WhisperTranscribeResponse WhisperTranscribeResponse::fromJson(const QJsonObject& json) {
  QString type = reply_fields::requiredString(json, "@type");
  QString text = reply_fields::requiredString(json, "text");
  std::optional<QList<WhisperTranscribeSegment>> segments;
  const QJsonValue list = json.value(QLatin1String("segments"));
  // An absent or null entry leaves segments as nullopt, while an empty list gives an engaged,
  // empty list.
  if (!list.isUndefined() && !list.isNull()) {
    if (!list.isArray())
      throw WhisperReplyTypeError("The speech engine's reply has \"segments\" that are not a list");
    segments.emplace();
    for (const QJsonValue& element : list.toArray()) {
      if (!element.isObject()) {
        throw WhisperReplyTypeError("The speech engine's reply has a segment that is not an object");
      }
      segments->append(WhisperTranscribeSegment::fromJson(element.toObject()));
    }
  }
  return WhisperTranscribeResponse(std::move(type), std::move(text), std::move(segments));
}

}  // namespace tovra
