/*
 * Builds a summary result from a decoded answer. It keeps the summary text and the action items,
 * and only type-checks the credit and token counts.
 */
#include "app/core_korvel/models_korvel/summary_result_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

namespace tovra {

SummaryResultKorvel::SummaryResultKorvel(QString summary, std::optional<QStringList> actionItems)
    : summary_(std::move(summary)), actionItems_(std::move(actionItems)) {}

SummaryResultKorvel SummaryResultKorvel::fromJsonKorvel(const QVariantMap& json) {
  QString summary = json::optionalText(json, QStringLiteral("summaryKorvel")).value_or(QString(""));
  auto actionItems = json::optionalTextList(json, QStringLiteral("actionItemsKorvel"));
  // "styleKorvel" is accepted whatever it holds: it only echoes the request.
  json::optionalInteger(json, QStringLiteral("creditsUsedKorvel"));
  json::optionalInteger(json, QStringLiteral("tokensUsedKorvel"));
  return SummaryResultKorvel(std::move(summary), std::move(actionItems));
}

}  // namespace tovra
