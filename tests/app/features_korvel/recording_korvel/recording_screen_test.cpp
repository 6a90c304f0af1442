// The recording page in the real window: what each control shows and does in each
// state of the recording, the elapsed time and the meters, notes, copy, the detail
// page, the automatic model load, and saving to the loopback service.

#include "app/features_korvel/recording_korvel/recording_meters_korvel.h"
#include "app/features_korvel/recording_korvel/recording_screen_controller_korvel.h"
#include "app/features_korvel/recording_korvel/transcript_saver_korvel.h"
#include "recording_rules_probe.h"
#include "recording_screen_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace tovra::test {
namespace {

using app::RecordingMetersKorvel;
using app::RecordingScreenControllerKorvel;
using app::RecordingStateKorvel;
using app::TranscriptionModeKorvel;
using app::TranscriptSaverKorvel;
using std::chrono::microseconds;

// Each row maps a duration to the text the page's clock shows for it. Seconds are cut off, not
// rounded: 59.999 s reads "00:59". The hours field appears only from one hour on, and it is not
// held to two digits, so 123 h 4 min 5 s reads "123:04:05".
TEST(RecordingScreenRules, ElapsedTimeFormat) {
  using namespace std::chrono;
  const std::vector<std::pair<microseconds, QString>> table = {
      {microseconds(0), "00:00"},
      {seconds(59) + milliseconds(999), "00:59"},
      {minutes(2) + seconds(3), "02:03"},
      {minutes(59) + seconds(59), "59:59"},
      {hours(1), "01:00:00"},
      {hours(1) + minutes(2) + seconds(3), "01:02:03"},
      {hours(123) + minutes(4) + seconds(5), "123:04:05"},
  };
  // The expected text is streamed into the failure message, so a failing row names itself.
  for (const auto& [duration, text] : table) {
    EXPECT_EQ(app::RecordingRulesProbe::durationText(duration), text) << text.toStdString();
  }
}

// The meters' spoken level is a whole percent followed by " %". Levels outside 0 to 1 are held to
// the ends: 1.7 reads "100 %" and -0.3 reads "0 %". 0.254 (25.4 %) reads "25 %".
TEST(RecordingScreenRules, LevelsAsAScreenReaderSaysThem) {
  const std::vector<std::pair<double, QString>> table = {
      {0.0, "0 %"}, {0.254, "25 %"}, {0.5, "50 %"}, {1.0, "100 %"}, {1.7, "100 %"}, {-0.3, "0 %"},
  };
  for (const auto& [level, text] : table) {
    EXPECT_EQ(RecordingMetersKorvel::levelText(level), text) << level;
  }
}

// A save's title carries only the local date. The ISO time has milliseconds, or six fractional
// digits once microseconds are present: 45 ms plus 7 µs gives ".045007". Durations drop their
// fraction of a second: 2 min plus 5.9 s is 125.9 s, which gives 125, and 999999 µs gives 0.
TEST(RecordingScreenRules, SaveTitleTimeAndDuration) {
  using namespace std::chrono;
  // The instant is built in local time, so the expected local texts hold in whatever time zone the
  // tests run.
  const QDateTime fifthOfMarch(QDate(2025, 3, 5), QTime(9, 7, 3, 45), Qt::LocalTime);
  // The saver's clock point is built from the same milliseconds since the Unix epoch that
  // QDateTime reports.
  const auto at = TranscriptSaverKorvel::Clock::time_point(milliseconds(fifthOfMarch.toMSecsSinceEpoch()));
  EXPECT_EQ(TranscriptSaverKorvel::titleKorvel(at), "Recording 2025-03-05");
  EXPECT_EQ(TranscriptSaverKorvel::isoLocalTimeKorvel(at), "2025-03-05T09:07:03.045");
  EXPECT_EQ(TranscriptSaverKorvel::isoLocalTimeKorvel(at + microseconds(7)), "2025-03-05T09:07:03.045007");
  EXPECT_EQ(TranscriptSaverKorvel::durationSecondsKorvel(minutes(2) + milliseconds(5900)), 125);
  EXPECT_EQ(TranscriptSaverKorvel::durationSecondsKorvel(microseconds(999999)), 0);
}

// The pretty name as /etc/os-release gives it, read here on its own.
QString prettyName() {
  // The two files are tried in this order, and the first one that opens and has the key gives the
  // answer.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.startsWith("PRETTY_NAME=")) {
        // The 12 characters skipped are exactly "PRETTY_NAME=".
        QString value = QString::fromUtf8(line.mid(12)).trimmed();
        // A quoted value loses its first and last characters, the quotes around it.
        if (value.startsWith('"')) value = value.mid(1, value.size() - 2);
        return value;
      }
    }
  }
  // If neither file opens or neither has the key, the result is an empty string. The save test
  // also checks that the sent value is not empty.
  return QString();
}

// Named fixture for the page tests; all of its setup comes from the shared recording fixture.
class RecordingScreenTest : public RecordingScreenFixture {};

// --- what each control does in each state ------------------------------------------

TEST_F(RecordingScreenTest, StateTable) {
  // One row gives a mode and a recording state, what the page must show for them, and the counts
  // of starts and stops after one press on the record button.
  struct Row {
    const char* name;
    TranscriptionModeKorvel mode;
    RecordingStateKorvel state;
    bool enabled;
    QString label;
    bool load;
    bool notes;
    std::vector<QString> cards;
    int starts, stops;  // after one press
  };
  // The base state with a model loaded, reused by the rows that need one.
  RecordingStateKorvel loaded;
  loaded.isModelLoadedKorvel = true;
  // Applies the changes to a copy of the state and returns that copy, so each row is built from
  // its own value.
  auto with = [](RecordingStateKorvel s, const app::RecordingChangesKorvel& c) {
    return s.copyWithKorvel(c);
  };
  // The rows cover a model that is missing, loading or loaded, the cloud and byok modes, and
  // starting, recording, stopping and transcribing. In local mode without a model the button is
  // disabled and "Load" is offered. In cloud and byok modes a missing model leaves recording
  // possible. While recording, a press stops rather than starts.
  const std::vector<Row> rows = {
      {"local, no model, no load",
       TranscriptionModeKorvel::local,
       {},
       false,
       "Model not ready",
       true,
       false,
       {},
       0,
       0},
      {"model loading",
       TranscriptionModeKorvel::local,
       with({},
            {.isModelLoadingKorvel = true, .statusMessageKorvel = QString("Loading ggml-base.bin model...")}),
       false,
       "Loading model...",
       false,
       false,
       {"statusCard"},
       0,
       0},
      {"idle with a loaded model and a transcript",
       TranscriptionModeKorvel::local,
       with(loaded, {.transcriptKorvel = QString("earlier words")}),
       true,
       "Ready to record",
       false,
       false,
       {"transcriptCard"},
       1,
       0},
      {"idle in cloud mode with an error",
       TranscriptionModeKorvel::cloud,
       with({}, {.errorMessageKorvel = QString("Please sign in to use cloud transcription")}),
       true,
       "Ready to record",
       false,
       false,
       {"errorCard"},
       1,
       0},
      {"starting",
       TranscriptionModeKorvel::byok,
       with({}, {.statusMessageKorvel = QString("Preparing to record...")}),
       true,
       "Ready to record",
       false,
       false,
       {"statusCard"},
       1,
       0},
      {"recording",
       TranscriptionModeKorvel::local,
       with(loaded, {.isRecordingKorvel = true}),
       true,
       "Recording",
       false,
       true,
       {},
       0,
       1},
      {"stopping",
       TranscriptionModeKorvel::local,
       with(loaded, {.isRecordingKorvel = true, .statusMessageKorvel = QString("Stopping recording...")}),
       true,
       "Recording",
       false,
       true,
       {"statusCard"},
       0,
       1},
      {"transcribing locally",
       TranscriptionModeKorvel::local,
       with(loaded, {.isTranscribingKorvel = true}),
       false,
       "Model not ready",
       true,
       false,
       {"transcribingCard"},
       0,
       0},
      {"transcribing in the cloud",
       TranscriptionModeKorvel::cloud,
       with({}, {.isTranscribingKorvel = true}),
       false,
       "Model not ready",
       false,
       false,
       {"transcribingCard"},
       0,
       0},
  };
  // One opening of the page serves every row. Each row sets the mode and the state on the live
  // page.
  startApp();
  openPage();
  // Each row checks every card for being shown or hidden, not only the cards it expects.
  const std::vector<QString> allCards = {"statusCard", "errorCard", "transcribingCard", "transcriptCard"};
  for (const Row& row : rows) {
    // Names the row in any failure raised inside this loop iteration.
    SCOPED_TRACE(row.name);
    // The mode is set before the state, so the checks below see both.
    setMode(row.mode);
    scripted().show(row.state);
    // The counters are reset so that each row counts only its own press.
    scripted().starts = scripted().stops = 0;
    QQuickItem* button = item("recordButton");
    EXPECT_EQ(button->isEnabled(), row.enabled);
    EXPECT_EQ(textOf(item("recordingStatusLabel")), row.label);
    EXPECT_EQ(shown(item("loadModelButton")), row.load);
    EXPECT_EQ(item("notesField")->isEnabled(), row.notes);
    // The clock and both meters are shown exactly while a capture runs.
    EXPECT_EQ(shown(item("elapsedTime")), row.state.isRecordingKorvel);
    EXPECT_EQ(shown(item("micLevelMeter")), row.state.isRecordingKorvel);
    EXPECT_EQ(shown(item("systemLevelMeter")), row.state.isRecordingKorvel);
    // The card panel is shown only when the row expects at least one card.
    EXPECT_EQ(shown(item("cardPanel")), !row.cards.empty());
    for (const QString& card : allCards) {
      const bool expected = std::find(row.cards.begin(), row.cards.end(), card) != row.cards.end();
      EXPECT_EQ(shown(item(card)), expected) << card.toStdString();
    }
    const QColor fill = item("recordButtonFill")->property("color").value<QColor>();
    // A disabled button is grey (0x9E in each channel) at half opacity, and a recording one is
    // opaque red. An enabled idle button gets an invalid colour, which skips the fill check below.
    const QColor expectedFill = !row.enabled ? QColor::fromRgbF(0x9E / 255.0, 0x9E / 255.0, 0x9E / 255.0, 0.5)
                                : row.state.isRecordingKorvel ? QColor::fromRgba(0xFFF44336)
                                                              : QColor();
    // Only the red channel and the opacity are compared, each within 0.01.
    if (expectedFill.isValid()) {
      EXPECT_NEAR(fill.redF(), expectedFill.redF(), 0.01);
      EXPECT_NEAR(fill.alphaF(), expectedFill.alphaF(), 0.01);
    }
    // The shadow shows only on an enabled button during a capture.
    EXPECT_EQ(item("recordButtonShadow")->isVisible(), row.enabled && row.state.isRecordingKorvel);
    tap("recordButton");
    // Waits for the counts the row expects. If they never come, the two checks below report the
    // real counts.
    waitUntil([&] { return scripted().starts == row.starts && scripted().stops == row.stops; }, kWaitMs);
    EXPECT_EQ(scripted().starts, row.starts);
    EXPECT_EQ(scripted().stops, row.stops);
  }
}

// Sets every card's source at once and reads each card's text. The transcribing card's text then
// changes with the mode alone.
TEST_F(RecordingScreenTest, CardTextsFollowTheStateAndTheMode) {
  startApp();
  openPage();
  RecordingStateKorvel s;
  s.statusMessageKorvel = "Stopping recording...";
  s.errorMessageKorvel = "Recording file is too small. No audio captured?";
  s.isTranscribingKorvel = true;
  s.transcriptKorvel = "the words";
  // One state fills the status, error, transcribing and transcript cards together.
  scripted().show(s);
  EXPECT_EQ(textOf(item("statusCardText")), "Stopping recording...");
  EXPECT_EQ(textOf(item("errorCardText")), "Recording file is too small. No audio captured?");
  EXPECT_EQ(textOf(item("transcriptText")), "the words");
  const std::vector<std::pair<TranscriptionModeKorvel, QString>> modes = {
      {TranscriptionModeKorvel::local, "Transcribing locally..."},
      {TranscriptionModeKorvel::cloud, "Transcribing with OpenAI Whisper..."},
      {TranscriptionModeKorvel::byok, "Transcribing with your API key..."},
  };
  // Only the mode changes between rounds; the state stays the one shown above.
  for (const auto& [mode, words] : modes) {
    setMode(mode);
    EXPECT_EQ(textOf(item("transcribingText")), words);
  }
  // The panel never grows past 200.
  EXPECT_LE(item("cardPanel")->height(), 200.0);

  // The close button of the error card clears the error in the notifier.
  tap("errorCardClose");
  // The wait ends once the notifier's own state no longer holds an error message, not just when
  // the card hides.
  EXPECT_TRUE(
      waitUntil([&] { return !container().read(app::recordingStateProviderKorvel).errorMessageKorvel; }));
  EXPECT_FALSE(shown(item("errorCard")));
}

// A recording that ended by itself (the disk filled up) shows why in the error card, and
// the transcript of what it caught says that it covers only part of the recording.
TEST_F(RecordingScreenTest, TranscriptOfARecordingCutShortSaysSo) {
  // The title the transcript card must show, with and without the cut-short flag.
  struct Row {
    const char* name;
    bool cutShort;
    QString title;
  };
  const std::vector<Row> rows = {
      {"a recording stopped by the user", false, "Transcript"},
      {"a recording the full disk ended", true, "Partial transcript (the recording stopped early)"},
  };
  startApp();
  openPage();
  // Byok mode is used, so the page offers no model loading.
  setMode(TranscriptionModeKorvel::byok);
  const QString why = "Recording stopped: the disk is full. Only the part recorded until then was saved.";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingStateKorvel s;
    s.transcriptKorvel = "the first fifteen seconds";
    // Only the cut-short row carries the reason, so only that row should show the error card.
    if (row.cutShort) s.errorMessageKorvel = why;
    s.recordingCutShortKorvel = row.cutShort;
    scripted().show(s);
    EXPECT_EQ(textOf(item("transcriptTitle")), row.title);
    // A cut-short recording has ended, so the label is the idle one and the clock is hidden.
    EXPECT_EQ(textOf(item("recordingStatusLabel")), "Ready to record");
    EXPECT_FALSE(shown(item("elapsedTime")));
    EXPECT_EQ(shown(item("errorCard")), row.cutShort);
    if (row.cutShort) {
      EXPECT_EQ(textOf(item("errorCardText")), why);
    }
  }
}

// After a failed transcription the error card offers to transcribe the kept file again,
// and a press asks the notifier for it. Another error, a capture or a transcription
// that runs offer nothing.
TEST_F(RecordingScreenTest, ErrorCardOffersToTranscribeAgain) {
  // The mode is set before the page opens, so the opening sees a non-local mode.
  startApp();
  setMode(TranscriptionModeKorvel::cloud);
  openPage();
  RecordingStateKorvel failed;
  // The failed-transcription flag, the message and a kept 3000-byte file are set together to make
  // the case where the offer should appear.
  failed.errorMessageKorvel = "Transcription failed: Exception: Service busy";
  failed.transcriptionFailedKorvel = true;
  failed.currentRecordingPathKorvel = folders.file("kept.wav", 3000);
  auto with = [](RecordingStateKorvel s, const app::RecordingChangesKorvel& c) {
    return s.copyWithKorvel(c);
  };
  struct Row {
    const char* name;
    RecordingStateKorvel state;
    bool offered;
  };
  // The same kept file with a different error and no failure flag. This isolates the flag as the
  // condition for the offer.
  RecordingStateKorvel otherError;
  otherError.errorMessageKorvel = "Recording file is too small. No audio captured?";
  otherError.currentRecordingPathKorvel = failed.currentRecordingPathKorvel;
  // The offer needs the failure flag and an open error, with no capture and no transcription
  // running.
  const std::vector<Row> rows = {
      {"a failed transcription", failed, true},
      {"another error", otherError, false},
      {"a capture that runs", with(failed, {.isRecordingKorvel = true}), false},
      {"a transcription that runs", with(failed, {.isTranscribingKorvel = true}), false},
      {"the error closed", with(failed, {.clearErrorKorvel = true}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scripted().show(row.state);
    // The button's visibility is waited for, since it may follow the state a moment later.
    EXPECT_TRUE(waitUntil([&] { return shown(item("transcribeAgainButton")) == row.offered; }, kWaitMs));
  }

  // Returns to the failed state so the button can be pressed.
  scripted().show(failed);
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcribeAgainButton")); }, kWaitMs));
  EXPECT_EQ(textOf(item("transcribeAgainButton")), "Transcribe again");
  tap("transcribeAgainButton");
  EXPECT_TRUE(waitUntil([&] { return scripted().transcribedAgain == 1; }, kWaitMs));
  // Transcribing again asks only for the transcription; it does not start a new capture.
  EXPECT_EQ(scripted().starts, 0);
}

TEST_F(RecordingScreenTest, ElapsedTimeAndMeters) {
  startApp();
  openPage();
  RecordingStateKorvel s;
  s.isRecordingKorvel = true;
  // One hour, two minutes and three seconds, so the clock uses its hours form.
  s.recordingDurationKorvel = std::chrono::hours(1) + std::chrono::minutes(2) + std::chrono::seconds(3);
  // The microphone level is above 1, to show the bar being held at full.
  s.micLevelKorvel = 1.7;
  s.systemLevelKorvel = 0.25;
  setMode(TranscriptionModeKorvel::cloud);
  scripted().show(s);

  QQuickItem* elapsed = item("elapsedTime");
  // The clock's accessible name is the whole time as one string, even though the digits are drawn
  // as separate items.
  EXPECT_EQ(elapsed->property("accessibleName").toString(), "01:02:03");
  // Every digit sits in a cell of one width, whatever the digit.
  std::vector<double> digitWidths;
  // Only visible children whose text is one digit are counted; separators and hidden cells are
  // left out.
  for (QQuickItem* child : elapsed->childItems()) {
    const QString ch = child->property("text").toString();
    if (child->isVisible() && ch.size() == 1 && ch[0].isDigit()) digitWidths.push_back(child->width());
  }
  // "01:02:03" has six digits.
  ASSERT_EQ(digitWidths.size(), 6u);
  for (double w : digitWidths) EXPECT_EQ(w, digitWidths.front());
  EXPECT_GT(digitWidths.front(), 0);

  // Reads the width of the fill inside the named meter.
  auto fillOf = [&](const QString& meter) { return findItem(item(meter), "levelFill")->width(); };
  // The fill is the level times the bar's width of 40: 1.7 is held to 1, which gives 40, and 0.25
  // gives 10.
  EXPECT_EQ(fillOf("micLevelMeter"), 40.0) << "a level above 1 fills the bar";
  EXPECT_EQ(fillOf("systemLevelMeter"), 10.0);
  // Drops the microphone to silence to watch the bar follow.
  s.micLevelKorvel = 0.0;
  scripted().show(s);
  // The meters follow the levels at their own pace, a little later.
  EXPECT_TRUE(waitUntil([&] { return fillOf("micLevelMeter") == 0.0; }, kWaitMs));
}

// Opening the page in local mode, with no model loaded or loading, asks the notifier to load the
// chosen model once. The "Load" button asks again with the key chosen at the time of the press.
TEST_F(RecordingScreenTest, ModelLoadsOncePerOpeningInLocalModeOnly) {
  startApp();
  // Stores the model key before the page opens, so the automatic load uses it.
  ASSERT_TRUE(container()
                  .notifier(app::transcriptionModelProviderKorvel)
                  ->setModelKorvel("ggml-small.bin")
                  .waitFor());
  openPage();
  ASSERT_TRUE(waitUntil([&] { return scripted().loads.size() == 1; }));
  EXPECT_EQ(scripted().loads.front(), "ggml-small.bin");
  // Waits until everything the opening started has run, then checks that no second load followed.
  ASSERT_TRUE(pageAtRest());
  EXPECT_EQ(scripted().loads.size(), 1u);

  // "Load" reads the key at the press.
  ASSERT_TRUE(
      container().notifier(app::transcriptionModelProviderKorvel)->setModelKorvel("ggml-tiny.bin").waitFor());
  // The key was changed after the opening, and the press must use the new one.
  tap("loadModelButton");
  ASSERT_TRUE(waitUntil([&] { return scripted().loads.size() == 2; }));
  EXPECT_EQ(scripted().loads.back(), "ggml-tiny.bin");

  // Opening again loads again, unless a model is loaded or loading, or the mode is not local.
  goBack();
  // The scripted load leaves the state unloaded, so a new opening loads again, which makes three.
  openPage();
  ASSERT_TRUE(waitUntil([&] { return scripted().loads.size() == 3; }));
  struct Case {
    const char* name;
    TranscriptionModeKorvel mode;
    RecordingStateKorvel state;
  };
  RecordingStateKorvel loaded, loading;
  loaded.isModelLoadedKorvel = true;
  loading.isModelLoadingKorvel = true;
  // In each case the mode and state are set before the page opens, and the count must stay at
  // three.
  for (const Case& c : std::vector<Case>{{"cloud", TranscriptionModeKorvel::cloud, {}},
                                         {"byok", TranscriptionModeKorvel::byok, {}},
                                         {"loaded", TranscriptionModeKorvel::local, loaded},
                                         {"loading", TranscriptionModeKorvel::local, loading}}) {
    SCOPED_TRACE(c.name);
    goBack();
    setMode(c.mode);
    scripted().show(c.state);
    openPage();
    ASSERT_TRUE(pageAtRest());
    EXPECT_EQ(scripted().loads.size(), 3u);
  }
}

// --- notes, copy, detail page ----------------------------------------------------

TEST_F(RecordingScreenTest, NotesAreTypedWhileRecordingAndOutliveThePage) {
  // The notes field takes text only during a capture. What is typed reaches the meeting-notes
  // provider, which keeps it after the page closes.
  startApp();
  openPage();
  EXPECT_EQ(textOf(item("notesHint")), "Start recording, then take notes here");
  EXPECT_EQ(item("notesField")->property("placeholderText").toString(),
            "Press record to start taking notes...");
  // Typing while idle must not reach the notes provider.
  tap("notesField");
  harness->typeText("ignored");
  EXPECT_EQ(container().read(app::meetingNotesProviderKorvel), "");

  RecordingStateKorvel s;
  s.isRecordingKorvel = true;
  setMode(TranscriptionModeKorvel::cloud);
  scripted().show(s);
  EXPECT_EQ(textOf(item("notesHint")), "Type your thoughts while Tovra records");
  EXPECT_EQ(item("notesField")->property("placeholderText").toString(),
            "What are the key points? Action items?");
  tap("notesField");
  // During a capture the typed text goes straight to the provider.
  harness->typeText("Ask Bo");
  EXPECT_EQ(container().read(app::meetingNotesProviderKorvel), "Ask Bo");

  // The recording stops: the text stays visible, the field is locked.
  scripted().show({});
  // After the capture the field keeps the text on screen but is disabled.
  EXPECT_EQ(textOf(item("notesField")), "Ask Bo");
  EXPECT_FALSE(item("notesField")->isEnabled());

  // A new opening starts empty; the notes of the last change stay for a save.
  goBack();
  openPage();
  // A fresh opening shows an empty field, while the provider still holds the earlier notes.
  EXPECT_EQ(textOf(item("notesField")), "");
  EXPECT_EQ(container().read(app::meetingNotesProviderKorvel), "Ask Bo");
}

// Copying puts the raw transcript on the clipboard and shows a four-second message. The two
// buttons then push the detail page and the settings page.
TEST_F(RecordingScreenTest, CopyAndTheDetailPage) {
  startApp();
  openPage();
  RecordingStateKorvel s;
  // The newline and the markup must reach both the clipboard and the detail page unchanged.
  s.transcriptKorvel = "Line one\nLine <b>two</b>";
  setMode(TranscriptionModeKorvel::cloud);
  scripted().show(s);
  tap("copyTranscriptButton");
  ASSERT_TRUE(waitUntil([&] { return messages().text() == "Copied to clipboard"; }));
  EXPECT_EQ(messages().durationMs(), 4000);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Line one\nLine <b>two</b>");

  // Both pushes start from the recording page, so each adds exactly one page to this depth.
  const int depth = harness->pageDepth();
  tap("aiFeaturesButton");
  ASSERT_TRUE(waitUntil([&] { return harness->pageDepth() == depth + 1 && settled(); }));
  QQuickItem* page = harness->currentPage();
  // The detail page gets the transcript and a fixed title as its properties.
  EXPECT_EQ(page->property("transcriptTextKorvel").toString(), "Line one\nLine <b>two</b>");
  EXPECT_EQ(page->property("titleKorvel").toString(), "New Recording");
  goBack();
  EXPECT_EQ(harness->currentPage()->objectName(), "recordingScreen");

  // Back on the recording page, so the settings page is again one level above it.
  tap("transcriptionSettingsButton");
  ASSERT_TRUE(waitUntil([&] { return harness->pageDepth() == depth + 1 && settled(); }));
  EXPECT_EQ(textOf(findItem(harness->currentPage(), "appBarTitle")), "Transcription Settings");
}

// --- saving ----------------------------------------------------------------------

class SaveTest : public RecordingScreenFixture {
 protected:
  // Every save test starts the app in cloud mode, so opening the page offers no model load.
  void SetUp() override {
    startApp();
    setMode(TranscriptionModeKorvel::cloud);
  }
  // The duration is 2 min plus 5.9 s, which gives 125 whole seconds in the sent body. No device is
  // chosen unless one is passed in.
  void showTranscript(std::optional<audio::AudioDeviceKorvel> device = std::nullopt) {
    RecordingStateKorvel s;
    s.transcriptKorvel = "We agreed on the plan.";
    s.recordingDurationKorvel = std::chrono::minutes(2) + std::chrono::milliseconds(5900);
    scripted().show(s);
    container().notifier(app::selectedInputDeviceProviderKorvel)->set(device);
    container().notifier(app::meetingNotesProviderKorvel)->set("Ask Bo");
  }
  void save() { tap("saveTranscriptButton"); }
  // Waits for the shared message bar to show exactly this text.
  bool messageIs(const QString& text) {
    return waitUntil([&] { return messages().text() == text; }, kWaitMs);
  }
};

// Without a sign-in the save only shows a four-second message, and no request reaches the sync
// path.
TEST_F(SaveTest, SignedOutSendsNothing) {
  openPage();
  showTranscript();
  save();
  ASSERT_TRUE(messageIs("Sign in to save transcripts to cloud"));
  EXPECT_EQ(messages().durationMs(), 4000);
  EXPECT_EQ(service.count(kSyncPath), 0);
}

// A gate holds the service's answer, so the progress message can be checked before the answer
// arrives.
TEST_F(SaveTest, ProgressThenSuccessWithTheRecordingsData) {
  signIn();
  openPage();
  showTranscript();
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kSyncPath,
                 answers::success({{"transcriptKorvel", QJsonObject{{"idKorvel", "t-9"}}}}).heldBy(gate));
  // The date is taken before the save, so a save made across midnight still matches one of the two
  // dates below.
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  save();
  ASSERT_TRUE(messageIs("Saving transcript..."));
  // The progress message lasts 30 seconds, long enough for the request.
  EXPECT_EQ(messages().durationMs(), 30000);
  EXPECT_EQ(messages().kind(), app::MessageKindKorvel::Progress);
  EXPECT_TRUE(shown(findItem(harness->root(), "messageProgressRing")));
  // The request has arrived while its answer is still held.
  ASSERT_TRUE(waitUntil([&] { return service.count(kSyncPath) == 1; }));
  gate->open();
  ASSERT_TRUE(messageIs("Transcript saved successfully"));
  EXPECT_EQ(messages().kind(), app::MessageKindKorvel::Success);
  // Success turns the message bar green.
  EXPECT_EQ(findItem(harness->root(), "messageBar")->property("color").value<QColor>(),
            QColor::fromRgba(0xFF4CAF50));

  // Reads the body of the last request sent to the sync path.
  const QJsonObject body = service.requestsTo(kSyncPath).back().jsonObject();
  EXPECT_EQ(body.value("textKorvel").toString(), "We agreed on the plan.");
  const QString title = body.value("titleKorvel").toString();
  // Around midnight the save may have taken either date.
  EXPECT_TRUE(title == "Recording " + today ||
              title == "Recording " + QDate::currentDate().toString(Qt::ISODate))
      << title.toStdString();
  EXPECT_EQ(body.value("durationSecondsKorvel").toInteger(), 125);
  EXPECT_EQ(body.value("meetingNotesKorvel").toString(), "Ask Bo");
  const QJsonObject metadata = body.value("recordingMetadataKorvel").toObject();
  // QJsonObject lists its keys sorted, so this checks the exact set of three keys when no device
  // was chosen.
  EXPECT_EQ(metadata.keys(), (QStringList{"osVersion", "platform", "recordedAt"}));
  EXPECT_EQ(metadata.value("platform").toString(), "linux");
  // The reported system name is compared with the one read here from os-release.
  EXPECT_EQ(metadata.value("osVersion").toString(), prettyName());
  EXPECT_FALSE(metadata.value("osVersion").toString().isEmpty());
  // The recorded time is local ISO text with three or six fractional digits.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$")
                  .match(metadata.value("recordedAt").toString())
                  .hasMatch())
      << metadata.value("recordedAt").toString().toStdString();
  // The title's date is the date part, the first ten characters, of the recorded time.
  EXPECT_TRUE(title.endsWith(metadata.value("recordedAt").toString().left(10)));

  // The transcript stays and can be saved again.
  EXPECT_TRUE(shown(item("transcriptCard")));
}

// With a device chosen, the metadata gains a fourth key holding its id, name and manufacturer,
// placed after the other three.
TEST_F(SaveTest, ChosenDeviceIsPartOfTheMetadata) {
  signIn();
  openPage();
  showTranscript(
      audio::AudioDeviceKorvel::fromMapKorvel(FakeCapturePlugin::device(73, "USB Mic", true, "Acme")));
  service.answer("POST", kSyncPath,
                 answers::success({{"transcriptKorvel", QJsonObject{{"idKorvel", "t-9"}}}}));
  save();
  ASSERT_TRUE(messageIs("Transcript saved successfully"));
  const QJsonObject metadata =
      service.requestsTo(kSyncPath).back().jsonObject().value("recordingMetadataKorvel").toObject();
  // The three usual keys plus the device.
  EXPECT_EQ(metadata.size(), 4);
  EXPECT_EQ(metadata.value("inputDevice").toObject(),
            (QJsonObject{{"id", 73}, {"name", "USB Mic"}, {"manufacturer", "Acme"}}));
  // The service reads the keys in the order they were built, not sorted.
  const QByteArray raw = service.requestsTo(kSyncPath).back().body;
  // Platform, system name, recorded time, then device, in that order, with the device's own keys
  // in the order id, name, manufacturer.
  EXPECT_TRUE(QRegularExpression(R"("recordingMetadataKorvel":\{"platform":"linux","osVersion":"[^"]*",)"
                                 R"("recordedAt":"[^"]*","inputDevice":\{"id":73,"name":"USB Mic",)"
                                 R"("manufacturer":"Acme"\}\}\})")
                  .match(QString::fromUtf8(raw))
                  .hasMatch())
      << raw.toStdString();
}

// A refusal and an answer without the transcript each end in a red failure message. The transcript
// stays on the page for another try.
TEST_F(SaveTest, FailuresAreShownOnRed) {
  signIn();
  openPage();
  showTranscript();
  struct Case {
    const char* name;
    LoopbackResponse answer;
    QRegularExpression message;
  };
  // A 500 error shows the service's reason after "Failed to save: ". A success answer without the
  // transcript shows a message starting "Error: ".
  const std::vector<Case> cases = {
      {"the service refuses", answers::failure(500, "Database unavailable"),
       QRegularExpression("^Failed to save: Database unavailable$")},
      {"an answer without the transcript", answers::success({{"otherKorvel", 1}}),
       QRegularExpression("^Error: .+")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the bar, so the wait cannot match what the previous case left there.
    messages().clearAll();
    // Each case sets its own answer before its save.
    service.answer("POST", kSyncPath, c.answer);
    save();
    ASSERT_TRUE(waitUntil([&] { return c.message.match(messages().text()).hasMatch(); }, kWaitMs))
        << messages().text().toStdString();
    EXPECT_EQ(messages().kind(), app::MessageKindKorvel::Failure);
    EXPECT_EQ(findItem(harness->root(), "messageBar")->property("color").value<QColor>(),
              QColor::fromRgba(0xFFF44336));
    // Failures last four seconds, like the other short messages.
    EXPECT_EQ(messages().durationMs(), 4000);
    EXPECT_TRUE(shown(item("transcriptCard")));
  }
}

// A save that is still waiting when the user leaves the page still reports its result on the home
// screen.
TEST_F(SaveTest, ASaveOutlivesThePage) {
  signIn();
  openPage();
  showTranscript();
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kSyncPath,
                 answers::success({{"transcriptKorvel", QJsonObject{{"idKorvel", "t-9"}}}}).heldBy(gate));
  save();
  ASSERT_TRUE(waitUntil([&] { return service.count(kSyncPath) == 1; }, kWaitMs));
  // Leaves the page while the answer is held at the gate.
  goBack();
  EXPECT_EQ(harness->currentPage()->objectName(), "homeScreen");
  gate->open();
  // The success message still appears after the recording page is gone.
  ASSERT_TRUE(messageIs("Transcript saved successfully"));
  EXPECT_TRUE(shown(findItem(harness->root(), "messageBar")));
}

}  // namespace
}  // namespace tovra::test
