#pragma once

#include <QString>

#include <memory>

namespace tovra {

// A request to the speech engine.
class WhisperRequestDto {
 public:
  virtual ~WhisperRequestDto() = default;
  // The request as the engine takes it: one compact JSON object, "@type" first.
  virtual QString toRequestString() const = 0;
  // Requests travel to the worker thread as copies.
  virtual std::unique_ptr<WhisperRequestDto> clone() const = 0;
};

}  // namespace tovra
