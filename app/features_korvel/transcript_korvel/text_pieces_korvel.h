#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

namespace tovra::app {

// A text cut into blocks of at most `maxChars` characters, so that a view lays out only
// the blocks it shows: a text of a megabyte in one piece holds the window for seconds.
// Blocks end at line breaks where they can (the break itself is left out, as a new block
// starts a new line anyway), else after the last sentence, else after the last white
// space, else anywhere but inside a surrogate pair. An empty text is one empty block.
QStringList splitIntoBlocksKorvel(const QString& text, qsizetype maxChars);

// At most `maxChars` characters of `text` for a place that shows only its start (a card's
// two lines, a title on one line): longer texts end with an ellipsis.
QString shortenedKorvel(const QString& text, qsizetype maxChars);

// How much of a text the places that show only its start keep: a card's title on one
// line and its preview on two lines at the widest window, and a failure message.
inline constexpr qsizetype kShownTitleCharsKorvel = 200;
inline constexpr qsizetype kShownPreviewCharsKorvel = 500;
inline constexpr qsizetype kShownMessageCharsKorvel = 1000;

// Texts of a few kinds (a summary and its action items, the turns of a chat, one
// transcript) as rows of blocks, so that a list view lays out only the blocks it shows.
// Each row knows whether it starts or ends its text and the run of texts of its kind,
// which is what a view needs to draw one text's box, or one card, around its rows.
class TextPiecesModelKorvel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller of the texts it shows")

 public:
  // Large enough that ordinary paragraphs stay one block, small enough to lay out at once.
  static constexpr qsizetype kBlockCharsKorvel = 4000;

  struct Text {
    int kind = 0;
    QString text;
  };

  enum Role { TextRole = Qt::UserRole + 1, KindRole, TextFirstRole, TextLastRole, RunFirstRole, RunLastRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Rows that stay the same keep their delegates: a chat turn added inserts rows, and
  // the view does not jump back to the top.
  void setTexts(const QList<Text>& texts);

 private:
  struct Row {
    int kind = 0;
    QString text;
    bool textFirst = false;
    bool textLast = false;
    bool runFirst = false;
    bool runLast = false;
    bool operator==(const Row&) const = default;
  };
  QList<Row> rows_;
};

}  // namespace tovra::app
