// The transcript list, the detail screen and the AI panel in the real window
// (offscreen), driven by real mouse and key events against the loopback service.

#include "tests/support/qml_warnings.h"
#include "tests/support/qt_printers.h"
#include "transcript_screen_support.h"

#include <QClipboard>

namespace tovra::test {
namespace {

using TranscriptListScreenTest = TranscriptScreenTest;

// The fixture stores no transcripts, so the first opening gets an empty page from the service's
// handler and shows the empty state before any failure is scripted.
TEST_F(TranscriptListScreenTest, EmptyThenAFailedLoadThenTryAgain) {
  startSignedIn();
  openList();
  ASSERT_TRUE(waitShown("transcriptListEmpty"));
  EXPECT_NE(harness->findText("No transcripts yet"), nullptr);
  EXPECT_NE(harness->findText("Start recording to create your first transcript"), nullptr);

  goBackToHome();
  // Enqueued only after going home, so the 503 answers just the second opening's list request;
  // later requests fall back to the handler again.
  service.server.enqueue("GET", kTranscriptsPath, answers::failure(503, "Service down"));
  openList();
  ASSERT_TRUE(waitShown("transcriptListError"));
  EXPECT_EQ(text("transcriptListErrorText"), "Service down");
  EXPECT_FALSE(isShown("transcriptListEmpty"));

  // Stored before the press, so the retried request is answered by the handler with entries t1 to
  // t3.
  transcripts.store(3);
  click("transcriptListTryAgain");
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 3; }, kScreenWaitMs));
  EXPECT_FALSE(isShown("transcriptListError"));
  // Three list requests, each from the first page: the first opening, the failed one and the
  // retry.
  EXPECT_EQ(transcripts.listOffsets(), (QList<qint64>{0, 0, 0}));
}

TEST_F(TranscriptListScreenTest, CardsShowTheirFactsAndOpenTheDetailScreen) {
  // An entry with no duration, word count or summary flag, whose title is far wider than the card
  // at the fixture's 1100-pixel window.
  QJsonObject bare{{"id", "bare"},
                   {"title",
                    "A title far too long to fit on one line of the card, so it is cut "
                    "with an ellipsis at its end rather than wrapped onto a second line, however wide the "
                    "window is, because a card shows one line of its title and no more"},
                   {"created_at", "2025-03-07T10:00:00Z"}};
  transcripts.storeEntries({storedEntry(2), bare});
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 2; }, kScreenWaitMs));

  // storedEntry(2) gives 120 seconds, shown as "2m", a word count of 20 and a summary flag because
  // 2 is even.
  QQuickItem* withSummary = row("t2");
  ASSERT_NE(withSummary, nullptr);
  EXPECT_TRUE(shown(findItem(withSummary, "aiBadge")));
  EXPECT_EQ(findItem(withSummary, "transcriptCardDuration")->property("text").toString(), "2m");
  EXPECT_EQ(findItem(withSummary, "transcriptCardWords")->property("text").toString(), "20 words");
  // The stored date 2025-03-07 is shown as month/day/year.
  EXPECT_EQ(findItem(withSummary, "transcriptCardDate")->property("text").toString(), "3/7/2025");

  QQuickItem* plain = row("bare");
  // With no summary flag and no duration the badge and the duration are hidden, while the word
  // count falls back to zero.
  EXPECT_FALSE(shown(findItem(plain, "aiBadge")));
  EXPECT_FALSE(shown(findItem(plain, "transcriptCardDuration")));
  EXPECT_EQ(findItem(plain, "transcriptCardWords")->property("text").toString(), "0 words");
  QQuickItem* title = findItem(plain, "transcriptCardTitle");
  // Truncated with a single line means the title was cut with an ellipsis rather than wrapped.
  EXPECT_TRUE(title->property("truncated").toBool());
  EXPECT_EQ(title->property("lineCount").toInt(), 1);

  harness->click(cardOf("t2"));
  // Depth 3: the home page, the list and the detail page pushed on top.
  ASSERT_TRUE(waitForPage("transcriptDetailScreen", 3));
  QQuickItem* page = harness->currentPage();
  // The detail screen receives the entry's preview as its text and the entry's title as its title.
  EXPECT_EQ(page->property("transcriptTextKorvel").toString(), "Preview of transcript 2");
  EXPECT_EQ(page->property("titleKorvel").toString(), "Transcript 2");
}

TEST_F(TranscriptListScreenTest, PagesAppendWithTheLoadingRowAtTheEnd) {
  // 45 entries with pages of 20 give requests at offsets 0, 20 and 40, the last answered with 5
  // entries.
  transcripts.store(45);
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 20; }, kScreenWaitMs));
  QQuickItem* list = item("transcriptList");

  // The gate holds the second page's answer at the service until open(), so the loading row and
  // the request count can be checked while it is pending.
  auto gate = std::make_shared<LoopbackGate>();
  QJsonArray second;
  for (int n = 21; n <= 40; ++n) second.append(storedEntry(n));
  service.server.enqueue("GET", kTranscriptsPath,
                         answers::success({{"transcriptsKorvel", second}}).heldBy(gate));
  // Reaching the end of the list asks for the next page and shows the loading row.
  QMetaObject::invokeMethod(list, "positionViewAtEnd");
  ASSERT_TRUE(waitShown("transcriptListLoadingRow"));
  // Kept to check that appending the page does not move the view back to the top.
  const double scrolled = list->property("contentY").toDouble();
  QMetaObject::invokeMethod(list, "positionViewAtEnd");
  // The list is at rest at its end with the second page's request held at the service.
  // (The loading row sits in the view's bottom margin, so the view is watched, not the row.)
  double lastY = -1;
  // Counts successive polls in which contentY stayed the same and the view was not moving; three
  // in a row count as at rest.
  int still = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        const double y = list->property("contentY").toDouble();
        still = (y == lastY && !list->property("moving").toBool()) ? still + 1 : 0;
        lastY = y;
        return still >= 3;
      },
      kScreenWaitMs));
  // Flushing posted work after the second request arrived makes sure no further request is on its
  // way, so exactly two offsets are expected.
  ASSERT_TRUE(waitUntil([&] { return transcripts.listOffsets().size() >= 2; }, kScreenWaitMs));
  ASSERT_TRUE(waitForPostedWork());
  EXPECT_EQ(transcripts.listOffsets(), (QList<qint64>{0, 20}));

  // Releases the held answer to the second page.
  gate->open();
  // A list still at its end may ask for the third page at once: at least the second.
  ASSERT_TRUE(waitUntil([&] { return rowCount() >= 40; }, kScreenWaitMs))
      << "rows " << rowCount() << ", requests " << service.server.requestCount() << ", answered "
      << service.server.answeredCount() << ", offsets " << transcripts.listOffsets().size();
  EXPECT_TRUE(waitHidden("transcriptListLoadingRow"));
  // The appended page did not move the view back to the top.
  EXPECT_GE(list->property("contentY").toDouble(), scrolled - 1);

  // Whether the third page was asked for at once or by this scroll, exactly one request at offset
  // 40 is expected, which the handler answers with the last 5 entries.
  QMetaObject::invokeMethod(list, "positionViewAtEnd");
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 45; }, kScreenWaitMs));
  EXPECT_EQ(transcripts.listOffsets(), (QList<qint64>{0, 20, 40}));
}

TEST_F(TranscriptListScreenTest, SwipeAsksAndOnlyTheServicesYesRemovesTheCard) {
  transcripts.store(3);
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 3; }, kScreenWaitMs));

  // Towards the end does nothing.
  swipe("t2", -0.6);
  // cardAtRest expects the card's x back at 16, within half a pixel.
  ASSERT_TRUE(cardAtRest("t2"));
  EXPECT_FALSE(isShown("deleteDialogConfirm"));

  swipe("t2", 0.6);
  ASSERT_TRUE(waitShown("deleteDialogConfirm"));
  // The question quotes the transcript's title.
  EXPECT_NE(harness->findText("Delete \"Transcript 2\"?"), nullptr);
  EXPECT_NE(harness->findText("Delete Transcript"), nullptr);
  click("deleteDialogCancel");
  ASSERT_TRUE(waitHidden("deleteDialogConfirm"));
  EXPECT_TRUE(cardAtRest("t2"));
  EXPECT_EQ(rowCount(), 3);

  // Escape answers no as well.
  swipe("t2", 0.6);
  ASSERT_TRUE(waitShown("deleteDialogConfirm"));
  harness->pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitHidden("deleteDialogConfirm"));
  EXPECT_TRUE(cardAtRest("t2"));
  // No DELETE request reached the service after either Cancel or Escape.
  EXPECT_EQ(service.count(kTranscriptsPath + "/t2"), 0);

  auto gate = std::make_shared<LoopbackGate>();
  // Held by the gate, so the state between the confirmation and the service's answer can be
  // checked.
  service.server.enqueue("DELETE", kTranscriptsPath + "/t2", answers::success().heldBy(gate));
  swipe("t2", 0.6);
  ASSERT_TRUE(waitShown("deleteDialogConfirm"));
  click("deleteDialogConfirm");
  // The DELETE request has reached the service, but its answer is still held.
  ASSERT_TRUE(waitUntil([&] { return service.count(kTranscriptsPath + "/t2") == 1; }, kScreenWaitMs));
  // Away while the service decides, but still a row.
  ASSERT_TRUE(waitForPostedWork());
  // Until the service answers, the row stays in the list with its card moved to the left.
  EXPECT_EQ(rowCount(), 3);
  EXPECT_LT(cardOf("t2")->x(), 0);
  gate->open();
  // The success answer removes the row; the row lookup then fails once its delegate is gone.
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 2; }, kScreenWaitMs));
  EXPECT_TRUE(waitUntil([&] { return row("t2") == nullptr; }, kScreenWaitMs));
}

TEST_F(TranscriptListScreenTest, ARefusedDeletionBringsTheCardBackWithTheReason) {
  transcripts.store(2);
  // Every DELETE now gets this 409, so the stored list keeps both entries.
  transcripts.refuseDeletions(answers::failure(409, "Transcript is locked"));
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 2; }, kScreenWaitMs));
  swipe("t1", 0.7);
  ASSERT_TRUE(waitShown("deleteDialogConfirm"));
  click("deleteDialogConfirm");
  // The reason from the service's answer is shown as the message, and the card returns to its
  // place with both rows still there.
  ASSERT_TRUE(waitUntil([&] { return message() == "Transcript is locked"; }, kScreenWaitMs));
  EXPECT_TRUE(cardAtRest("t1"));
  EXPECT_EQ(rowCount(), 2);
}

TEST_F(TranscriptListScreenTest, PullingAtTheTopReloadsFromTheFirstPage) {
  transcripts.store(5);
  startSignedIn();
  openList();
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 5; }, kScreenWaitMs));
  // The number of list requests before the pull, so exactly one more can be expected.
  const int loads = int(transcripts.listOffsets().size());
  // The stored list grows to six, so only a fresh load from the first page can show the sixth row.
  transcripts.store(6);

  QQuickItem* list = item("transcriptList");
  // The drag starts 40 pixels below the list's top and moves down 15 steps of 20 pixels, 300
  // pixels in all, pulling the list past its top.
  const QPoint from = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
  QTest::mousePress(harness->window(), Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 15; ++i) QTest::mouseMove(harness->window(), from + QPoint(0, 20 * i), 16);
  QTest::mouseRelease(harness->window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 300));

  ASSERT_TRUE(waitUntil([&] { return rowCount() == 6; }, kScreenWaitMs));
  EXPECT_EQ(transcripts.listOffsets().size(), loads + 1);
  // The reload asked from offset 0, not from the next page.
  EXPECT_EQ(transcripts.listOffsets().last(), 0);
}

// Leaving the screen while its load runs: the answer still lands in the list, which
// the next opening shows at once before loading it again.
TEST_F(TranscriptListScreenTest, ALoadThatEndsAfterTheScreenClosedLandsInTheList) {
  // Two entries are stored, but the first list request gets the enqueued answer with only entry 7,
  // held until the screen is closed.
  transcripts.store(2);
  startSignedIn();
  auto gate = std::make_shared<LoopbackGate>();
  service.server.enqueue("GET", kTranscriptsPath,
                         answers::success({{"transcriptsKorvel", QJsonArray{storedEntry(7)}}}).heldBy(gate));
  openList();
  ASSERT_TRUE(waitShown("transcriptListLoading"));
  goBackToHome();
  gate->open();
  // The provider holds the one entry from the late answer even though the screen that asked for it
  // is gone.
  ASSERT_TRUE(
      waitUntil([&] { return scope().read(app::transcriptListProviderKorvel).transcriptsKorvel.size() == 1; },
                kScreenWaitMs));
  openList();
  // The next opening loads again, and the handler's answer with the two stored entries replaces
  // the late one.
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 2; }, kScreenWaitMs));
}

using TranscriptDetailScreenTest = TranscriptScreenTest;

TEST_F(TranscriptDetailScreenTest, NarrowUpTo800PixelsWideFrom801) {
  startSignedIn();
  // Long enough to come in several blocks.
  QString text = "The full text.";
  while (text.size() < 20000) text += " And more of it.";
  openDetail(text, "Stand-up");
  EXPECT_EQ(textOf(findItem(harness->currentPage(), "appBarTitle")), "Stand-up");
  struct Case {
    int width;
    bool wide;
  };
  // The boundary is crossed in both directions: 800 narrow, 801 wide, back to 800, then the
  // fixture's 1100.
  for (const Case& c : {Case{800, false}, Case{801, true}, Case{800, false}, Case{1100, true}}) {
    SCOPED_TRACE(c.width);
    resize(c.width);
    EXPECT_EQ(isShown("quickActions"), !c.wide);
    // In sight at the top of the text, also after the layout changed.
    if (!c.wide) {
      QQuickItem* chips = item("quickActions");
      // The chips' top must not lie above the top of the transcript content.
      EXPECT_TRUE(waitUntil([&] { return chips->mapToItem(item("transcriptContent"), QPointF()).y() >= 0; },
                            kScreenWaitMs));
    }
    EXPECT_EQ(isShown("aiToggleButton"), !c.wide);
    EXPECT_EQ(isShown("aiColumn"), c.wide);
    EXPECT_TRUE(isShown("transcriptFullText"));
    if (c.wide) {
      ASSERT_TRUE(waitShown("aiPanel"));
      // In the wide layout the panel sits in a column of 400 pixels beside the text, with no
      // button back to the transcript.
      EXPECT_DOUBLE_EQ(item("aiColumn")->width(), 400);
      EXPECT_FALSE(isShown("backToTranscriptButton"));
    } else {
      // In the narrow layout the panel is not created until it is opened.
      EXPECT_TRUE(waitUntil([&] { return lookUp("aiPanel") == nullptr; }, kScreenWaitMs));
    }
  }
}

TEST_F(TranscriptDetailScreenTest, ChipsAndTheToggleShowThePanelInPlaceOfTheText) {
  startSignedIn();
  openDetail("Text", "Title");
  // 700 pixels is below the 801-pixel wide layout, so the panel replaces the text instead of
  // sitting beside it.
  resize(700);
  for (const char* opener : {"quickSummarize", "quickChat", "quickActionItems", "aiToggleButton"}) {
    SCOPED_TRACE(opener);
    click(opener);
    ASSERT_TRUE(waitShown("aiPanel"));
    EXPECT_FALSE(isShown("transcriptFullText"));
    EXPECT_TRUE(isShown("aiSummaryTab"));  // always on its first tab
    EXPECT_EQ(item("aiToggleButton")->property("tooltip").toString(), "Hide AI");
    // Moving to another tab before closing lets the next opening show that the panel starts again
    // on its first tab.
    click("aiSummarizeTab");
    click("aiChatTab");
    // The toggle closes the panel it opened; the chips' openings are closed with the back button.
    click(opener == QString("aiToggleButton") ? "aiToggleButton" : "backToTranscriptButton");
    ASSERT_TRUE(waitShown("transcriptFullText"));
    EXPECT_TRUE(waitUntil([&] { return lookUp("aiPanel") == nullptr; }, kScreenWaitMs));
    EXPECT_EQ(item("aiToggleButton")->property("tooltip").toString(), "AI Features");
  }
}

TEST_F(TranscriptDetailScreenTest, CopyAndShare) {
  startSignedIn();
  openDetail("Line one\n<b>two</b>", "Title");
  click("detailCopyButton");
  ASSERT_TRUE(waitUntil([&] { return message() == "Transcript copied to clipboard"; }, kScreenWaitMs));
  // The clipboard gets the text exactly as given, markup and line break included, and the full
  // text shows the markup as written.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Line one\n<b>two</b>");
  EXPECT_EQ(item("transcriptFullText")->property("text").toString(), "Line one\n<b>two</b>");
  // Cleared so the following checks cannot see the first copy's message or clipboard text.
  app::MessengerKorvel::instance()->clearAll();
  QGuiApplication::clipboard()->clear();

  click("shareTranscriptButton");
  ASSERT_TRUE(waitShown("shareDialogCopy"));
  EXPECT_NE(harness->findText("Share Transcript"), nullptr);
  click("shareDialogCancel");
  ASSERT_TRUE(waitHidden("shareDialogCopy"));
  ASSERT_TRUE(waitUntil([&] { return popupsClosed(); }, kScreenWaitMs)) << "the dialog did not close";
  ASSERT_TRUE(waitForPostedWork());
  // Cancelling the share dialog copies nothing and shows no message.
  EXPECT_EQ(message(), "");

  click("shareTranscriptButton");
  ASSERT_TRUE(waitShown("shareDialogCopy"));
  click("shareDialogCopy");
  ASSERT_TRUE(waitHidden("shareDialogCopy"));
  ASSERT_TRUE(waitUntil([&] { return message() == "Transcript copied to clipboard"; }, kScreenWaitMs));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Line one\n<b>two</b>");
  app::MessengerKorvel::instance()->clearAll();
}

// Opening a transcript and its share dialog logs no warning of the views (no binding
// loop while the dialog sizes itself to its message).
TEST_F(TranscriptDetailScreenTest, OpeningATranscriptAndSharingLogNoViewWarning) {
  QmlWarnings warnings;
  startSignedIn();
  openDetail("Text", "Title");
  click("shareTranscriptButton");
  ASSERT_TRUE(waitShown("shareDialogCopy"));
  // Waiting for the dialog to settle lets it finish sizing itself before it is closed, so any
  // binding loop would have been logged.
  ASSERT_TRUE(waitSettled(item("shareDialogCopy")));
  click("shareDialogCancel");
  ASSERT_TRUE(waitUntil([&] { return popupsClosed(); }, kScreenWaitMs)) << "the dialog did not close";
  EXPECT_EQ(warnings.kept(), QStringList());
}

TEST_F(TranscriptDetailScreenTest, SignedOutSharingOnlySaysWhyNot) {
  // No tokens are stored before start, so the application comes up signed out.
  harness = std::make_unique<AppHarness>(service.overrides(), windowSize);
  ASSERT_TRUE(harness->start());
  ASSERT_TRUE(
      waitUntil([&] { return status() == app::AuthStatusKorvel::unauthenticatedKorvel; }, kScreenWaitMs));
  openDetail("Text", "Title");
  click("shareTranscriptButton");
  ASSERT_TRUE(waitUntil([&] { return message() == "Sign in to share transcripts"; }, kScreenWaitMs));
  EXPECT_FALSE(isShown("shareDialogCopy"));
}

// Whether sharing is allowed is asked at the press, not when the screen opened: the
// session may end while a transcript is open.
TEST_F(TranscriptDetailScreenTest, SharingAfterTheSessionEndedSaysWhyNot) {
  startSignedIn();
  openDetail("Text", "Title");
  click("detailCopyButton");
  // Signs out through the auth provider while the detail screen stays open.
  scope().notifier(app::authProviderKorvel)->logoutKorvel();
  ASSERT_TRUE(
      waitUntil([&] { return status() == app::AuthStatusKorvel::unauthenticatedKorvel; }, kScreenWaitMs));
  click("shareTranscriptButton");
  ASSERT_TRUE(waitUntil([&] { return message() == "Sign in to share transcripts"; }, kScreenWaitMs));
  EXPECT_FALSE(isShown("shareDialogCopy"));
}

using AiPanelScreenTest = TranscriptScreenTest;

TEST_F(AiPanelScreenTest, StylesSummaryAndActionItems) {
  startSignedIn();
  openDetail("We agreed to ship on Friday.", "Planning");
  // At the fixture's 1100-pixel width the panel is shown beside the text without opening it.
  ASSERT_TRUE(waitShown("aiPanel"));
  EXPECT_TRUE(item("styleChip0")->property("checked").toBool());
  // The style chips act as one exclusive choice.
  click("styleChip2");
  EXPECT_TRUE(item("styleChip2")->property("checked").toBool());
  EXPECT_FALSE(item("styleChip0")->property("checked").toBool());
  click("styleChip2");  // tapping the chosen chip keeps it chosen
  EXPECT_TRUE(item("styleChip2")->property("checked").toBool());

  auto gate = std::make_shared<LoopbackGate>();
  service.server.enqueue(
      "POST", kSummarizePath,
      answers::success({{"summaryKorvel", "Ship Friday."},
                        {"actionItemsKorvel", QJsonArray{"- [ ] Tag the release", "- [x] Done"}}})
          .heldBy(gate));
  click("generateSummaryButton");
  ASSERT_TRUE(waitUntil([&] { return service.count(kSummarizePath) == 1; }, kScreenWaitMs));
  // Choosing the third chip sends the style "action_items".
  EXPECT_EQ(service.requestsTo(kSummarizePath).front().jsonObject().value("styleKorvel").toString(),
            "action_items");
  EXPECT_EQ(item("generateSummaryButton")->property("text").toString(), "Generating...");
  EXPECT_FALSE(item("generateSummaryButton")->isEnabled());
  // While the summary is pending, the chat tab shows the thinking row and disables its send
  // button.
  click("aiChatTab");
  EXPECT_TRUE(waitShown("thinkingRow"));
  EXPECT_FALSE(item("chatSendButton")->isEnabled());
  click("aiSummarizeTab");
  gate->open();

  ASSERT_TRUE(waitShown("summaryCard"));
  EXPECT_EQ(text("summaryText"), "Ship Friday.");
  // Top to bottom, as shown.
  const auto actionItems = [&] {
    std::vector<std::pair<double, QString>> found;
    for (QQuickItem* i : visualItems(item("aiSummaryTab"))) {
      if (i->objectName() == "actionItemText" && shown(i))
        found.emplace_back(i->mapToScene(QPointF()).y(), i->property("text").toString());
    }
    std::sort(found.begin(), found.end());
    std::vector<QString> items;
    for (const auto& f : found) items.push_back(f.second);
    return items;
  };
  EXPECT_TRUE(waitUntil([&] { return actionItems().size() == 2; }, kScreenWaitMs));
  // The unchecked item loses its "- [ ] " prefix, while the checked one is shown as the service
  // wrote it.
  EXPECT_EQ(actionItems(), (std::vector<QString>{"Tag the release", "- [x] Done"}));
  EXPECT_EQ(item("generateSummaryButton")->property("text").toString(), "Generate Summary");

  click("copySummaryButton");
  ASSERT_TRUE(waitUntil([&] { return message() == "Copied to clipboard"; }, kScreenWaitMs));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ship Friday.");

  // A failure shows the banner over both tabs; its close button only removes it.
  service.server.enqueue("POST", kSummarizePath, answers::failure(402, "No credits"));
  click("generateSummaryButton");
  ASSERT_TRUE(waitShown("aiErrorBanner"));
  // The 402 is shown as "Insufficient credits", not as the service's own message.
  EXPECT_EQ(text("aiErrorText"), "Insufficient credits");
  click("aiErrorClose");
  EXPECT_TRUE(waitHidden("aiErrorBanner"));
  // The failed request leaves the earlier summary in place.
  EXPECT_EQ(text("summaryText"), "Ship Friday.");
}

TEST_F(AiPanelScreenTest, ChatInputTrimsAndClears) {
  startSignedIn();
  openDetail("Text", "Planning");
  ASSERT_TRUE(waitShown("aiPanel"));
  click("aiChatTab");
  ASSERT_TRUE(waitShown("chatEmpty"));
  EXPECT_NE(harness->findText("e.g., \"What were the main decisions made?\""), nullptr);

  click("chatInput");
  // Input of only spaces sends nothing and stays in the field.
  harness->typeText("   ");
  harness->pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitForPostedWork());
  EXPECT_EQ(service.count(kChatPath), 0);
  EXPECT_EQ(item("chatInput")->property("text").toString(), "   ");

  auto gate = std::make_shared<LoopbackGate>();
  service.server.enqueue("POST", kChatPath,
                         answers::success({{"responseKorvel", "<a href='x'>Friday</a>"}}).heldBy(gate));
  // Ctrl+A selects the spaces so that the typed question replaces them.
  harness->pressKey(Qt::Key_A, Qt::ControlModifier);
  harness->typeText("  When do we ship?  ");
  click("chatSendButton");
  ASSERT_TRUE(waitUntil([&] { return service.count(kChatPath) == 1; }, kScreenWaitMs));
  // The question is sent without its leading and trailing spaces.
  EXPECT_EQ(service.requestsTo(kChatPath).front().jsonObject().value("messageKorvel").toString(),
            "When do we ship?");
  EXPECT_EQ(item("chatInput")->property("text").toString(), "");
  ASSERT_TRUE(waitShown("userBubble"));
  EXPECT_TRUE(isShown("thinkingRow"));
  EXPECT_FALSE(item("chatSendButton")->isEnabled());

  // The keyboard's send still goes while an answer is pending.
  service.server.enqueue("POST", kChatPath, answers::success({{"responseKorvel", "Second"}}));
  click("chatInput");
  harness->typeText("And then?");
  // Return sends even though the send button is disabled.
  harness->pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return service.count(kChatPath) == 2; }, kScreenWaitMs));
  gate->open();
  // Both questions and both answers, each answer appended as it came.
  ASSERT_TRUE(waitUntil([&] { return item("chatList")->property("count").toInt() == 4; }, kScreenWaitMs));
  ASSERT_TRUE(waitHidden("thinkingRow"));
  // The answer shows as the service wrote it, never as markup.
  const auto bubbleTexts = [&] {
    QStringList texts;
    for (QQuickItem* i : visualItems(item("chatList"))) {
      if (i->objectName() == "bubbleText") {
        texts.append(i->property("text").toString());
        // textFormat 0 is Qt Quick's Text.PlainText.
        EXPECT_EQ(i->property("textFormat").toInt(), 0);  // plain text
      }
    }
    return texts;
  };
  EXPECT_TRUE(waitUntil([&] { return bubbleTexts().contains("<a href='x'>Friday</a>"); }, kScreenWaitMs))
      << bubbleTexts().join("|").toStdString();
}

}  // namespace
}  // namespace tovra::test
