/*
 * Formats durations as hours and minutes, and creation times as an age measured against a given
 * now.
 */
#include "app/features_korvel/transcript_korvel/transcript_formats_korvel.h"

namespace tovra::app {

QString _formatHoursMinutesKorvel(qint64 seconds) {
  const qint64 hours = seconds / 3600;
  // Gives the minutes left after whole hours: 7199 s is 1 hour and 119 - 60 = 59 minutes, "1h
  // 59m". Leftover seconds are dropped.
  const qint64 minutes = seconds / 60 - 60 * hours;
  if (hours > 0) return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
  return QStringLiteral("%1m").arg(minutes);
}

QString _formatDateKorvel(const QDateTime& createdAt, const QDateTime& now) {
  // Whole units, each truncated toward zero, as the age in milliseconds gives them.
  const qint64 ms = createdAt.msecsTo(now);
  const qint64 days = ms / 86'400'000;
  const qint64 hours = ms / 3'600'000;
  const qint64 minutes = ms / 60'000;
  // An age of 47 hours is 1 whole day, so "Yesterday". An age of 23 h 59 min is still "23 hours
  // ago". The date form starts at 7 whole days.
  if (days == 0) {
    if (hours == 0) return QStringLiteral("%1 min ago").arg(minutes);
    return QStringLiteral("%1 hours ago").arg(hours);
  }
  if (days == 1) return QStringLiteral("Yesterday");
  if (days < 7) return QStringLiteral("%1 days ago").arg(days);
  const QDate date = createdAt.date();
  return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

}  // namespace tovra::app
