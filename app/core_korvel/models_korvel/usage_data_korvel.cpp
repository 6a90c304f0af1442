/*
 * Holds the user's usage counts and turns them into shares of their limits and into display sizes.
 * Every count is optional in the answer and defaults to 0. Shares are clamped to the range 0 to 1.
 * Sizes are rounded through toFixedKorvel in binary units, where 1 KB is 1024 bytes.
 */
#include "app/core_korvel/models_korvel/usage_data_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"
#include "app/core_korvel/models_korvel/number_format_korvel.h"

#include <algorithm>

namespace tovra {

namespace {

// Binary units: 2^20 bytes per MB and 2^30 bytes per GB.
constexpr qint64 kBytesPerMb = 1048576;
constexpr qint64 kBytesPerGb = 1073741824;

double share(qint64 used, qint64 limit) {
  // A zero limit gives 0 instead of dividing by zero.
  if (limit == 0) return 0.0;
  // Clamped to 0..1: 150 used of a 100 limit gives 1.0, and any negative ratio gives 0.
  return std::clamp(double(used) / double(limit), 0.0, 1.0);
}

}  // namespace

UsageDataKorvel::UsageDataKorvel(qint64 transcriptionMinutesUsed, qint64 transcriptionMinutesLimit,
                                 qint64 storageBytesUsed, qint64 storageBytesLimit, qint64 llmTokensUsed)
    : transcriptionMinutesUsed_(transcriptionMinutesUsed),
      transcriptionMinutesLimit_(transcriptionMinutesLimit),
      storageBytesUsed_(storageBytesUsed),
      storageBytesLimit_(storageBytesLimit),
      llmTokensUsed_(llmTokensUsed) {}

UsageDataKorvel UsageDataKorvel::fromJsonKorvel(const QVariantMap& json) {
  const auto count = [&json](const char* key) {
    // An absent or null count gives 0; a count written with a fraction still raises.
    return json::optionalInteger(json, QLatin1String(key)).value_or(0);
  };
  const qint64 minutesUsed = count("transcriptionMinutesUsedKorvel");
  const qint64 minutesLimit = count("transcriptionMinutesLimitKorvel");
  const qint64 bytesUsed = count("storageBytesUsedKorvel");
  const qint64 bytesLimit = count("storageBytesLimitKorvel");
  const qint64 tokensUsed = count("llmTokensUsedKorvel");
  return UsageDataKorvel(minutesUsed, minutesLimit, bytesUsed, bytesLimit, tokensUsed);
}

double UsageDataKorvel::transcriptionPercentUsedKorvel() const {
  return share(transcriptionMinutesUsed_, transcriptionMinutesLimit_);
}

double UsageDataKorvel::storagePercentUsedKorvel() const {
  return share(storageBytesUsed_, storageBytesLimit_);
}

QString UsageDataKorvel::storageLimitDisplayKorvel() const {
  // Limits under 1 GB show in whole MB, so 524288000 bytes is 500 MB. From 1 GB up they show in
  // whole GB, so 1.5 GB rounds to 2 GB.
  if (storageBytesLimit_ < kBytesPerGb)
    return toFixedKorvel(double(storageBytesLimit_) / double(kBytesPerMb), 0) + QStringLiteral(" MB");
  return toFixedKorvel(double(storageBytesLimit_) / double(kBytesPerGb), 0) + QStringLiteral(" GB");
}

QString UsageDataKorvel::storageUsedDisplayKorvel() const {
  // Used storage shows one decimal and switches units at 1 MB and at 1 GB: 1536 bytes is 1.5 KB,
  // and 1572864 bytes is 1.5 MB.
  if (storageBytesUsed_ < kBytesPerMb)
    return toFixedKorvel(double(storageBytesUsed_) / 1024.0, 1) + QStringLiteral(" KB");
  if (storageBytesUsed_ < kBytesPerGb)
    return toFixedKorvel(double(storageBytesUsed_) / double(kBytesPerMb), 1) + QStringLiteral(" MB");
  return toFixedKorvel(double(storageBytesUsed_) / double(kBytesPerGb), 1) + QStringLiteral(" GB");
}

}  // namespace tovra
