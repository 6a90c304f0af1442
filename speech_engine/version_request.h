#pragma once

#include "speech_engine/whisper_request_dto.h"

namespace tovra {

// Asks the engine for its version.
class VersionRequest final : public WhisperRequestDto {
 public:
  QString toRequestString() const override;
  std::unique_ptr<WhisperRequestDto> clone() const override;
  bool operator==(const VersionRequest&) const { return true; }
};

}  // namespace tovra
