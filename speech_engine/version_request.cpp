/*
 * Builds the fixed getVersion request text and copies of itself.
 */
#include "speech_engine/version_request.h"

namespace tovra {

QString VersionRequest::toRequestString() const { return QStringLiteral(R"({"@type":"getVersion"})"); }

std::unique_ptr<WhisperRequestDto> VersionRequest::clone() const {
  return std::make_unique<VersionRequest>(*this);
}

}  // namespace tovra
