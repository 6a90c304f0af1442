// Pixels of the transcript screens on a real display (Xvfb), light and dark: the AI
// badge on its container colour, the divider of the wide layout's AI column, the AI
// header band's height, the chat bubbles in their roles' colours, the summary and the
// bubbles in their style's line spacing, the AI toggle's tooltip, long texts drawn
// block by block without a seam, and the delete and share questions in the shape every
// dialog has.
// The settled pictures are kept for review ($TOVRA_SCREENSHOT_DIR, else ./screenshots).

#include "transcript_screen_support.h"

#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "tests/app/features_korvel/dialog_pictures.h"
#include "tests/app/features_korvel/drawn_colours.h"

#include <QElapsedTimer>

namespace tovra::test {
namespace {

class TranscriptPixelsTest : public TranscriptScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TranscriptScreenTest::SetUp();
    app::ThemeKorvel::setForcedDark(GetParam());
  }
  void TearDown() override {
    TranscriptScreenTest::TearDown();
    app::ThemeKorvel::setForcedDark(std::nullopt);
  }
  QImage grabSettled(const QString& name) {
    return keptPicture(QStringLiteral("transcripts-%1-%2").arg(name, GetParam() ? "dark" : "light"));
  }
  static QColor role(const char* name) {
    return app::ThemeKorvel::instance()->targetColor(QString::fromLatin1(name));
  }
  QPoint at(QQuickItem* i, double fx, double fy) {
    return i->mapToScene(QPointF(i->width() * fx, i->height() * fy)).toPoint();
  }
  static bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }
  // The rows of the AI header band drawn in its fill, from its top down, and whether the
  // row below them is its border, in the picture.
  std::pair<int, bool> bandRows(const QImage& image) {
    QQuickItem* band = item("aiHeaderBand");
    const QPoint top = at(band, 0, 0) + QPoint(4, 0);
    int rows = 0;
    while (near(image.pixelColor(top + QPoint(0, rows)), role("surfaceContainerHighest"), 3)) ++rows;
    return {rows, near(image.pixelColor(top + QPoint(0, rows)), role("outlineVariant"), 3)};
  }
  // The distances between the lines of a selectable text as the picture shows them.
  std::vector<int> linePitches(const QImage& image, QQuickItem* text) {
    const QRect area =
        text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(), text->height()))
            .toAlignedRect();
    const std::vector<int> tops = inkLineTops(image, area, image.pixelColor(area.topLeft()));
    std::vector<int> pitches;
    for (size_t i = 1; i < tops.size(); ++i) pitches.push_back(tops[i] - tops[i - 1]);
    return pitches;
  }
  void restPointerOn(const QString& name) { ScreenFixtureBase::restPointerOn(item(name)); }
  // The text of the tooltip drawn in the window, once one shows for the pointer resting
  // on the item. Now and then the pointer moves by a pixel inside the item: on a display
  // shared with other windows the item may have lost the hover to one of them.
  QString shownTooltip(const QString& over) {
    QString shownText;
    QElapsedTimer sinceNudge;
    int nudges = 0;
    waitUntil(
        [&] {
          if (!sinceNudge.isValid() || sinceNudge.elapsed() > 1500) {
            const QPoint offset = ++nudges % 2 ? QPoint(1, 1) : QPoint(-1, -1);
            QTest::mouseMove(harness->window(), at(item(over), 0.5, 0.5) + offset);
            sinceNudge.start();
          }
          if (QQuickItem* tip = openedTooltip()) {
            for (QQuickItem* t : visualItems(tip)) {
              if (t->inherits("QQuickText") && shown(t)) shownText = t->property("text").toString();
            }
          }
          return !shownText.isEmpty();
        },
        kScreenWaitMs);
    return shownText;
  }
  void fillPanel() {
    service.server.enqueue(
        "POST", kSummarizePath,
        answers::success(
            {{"summaryKorvel",
              "- The release moves to Friday\n- QA signs off on Thursday\n"
              "- Marketing prepares the announcement"},
             {"actionItemsKorvel", QJsonArray{"- [ ] Tag the release candidate", "Book the launch call"}}}));
    click("generateSummaryButton");
    ASSERT_TRUE(waitShown("summaryCard"));
    ASSERT_TRUE(waitShown("actionItemsCard"));
  }
  void chat() {
    click("aiChatTab");
    service.server.enqueue("POST", kChatPath,
                           answers::success({{"responseKorvel",
                                              "The team agreed to ship on Friday after QA "
                                              "signs off on Thursday."}}));
    click("chatInput");
    harness->typeText("What were the main decisions made?");
    click("chatSendButton");
    ASSERT_TRUE(waitShown("assistantBubble"));
    ASSERT_TRUE(waitHidden("thinkingRow"));
  }
};

TEST_P(TranscriptPixelsTest, ListWithBadges) {
  transcripts.store(6);
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 6; }, kScreenWaitMs));
  const QImage image = grabSettled("list");
  QQuickItem* badge = findItem(row("t2"), "aiBadge");
  ASSERT_NE(badge, nullptr);
  const QColor fill = image.pixelColor(at(badge, 0.04, 0.5));
  EXPECT_TRUE(near(fill, role("primaryContainer"))) << qPrintable(fill.name());

  // The box behind a card being swiped is the error colour.
  QQuickItem* card = cardOf("t1");
  const QPoint from = at(card, 0.9, 0.5);
  QTest::mousePress(harness->window(), Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 6; ++i) QTest::mouseMove(harness->window(), from - QPoint(20 * i, 0), 10);
  const QImage swiping = grabSettled("list-swiping");
  const QColor behind =
      swiping.pixelColor(at(item("transcriptList"), 0.97, 0) + QPoint(-30, int(card->y() + 40)));
  QTest::mouseRelease(harness->window(), Qt::LeftButton, Qt::NoModifier, from - QPoint(120, 0));
  EXPECT_TRUE(near(behind, role("error"))) << qPrintable(behind.name());
}

TEST_P(TranscriptPixelsTest, DeleteAndShareQuestions) {
  transcripts.store(2);
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 2; }, kScreenWaitMs));
  // What a swipe towards the start asks.
  QMetaObject::invokeMethod(row("t2"), "askToDelete");
  ASSERT_TRUE(waitShown("deleteDialogConfirm"));
  expectDialogShape(grabSettled("delete-question"),
                    {"delete", item("deleteDialogConfirm"), item("deleteDialogConfirm"), true, std::nullopt},
                    role("surfaceContainerHigh"));
  click("deleteDialogCancel");
  ASSERT_TRUE(waitHidden("deleteDialogConfirm"));

  openDetail("We reviewed the release plan.", "Release planning");
  click("shareTranscriptButton");
  ASSERT_TRUE(waitShown("shareDialogCopy"));
  expectDialogShape(grabSettled("share-question"),
                    {"share", item("shareDialogCopy"), item("shareDialogCopy"), true, std::nullopt},
                    role("surfaceContainerHigh"));
}

TEST_P(TranscriptPixelsTest, DetailNarrow) {
  windowSize = QSize(760, 780);
  startSignedIn();
  openDetail(
      "We reviewed the release plan. The release moves to Friday so that QA can finish the regression run "
      "on Thursday. Marketing will prepare the announcement and the support team gets the notes a day early.",
      "Release planning");
  grabSettled("detail-narrow");
  click("quickSummarize");
  ASSERT_TRUE(waitShown("aiPanel"));
  fillPanel();
  const QImage image = grabSettled("detail-narrow-ai");
  // 16 of padding around a row as tall as its "Back to Transcript" button, then the
  // 1 px border.
  const auto [rows, border] = bandRows(image);
  EXPECT_EQ(rows, 16 + int(item("backToTranscriptButton")->height()) + 16);
  EXPECT_TRUE(border);
}

// The AI toggle's tooltip says what the next press does, also after the panel has been
// shown and hidden again: its text is the one drawn.
TEST_P(TranscriptPixelsTest, TheAiTogglesTooltipFollowsThePanel) {
  windowSize = QSize(760, 780);
  startSignedIn();
  openDetail("We reviewed the release plan.", "Release planning");
  // The pointer stays on the toggle through the presses, as a user's does.
  restPointerOn("aiToggleButton");
  click("aiToggleButton");
  ASSERT_TRUE(waitShown("aiPanel"));
  EXPECT_EQ(shownTooltip("aiToggleButton").toStdString(), "Hide AI");
  click("aiToggleButton");
  ASSERT_TRUE(waitShown("transcriptFullText"));
  EXPECT_EQ(shownTooltip("aiToggleButton").toStdString(), "AI Features");
  grabSettled("detail-narrow-toggle-tooltip");
  click("aiToggleButton");
  ASSERT_TRUE(waitShown("aiPanel"));
  EXPECT_EQ(shownTooltip("aiToggleButton").toStdString(), "Hide AI");
}

// The summary and the chat bubbles space their lines as the body-medium style does:
// 20 px apart.
TEST_P(TranscriptPixelsTest, SummaryAndBubblesStandTheirStylesSpacingApart) {
  startSignedIn();
  openDetail("We reviewed the release plan.", "Release planning");
  ASSERT_TRUE(waitShown("aiPanel"));
  service.server.enqueue("POST", kSummarizePath,
                         answers::success({{"summaryKorvel", "mom nun mom\nmom nun mom\nmom nun mom"},
                                           {"actionItemsKorvel", QJsonArray{}}}));
  click("generateSummaryButton");
  ASSERT_TRUE(waitShown("summaryText"));
  const QImage summary = grabSettled("detail-wide-summary-lines");
  EXPECT_EQ(linePitches(summary, item("summaryText")), (std::vector<int>{20, 20}));

  click("aiChatTab");
  service.server.enqueue("POST", kChatPath,
                         answers::success({{"responseKorvel", "mom nun mom\nmom nun mom"}}));
  click("chatInput");
  harness->typeText("nun");
  click("chatSendButton");
  ASSERT_TRUE(waitShown("assistantBubble"));
  ASSERT_TRUE(waitHidden("thinkingRow"));
  const QImage chatImage = grabSettled("detail-wide-chat-lines");
  EXPECT_EQ(linePitches(chatImage, findItem(item("assistantBubble"), "bubbleText")), (std::vector<int>{20}));
}

TEST_P(TranscriptPixelsTest, DetailWideWithSummaryAndChat) {
  startSignedIn();
  openDetail(
      "We reviewed the release plan. The release moves to Friday so that QA can finish the regression run "
      "on Thursday.",
      "Release planning");
  ASSERT_TRUE(waitShown("aiPanel"));
  fillPanel();
  const QImage summary = grabSettled("detail-wide-summary");
  // 16 of padding around the icon and the title, then the 1 px border.
  const auto [rows, border] = bandRows(summary);
  EXPECT_EQ(rows, 56);
  EXPECT_TRUE(border);
  QQuickItem* column = item("aiColumn");
  const QPoint divider = at(column, 0, 0.5) - QPoint(1, 0);
  EXPECT_TRUE(near(summary.pixelColor(divider), role("outlineVariant")))
      << qPrintable(summary.pixelColor(divider).name());

  chat();
  const QImage chatImage = grabSettled("detail-wide-chat");
  QQuickItem* user = item("userBubble");
  QQuickItem* assistant = item("assistantBubble");
  EXPECT_TRUE(near(chatImage.pixelColor(at(user, 0.5, 0.05)), role("primaryContainer")));
  EXPECT_TRUE(near(chatImage.pixelColor(at(assistant, 0.5, 0.05)), role("surfaceContainerHighest")));
  // The user's short bubble hugs the right edge of the panel, the assistant's the left.
  EXPECT_GT(at(user, 0, 0).x(), at(assistant, 0, 0).x() + 50);
  EXPECT_EQ(at(user, 1, 0).x(), at(assistant, 1, 0).x());
}

// Long texts come in blocks, each drawing its slice of the card or bubble around it:
// down the edge of a long summary card and a long answer the colour runs on unbroken.
TEST_P(TranscriptPixelsTest, LongTextsRunOnAcrossTheirBlocks) {
  QString paragraph;
  for (int i = 0; paragraph.size() < 30000; ++i)
    paragraph += QStringLiteral("Point %1 of the quarterly review was discussed at length. ").arg(i);
  QJsonObject entry = storedEntry(1);
  entry.insert("titleKorvel", paragraph);
  entry.insert("previewKorvel", paragraph);
  transcripts.storeEntries({entry, storedEntry(2)});
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 2; }, kScreenWaitMs));
  grabSettled("list-long");
  goBackToHome();

  openDetail(paragraph, paragraph);
  service.server.enqueue("POST", kSummarizePath,
                         answers::success({{"summaryKorvel", paragraph},
                                           {"actionItemsKorvel", QJsonArray{"- [ ] Send the notes"}}}));
  click("generateSummaryButton");
  ASSERT_TRUE(waitShown("summaryCard"));
  const QImage summary = grabSettled("detail-wide-long-summary");
  QQuickItem* tab = item("aiSummaryTab");
  const QPoint cardEdge = at(tab, 0, 0.95) + QPoint(16 + 6, 0);
  EXPECT_TRUE(near(summary.pixelColor(cardEdge), role("surfaceContainerLow")))
      << qPrintable(summary.pixelColor(cardEdge).name());

  service.server.enqueue("POST", kChatPath, answers::success({{"responseKorvel", paragraph}}));
  click("aiChatTab");
  click("chatInput");
  harness->typeText("Summarise the review");
  click("chatSendButton");
  ASSERT_TRUE(waitShown("assistantBubble"));
  ASSERT_TRUE(waitHidden("thinkingRow"));
  QQuickItem* list = item("chatList");
  QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 1), Q_ARG(int, 1));
  const QImage chat = grabSettled("detail-wide-long-chat");
  const QPoint bubbleEdge = at(list, 0, 0.5) + QPoint(16 + 6, 0);
  EXPECT_TRUE(near(chat.pixelColor(bubbleEdge), role("surfaceContainerHighest")))
      << qPrintable(chat.pixelColor(bubbleEdge).name());

  resize(760);
  click("aiToggleButton");
  click("aiToggleButton");
  ASSERT_TRUE(waitShown("transcriptFullText"));
  grabSettled("detail-narrow-long");
}

INSTANTIATE_TEST_SUITE_P(Themes, TranscriptPixelsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
}  // namespace tovra::test
