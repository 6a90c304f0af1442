// Pixels of the recording page on a real display (Xvfb): the red record button with
// its meters while recording, a full bar for a level above 1, the grey disabled button,
// the sheet's rounded top over the page, and the transcript card's text in its style's
// line spacing. The settled pictures are kept for review
// ($TOVRA_SCREENSHOT_DIR, else ./screenshots).

#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "recording_screen_support.h"
#include "tests/app/features_korvel/drawn_colours.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

namespace tovra::test {
namespace {

using app::RecordingStateKorvel;
using app::TranscriptionModeKorvel;

class RecordingPixelsTest : public RecordingScreenFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    app::ThemeKorvel::setForcedDark(GetParam());
    startApp();
  }
  void TearDown() override {
    closeApp();
    app::ThemeKorvel::setForcedDark(std::nullopt);
  }
  QImage grabSettled(const QString& name) {
    return keptPicture(QStringLiteral("recording-%1-%2").arg(name, GetParam() ? "dark" : "light"));
  }
  QPoint at(const QString& name, double fx, double fy) {
    QQuickItem* i = item(name);
    return i->mapToScene(QPointF(i->width() * fx, i->height() * fy)).toPoint();
  }
  static bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }
};

TEST_P(RecordingPixelsTest, RecordingWithMeters) {
  setMode(TranscriptionModeKorvel::cloud);
  openPage();
  RecordingStateKorvel s;
  s.isRecordingKorvel = true;
  s.recordingDurationKorvel = std::chrono::minutes(12) + std::chrono::seconds(34);
  s.micLevelKorvel = 1.7;
  s.systemLevelKorvel = 0.25;
  s.statusMessageKorvel = "Stopping recording...";
  scripted().show(s);
  tap("notesField");
  harness->typeText("Budget review");
  const QImage image = grabSettled("recording");

  const QColor red = QColor::fromRgba(0xFFF44336);
  const QColor green = QColor::fromRgba(0xFF4CAF50);
  // The button's fill, left of its white icon.
  EXPECT_TRUE(near(image.pixelColor(at("recordButton", 0.15, 0.5)), red))
      << qPrintable(image.pixelColor(at("recordButton", 0.15, 0.5)).name());
  // The bars keep the design's hues, darkened where the light theme needs it to read.
  const QColor micFill = findItem(item("micLevelMeter"), "levelFill")->property("color").value<QColor>();
  const QColor systemFill =
      findItem(item("systemLevelMeter"), "levelFill")->property("color").value<QColor>();
  EXPECT_NEAR(micFill.hslHue(), green.hslHue(), 12) << qPrintable(micFill.name());
  EXPECT_NEAR(systemFill.hslHue(), QColor::fromRgba(0xFF2196F3).hslHue(), 12)
      << qPrintable(systemFill.name());
  // A level above 1 fills the bar to its right end.
  const QPoint micEnd = at("micLevelMeter", 0.97, 0.5);
  EXPECT_TRUE(near(image.pixelColor(micEnd), micFill)) << qPrintable(image.pixelColor(micEnd).name());
  // A quarter level leaves the bar's right end as track.
  const QPoint systemEnd = at("systemLevelMeter", 0.97, 0.5);
  EXPECT_FALSE(near(image.pixelColor(systemEnd), systemFill));
}

TEST_P(RecordingPixelsTest, DisabledButtonIsGreyAndTheSheetRises) {
  openPage();
  plugin->answer("listAudioDevices",
                 channels::Value(channels::Value::List{FakeCapturePlugin::device(9, "Headset", true)}));
  const QImage page = grabSettled("idle-local");
  const QColor surface = app::ThemeKorvel::instance()->colors()->value("surface").value<QColor>();
  const QColor pixel = page.pixelColor(at("recordButton", 0.15, 0.5));
  // Grey at half opacity over the bar: neither the primary colour nor red.
  EXPECT_TRUE(std::abs(pixel.red() - pixel.green()) < 12 && std::abs(pixel.green() - pixel.blue()) < 12)
      << qPrintable(pixel.name());

  tap("audioSettingsButton");
  ASSERT_TRUE(waitUntil([&] { return shown(findItem(harness->currentPage(), "audioSettingsPanel")); }));
  ASSERT_TRUE(
      waitUntil([&] { return container().read(app::selectedInputDeviceProviderKorvel).has_value(); }));
  const QImage sheet = grabSettled("audio-settings");
  QQuickItem* panel = item("audioSettingsPanel");
  const QPoint topLeft = panel->mapToScene(QPointF(0, 0)).toPoint();
  // Rounded top corners: the very corner shows the dimmed page, a little inside the sheet.
  EXPECT_FALSE(near(sheet.pixelColor(topLeft + QPoint(1, 1)), surface, 2));
  EXPECT_TRUE(near(sheet.pixelColor(topLeft + QPoint(24, 24)), surface, 2));
}

// The sheet covers the button that opened it, tooltip and all: with the pointer resting
// where the button was, the button's tooltip closes once the sheet is up and the scrim
// is what is drawn where it stood.
TEST_P(RecordingPixelsTest, TheSheetCoversTheSettingsButtonsTooltip) {
  openPage();
  const QImage page = grabSettled("idle-before-tooltip");
  restPointerOn(item("audioSettingsButton"));
  ASSERT_TRUE(waitUntil([&] { return openedTooltip() != nullptr; }));
  const QRect tip = openedTooltip()
                        ->mapRectToScene(QRectF(0, 0, openedTooltip()->width(), openedTooltip()->height()))
                        .toAlignedRect();
  harness->click(item("audioSettingsButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(findItem(harness->currentPage(), "audioSettingsPanel")); }));
  EXPECT_TRUE(waitUntil([&] { return openedTooltip() == nullptr; }));
  const QImage sheet = grabSettled("audio-settings-tooltip");
  // Inside the tooltip's left edge: the page as it was, under the scrim.
  const QPoint edge(tip.left() + 3, tip.center().y());
  const QColor scrim = app::ThemeKorvel::instance()->colors()->value("scrim").value<QColor>();
  const QColor under = page.pixelColor(edge);
  const auto dimmed = [&](int base, int over) { return int(std::lround(base * 0.46 + over * 0.54)); };
  const QColor expected(dimmed(under.red(), scrim.red()), dimmed(under.green(), scrim.green()),
                        dimmed(under.blue(), scrim.blue()));
  EXPECT_TRUE(near(sheet.pixelColor(edge), expected))
      << qPrintable(sheet.pixelColor(edge).name()) << " instead of " << qPrintable(expected.name());
}

// The way to transcribe a failed recording again sits on the error card, inside it, with
// its label in the card's text colour.
TEST_P(RecordingPixelsTest, ErrorCardOffersToTranscribeAgain) {
  setMode(TranscriptionModeKorvel::cloud);
  openPage();
  RecordingStateKorvel s;
  s.errorMessageKorvel = "Transcription failed: Exception: Service busy";
  s.transcriptionFailedKorvel = true;
  s.currentRecordingPathKorvel = "/tmp/tovra_recording_1.wav";
  scripted().show(s);
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcribeAgainButton")); }));
  const QImage image = grabSettled("error-retry");
  const QColor container = app::ThemeKorvel::instance()->colors()->value("errorContainer").value<QColor>();
  const QColor onContainer =
      app::ThemeKorvel::instance()->colors()->value("onErrorContainer").value<QColor>();
  const QRectF card = item("errorCard")->mapRectToScene(QRectF(0, 0, item("errorCard")->width(), 1));
  const QRectF button = item("transcribeAgainButton")
                            ->mapRectToScene(QRectF(0, 0, item("transcribeAgainButton")->width(),
                                                    item("transcribeAgainButton")->height()));
  EXPECT_TRUE(item("errorCard")->mapRectToScene(item("errorCard")->boundingRect()).contains(button));
  EXPECT_GE(button.left(), card.left() + 16 - 12) << "the label does not leave the card's padding";
  // Behind the button the card's fill; in its label pixels of the card's text colour.
  EXPECT_TRUE(near(image.pixelColor(button.topLeft().toPoint() + QPoint(2, 2)), container));
  int labelPixels = 0;
  for (int y = int(button.top()); y < int(button.bottom()); ++y) {
    for (int x = int(button.left()); x < int(button.right()); ++x)
      labelPixels += near(image.pixelColor(x, y), onContainer, 40) ? 1 : 0;
  }
  EXPECT_GT(labelPixels, 20);
}

// The transcript is drawn in the body-large style as a plain text would be: its lines
// 24 px apart, its letters 0.5 px apart.
TEST_P(RecordingPixelsTest, TranscriptLinesStandTheirStylesSpacingApart) {
  setMode(TranscriptionModeKorvel::cloud);
  openPage();
  RecordingStateKorvel s;
  s.transcriptKorvel = "mom nun mom\nmom nun mom\nmom nun mom";
  scripted().show(s);
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptText")); }));
  const QImage image = grabSettled("transcript");
  QQuickItem* text = item("transcriptText");
  const QRect area =
      text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(), text->height()))
          .toAlignedRect();
  const std::vector<int> tops = inkLineTops(image, area, image.pixelColor(area.topLeft()));
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_EQ(tops[1] - tops[0], 24);
  EXPECT_EQ(tops[2] - tops[1], 24);
  EXPECT_DOUBLE_EQ(text->property("font").value<QFont>().letterSpacing(), 0.5);
}

// A recording that the full disk ended: the reason on the error card above the
// transcript, whose title says it is partial and fits beside the copy button.
TEST_P(RecordingPixelsTest, ARecordingCutShortShowsWhyAndAPartialTitle) {
  setMode(TranscriptionModeKorvel::cloud);
  openPage();
  RecordingStateKorvel s;
  s.errorMessageKorvel = "Recording stopped: the disk is full. Only the part recorded until then was saved.";
  s.transcriptKorvel = "go forward ten meters";
  s.recordingCutShortKorvel = true;
  scripted().show(s);
  ASSERT_TRUE(waitUntil([&] { return shown(item("transcriptCard")) && shown(item("errorCard")); }));
  grabSettled("cut-short");
  QQuickItem* title = item("transcriptTitle");
  EXPECT_EQ(textOf(title), "Partial transcript (the recording stopped early)");
  EXPECT_LE(title->property("contentWidth").toDouble(), title->width() + 0.5) << "the title runs over";
  const QRectF card = item("transcriptCard")->mapRectToScene(item("transcriptCard")->boundingRect());
  EXPECT_TRUE(card.contains(title->mapRectToScene(title->boundingRect())));
  const QRectF copy =
      item("copyTranscriptButton")->mapRectToScene(item("copyTranscriptButton")->boundingRect());
  EXPECT_FALSE(
      title->mapRectToScene(QRectF(0, 0, title->property("contentWidth").toDouble(), title->height()))
          .intersects(copy));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, RecordingPixelsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
}  // namespace tovra::test
