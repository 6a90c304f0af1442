/*
 * Shows transcript summaries as card rows and builds each role's text when it is read. It gives
 * cut titles and previews for the card, full texts for the detail screen, an age against a
 * replaceable clock, the duration, the word count and a deletion question. sync matches a new list
 * against the held rows. The ids awaiting deletion are kept in a set apart from the rows, so a
 * sync leaves those marks in place.
 */
#include "app/features_korvel/transcript_korvel/transcript_list_model_korvel.h"

#include "app/features_korvel/transcript_korvel/text_pieces_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_formats_korvel.h"

#include <algorithm>

namespace tovra::app {

namespace {

// Whether `shorter` is `longer` with some entries left out, order kept.
bool isSubsequence(const QList<TranscriptSummaryKorvel>& shorter,
                   const QList<TranscriptSummaryKorvel>& longer) {
  // A greedy match: each entry of longer moves j on when it equals the next wanted entry of
  // shorter. [A, C] against [A, B, C] reaches j = 2 and gives true; [C, A] reaches only 1 and
  // gives false.
  qsizetype j = 0;
  for (const auto& entry : longer) {
    if (j < shorter.size() && shorter[j] == entry) ++j;
  }
  return j == shorter.size();
}

}  // namespace

TranscriptListModelKorvel::TranscriptListModelKorvel(QObject* parent)
    : QAbstractListModel(parent), now_([] { return QDateTime::currentDateTime(); }) {}

int TranscriptListModelKorvel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TranscriptListModelKorvel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const TranscriptSummaryKorvel& e = rows_[index.row()];
  switch (role) {
    case EntryIdRole:
      return e.idKorvel();
    case TitleRole:
      return shortenedKorvel(e.titleKorvel(), kShownTitleCharsKorvel);
    case PreviewRole:
      return shortenedKorvel(e.previewKorvel(), kShownPreviewCharsKorvel);
    case FullTitleRole:
      return e.titleKorvel();
    case FullPreviewRole:
      return e.previewKorvel();
    case DateTextRole:
      // The age is worked out on each read against now_(), not stored in the row.
      return _formatDateKorvel(e.createdAtKorvel(), now_());
    case DurationTextRole:
      return _formatHoursMinutesKorvel(e.durationSecondsKorvel());
    case ShowDurationRole:
      // A duration of zero or less hides the duration text.
      return e.durationSecondsKorvel() > 0;
    case WordsTextRole:
      return QString::number(e.wordCountKorvel()) + QStringLiteral(" words");
    case HasSummaryRole:
      return e.hasSummaryKorvel();
    case DeleteQuestionRole:
      return QStringLiteral("Delete \"%1\"?").arg(shortenedKorvel(e.titleKorvel(), kShownTitleCharsKorvel));
    case DeletingRole:
      return deleting_.contains(e.idKorvel());
    default:
      return {};
  }
}

QHash<int, QByteArray> TranscriptListModelKorvel::roleNames() const {
  return {{EntryIdRole, "entryId"},
          {TitleRole, "title"},
          {PreviewRole, "preview"},
          {FullTitleRole, "fullTitle"},
          {FullPreviewRole, "fullPreview"},
          {DateTextRole, "dateText"},
          {DurationTextRole, "durationText"},
          {ShowDurationRole, "showDuration"},
          {WordsTextRole, "wordsText"},
          {HasSummaryRole, "hasSummary"},
          {DeleteQuestionRole, "deleteQuestion"},
          {DeletingRole, "deleting"}};
}

void TranscriptListModelKorvel::sync(const QList<TranscriptSummaryKorvel>& entries) {
  if (entries == rows_) return;
  const auto oldSize = rows_.size();
  // Emptying a non-empty list resets the model in one step instead of removing rows one by one.
  if (!rows_.isEmpty() && entries.isEmpty()) {
    beginResetModel();
    rows_.clear();
    endResetModel();
    return;
  }
  // This also covers the first page: with no rows held, the empty prefix always matches and every
  // entry is inserted.
  if (entries.size() > oldSize && std::equal(rows_.begin(), rows_.end(), entries.begin())) {
    beginInsertRows({}, int(oldSize), int(entries.size() - 1));
    rows_ = entries;
    endInsertRows();
    return;
  }
  // Handles pure removals. Old [A, B, C, D] and new [A, C]: walking from the end, D is removed, C
  // matches, B is removed and A matches.
  if (entries.size() < oldSize && isSubsequence(entries, rows_)) {
    // Remove from the end so that earlier row numbers stay valid.
    qsizetype j = entries.size() - 1;
    for (qsizetype i = oldSize - 1; i >= 0; --i) {
      if (j >= 0 && rows_[i] == entries[j]) {
        --j;
        continue;
      }
      beginRemoveRows({}, int(i), int(i));
      rows_.removeAt(i);
      endRemoveRows();
    }
    return;
  }
  // Anything else, such as a reordered or edited entry, replaces every row.
  beginResetModel();
  rows_ = entries;
  endResetModel();
}

void TranscriptListModelKorvel::setDeleting(const QString& id, bool deleting) {
  // Returns early when the mark is already as asked, so no signal is sent for nothing.
  if (deleting ? deleting_.contains(id) : !deleting_.contains(id)) return;
  if (deleting) {
    deleting_.insert(id);
  } else {
    deleting_.remove(id);
  }
  // Each row with this id gets a change for DeletingRole only. An id with no row changes only the
  // set.
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    if (rows_[i].idKorvel() == id) emit dataChanged(index(int(i)), index(int(i)), {DeletingRole});
  }
}

}  // namespace tovra::app
