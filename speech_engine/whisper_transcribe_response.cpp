#include "speech_engine/whisper_transcribe_response.h"

#include "speech_engine/record_text.h"
#include "speech_engine/whisper_errors.h"
#include "speech_engine/whisper_reply_fields.h"

#include <QJsonArray>

namespace tovra {

WhisperTranscribeResponse WhisperTranscribeResponse::fromJson(const QJsonObject& json) {
  QString type = reply_fields::requiredString(json, "@type");
  QString text = reply_fields::requiredString(json, "text");
  std::optional<QList<WhisperTranscribeSegment>> segments;
  const QJsonValue list = json.value(QLatin1String("segments"));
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

QString WhisperTranscribeResponse::toString() const {
  using record_text::of;
  return record_text::record("WhisperTranscribeResponse",
                             {{"type", of(type_)}, {"text", of(text_)}, {"segments", of(segments_)}});
}

size_t qHash(const WhisperTranscribeResponse& r, size_t seed) {
  seed = qHashMulti(seed, QStringLiteral("WhisperTranscribeResponse"), r.type(), r.text(),
                    r.segments().has_value());
  if (r.segments()) seed = qHashRange(r.segments()->begin(), r.segments()->end(), seed);
  return seed;
}

}  // namespace tovra
