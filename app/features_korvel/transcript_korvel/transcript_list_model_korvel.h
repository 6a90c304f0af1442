#pragma once

#include "app/features_korvel/transcript_korvel/transcript_summary_korvel.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QQmlEngine>
#include <QSet>

#include <functional>

namespace tovra::app {

// The transcript cards as rows. Follows the list state by the smallest change it can
// name: a page appended inserts rows, a deletion removes rows, anything else resets, so
// the view keeps its scroll position and its delegates across paging.
class TranscriptListModelKorvel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the transcript list controller")

 public:
  enum Role {
    EntryIdRole = Qt::UserRole + 1,
    TitleRole,
    PreviewRole,
    DateTextRole,
    DurationTextRole,
    ShowDurationRole,
    WordsTextRole,
    HasSummaryRole,
    DeleteQuestionRole,
    DeletingRole,
    // The whole texts, for the detail screen; the card's are cut to what it shows.
    FullTitleRole,
    FullPreviewRole,
  };

  explicit TranscriptListModelKorvel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void sync(const QList<TranscriptSummaryKorvel>& entries);
  // Marks the rows of id as waiting for the service's answer to their deletion.
  void setDeleting(const QString& id, bool deleting);
  // The clock the ages are read against (tests fix it).
  void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

 private:
  QList<TranscriptSummaryKorvel> rows_;
  QSet<QString> deleting_;
  std::function<QDateTime()> now_;
};

}  // namespace tovra::app
