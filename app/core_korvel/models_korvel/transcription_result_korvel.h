#pragma once

#include <QString>
#include <QVariantMap>

namespace tovra {

// The transcript text that a web-service transcription gives back.
class TranscriptionResultKorvel {
 public:
  explicit TranscriptionResultKorvel(QString text);

  // Built from the whole answer. Checks the transcript, credits and cost objects and
  // every segment, in a fixed order, and keeps only the transcript's text.
  static TranscriptionResultKorvel fromJsonKorvel(const QVariantMap& json);

  const QString& textKorvel() const { return text_; }

  bool operator==(const TranscriptionResultKorvel&) const = default;

 private:
  QString text_;
};

}  // namespace tovra
