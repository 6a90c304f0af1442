/*
 * Splits long texts into blocks, shortens texts for places that show only their start, and turns a
 * list of kinded texts into rows of blocks for a list view. setTexts splits each text and marks
 * where each text, and each run of equal kinds, starts and ends. It then updates the held rows in
 * place: surplus rows are removed, changed rows emit dataChanged, and extra rows are inserted.
 */
#include "app/features_korvel/transcript_korvel/text_pieces_korvel.h"

namespace tovra::app {

namespace {

// Never between the two halves of a surrogate pair.
qsizetype safeCut(const QString& text, qsizetype at) {
  // A cut at index `at` moves back by one when it would fall between a high and a low surrogate,
  // so the whole pair goes to the later piece.
  if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
    return at - 1;
  return at;
}

}  // namespace

QStringList splitIntoBlocksKorvel(const QString& text, qsizetype maxChars) {
  QStringList blocks;
  qsizetype start = 0;
  while (text.size() - start > maxChars) {
    const qsizetype limit = start + maxChars;
    // lastIndexOf searches backward from limit, so a newline at limit itself is found. For
    // maxChars 10 and "abc\n" followed by 20 letters, the block is "abc" and the next starts at
    // index 4.
    const qsizetype lineBreak = text.lastIndexOf(QLatin1Char('\n'), limit);
    if (lineBreak >= start) {
      blocks.append(text.mid(start, lineBreak - start));
      start = lineBreak + 1;
      continue;
    }
    // A block starts on a new line, so a cut reads best after a sentence.
    qsizetype cut = limit;
    qsizetype space = -1;
    // Walks back from limit looking for white space at i - 1. The first space found, the one
    // nearest the limit, is kept as a fallback. A space right after '.', '?' or '!' ends the
    // search, and the block keeps that space.
    for (qsizetype i = limit; i > start + 1; --i) {
      if (!text.at(i - 1).isSpace()) continue;
      if (space < 0) space = i;
      const QChar end = text.at(i - 2);
      if (end == QLatin1Char('.') || end == QLatin1Char('?') || end == QLatin1Char('!')) {
        cut = i;
        break;
      }
    }
    // With neither a sentence end nor a space, the cut stays at limit and falls inside a word.
    if (cut == limit && space > 0) cut = space;
    cut = safeCut(text, cut);
    if (cut <= start) cut = limit;  // a lone pair at the limit of one character
    blocks.append(text.mid(start, cut - start));
    start = cut;
  }
  // The rest is always appended, so the result is never empty.
  blocks.append(text.mid(start));
  return blocks;
}

QString shortenedKorvel(const QString& text, qsizetype maxChars) {
  if (text.size() <= maxChars) return text;
  // Keeps maxChars - 1 characters, or one fewer if that would split a surrogate pair, then adds
  // the ellipsis. For a limit of 10 the result is at most 10 characters.
  return text.left(safeCut(text, maxChars - 1)) + QChar(0x2026);
}

int TextPiecesModelKorvel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TextPiecesModelKorvel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case TextRole:
      return row.text;
    case KindRole:
      return row.kind;
    case TextFirstRole:
      return row.textFirst;
    case TextLastRole:
      return row.textLast;
    case RunFirstRole:
      return row.runFirst;
    case RunLastRole:
      return row.runLast;
    default:
      return {};
  }
}

QHash<int, QByteArray> TextPiecesModelKorvel::roleNames() const {
  return {{TextRole, "text"},         {KindRole, "kind"},         {TextFirstRole, "textFirst"},
          {TextLastRole, "textLast"}, {RunFirstRole, "runFirst"}, {RunLastRole, "runLast"}};
}

void TextPiecesModelKorvel::setTexts(const QList<Text>& texts) {
  QList<Row> rows;
  for (qsizetype t = 0; t < texts.size(); ++t) {
    const QStringList blocks = splitIntoBlocksKorvel(texts[t].text, kBlockCharsKorvel);
    // Run edges compare the kinds of neighbouring texts. For kinds 1, 1, 2: the first text starts
    // a run, the second ends it, and the third does both. Only a text's first and last blocks
    // carry these marks.
    const bool runFirst = t == 0 || texts[t - 1].kind != texts[t].kind;
    const bool runLast = t == texts.size() - 1 || texts[t + 1].kind != texts[t].kind;
    for (qsizetype b = 0; b < blocks.size(); ++b) {
      const bool first = b == 0;
      const bool last = b == blocks.size() - 1;
      rows.append({texts[t].kind, blocks[b], first, last, runFirst && first, runLast && last});
    }
  }
  // Rows are matched by position. With 5 old rows and 3 new, rows 3 and 4 are removed first, then
  // rows 0 to 2 are compared one at a time.
  const qsizetype kept = qMin(rows.size(), rows_.size());
  if (rows.size() < rows_.size()) {
    beginRemoveRows({}, int(kept), int(rows_.size() - 1));
    rows_.resize(kept);
    endRemoveRows();
  }
  for (qsizetype i = 0; i < kept; ++i) {
    if (rows_[i] == rows[i]) continue;
    rows_[i] = rows[i];
    emit dataChanged(index(int(i)), index(int(i)));
  }
  // The first kept rows already equal the new ones, so replacing the whole list inside the insert
  // signals only adds the tail.
  if (rows.size() > rows_.size()) {
    beginInsertRows({}, int(rows_.size()), int(rows.size() - 1));
    rows_ = std::move(rows);
    endInsertRows();
  }
}

}  // namespace tovra::app
