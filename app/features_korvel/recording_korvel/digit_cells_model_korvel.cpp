/*
 * Exposes a string as list rows, one per character; setText resets the model on a length change
 * and otherwise signals only the rows that changed.
 */
#include "app/features_korvel/recording_korvel/digit_cells_model_korvel.h"

namespace tovra::app {

DigitCellsModelKorvel::DigitCellsModelKorvel(QObject* parent) : QAbstractListModel(parent) {}

void DigitCellsModelKorvel::setText(const QString& text) {
  if (text == text_) return;
  // A different length changes the row count, which per-row dataChanged cannot express, so the
  // whole model is reset.
  if (text.size() != text_.size()) {
    beginResetModel();
    text_ = text;
    endResetModel();
    return;
  }
  const QString before = std::exchange(text_, text);
  // At the same length, "00:09" to "00:10" signals only rows 3 and 4.
  for (qsizetype i = 0; i < text_.size(); ++i) {
    if (before[i] != text_[i]) emit dataChanged(index(int(i)), index(int(i)), {CharacterRole, DigitRole});
  }
}

int DigitCellsModelKorvel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(text_.size());
}

QVariant DigitCellsModelKorvel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= text_.size()) return {};
  const QChar c = text_[index.row()];
  switch (role) {
    case CharacterRole:
      return QString(c);
    case DigitRole:
      return c.isDigit();
    default:
      return {};
  }
}

QHash<int, QByteArray> DigitCellsModelKorvel::roleNames() const {
  return {{CharacterRole, "character"}, {DigitRole, "digit"}};
}

}  // namespace tovra::app
