/*
 * Turns one listed transcript entry from a decoded JSON map into a summary, reading each field
 * under its suffixed key first and its snake-case key second, and filling a default for whatever
 * neither key gives.
 */
#include "app/features_korvel/transcript_korvel/transcript_summary_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

#include <optional>

namespace tovra::app {

namespace {

// The value under the suffixed key, else under the fallback key; a wrongly typed value
// under the suffixed key raises rather than falling back.
template <typename Read>
auto either(const QVariantMap& json, const char* suffixed, const char* fallback, Read read) {
  auto value = read(json, QString::fromLatin1(suffixed));
  // Only an empty result under the suffixed key leads to the fallback key; a value found there is
  // kept even if the fallback key also holds one.
  if (!value) value = read(json, QString::fromLatin1(fallback));
  return value;
}

}  // namespace

TranscriptSummaryKorvel::TranscriptSummaryKorvel(QString id, QString title, QString preview,
                                                 QDateTime createdAt, qint64 durationSeconds,
                                                 qint64 wordCount, bool hasSummary)
    : id_(std::move(id)),
      title_(std::move(title)),
      preview_(std::move(preview)),
      createdAt_(std::move(createdAt)),
      durationSeconds_(durationSeconds),
      wordCount_(wordCount),
      hasSummary_(hasSummary) {}

TranscriptSummaryKorvel TranscriptSummaryKorvel::fromJsonKorvel(const QVariantMap& json) {
  const auto id = either(json, "idKorvel", "id", json::optionalText);
  // The id is the one field without a default, so an entry lacking it under both keys fails the
  // whole read.
  if (!id) throw JsonFormatErrorKorvel("The transcript entry has no id");
  const auto title = either(json, "titleKorvel", "title", json::optionalText);
  const auto preview = either(json, "previewKorvel", "preview", json::optionalText);
  const auto createdAt = either(json, "createdAtKorvel", "created_at", json::optionalDateTime);
  const auto duration = either(json, "durationSecondsKorvel", "duration_seconds", json::optionalInteger);
  const auto words = either(json, "wordCountKorvel", "word_count", json::optionalInteger);
  const auto hasSummary = either(json, "hasSummaryKorvel", "has_summary", json::optionalBool);
  // Checked for its type only: the list shows no language.
  either(json, "languageKorvel", "language", json::optionalText);
  // Example: an entry with only an id yields the title Untitled, an empty preview, the current
  // time as its date, zero duration and words, and no summary.
  return TranscriptSummaryKorvel(*id, title.value_or(QStringLiteral("Untitled")), preview.value_or(QString()),
                                 createdAt.value_or(QDateTime::currentDateTime()), duration.value_or(0),
                                 words.value_or(0), hasSummary.value_or(false));
}

}  // namespace tovra::app
