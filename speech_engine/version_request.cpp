#include "speech_engine/version_request.h"

namespace tovra {

QString VersionRequest::toRequestString() const { return QStringLiteral(R"({"@type":"getVersion"})"); }

std::unique_ptr<WhisperRequestDto> VersionRequest::clone() const {
  return std::make_unique<VersionRequest>(*this);
}

size_t qHash(const VersionRequest&, size_t seed) {
  return qHashMulti(seed, QStringLiteral("VersionRequest"));
}

}  // namespace tovra
