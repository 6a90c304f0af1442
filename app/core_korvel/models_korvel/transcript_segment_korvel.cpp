/*
 * Reads one transcript segment from a decoded object, key by key in a fixed order. The index,
 * start, end and text are required, while speaker, speaker id and confidence may be absent or
 * null. The first bad key raises JsonFormatErrorKorvel.
 */
#include "app/core_korvel/models_korvel/transcript_segment_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

namespace tovra {

TranscriptSegmentKorvel TranscriptSegmentKorvel::fromJsonKorvel(const QVariantMap& json) {
  TranscriptSegmentKorvel s;
  // The index must be written without a fraction, so 3.0 raises, while the times accept both 3 and
  // 3.0.
  s.segmentIndex_ = json::requiredInteger(json, QStringLiteral("segmentIndexKorvel"));
  s.startTime_ = json::requiredNumber(json, QStringLiteral("startTimeKorvel"));
  s.endTime_ = json::requiredNumber(json, QStringLiteral("endTimeKorvel"));
  s.text_ = json::requiredText(json, QStringLiteral("textKorvel"));
  s.speaker_ = json::optionalText(json, QStringLiteral("speakerKorvel"));
  s.speakerId_ = json::optionalInteger(json, QStringLiteral("speakerIdKorvel"));
  s.confidence_ = json::optionalNumber(json, QStringLiteral("confidenceKorvel"));
  return s;
}

}  // namespace tovra
