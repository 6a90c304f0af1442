/*
 * Presents chat turns as list rows for QML, each giving its content and whether the user wrote it.
 * sync brings the held rows in line with a new list of turns.
 */
#include "app/features_korvel/transcript_korvel/chat_model_korvel.h"

#include <algorithm>

namespace tovra::app {

int ChatModelKorvel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ChatModelKorvel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const ChatMessageKorvel& turn = rows_[index.row()];
  switch (role) {
    case ContentRole:
      return turn.contentKorvel();
    // Only "user" is the user's; any other role is drawn as the assistant's.
    case FromUserRole:
      return turn.roleKorvel() == QLatin1String("user");
    default:
      return {};
  }
}

QHash<int, QByteArray> ChatModelKorvel::roleNames() const {
  return {{ContentRole, "content"}, {FromUserRole, "fromUser"}};
}

void ChatModelKorvel::sync(const QList<ChatMessageKorvel>& turns) {
  if (turns == rows_) return;
  // Say 3 turns are held and 5 arrive whose first 3 are equal: rows 3 to 4 are inserted and the
  // earlier delegates stay. A changed earlier turn or a shorter list falls through to the reset.
  if (turns.size() > rows_.size() && std::equal(rows_.begin(), rows_.end(), turns.begin())) {
    beginInsertRows({}, int(rows_.size()), int(turns.size() - 1));
    rows_ = turns;
    endInsertRows();
    return;
  }
  beginResetModel();
  rows_ = turns;
  endResetModel();
}

}  // namespace tovra::app
