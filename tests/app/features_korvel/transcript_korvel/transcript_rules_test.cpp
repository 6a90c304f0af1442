// The texts the transcript screens make from data: ages and durations, the action-item
// marker, the list model following the list state row by row, and long texts cut into
// blocks a view can lay out one at a time.

#include "app/features_korvel/transcript_korvel/ai_panel_controller_korvel.h"
#include "app/features_korvel/transcript_korvel/line_spacing_korvel.h"
#include "app/features_korvel/transcript_korvel/text_pieces_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_formats_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_list_model_korvel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace tovra::test {
namespace {

using app::_formatDateKorvel;
using app::_formatHoursMinutesKorvel;
using app::TranscriptSummaryKorvel;

// The minutes are cut, not rounded, and hours never roll over into days: 3661 s is 1 h, 1 min and
// a dropped second, so "1h 1m", and 90000 s stays "25h 0m". Below a full hour only minutes show.
TEST(TranscriptFormats, DurationInHoursAndMinutes) {
  const std::vector<std::pair<qint64, QString>> cases = {
      {0, "0m"},       {1, "0m"},       {59, "0m"},       {60, "1m"},        {3599, "59m"},
      {3600, "1h 0m"}, {3661, "1h 1m"}, {7199, "1h 59m"}, {90000, "25h 0m"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(_formatHoursMinutesKorvel(seconds), text) << seconds;
}

TEST(TranscriptFormats, AgeFromMinutesToTheDate) {
  // A fixed "now" makes every age depend only on the offset in each case, never on the wall clock.
  const QDateTime now(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);
  struct Case {
    qint64 secondsAgo;
    QString text;
  };
  // Each unit starts at its exact threshold: 60 s gives minutes, 3600 s hours, 24 h "Yesterday",
  // 48 h days, and 7 days the M/D/YYYY date. Times ahead of now give negative counts, cut towards
  // zero, so -30 s still reads "0 min ago".
  const std::vector<Case> cases = {
      {0, "0 min ago"},
      {59, "0 min ago"},
      {60, "1 min ago"},
      {3599, "59 min ago"},
      {3600, "1 hours ago"},
      {23 * 3600 + 3599, "23 hours ago"},
      {24 * 3600, "Yesterday"},
      {48 * 3600 - 1, "Yesterday"},
      {48 * 3600, "2 days ago"},
      {7 * 86400 - 1, "6 days ago"},
      {7 * 86400, "3/13/2025"},
      {13 * 86400 + 12 * 3600, "3/7/2025"},
      // Ahead of now (a clock that runs ahead): negative counts.
      {-30, "0 min ago"},
      {-60, "-1 min ago"},
      {-2 * 3600, "-2 hours ago"},
      {-86400, "-1 days ago"},
      {-30 * 86400, "-30 days ago"},
  };
  for (const Case& c : cases) {
    // addSecs with the negated offset puts the creation time before now. For example, 13 days and
    // 12 hours before noon on 20 March is midnight on 7 March, which reads "3/7/2025".
    EXPECT_EQ(_formatDateKorvel(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
  }
}

TEST(TranscriptFormats, TheDateIsTheOneOfTheCreationTimesZone) {
  // 23:30 UTC on 1 March is already 2 March in UTC+2; the entry keeps the zone it came with.
  const QDateTime createdUtc(QDate(2025, 3, 1), QTime(23, 30), Qt::UTC);
  // Ten days on is well past the seven-day limit, so each call below shows a date rather than an
  // age.
  const QDateTime now = createdUtc.addDays(10);
  EXPECT_EQ(_formatDateKorvel(createdUtc, now), "3/1/2025");
  // Same instant, but at UTC+2 it is 01:30 on 2 March, so the date shown follows the offset the
  // value carries.
  EXPECT_EQ(_formatDateKorvel(createdUtc.toOffsetFromUtc(2 * 3600), now), "3/2/2025");
  // Crossing a year shows the earlier year in full, with no leading zeros on month or day.
  EXPECT_EQ(_formatDateKorvel(QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC), now), "12/31/2024");
}

TEST(ActionItems, OnlyOneLeadingUntickedMarkerGoes) {
  // Only an unticked marker with its trailing space, at the very start, is taken off, and only
  // once. Ticked, indented, mid-text and unspaced markers stay as they are, and an empty item
  // stays empty.
  const std::vector<std::pair<QString, QString>> cases = {
      {"- [ ] Send the notes", "Send the notes"},
      {"- [x] Done already", "- [x] Done already"},
      {"Ask - [ ] Bob", "Ask - [ ] Bob"},
      {"- [ ] - [ ] Twice", "- [ ] Twice"},
      {" - [ ] Indented", " - [ ] Indented"},
      {"- [ ]No space", "- [ ]No space"},
      {"Plain", "Plain"},
      {"", ""},
  };
  for (const auto& [item, shown] : cases)
    EXPECT_EQ(app::AiPanelControllerKorvel::withoutCheckBoxKorvel(item), shown);
}

// Builds a row with id "tN" and a fixed creation time, so rows differ only in id, title and the
// sixth argument.
TranscriptSummaryKorvel entry(int n) {
  return TranscriptSummaryKorvel(QStringLiteral("t%1").arg(n), QStringLiteral("Title %1").arg(n), "p",
                                 QDateTime(QDate(2025, 3, 7), QTime(10, 0), Qt::UTC), 0, n, false);
}
QList<TranscriptSummaryKorvel> entries(std::initializer_list<int> ns) {
  QList<TranscriptSummaryKorvel> out;
  for (int n : ns) out.append(entry(n));
  return out;
}

// sync compares the new list with the rows it holds. Rows added at the end are inserted, rows gone
// from an otherwise unchanged order are removed, and any other change resets the model.
TEST(TranscriptListModel, PagesInsertDeletionsRemoveAndEverythingElseResets) {
  app::TranscriptListModelKorvel model;
  // Fatal mode aborts the test as soon as any signal or row count breaks the item-model contract.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  model.sync(entries({1, 2, 3}));
  model.sync(entries({1, 2, 3, 4, 5}));
  // Two inserts: the first sync fills the empty model, the second appends t4 and t5.
  EXPECT_EQ(inserted.size(), 2);
  EXPECT_EQ(inserted.last().at(1).toInt(), 3);
  // The signal's arguments are parent, first and last, so rows 3 through 4 are the ones added.
  EXPECT_EQ(inserted.last().at(2).toInt(), 4);

  model.sync(entries({1, 3, 5}));
  // Dropping t2 and t4 sends one removal each. Since t1, t3 and t5 keep their order, no reset
  // follows.
  EXPECT_EQ(removed.size(), 2);
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(1).data(app::TranscriptListModelKorvel::EntryIdRole).toString(), "t3");

  model.sync({});
  // Emptying the model is counted as a reset, not as a removal.
  EXPECT_EQ(reset.size(), 1);
  model.sync(entries({7, 8}));
  model.sync(entries({8, 7}));
  // Swapping the two rows is neither an append nor a removal, so it resets.
  EXPECT_EQ(reset.size(), 2);
  EXPECT_EQ(model.index(0).data(app::TranscriptListModelKorvel::EntryIdRole).toString(), "t8");
}

TEST(TranscriptListModel, RowsCarryTheCardTexts) {
  app::TranscriptListModelKorvel model;
  // The clock is three hours after the creation time, so the age text reads "3 hours ago".
  model.setClock([] { return QDateTime(QDate(2025, 3, 7), QTime(13, 0), Qt::UTC); });
  model.sync({TranscriptSummaryKorvel("a", "Budget \"Q3\"", "Numbers",
                                      QDateTime(QDate(2025, 3, 7), QTime(10, 0), Qt::UTC), 3661, 0, true)});
  const QModelIndex row = model.index(0);
  using M = app::TranscriptListModelKorvel;
  EXPECT_EQ(row.data(M::DateTextRole).toString(), "3 hours ago");
  EXPECT_EQ(row.data(M::DurationTextRole).toString(), "1h 1m");
  EXPECT_TRUE(row.data(M::ShowDurationRole).toBool());
  EXPECT_EQ(row.data(M::WordsTextRole).toString(), "0 words");
  // The title's own quotes are put into the question as they are, with no escaping.
  EXPECT_EQ(row.data(M::DeleteQuestionRole).toString(), "Delete \"Budget \"Q3\"\"?");
  EXPECT_FALSE(row.data(M::DeletingRole).toBool());
  model.setDeleting("a", true);
  EXPECT_TRUE(row.data(M::DeletingRole).toBool());
}

// Both texts are one character repeated a million times, so cuts can only fall by length. The card
// roles must come back shortened, and the full roles must come back whole.
TEST(TranscriptListModel, CardsGetTheStartOfLongTextsAndTheDetailTheWhole) {
  const QString title(1000 * 1000, QLatin1Char('T'));
  const QString preview(1000 * 1000, QLatin1Char('p'));
  app::TranscriptListModelKorvel model;
  model.sync({TranscriptSummaryKorvel("a", title, preview, QDateTime::currentDateTime(), 0, 0, false)});
  const QModelIndex row = model.index(0);
  using M = app::TranscriptListModelKorvel;
  struct Case {
    const char* name;
    int role;
    qsizetype maxSize;
    QString whole;
  };
  for (const Case& c : {Case{"card title", M::TitleRole, app::kShownTitleCharsKorvel, title},
                        Case{"card preview", M::PreviewRole, app::kShownPreviewCharsKorvel, preview},
                        Case{"delete question", M::DeleteQuestionRole, app::kShownTitleCharsKorvel + 16, {}},
                        Case{"detail title", M::FullTitleRole, title.size(), title},
                        Case{"detail text", M::FullPreviewRole, preview.size(), preview}}) {
    SCOPED_TRACE(c.name);
    const QString shown = row.data(c.role).toString();
    EXPECT_LE(shown.size(), c.maxSize);
    // A limit equal to the whole text's length demands the exact text. A smaller limit demands a
    // prefix ending in an ellipsis (U+2026).
    if (!c.whole.isEmpty() && c.maxSize == c.whole.size()) {
      EXPECT_EQ(shown, c.whole);
    } else if (!c.whole.isEmpty()) {
      EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
      EXPECT_TRUE(c.whole.startsWith(shown.chopped(1)));
    }
  }
}

// A cut is sought first at the last line break within the limit, then after a sentence end, then
// after a space, and only then anywhere. A cut never falls between the two halves of a surrogate
// pair.
TEST(TextBlocks, LongTextsSplitAtLineBreaksThenSpacesNeverInsideACharacter) {
  const QString smile = QString::fromUcs4(U"\U0001F600");
  struct Case {
    const char* name;
    QString text;
    qsizetype maxChars;
    QStringList blocks;
  };
  // In "ab\ncd\nefgh" with limit 6, the last break within reach is at index 5. That break is
  // dropped, giving "ab\ncd" and "efgh". With "ab\n\ncd" and limit 3, the break at index 3 ends
  // the block and "ab\n" keeps the first break.
  const std::vector<Case> cases = {
      {"empty text is one empty block", "", 5, {""}},
      {"short text stays whole", "one\ntwo", 10, {"one\ntwo"}},
      {"exactly the limit stays whole", "abcde", 5, {"abcde"}},
      {"cut at the last line break", "ab\ncd\nefgh", 6, {"ab\ncd", "efgh"}},
      {"a break at the limit ends the block", "ab\n\ncd", 3, {"ab\n", "cd"}},
      {"no break: after the last sentence", "One. Two three four", 12, {"One. ", "Two three ", "four"}},
      {"no sentence: after the last space", "aa bb cc", 6, {"aa bb ", "cc"}},
      {"no space: anywhere", "abcdefg", 3, {"abc", "def", "g"}},
      {"not between a surrogate pair", "ab" + smile + "c", 3, {"ab", smile + "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::splitIntoBlocksKorvel(c.text, c.maxChars), c.blocks);
  }
}

TEST(TextBlocks, AMegabyteOfProseComesBackWholeInBoundedBlocks) {
  QString text;
  for (int i = 0; text.size() < 1000 * 1000; ++i)
    text += QStringLiteral("Sentence %1 of a long meeting%2").arg(i).arg(i % 40 == 39 ? "\n" : " ");
  const qsizetype max = app::TextPiecesModelKorvel::kBlockCharsKorvel;
  const QStringList blocks = app::splitIntoBlocksKorvel(text, max);
  // Cuts land short of the limit, so there are more blocks than an even division would give.
  EXPECT_GT(blocks.size(), text.size() / max);
  QString joined;
  for (const QString& block : blocks) {
    EXPECT_LE(block.size(), max);
    // A block cut at a line break left the break out: the next block starts a new line.
    if (!joined.isEmpty() && text.at(joined.size()) == QLatin1Char('\n')) joined += QLatin1Char('\n');
    joined += block;
  }
  EXPECT_EQ(joined, text);
}

// A text longer than a block spans several rows. The text flags mark its first and last block, and
// the run flags mark the first and last row of neighbouring texts of one kind.
TEST(TextBlocks, RowsMarkTheStartAndEndOfEachTextAndRun) {
  app::TextPiecesModelKorvel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  // The x's have no break or space, so they fill exactly one block and "yz" spills into a second.
  const QString longText = QString(app::TextPiecesModelKorvel::kBlockCharsKorvel, 'x') + "yz";
  model.setTexts({{0, "summary"}, {1, "item one"}, {1, longText}});
  using M = app::TextPiecesModelKorvel;
  struct Row {
    int kind;
    QString text;
    bool textFirst, textLast, runFirst, runLast;
  };
  const std::vector<Row> expected = {
      {0, "summary", true, true, true, true},
      {1, "item one", true, true, true, false},
      {1, QString(app::TextPiecesModelKorvel::kBlockCharsKorvel, 'x'), true, false, false, false},
      {1, "yz", false, true, false, true},
  };
  ASSERT_EQ(model.rowCount(), int(expected.size()));
  for (int i = 0; i < model.rowCount(); ++i) {
    SCOPED_TRACE(i);
    const QModelIndex row = model.index(i);
    EXPECT_EQ(row.data(M::KindRole).toInt(), expected[i].kind);
    EXPECT_EQ(row.data(M::TextRole).toString(), expected[i].text);
    EXPECT_EQ(row.data(M::TextFirstRole).toBool(), expected[i].textFirst);
    EXPECT_EQ(row.data(M::TextLastRole).toBool(), expected[i].textLast);
    EXPECT_EQ(row.data(M::RunFirstRole).toBool(), expected[i].runFirst);
    EXPECT_EQ(row.data(M::RunLastRole).toBool(), expected[i].runLast);
  }

  // A text added at the end inserts its rows; the rows before it stay.
  model.setTexts({{0, "summary"}, {1, "item one"}, {1, longText}, {0, "more"}});
  // The first setTexts into an empty model was one insert, and appending "more" is the second,
  // with no reset.
  EXPECT_EQ(inserted.size(), 2);
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(model.rowCount(), 5);
  model.setTexts({});
  EXPECT_EQ(model.rowCount(), 0);
}

// The line height is the factor times the pixel size. For example, 1.6 × 14 gives 22.4, and a zero
// in either gives zero.
TEST(LineSpacing, LinesStandTheFactorTimesThePixelSizeApart) {
  struct Case {
    double factor;
    double pixelSize;
    double lineHeight;
  };
  for (const Case& c :
       {Case{1.6, 16, 25.6}, Case{1.6, 14, 22.4}, Case{1, 16, 16}, Case{0, 16, 0}, Case{1.6, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.factor << " x " << c.pixelSize);
    EXPECT_DOUBLE_EQ(app::LineSpacingKorvel::lineHeightFor(c.factor, c.pixelSize), c.lineHeight);
  }
}

// Without a factor the lines keep the distance of the text's style, as its plain texts
// do; a factor wins over the style.
TEST(LineSpacing, WithoutAFactorLinesStandTheStylesLineHeightApart) {
  struct Case {
    double factor;
    double pixelSize;
    double styleLineHeight;
    double lineHeight;
  };
  // A factor of 0 takes the style's height, so 14 px text gets 20. The factor 1.6 overrides a
  // style height of 24 with 25.6. With no factor and no style height, the result is 0.
  for (const Case& c :
       {Case{0, 14, 20, 20}, Case{0, 16, 24, 24}, Case{1.6, 16, 24, 25.6}, Case{0, 16, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.factor << " x " << c.pixelSize << ", style " << c.styleLineHeight);
    EXPECT_DOUBLE_EQ(app::LineSpacingKorvel::lineHeightFor(c.factor, c.pixelSize, c.styleLineHeight),
                     c.lineHeight);
  }
}

}  // namespace
}  // namespace tovra::test
