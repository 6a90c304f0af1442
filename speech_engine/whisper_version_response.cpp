/*
 * Builds a version answer from a reply whose "@type" and "message" entries must both be strings.
 */
#include "speech_engine/whisper_version_response.h"

#include "speech_engine/whisper_errors.h"
#include "speech_engine/whisper_reply_fields.h"

namespace tovra {

WhisperVersionResponse WhisperVersionResponse::fromJson(const QJsonObject& json) {
  return WhisperVersionResponse(reply_fields::requiredString(json, "@type"),
                                reply_fields::requiredString(json, "message"));
}

}  // namespace tovra
