/*
 * Checks a whole transcription answer and keeps only the transcript text. The transcript object is
 * required. A missing credits or cost object becomes an empty map, so its optional keys read as
 * absent. Keys are read in a fixed order, so the first bad value decides which error is raised.
 */
#include "app/core_korvel/models_korvel/transcription_result_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"
#include "app/core_korvel/models_korvel/transcript_segment_korvel.h"

namespace tovra {

TranscriptionResultKorvel::TranscriptionResultKorvel(QString text) : text_(std::move(text)) {}

TranscriptionResultKorvel TranscriptionResultKorvel::fromJsonKorvel(const QVariantMap& json) {
  const QVariantMap transcript = json::requiredObject(json, QStringLiteral("transcriptKorvel"));
  const QVariantMap credits =
      json::optionalObject(json, QStringLiteral("creditsKorvel")).value_or(QVariantMap());
  const QVariantMap cost = json::optionalObject(json, QStringLiteral("costKorvel")).value_or(QVariantMap());

  // The id and title are checked but not kept: a value that is missing or not text still fails the
  // whole answer.
  json::requiredText(transcript, QStringLiteral("transcriptIdKorvel"));
  json::requiredText(transcript, QStringLiteral("titleKorvel"));
  QString text = json::requiredText(transcript, QStringLiteral("textKorvel"));
  json::optionalText(transcript, QStringLiteral("languageKorvel"));
  json::optionalInteger(transcript, QStringLiteral("durationSecondsKorvel"));
  json::optionalInteger(transcript, QStringLiteral("wordCountKorvel"));
  const QString segmentsKey = QStringLiteral("segmentsKorvel");
  if (auto segments = json::optionalList(transcript, segmentsKey)) {
    // Each element must be an object and a valid segment. The built segments are discarded, so
    // this loop only validates.
    for (const QVariant& element : *segments)
      TranscriptSegmentKorvel::fromJsonKorvel(json::objectElement(element, segmentsKey));
  }
  json::optionalInteger(credits, QStringLiteral("usedKorvel"));
  json::optionalInteger(credits, QStringLiteral("remainingKorvel"));
  json::optionalInteger(transcript, QStringLiteral("speakerCountKorvel"));
  // The estimated cost may carry a fraction, so it is read as a number and not as an integer.
  json::optionalNumber(cost, QStringLiteral("estimatedUsdKorvel"));
  json::optionalText(transcript, QStringLiteral("meetingNotesKorvel"));
  return TranscriptionResultKorvel(std::move(text));
}

}  // namespace tovra
