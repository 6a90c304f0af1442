#pragma once

#include "speech_engine/whisper_transcribe_segment.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tovra {

// The engine's transcript of one audio file.
class WhisperTranscribeResponse {
 public:
  WhisperTranscribeResponse(QString type, QString text,
                            std::optional<QList<WhisperTranscribeSegment>> segments)
      : type_(std::move(type)), text_(std::move(text)), segments_(std::move(segments)) {}
  // Raises WhisperReplyTypeError when "@type" or "text" is not a string, or "segments"
  // is neither absent, null nor a list of well-formed segment objects.
  static WhisperTranscribeResponse fromJson(const QJsonObject& json);

  const QString& type() const { return type_; }
  const QString& text() const { return text_; }
  const std::optional<QList<WhisperTranscribeSegment>>& segments() const { return segments_; }
  bool operator==(const WhisperTranscribeResponse&) const = default;

 private:
  QString type_;
  QString text_;
  std::optional<QList<WhisperTranscribeSegment>> segments_;
};

}  // namespace tovra
