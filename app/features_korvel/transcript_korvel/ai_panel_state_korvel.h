#pragma once

#include "app/core_korvel/models_korvel/chat_message_korvel.h"
#include "app/core_korvel/models_korvel/summary_style_korvel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovra::app {

// The fields a copy of the AI state replaces; an empty optional keeps the old value, so
// a summary and its action items can be replaced but never cleared.
struct AiPanelChangesKorvel {
  std::optional<bool> isLoadingKorvel = std::nullopt;
  std::optional<QString> summaryKorvel = std::nullopt;
  std::optional<QStringList> actionItemsKorvel = std::nullopt;
  std::optional<QList<ChatMessageKorvel>> chatHistoryKorvel = std::nullopt;
  std::optional<QString> errorKorvel = std::nullopt;
  std::optional<SummaryStyleKorvel> selectedStyleKorvel = std::nullopt;
  bool clearErrorKorvel = false;
};

// What the AI assistant shows for the transcript on screen. Immutable: the notifier
// publishes a new record made by copyWithKorvel.
struct AiPanelStateKorvel {
  bool isLoadingKorvel = false;
  std::optional<QString> summaryKorvel = std::nullopt;
  // The items of the last summary answer that carried a list.
  std::optional<QStringList> actionItemsKorvel = std::nullopt;
  QList<ChatMessageKorvel> chatHistoryKorvel;
  std::optional<QString> errorKorvel = std::nullopt;
  SummaryStyleKorvel selectedStyleKorvel = SummaryStyleKorvel::bullets;

  AiPanelStateKorvel copyWithKorvel(const AiPanelChangesKorvel& changes) const;
  bool operator==(const AiPanelStateKorvel&) const = default;
};

}  // namespace tovra::app
