// Every page and sheet in the smallest window the main window allows, and in a window as
// large as a small laptop screen, at the scale factor the test command sets
// (QT_SCALE_FACTOR): the user brings each control into sight by turning the mouse wheel
// one step at a time over the part of the page that scrolls. Offscreen platform.

#include "platform/embedder/window_description.h"
#include "recording_korvel/recording_screen_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tovra::test {
namespace {

using app::RecordingStateKorvel;

class SmallWindowTest : public RecordingScreenFixture {
 protected:
  // The visible item of that name anywhere in the window (pages and sheets).
  QQuickItem* named(const QString& name) {
    QQuickItem* found = nullptr;
    waitUntil(
        [&] {
          for (QQuickItem* i : visualItems(harness->window()->contentItem())) {
            if (i->objectName() == name && shown(i)) return (found = i) != nullptr;
          }
          return false;
        },
        kWaitMs);
    return found;
  }

  static QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  // What of the item a user sees: its rectangle cut by the window and by every ancestor
  // that clips (a scrolling view shows only what lies inside it).
  QRectF inSight(QQuickItem* item) const {
    QRectF area(QPointF(0, 0), QSizeF(harness->window()->size()));
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
      if (p->clip()) area &= sceneRect(p);
    }
    return sceneRect(item) & area;
  }
  bool wholeInSight(QQuickItem* item) const {
    const QRectF all = sceneRect(item);
    const QRectF seen = inSight(item);
    return all.height() > 0 && qAbs(seen.height() - all.height()) < 0.5 &&
           qAbs(seen.width() - all.width()) < 0.5;
  }
  // The outermost scrolling view that holds the item: where the user points the wheel.
  static QQuickItem* scrollArea(QQuickItem* item) {
    QQuickItem* outermost = nullptr;
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
      if (p->inherits("QQuickFlickable")) outermost = p;
    }
    return outermost;
  }
  std::vector<QQuickItem*> flickables() const {
    std::vector<QQuickItem*> found;
    for (QQuickItem* i : visualItems(harness->window()->contentItem())) {
      if (i->inherits("QQuickFlickable")) found.push_back(i);
    }
    return found;
  }
  std::map<QQuickItem*, qreal> positions() const {
    std::map<QQuickItem*, qreal> at;
    for (QQuickItem* f : flickables()) at[f] = f->property("contentY").toReal();
    return at;
  }
  bool atRest() const {
    for (QQuickItem* f : flickables()) {
      if (f->property("moving").toBool()) return false;
    }
    return true;
  }

  // One notch of a mouse wheel at the point, away from the user (down the page) or
  // towards them; returns once everything it set moving has stopped.
  void wheelStep(QPointF at, bool down) {
    QWheelEvent event(at, harness->window()->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    event.setTimestamp(static_cast<quint64>(clock_.elapsed()) + 1);
    QGuiApplication::sendEvent(harness->window(), &event);
    waitForRest();
  }
  // Nothing is moving, and nothing has moved over the last few looks.
  void waitForRest() {
    auto last = positions();
    int still = 0;
    waitUntil(
        [&] {
          const auto now = positions();
          still = (atRest() && now == last) ? still + 1 : 0;
          last = now;
          return still >= 5;
        },
        kWaitMs);
  }

  // Turns the wheel over the item's scrolling view, one notch at a time, until the item
  // is wholly in sight; fails when a notch no longer moves anything.
  ::testing::AssertionResult wheelIntoSight(QQuickItem* target, const QString& name) {
    if (!target) return ::testing::AssertionFailure() << name.toStdString() << " is not shown";
    // What the window shows now has been laid out.
    harness->grab();
    int idle = 0;
    for (int notch = 0; notch < 400; ++notch) {
      if (wholeInSight(target)) return ::testing::AssertionSuccess();
      QQuickItem* area = scrollArea(target);
      if (!area)
        return ::testing::AssertionFailure()
               << name.toStdString() << " is out of sight and nothing around it scrolls";
      const QRectF view = inSight(area);
      if (view.isEmpty())
        return ::testing::AssertionFailure() << name.toStdString() << ": its scrolling view is out of sight";
      const bool down = sceneRect(target).center().y() > view.center().y();
      const auto before = positions();
      wheelStep(view.center(), down);
      idle = positions() == before ? idle + 1 : 0;
      if (idle == 2) {
        const QRectF r = sceneRect(target);
        return ::testing::AssertionFailure()
               << name.toStdString() << " stays out of sight (at y " << r.top() << " to " << r.bottom()
               << ", seen " << view.top() << " to " << view.bottom() << ", window "
               << harness->window()->height() << " high) after " << notch
               << " notches: the wheel moves nothing";
      }
    }
    return ::testing::AssertionFailure() << name.toStdString() << " is not in sight after 400 notches";
  }
  ::testing::AssertionResult wheelIntoSight(const QString& name) { return wheelIntoSight(named(name), name); }

  // Brings the control into sight with the wheel and clicks it.
  void open(const QString& name) {
    ASSERT_TRUE(wheelIntoSight(name));
    harness->grab();
    harness->click(named(name));
  }
  bool pageShown(const QString& pageName) {
    return waitUntil([&] { return settled() && harness->currentPage()->objectName() == pageName; }, kWaitMs);
  }

  // The lowest named item under root that fits in the window: the end of what the page
  // (or sheet) holds. Items in a scrolling view count by their place in its content,
  // and come before items that do not scroll.
  QQuickItem* lowestNamed(QQuickItem* root) {
    QQuickItem* lowest = nullptr;
    std::pair<bool, qreal> lowestPlace{false, -1e9};
    for (QQuickItem* i : visualItems(root)) {
      if (i->objectName().isEmpty() || !shown(i) || i->width() <= 0 || i->height() <= 0) continue;
      QQuickItem* area = scrollArea(i);
      if (i->height() > (area ? area->height() : harness->window()->height())) continue;
      QQuickItem* frame = area ? area->property("contentItem").value<QQuickItem*>() : nullptr;
      const QRectF place =
          frame ? i->mapRectToItem(frame, QRectF(0, 0, i->width(), i->height())) : sceneRect(i);
      const std::pair<bool, qreal> at{area != nullptr, place.bottom()};
      if (at > lowestPlace) {
        lowestPlace = at;
        lowest = i;
      }
    }
    return lowest;
  }

  void SetUp() override { clock_.start(); }

  // How many fatal failures the test has had so far.
  static int fatalFailures() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int count = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
      count += result->GetTestPartResult(i).fatally_failed() ? 1 : 0;
    return count;
  }

 private:
  QElapsedTimer clock_;
};

QString longText() {
  QStringList lines;
  for (int i = 1; i <= 30; ++i) lines << QStringLiteral("Line %1 of what was said in the meeting.").arg(i);
  return lines.join('\n');
}

// The main window's smallest size, as the host's interface file sets it.
QSize smallestWindow() {
  const auto description = embedder::WindowDescription::load(QStringLiteral(TOVRA_MAIN_WINDOW_FILE));
  return description ? QSize(description->minimumWidth, description->minimumHeight) : QSize();
}

TEST_F(SmallWindowTest, EveryControlComesIntoSightWithTheWheel) {
  const qreal scale =
      qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
  const QSize smallest = smallestWindow();
  ASSERT_TRUE(smallest.isValid()) << "the interface file names no smallest size";

  RecordingStateKorvel withTranscript;
  withTranscript.isModelLoadedKorvel = true;
  withTranscript.transcriptKorvel = longText();

  struct Row {
    const char* what;
    bool signedIn;
    // From the home screen to the page or sheet.
    std::function<void()> reach;
    // The controls that must come into sight, in the order a user looks for them.
    std::vector<QString> controls;
    // Whose lowest named item must come into sight too: a page, or a sheet's panel.
    QString holder;
  };
  const std::vector<Row> rows = {
      {"home", false, [] {}, {"newNoteCard", "viewAllButton"}, "homeScreen"},
      {"account sheet",
       true,
       [this] {
         open("homeAvatar");
         ASSERT_TRUE(waitUntil([&] { return popupOpened(named("accountSheetHeader")); }, kWaitMs));
       },
       {"accountSheetSettings", "accountSheetBilling", "accountSheetSignOut"},
       ""},
      {"recording page with a transcript",
       false,
       [this, &withTranscript] {
         openPage();
         scripted().show(withTranscript);
       },
       {"copyTranscriptButton", "saveTranscriptButton", "aiFeaturesButton"},
       "recordingScreen"},
      {"audio-settings sheet",
       false,
       [this] {
         plugin->answer("listAudioDevices", channels::Value(channels::Value::List{
                                                FakeCapturePlugin::device(4, "Built-in Microphone", true)}));
         openPage();
         open("audioSettingsButton");
         ASSERT_TRUE(waitUntil([&] { return shown(named("deviceDropdown")); }, kWaitMs));
       },
       {"deviceDropdown", "systemAudioRow", "changeModeButton"},
       "audioSettingsPanel"},
      {"sign-in page",
       false,
       [this] {
         open("homeAvatar");
         ASSERT_TRUE(pageShown("loginScreen"));
       },
       {"loginEmailField", "loginPasswordField", "loginSubmitButton", "signUpButton",
        "continueWithoutAccountButton"},
       "loginScreen"},
      {"registration page",
       false,
       [this] {
         open("homeAvatar");
         ASSERT_TRUE(pageShown("loginScreen"));
         open("signUpButton");
         ASSERT_TRUE(pageShown("registerScreen"));
       },
       {"registerSubmitButton", "signInButton", "freeTierCard"},
       "registerScreen"},
      {"password-reset page",
       false,
       [this] {
         open("homeAvatar");
         ASSERT_TRUE(pageShown("loginScreen"));
         open("forgotPasswordButton");
         ASSERT_TRUE(pageShown("forgotPasswordScreen"));
       },
       {"forgotPasswordSubmitButton", "forgotPasswordSignInButton"},
       "forgotPasswordScreen"},
      {"settings page",
       true,
       [this] {
         open("homeSettingsButton");
         ASSERT_TRUE(pageShown("settingsScreen"));
       },
       {"settingsApiKeysTile", "settingsHelpTile", "settingsSignOutTile"},
       "settingsScreen"},
      {"transcription settings page",
       false,
       [this] {
         openPage();
         open("transcriptionSettingsButton");
         ASSERT_TRUE(pageShown("transcriptionSettingsScreen"));
       },
       {"modelTile", "aboutModesCard"},
       "transcriptionSettingsScreen"},
      {"API-keys page",
       true,
       [this] {
         open("homeSettingsButton");
         ASSERT_TRUE(pageShown("settingsScreen"));
         open("settingsApiKeysTile");
         ASSERT_TRUE(pageShown("apiKeysScreen"));
       },
       {"apiKeysIntro", "addKeyFab"},
       "apiKeysScreen"},
      {"billing page",
       true,
       [this] {
         open("homeAvatar");
         ASSERT_TRUE(waitUntil([&] { return popupOpened(named("accountSheetBilling")); }, kWaitMs));
         open("accountSheetBilling");
         ASSERT_TRUE(pageShown("billingScreen"));
         ASSERT_TRUE(
             waitUntil([&] { return !shown(findItem(harness->currentPage(), "billingLoading")); }, kWaitMs));
       },
       {},
       "billingScreen"},
      {"transcript list",
       true,
       [this] {
         open("viewAllButton");
         ASSERT_TRUE(pageShown("transcriptListScreen"));
       },
       {},
       "transcriptListScreen"},
      {"transcript detail",
       false,
       [this, &withTranscript] {
         openPage();
         scripted().show(withTranscript);
         open("aiFeaturesButton");
         ASSERT_TRUE(pageShown("transcriptDetailScreen"));
       },
       {"transcriptContent"},
       "transcriptDetailScreen"},
  };
  // The smallest window, and a window that fills a 1024 x 640 screen.
  const std::vector<QSize> sizes = {smallest, QSize(qRound(1024 / scale), qRound(640 / scale))};
  for (const QSize& size : sizes) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.what << " in a " << size.width() << " x " << size.height()
                                      << " window at scale " << scale);
      windowSize = size;
      if (row.signedIn) service.signIn();
      startApp();
      ASSERT_NE(harness, nullptr);
      ASSERT_TRUE(waitUntil([&] { return shown(named("newNoteCard")) && settled(); }, kWaitMs));
      const int failedBefore = fatalFailures();
      row.reach();
      if (fatalFailures() > failedBefore) {
        // The page could not be reached: the rows after it still run.
        closeApp();
        service.storeTokens(std::nullopt, std::nullopt);
        continue;
      }
      for (const QString& control : row.controls) EXPECT_TRUE(wheelIntoSight(control));
      if (!row.holder.isEmpty()) {
        QQuickItem* holder = named(row.holder);
        ASSERT_NE(holder, nullptr) << row.holder.toStdString();
        QQuickItem* lowest = lowestNamed(holder);
        ASSERT_NE(lowest, nullptr) << "nothing named in " << row.holder.toStdString();
        EXPECT_TRUE(wheelIntoSight(lowest, lowest->objectName()))
            << "the end of " << row.holder.toStdString();
      }
      closeApp();
      service.storeTokens(std::nullopt, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace tovra::test
