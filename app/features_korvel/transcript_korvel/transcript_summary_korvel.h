#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace tovra::app {

// One stored transcript as the service lists it.
class TranscriptSummaryKorvel {
 public:
  TranscriptSummaryKorvel(QString id, QString title, QString preview, QDateTime createdAt,
                          qint64 durationSeconds, qint64 wordCount, bool hasSummary);

  // Reads one listed entry. Each field comes from its suffixed key, else from the older
  // snake-case key, else a default; a present value of the wrong type, a missing id or
  // an unreadable date raises JsonFormatErrorKorvel. Entries without any date are
  // dated now.
  static TranscriptSummaryKorvel fromJsonKorvel(const QVariantMap& json);

  const QString& idKorvel() const { return id_; }
  const QString& titleKorvel() const { return title_; }
  const QString& previewKorvel() const { return preview_; }
  const QDateTime& createdAtKorvel() const { return createdAt_; }
  qint64 durationSecondsKorvel() const { return durationSeconds_; }
  qint64 wordCountKorvel() const { return wordCount_; }
  bool hasSummaryKorvel() const { return hasSummary_; }

  bool operator==(const TranscriptSummaryKorvel&) const = default;

 private:
  QString id_;
  QString title_;
  QString preview_;
  QDateTime createdAt_;
  qint64 durationSeconds_;
  qint64 wordCount_;
  bool hasSummary_;
};

}  // namespace tovra::app
