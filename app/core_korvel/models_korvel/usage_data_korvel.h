#pragma once

#include <QString>
#include <QVariantMap>

namespace tovra {

// What the user has used of the plan this period, and its limits.
class UsageDataKorvel {
 public:
  UsageDataKorvel(qint64 transcriptionMinutesUsed, qint64 transcriptionMinutesLimit, qint64 storageBytesUsed,
                  qint64 storageBytesLimit, qint64 llmTokensUsed);

  // Every count is an optional integer, 0 when absent.
  static UsageDataKorvel fromJsonKorvel(const QVariantMap& json);

  qint64 transcriptionMinutesUsedKorvel() const { return transcriptionMinutesUsed_; }
  qint64 transcriptionMinutesLimitKorvel() const { return transcriptionMinutesLimit_; }
  qint64 storageBytesUsedKorvel() const { return storageBytesUsed_; }
  qint64 storageBytesLimitKorvel() const { return storageBytesLimit_; }
  qint64 llmTokensUsedKorvel() const { return llmTokensUsed_; }

  // Shares from 0.0 to 1.0; a zero limit gives 0.0.
  double transcriptionPercentUsedKorvel() const;
  double storagePercentUsedKorvel() const;
  QString storageLimitDisplayKorvel() const;  // "500 MB", "5 GB"
  QString storageUsedDisplayKorvel() const;   // "1.5 KB", "12.3 MB", "1.0 GB"

  bool operator==(const UsageDataKorvel&) const = default;

 private:
  qint64 transcriptionMinutesUsed_;
  qint64 transcriptionMinutesLimit_;
  qint64 storageBytesUsed_;
  qint64 storageBytesLimit_;
  qint64 llmTokensUsed_;
};

}  // namespace tovra
