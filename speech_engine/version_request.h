#pragma once

#include "speech_engine/whisper_request_dto.h"

#include <QHashFunctions>

namespace tovra {

// Asks the engine for its version.
class VersionRequest final : public WhisperRequestDto {
 public:
  QString toRequestString() const override;
  std::unique_ptr<WhisperRequestDto> clone() const override;
  QString toString() const { return QStringLiteral("VersionRequest()"); }
  bool operator==(const VersionRequest&) const { return true; }
};

size_t qHash(const VersionRequest& request, size_t seed = 0);

}  // namespace tovra
