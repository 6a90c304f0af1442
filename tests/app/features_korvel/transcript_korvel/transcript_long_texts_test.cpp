// Texts of a megabyte and more (within what the client reads) in every place the
// transcript screens show service text: the window keeps answering while they arrive
// and open, Back leaves at once, and copying still takes the whole text.

#include "transcript_screen_support.h"

#include "app/core_korvel/api_korvel/api_client_korvel.h"

#include <QClipboard>
#include <QTimer>

#include <functional>

#include <time.h>

namespace tovra::test {
namespace {

constexpr qsizetype kMegabyte = 1000 * 1000;

// Prose with a line break now and then (or never), as a long text reads.
QString textOfSize(const QString& word, qsizetype size, bool lineBreaks) {
  QString text;
  text.reserve(size + 100);
  for (int i = 0; text.size() < size; ++i) text += word + (lineBreaks && i % 60 == 59 ? "\n" : " ");
  return text;
}
QString megabyteOfText(const QString& word) { return textOfSize(word, kMegabyte, true); }
// One paragraph as long as an answer the client still reads may carry.
QString longestAnswerText(const QString& word) {
  return textOfSize(word, ApiClientKorvel::maxAnswerBytesKorvel - 100 * 1000, false);
}

// The processor time this thread has used, in milliseconds.
qint64 threadCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How long the event loop was held by work of its own: a timer that should fire every
// 10 ms notes the most processor time the thread spent between two of its ticks. Work
// that holds the loop uses the processor all along; a machine busy with other things
// only delays the ticks, and that is not counted.
class StallMeter {
 public:
  StallMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = threadCpuMs();
      longest_ = qMax(longest_, now - last_);
      last_ = now;
    });
    last_ = threadCpuMs();
    timer_.start();
  }
  qint64 longestMs() const { return qMax(longest_, threadCpuMs() - last_); }

 private:
  QTimer timer_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

class LongTextsTest : public TranscriptScreenTest {
 public:
  const QString title = megabyteOfText("Title");
  const QString preview = megabyteOfText("preview");
  const QString summary = longestAnswerText("summary");
  const QString answer = longestAnswerText("answer");
  const QString transcript = megabyteOfText("transcript");

  void openLongCard() {
    transcripts.storeEntries({QJsonObject{{"idKorvel", "long"},
                                          {"titleKorvel", title},
                                          {"previewKorvel", preview},
                                          {"createdAtKorvel", "2025-03-07T10:00:00Z"}}});
    openList();
    ASSERT_TRUE(waitUntil([&] { return rowCount() == 1; }, kScreenWaitMs));
    ASSERT_TRUE(waitShown("transcriptCardPreview"));
    harness->click(cardOf("long"));
    ASSERT_TRUE(waitForPage("transcriptDetailScreen", 3));
  }
  void summarizeLong() {
    openDetail("We agreed to ship on Friday.", "Planning");
    service.server.enqueue("POST", kSummarizePath, answers::success({{"summaryKorvel", summary}}));
    click("generateSummaryButton");
  }
  void openLongDetail() { openDetail(transcript, "Long meeting"); }
  void chatLong() {
    openDetail("We agreed to ship on Friday.", "Planning");
    service.server.enqueue("POST", kChatPath, answers::success({{"responseKorvel", answer}}));
    click("aiChatTab");
    click("chatInput");
    harness->typeText("What was said?");
    click("chatSendButton");
  }
};

// Each way a megabyte reaches the screens: what brings it, and the page it ends on.
struct LongTextCase {
  const char* name;
  std::function<void(LongTextsTest&)> bring;
  const char* shows;                // an item that is there once the text is on screen
  std::function<QString()> copied;  // what the page's copy action must put on the clipboard
  const char* copyButton;
};

TEST_F(LongTextsTest, AMegabyteOpensWhileTheWindowKeepsAnsweringAndBackLeavesAtOnce) {
  const std::vector<LongTextCase> cases = {
      {"card with a long title and preview, then its detail", [](LongTextsTest& t) { t.openLongCard(); },
       "transcriptFullText", [this] { return preview; }, "detailCopyButton"},
      {"detail of a long transcript", [](LongTextsTest& t) { t.openLongDetail(); }, "transcriptFullText",
       [this] { return transcript; }, "detailCopyButton"},
      {"long summary", [](LongTextsTest& t) { t.summarizeLong(); }, "summaryText", [this] { return summary; },
       "copySummaryButton"},
      {"long chat answer", [](LongTextsTest& t) { t.chatLong(); }, "assistantBubble", nullptr, nullptr},
  };
  startSignedIn();
  for (const LongTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      StallMeter meter;
      c.bring(*this);
      ASSERT_TRUE(waitShown(c.shows));
      // The page has come to rest with the text on it.
      ASSERT_TRUE(waitSettled(item("appBarBack")));
      // Laid out whole, such a text holds the window for seconds; a block of it takes
      // milliseconds.
      EXPECT_LT(meter.longestMs(), 3000);
    }
    if (c.copyButton) {
      QGuiApplication::clipboard()->clear();
      click(c.copyButton);
      EXPECT_TRUE(
          waitUntil([&] { return QGuiApplication::clipboard()->text() == c.copied(); }, kScreenWaitMs));
    }
    // Back leaves the page while the text is on it.
    // The work it takes is measured as processor time, which a busy machine does not
    // stretch.
    const int depth = harness->pageDepth();
    const qint64 before = threadCpuMs();
    click("appBarBack");
    ASSERT_TRUE(waitUntil([&] { return navigatorIdle() && harness->pageDepth() < depth; }, kScreenWaitMs));
    EXPECT_LT(threadCpuMs() - before, 5000);
    while (harness->pageDepth() > 1) {
      const int now = harness->pageDepth();
      click("appBarBack");
      ASSERT_TRUE(waitUntil([&] { return navigatorIdle() && harness->pageDepth() < now; }, kScreenWaitMs));
    }
    app::MessengerKorvel::instance()->clearAll();
  }
}

// The card shows the start of its texts, cut on its lines as any long text is.
TEST_F(LongTextsTest, ACardShowsOneLineOfTitleAndTwoOfPreview) {
  startSignedIn();
  openLongCard();
  click("appBarBack");
  ASSERT_TRUE(waitForPage("transcriptListScreen", 2));
  QQuickItem* row = this->row("long");
  ASSERT_NE(row, nullptr);
  struct Case {
    const char* name;
    int lines;
    QString whole;
  };
  for (const Case& c : {Case{"transcriptCardTitle", 1, title}, Case{"transcriptCardPreview", 2, preview}}) {
    SCOPED_TRACE(c.name);
    QQuickItem* text = findItem(row, c.name);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->property("truncated").toBool());
    EXPECT_EQ(text->property("lineCount").toInt(), c.lines);
    EXPECT_TRUE(c.whole.startsWith(text->property("text").toString().chopped(1)));
  }
}

// The transcript's lines stand 1.6 times the body font's size apart: 25.6 px at 16 px.
TEST_F(LongTextsTest, TranscriptLinesStandOnePointSixTimesTheFontSizeApart) {
  startSignedIn();
  openDetail("First line\nSecond line\nThird line\nFourth line", "Lines");
  QQuickItem* text = item("transcriptFullText");
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(waitUntil([&] { return text->property("lineCount").toInt() == 4; }, kScreenWaitMs));
  const double pixelSize = text->property("font").value<QFont>().pixelSize();
  ASSERT_EQ(pixelSize, 16);
  const double contentHeight = text->property("contentHeight").toDouble();
  EXPECT_NEAR(contentHeight / 4, 1.6 * pixelSize, 0.5);
}

}  // namespace
}  // namespace tovra::test
