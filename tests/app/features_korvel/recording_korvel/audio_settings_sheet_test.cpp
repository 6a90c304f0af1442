// The audio-settings sheet of the recording page in the real window, over the real
// device, device-choice and system-audio providers and a scripted plug-in.

#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "recording_screen_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tovra::test {
namespace {

using app::RecordingStateKorvel;
using app::TranscriptionModeKorvel;
using channels::Value;

// The message expected whenever system audio is refused. The loop in SystemAudioNeedsTheCapability
// compares the shown message with it exactly.
const QString kRefusal = QStringLiteral(
    "Screen Recording permission required. The sound server has no output device to record from.");

// The app starts in SetUp. Each test then scripts the plug-in and opens the recording page itself,
// so the scripts are in place before the page asks.
class AudioSettingsSheetTest : public RecordingScreenFixture {
 protected:
  void SetUp() override { startApp(); }

  void openSheet() {
    tap("audioSettingsButton");
    ASSERT_TRUE(
        waitUntil([&] { return shown(findItem(harness->currentPage(), "audioSettingsPanel")); }, kWaitMs));
  }
  bool sheetOpen() { return shown(findItem(harness->currentPage(), "audioSettingsPanel")); }
  // The click lands at window point (550, 100), which these tests use as a point beside the sheet.
  // Waiting for the sheet to close keeps the next step from tapping a closing panel.
  void closeByTappingBeside() {
    harness->grab();
    QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, QPoint(550, 100));
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }, kWaitMs));
  }
  // Returns nullopt while no input device is selected, and the selected device's id otherwise.
  std::optional<qint64> chosenId() {
    const auto& device = container().read(app::selectedInputDeviceProviderKorvel);
    return device ? std::optional<qint64>(device->deviceIdKorvel()) : std::nullopt;
  }
  bool systemAudio() { return container().read(app::captureSystemAudioProviderKorvel); }
  void listDevices(Value::List devices) { plugin->answer("listAudioDevices", Value(std::move(devices))); }
};

// Of three devices only ids 9 and 4 are inputs, so the dropdown offers 2. The first input, 9
// "Headset", is chosen automatically. deviceOption1 is the second option, 4 "Built-in Microphone".
TEST_F(AudioSettingsSheetTest, FirstInputIsChosenOnceAndAChoiceIsKept) {
  listDevices({FakeCapturePlugin::device(3, "Speakers", false), FakeCapturePlugin::device(9, "Headset", true),
               FakeCapturePlugin::device(4, "Built-in Microphone", true)});
  openPage();
  // The device list is fetched only when the sheet opens, not when the page opens.
  EXPECT_EQ(plugin->count("listAudioDevices"), 0) << "fetched before the sheet opened";
  openSheet();
  ASSERT_TRUE(waitUntil([&] { return chosenId() == 9; }, kWaitMs));
  EXPECT_EQ(item("deviceDropdown")->property("displayText").toString(), "Headset");
  EXPECT_EQ(item("deviceDropdown")->property("count").toInt(), 2) << "only inputs are offered";

  // A choice by mouse.
  tap("deviceDropdown");
  QQuickItem* option = harness->find("deviceOption1", kWaitMs);
  ASSERT_NE(option, nullptr);
  ASSERT_TRUE(waitUntil([&] { return shown(option); }, kWaitMs));
  harness->grab();
  harness->click(option);
  ASSERT_TRUE(waitUntil([&] { return chosenId() == 4; }, kWaitMs));
  EXPECT_EQ(item("deviceDropdown")->property("displayText").toString(), "Built-in Microphone");

  // Closed and opened again: the list is not fetched again and the choice stays.
  closeByTappingBeside();
  openSheet();
  ASSERT_TRUE(waitUntil([&] { return popupOpened(item("audioSettingsPanel")); }, kWaitMs));
  EXPECT_EQ(chosenId(), 4);
  // Reopening the sheet must reuse the list already fetched (still one call) and keep the manual
  // choice of 4 rather than re-choosing the first input.
  EXPECT_EQ(plugin->count("listAudioDevices"), 1);
  EXPECT_EQ(item("deviceDropdown")->property("displayText").toString(), "Built-in Microphone");
  // And after the page closed too (a tap beside the sheet first closes the sheet).
  closeByTappingBeside();
  goBack();
  EXPECT_EQ(chosenId(), 4);
}

// No device list is scripted here, so the sheet shows the empty row with a refresh button and no
// device is chosen.
TEST_F(AudioSettingsSheetTest, EmptyListOffersARefresh) {
  openPage();
  openSheet();
  ASSERT_TRUE(waitUntil([&] { return shown(item("noDevicesRow")); }, kWaitMs));
  EXPECT_NE(findItemByText(item("noDevicesRow"), "No input devices found. Using system default."), nullptr);
  EXPECT_EQ(item("refreshDevicesButton")->property("tooltip").toString(), "Refresh devices");
  EXPECT_FALSE(shown(item("deviceDropdown")));
  EXPECT_FALSE(chosenId());

  // Holding the call keeps the refresh pending, so the loading indicator can be seen in place of
  // the empty row. Releasing it with one input (id 5) makes that the chosen device.
  plugin->hold("listAudioDevices");
  tap("refreshDevicesButton");
  ASSERT_TRUE(waitUntil([&] { return shown(item("devicesLoading")); }, kWaitMs));
  EXPECT_FALSE(shown(item("noDevicesRow")));
  ASSERT_TRUE(waitUntil([&] { return plugin->heldCount("listAudioDevices") == 1; }, kWaitMs));
  plugin->release("listAudioDevices", Value(Value::List{FakeCapturePlugin::device(5, "USB Mic", true)}));
  ASSERT_TRUE(waitUntil([&] { return shown(item("deviceDropdown")); }, kWaitMs));
  EXPECT_FALSE(shown(item("devicesLoading")));
  ASSERT_TRUE(waitUntil([&] { return chosenId() == 5; }, kWaitMs));
}

TEST_F(AudioSettingsSheetTest, LockedWhileRecording) {
  listDevices(
      {FakeCapturePlugin::device(9, "Headset", true), FakeCapturePlugin::device(4, "Built-in", true)});
  setMode(TranscriptionModeKorvel::cloud);
  openPage();
  container().notifier(app::captureSystemAudioProviderKorvel)->set(true);
  RecordingStateKorvel recording;
  recording.isRecordingKorvel = true;
  scripted().show(recording);
  openSheet();
  ASSERT_TRUE(waitUntil([&] { return chosenId() == 9; }, kWaitMs));
  EXPECT_FALSE(item("deviceDropdown")->isEnabled());
  EXPECT_FALSE(item("systemAudioRow")->isEnabled());
  EXPECT_TRUE(item("systemAudioSwitch")->property("checked").toBool());
  EXPECT_EQ(item("deviceDropdown")->property("displayText").toString(), "Headset");

  tap("systemAudioSwitch");
  tap("deviceDropdown");
  ASSERT_TRUE(pageAtRest());
  EXPECT_TRUE(systemAudio());
  EXPECT_EQ(chosenId(), 9);
  EXPECT_EQ(plugin->count("checkScreenCapturePermission"), 0);

  // The recording ends: both unlock.
  scripted().show({});
  EXPECT_TRUE(item("deviceDropdown")->isEnabled());
  EXPECT_TRUE(item("systemAudioRow")->isEnabled());
}

TEST_F(AudioSettingsSheetTest, SystemAudioNeedsTheCapability) {
  openPage();
  openSheet();
  // A table of permission answers. check is the checkScreenCapturePermission reply, request is the
  // requestScreenCapturePermission reply (absent when it must not be asked), and on is the
  // resulting switch state. For example, "denied" then true asks once and turns the switch on.
  struct Case {
    const char* name;
    QString check;
    std::optional<bool> request;  // absent: not asked
    bool on;
  };
  const std::vector<Case> cases = {
      {"granted", "granted", std::nullopt, true},
      {"denied, then granted on request", "denied", true, true},
      {"denied and refused", "denied", false, false},
      {"unavailable and refused", "unavailable", false, false},
      {"unknown answer and refused", "restricted", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the switch off and no message, so that the previous case cannot
    // satisfy the wait.
    container().notifier(app::captureSystemAudioProviderKorvel)->set(false);
    messages().clearAll();
    plugin->answer("checkScreenCapturePermission", Value(c.check));
    plugin->answer("requestScreenCapturePermission", Value(c.request.value_or(true)));
    const int requests = plugin->count("requestScreenCapturePermission");
    tap("systemAudioRow");
    // A refusal is detected by the exact message; a grant by the switch turning on. A refusal must
    // also show that message for 4000 ms.
    ASSERT_TRUE(waitUntil([&] { return c.on ? systemAudio() : messages().text() == kRefusal; }, kWaitMs))
        << messages().text().toStdString();
    EXPECT_EQ(systemAudio(), c.on);
    EXPECT_EQ(item("systemAudioSwitch")->property("checked").toBool(), c.on);
    EXPECT_EQ(plugin->count("requestScreenCapturePermission") - requests, c.request ? 1 : 0);
    if (!c.on) {
      EXPECT_EQ(messages().durationMs(), 4000);
    }
  }

  // Switching off asks nothing.
  container().notifier(app::captureSystemAudioProviderKorvel)->set(true);
  const int checks = plugin->count("checkScreenCapturePermission");
  tap("systemAudioSwitch");
  ASSERT_TRUE(waitUntil([&] { return !systemAudio(); }, kWaitMs));
  ASSERT_TRUE(waitForPostedWork());
  EXPECT_EQ(plugin->count("checkScreenCapturePermission"), checks);
}

TEST_F(AudioSettingsSheetTest, LateAnswersOfThePermission) {
  openPage();
  openSheet();
  // Granted after the sheet closed: the switch still turns on.
  plugin->answer("checkScreenCapturePermission", Value("denied"));
  plugin->hold("requestScreenCapturePermission");
  tap("systemAudioRow");
  ASSERT_TRUE(waitUntil([&] { return plugin->heldCount("requestScreenCapturePermission") == 1; }, kWaitMs));
  closeByTappingBeside();
  plugin->release("requestScreenCapturePermission", Value(true));
  ASSERT_TRUE(waitUntil([&] { return systemAudio(); }, kWaitMs));

  // Refused after the page closed: no message.
  container().notifier(app::captureSystemAudioProviderKorvel)->set(false);
  openSheet();
  tap("systemAudioRow");
  ASSERT_TRUE(waitUntil([&] { return plugin->heldCount("requestScreenCapturePermission") == 1; }, kWaitMs));
  messages().clearAll();
  closeByTappingBeside();
  goBack();
  plugin->release("requestScreenCapturePermission", Value(false));
  ASSERT_TRUE(waitForPostedWork());
  EXPECT_FALSE(systemAudio());
  EXPECT_FALSE(messages().showing()) << messages().text().toStdString();
}

TEST_F(AudioSettingsSheetTest, ModeCardAndItsChangeButton) {
  openPage();
  openSheet();
  struct Case {
    TranscriptionModeKorvel mode;
    QString title, subtitle;
    QColor accent;
  };
  // Cloud mode takes its accent from the theme's primary colour; the other two modes use fixed
  // colours.
  const QColor primary = app::ThemeKorvel::instance()->colors()->value("primary").value<QColor>();
  const std::vector<Case> cases = {
      {TranscriptionModeKorvel::local, "Local Transcription", "On-device, private, no credits used",
       QColor::fromRgba(0xFF4CAF50)},
      {TranscriptionModeKorvel::cloud, "Cloud Transcription", "Uses 1 credit per minute", primary},
      {TranscriptionModeKorvel::byok, "BYOK Transcription", "Using your own API key",
       QColor::fromRgba(0xFFFF9800)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    setMode(c.mode);
    EXPECT_EQ(textOf(item("modeTitle")), c.title);
    EXPECT_EQ(textOf(item("modeSubtitle")), c.subtitle);
    // The card is tinted with the accent at alpha 0.1. Alpha is stored in 8 bits (0.1 × 255 = 25.5
    // becomes 25 or 26), so the colour is compared exactly and the alpha only within 0.01.
    QColor tint = c.accent;
    tint.setAlphaF(0.1);
    const QColor shown = item("modeCard")->property("color").value<QColor>();
    EXPECT_EQ(shown.rgb(), tint.rgb());
    EXPECT_NEAR(shown.alphaF(), 0.1, 0.01);
  }

  // "Change" opens the settings over the sheet; coming back, the sheet is still open and
  // shows the mode chosen meanwhile.
  const int depth = harness->pageDepth();
  tap("changeModeButton");
  ASSERT_TRUE(waitUntil([&] { return harness->pageDepth() == depth + 1 && settled(); }, kWaitMs));
  EXPECT_EQ(textOf(findItem(harness->currentPage(), "appBarTitle")), "Transcription Settings");
  setMode(TranscriptionModeKorvel::cloud);
  goBack();
  EXPECT_TRUE(sheetOpen());
  EXPECT_EQ(textOf(item("modeTitle")), "Cloud Transcription");
}

// The sheet opens at half the page height. Dragging up by a full page stops at 0.8. Dragging down
// by 0.3 returns it to 0.5. A further 0.35 pulls it below its lower limit and closes it.
TEST_F(AudioSettingsSheetTest, DraggedBetweenItsLimitsAndClosedBelowThem) {
  openPage();
  openSheet();
  QQuickItem* panel = item("audioSettingsPanel");
  const double pageHeight = harness->currentPage()->height();
  EXPECT_NEAR(panel->height(), pageHeight * 0.5, 1.0);

  // A drag presses the handle, moves in 20 equal steps with a 5 ms delay each, and releases at the
  // full offset dy.
  auto drag = [&](int dy) {
    harness->grab();
    QQuickItem* handle = item("audioSettingsHandle");
    const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(harness->window(), Qt::LeftButton, Qt::NoModifier, start);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
      QTest::mouseMove(harness->window(), start + QPoint(0, dy * i / steps), 5);
    }
    QTest::mouseRelease(harness->window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy), 5);
  };
  drag(-int(pageHeight));
  ASSERT_TRUE(waitUntil([&] { return std::abs(panel->height() - pageHeight * 0.8) < 1.0; }, kWaitMs))
      << panel->height();
  drag(int(pageHeight * 0.3));
  EXPECT_TRUE(sheetOpen());
  EXPECT_NEAR(panel->height(), pageHeight * 0.5, 2.0);
  drag(int(pageHeight * 0.35));
  EXPECT_TRUE(waitUntil([&] { return !sheetOpen(); }, kWaitMs));
}

// The window is narrowed to 420 px so that the long name cannot fit. The dropdown text must then
// be truncated on a single line rather than wrapped.
TEST_F(AudioSettingsSheetTest, LongDeviceNamesAreCutOnOneLine) {
  listDevices({FakeCapturePlugin::device(
      1, "An exceptionally long device name that a sound server might report for a docking station input",
      true)});
  QQuickWindow* window = harness->window();
  window->resize(420, 780);
  openPage();
  openSheet();
  ASSERT_TRUE(waitUntil([&] { return chosenId() == 1; }, kWaitMs));
  harness->grab();
  QQuickItem* text = item("deviceDropdownText");
  EXPECT_TRUE(text->property("truncated").toBool());
  EXPECT_EQ(text->property("lineCount").toInt(), 1);
}

}  // namespace
}  // namespace tovra::test
