#include "speech_engine/whisper_version_response.h"

#include "speech_engine/record_text.h"
#include "speech_engine/whisper_errors.h"
#include "speech_engine/whisper_reply_fields.h"

namespace tovra {

WhisperVersionResponse WhisperVersionResponse::fromJson(const QJsonObject& json) {
  return WhisperVersionResponse(reply_fields::requiredString(json, "@type"),
                                reply_fields::requiredString(json, "message"));
}

QString WhisperVersionResponse::toString() const {
  return record_text::record("WhisperVersionResponse", {{"type", type_}, {"message", message_}});
}

size_t qHash(const WhisperVersionResponse& r, size_t seed) {
  return qHashMulti(seed, QStringLiteral("WhisperVersionResponse"), r.type(), r.message());
}

}  // namespace tovra
