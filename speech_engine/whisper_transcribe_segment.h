#pragma once

#include <QJsonObject>
#include <QString>

#include <chrono>

namespace tovra {

// One timed stretch of a transcript.
class WhisperTranscribeSegment {
 public:
  WhisperTranscribeSegment(std::chrono::milliseconds fromTs, std::chrono::milliseconds toTs, QString text)
      : fromTs_(fromTs), toTs_(toTs), text_(std::move(text)) {}
  // The reply counts time in units of 10 ms; fractions are dropped.
  static WhisperTranscribeSegment fromJson(const QJsonObject& json);

  std::chrono::milliseconds fromTs() const { return fromTs_; }
  std::chrono::milliseconds toTs() const { return toTs_; }
  const QString& text() const { return text_; }
  bool operator==(const WhisperTranscribeSegment&) const = default;

 private:
  std::chrono::milliseconds fromTs_;
  std::chrono::milliseconds toTs_;
  QString text_;
};

}  // namespace tovra
