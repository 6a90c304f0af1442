/*
 * Keeps only the reply text from a chat answer.
 */
#include "app/core_korvel/models_korvel/chat_response_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

namespace tovra {

ChatResponseKorvel::ChatResponseKorvel(QString response) : response_(std::move(response)) {}

ChatResponseKorvel ChatResponseKorvel::fromJsonKorvel(const QVariantMap& json) {
  QString response = json::optionalText(json, QStringLiteral("responseKorvel")).value_or(QString(""));
  // The usage counts are read only to check their type: a non-integer value still throws, even
  // though the result drops them.
  json::optionalInteger(json, QStringLiteral("creditsUsedKorvel"));
  json::optionalInteger(json, QStringLiteral("tokensUsedKorvel"));
  return ChatResponseKorvel(std::move(response));
}

}  // namespace tovra
