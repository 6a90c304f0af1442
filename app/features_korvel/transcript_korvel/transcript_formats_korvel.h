#pragma once

#include <QDateTime>
#include <QString>

namespace tovra::app {

// "1h 1m" from 3661 seconds; "0m" below a minute.
QString _formatHoursMinutesKorvel(qint64 seconds);

// How long ago a transcript was made, seen at `now`: "5 min ago", "3 hours ago",
// "Yesterday", "4 days ago", and from a week on the date as M/D/YYYY in the zone the
// creation time carries. A creation time ahead of now gives negative counts.
QString _formatDateKorvel(const QDateTime& createdAt, const QDateTime& now);

}  // namespace tovra::app
