#pragma once

#include <QJsonObject>
#include <QString>

namespace tovra {

// The engine's answer to a version request.
class WhisperVersionResponse {
 public:
  WhisperVersionResponse(QString type, QString message)
      : type_(std::move(type)), message_(std::move(message)) {}
  // Raises WhisperReplyTypeError when "@type" or "message" is not a string.
  static WhisperVersionResponse fromJson(const QJsonObject& json);

  const QString& type() const { return type_; }
  const QString& message() const { return message_; }
  bool operator==(const WhisperVersionResponse&) const = default;

 private:
  QString type_;
  QString message_;
};

}  // namespace tovra
