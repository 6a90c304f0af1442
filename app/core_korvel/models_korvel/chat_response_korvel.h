#pragma once

#include <QString>
#include <QVariantMap>

namespace tovra {

// The AI assistant's answer to a chat message.
class ChatResponseKorvel {
 public:
  explicit ChatResponseKorvel(QString response);

  // Built from the whole answer; an absent or null "responseKorvel" gives "".
  static ChatResponseKorvel fromJsonKorvel(const QVariantMap& json);

  const QString& responseKorvel() const { return response_; }

  bool operator==(const ChatResponseKorvel&) const = default;

 private:
  QString response_;
};

}  // namespace tovra
