/*
 * Pairs a role word with the text. The private constructor limits roles to the two that the
 * factories set, "user" and "assistant".
 */
#include "app/core_korvel/models_korvel/chat_message_korvel.h"

namespace tovra {

ChatMessageKorvel::ChatMessageKorvel(QString role, QString content)
    : role_(std::move(role)), content_(std::move(content)) {}

ChatMessageKorvel ChatMessageKorvel::userKorvel(QString content) {
  return ChatMessageKorvel(QStringLiteral("user"), std::move(content));
}

ChatMessageKorvel ChatMessageKorvel::assistantKorvel(QString content) {
  return ChatMessageKorvel(QStringLiteral("assistant"), std::move(content));
}

}  // namespace tovra
