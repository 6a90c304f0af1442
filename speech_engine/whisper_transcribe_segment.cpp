/*
 * Turns a reply's segment object into millisecond bounds and text, sending both times through
 * fromTenMs, which scales units of 10 ms.
 */
#include "speech_engine/whisper_transcribe_segment.h"

#include "speech_engine/whisper_reply_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovra {
namespace {

std::chrono::milliseconds fromTenMs(double units) {
  // Truncated like an integer conversion; values beyond any real recording saturate.
  constexpr double kLimit = double(std::numeric_limits<qint64>::max() / 10);
  // NaN becomes 0, and the clamp keeps the later multiplication by 10 within qint64. For example,
  // 123.7 truncates to 123 and gives 1230 ms, and -2.5 truncates to -2 and gives -20 ms.
  const double whole = std::trunc(std::isnan(units) ? 0.0 : std::clamp(units, -kLimit, kLimit));
  return std::chrono::milliseconds(qint64(whole) * 10);
}

}  // namespace

WhisperTranscribeSegment WhisperTranscribeSegment::fromJson(const QJsonObject& json) {
  const double from = reply_fields::requiredNumber(json, "from_ts");
  const double to = reply_fields::requiredNumber(json, "to_ts");
  return WhisperTranscribeSegment(fromTenMs(from), fromTenMs(to), reply_fields::requiredString(json, "text"));
}

}  // namespace tovra
