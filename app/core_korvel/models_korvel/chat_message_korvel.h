#pragma once

#include <QString>

namespace tovra {

// One turn of the AI assistant's chat; sent as {"role", "content"}, never read back.
class ChatMessageKorvel {
 public:
  static ChatMessageKorvel userKorvel(QString content);
  static ChatMessageKorvel assistantKorvel(QString content);

  const QString& roleKorvel() const { return role_; }  // "user" or "assistant"
  const QString& contentKorvel() const { return content_; }

  bool operator==(const ChatMessageKorvel&) const = default;

 private:
  ChatMessageKorvel(QString role, QString content);

  QString role_;
  QString content_;
};

}  // namespace tovra
