#pragma once

#include "app/features_korvel/transcript_korvel/transcript_summary_korvel.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovra::app {

// The fields a copy of the list state replaces; an empty optional keeps the old value.
struct TranscriptListChangesKorvel {
  std::optional<QList<TranscriptSummaryKorvel>> transcriptsKorvel = std::nullopt;
  std::optional<bool> isLoadingKorvel = std::nullopt;
  std::optional<QString> errorKorvel = std::nullopt;
  std::optional<bool> hasMoreKorvel = std::nullopt;
  std::optional<int> pageKorvel = std::nullopt;
  std::optional<int> deletedKorvel = std::nullopt;
  bool clearErrorKorvel = false;
};

// The user's stored transcripts loaded so far, page after page. Immutable: the notifier
// publishes a new record made by copyWithKorvel.
struct TranscriptListStateKorvel {
  // Entries of the pages loaded since the last refresh, in the service's order.
  QList<TranscriptSummaryKorvel> transcriptsKorvel;
  bool isLoadingKorvel = false;
  // The last failed load or deletion.
  std::optional<QString> errorKorvel = std::nullopt;
  bool hasMoreKorvel = true;
  // Pages loaded since the last refresh.
  int pageKorvel = 0;
  // Entries the service deleted since the last refresh: the service's list has shrunk
  // by as many, so the next page starts that much earlier.
  int deletedKorvel = 0;

  TranscriptListStateKorvel copyWithKorvel(const TranscriptListChangesKorvel& changes) const;
  bool operator==(const TranscriptListStateKorvel&) const = default;
};

}  // namespace tovra::app
