#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace tovra {

// One timed stretch of a transcript as the service sends it. Read only to check an
// answer: nothing keeps or shows segments.
class TranscriptSegmentKorvel {
 public:
  static TranscriptSegmentKorvel fromJsonKorvel(const QVariantMap& json);

  qint64 segmentIndexKorvel() const { return segmentIndex_; }
  double startTimeKorvel() const { return startTime_; }
  double endTimeKorvel() const { return endTime_; }
  const QString& textKorvel() const { return text_; }
  const std::optional<QString>& speakerKorvel() const { return speaker_; }
  std::optional<qint64> speakerIdKorvel() const { return speakerId_; }
  std::optional<double> confidenceKorvel() const { return confidence_; }

 private:
  TranscriptSegmentKorvel() = default;

  qint64 segmentIndex_ = 0;
  double startTime_ = 0;
  double endTime_ = 0;
  QString text_;
  std::optional<QString> speaker_;
  std::optional<qint64> speakerId_;
  std::optional<double> confidence_;
};

}  // namespace tovra
