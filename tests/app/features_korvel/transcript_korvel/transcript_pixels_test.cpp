// Pixels of the transcript screens on a real display (Xvfb), light and dark: the AI
// badge on its container colour, the divider of the wide layout's AI column, the chat
// bubbles in their roles' colours, long texts drawn block by block without a seam, and
// the delete and share questions in the shape every dialog has.
// The settled pictures are kept for review ($TOVRA_SCREENSHOT_DIR, else ./screenshots).

#include "transcript_screen_support.h"

#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "tests/app/features_korvel/dialog_pictures.h"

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
  grabSettled("detail-narrow-ai");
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
