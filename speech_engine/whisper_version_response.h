#pragma once

#include <QHashFunctions>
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
  QString toString() const;
  bool operator==(const WhisperVersionResponse&) const = default;

 private:
  QString type_;
  QString message_;
};

size_t qHash(const WhisperVersionResponse& response, size_t seed = 0);

}  // namespace tovra
