// Every page, sheet and dialog in the smallest window the main window allows, and in a
// window as large as a small laptop screen, at the scale factor the test command sets
// (QT_SCALE_FACTOR): the user brings each control into sight by turning the mouse wheel
// one step at a time over the part of the page that scrolls, or with the keyboard: Tab
// and the page keys. Offscreen platform.

#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "app/features_korvel/settings_korvel/third_party_licenses_korvel.h"
#include "platform/embedder/window_description.h"
#include "recording_korvel/recording_screen_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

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
  // What of the item (or of that part of it, in its own coordinates) a user sees: its
  // rectangle cut by the window and by every ancestor that clips (a scrolling view shows
  // only what lies inside it).
  QRectF inSight(QQuickItem* item, std::optional<QRectF> part = std::nullopt) const {
    QRectF area(QPointF(0, 0), QSizeF(harness->window()->size()));
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
      if (p->clip()) area &= sceneRect(p);
    }
    return (part ? item->mapRectToScene(*part) : sceneRect(item)) & area;
  }
  bool wholeInSight(QQuickItem* item, std::optional<QRectF> part = std::nullopt) const {
    const QRectF all = part ? item->mapRectToScene(*part) : sceneRect(item);
    const QRectF seen = inSight(item, part);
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
  // is wholly in sight; fails when a notch no longer moves anything, or when the notches
  // carry it past the view one way and the other. An item taller than its view (a long
  // text) is read by turning the wheel: its top, then its end, come wholly into sight.
  ::testing::AssertionResult wheelIntoSight(QQuickItem* target, const QString& name) {
    if (!target) return ::testing::AssertionFailure() << name.toStdString() << " is not shown";
    // What the window shows now has been laid out.
    harness->grab();
    QQuickItem* area = scrollArea(target);
    const qreal seenHigh = area ? inSight(area).height() : harness->window()->height();
    std::vector<std::optional<QRectF>> parts = {std::nullopt};
    if (target->height() > seenHigh) {
      // Strips of half the view leave room for a notch's step.
      const qreal strip = seenHigh / 2;
      parts = {QRectF(0, 0, target->width(), strip),
               QRectF(0, target->height() - strip, target->width(), strip)};
    }
    for (const std::optional<QRectF>& part : parts) {
      const char* which = !part ? "" : part->top() == 0 ? " (its top)" : " (its end)";
      int idle = 0;
      int turns = 0;
      std::optional<bool> lastDown;
      for (int notch = 0;; ++notch) {
        if (wholeInSight(target, part)) break;
        if (notch == 400)
          return ::testing::AssertionFailure()
                 << name.toStdString() << which << " is not in sight after 400 notches";
        area = scrollArea(target);
        if (!area)
          return ::testing::AssertionFailure()
                 << name.toStdString() << which << " is out of sight and nothing around it scrolls";
        const QRectF view = inSight(area);
        if (view.isEmpty())
          return ::testing::AssertionFailure()
                 << name.toStdString() << which << ": its scrolling view is out of sight";
        const QRectF r = part ? target->mapRectToScene(*part) : sceneRect(target);
        const bool down = r.center().y() > view.center().y();
        turns += (lastDown && *lastDown != down) ? 1 : 0;
        lastDown = down;
        if (turns >= 4)
          return ::testing::AssertionFailure()
                 << name.toStdString() << which << " at y " << r.top() << " to " << r.bottom()
                 << " never lies wholly in the view (" << view.top() << " to " << view.bottom()
                 << "): the notches carry it past one way and the other";
        const auto before = positions();
        wheelStep(view.center(), down);
        idle = positions() == before ? idle + 1 : 0;
        if (idle == 2) {
          return ::testing::AssertionFailure()
                 << name.toStdString() << which << " stays out of sight (at y " << r.top() << " to "
                 << r.bottom() << ", seen " << view.top() << " to " << view.bottom() << ", window "
                 << harness->window()->height() << " high) after " << notch
                 << " notches: the wheel moves nothing";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult wheelIntoSight(const QString& name) { return wheelIntoSight(named(name), name); }
  // Turns the wheel over the list, one notch at a time, until its row of that name (made
  // only as it comes near) is there, then until it is wholly in sight.
  ::testing::AssertionResult wheelListTo(QQuickItem* list, const QString& row) {
    harness->grab();
    int idle = 0;
    for (int notch = 0; notch < 400; ++notch) {
      QQuickItem* item = findItem(list, row);
      if (item && shown(item)) return wheelIntoSight(item, row);
      const auto before = positions();
      wheelStep(inSight(list).center(), true);
      idle = positions() == before ? idle + 1 : 0;
      if (idle == 2)
        return ::testing::AssertionFailure()
               << row.toStdString() << " never comes: the wheel takes the list no further after " << notch
               << " notches";
    }
    return ::testing::AssertionFailure() << row.toStdString() << " is not there after 400 notches";
  }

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

  // Starts the application in a window of that size, signed in or not, and waits for the
  // home page; finish() closes it and forgets the sign-in.
  void startAt(QSize size, bool signedIn) {
    windowSize = size;
    if (signedIn) service.signIn();
    startApp();
    ASSERT_NE(harness, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(named("newNoteCard")) && settled(); }, kWaitMs));
  }
  void finish() {
    closeApp();
    service.storeTokens(std::nullopt, std::nullopt);
  }

  // --- the ways to the pages, sheets and dialogs ---------------------------------------

  void toSettings() {
    open("homeSettingsButton");
    ASSERT_TRUE(pageShown("settingsScreen"));
  }
  void toBilling() {
    open("homeAvatar");
    ASSERT_TRUE(waitUntil([&] { return popupOpened(named("accountSheetBilling")); }, kWaitMs));
    open("accountSheetBilling");
    ASSERT_TRUE(pageShown("billingScreen"));
    ASSERT_TRUE(
        waitUntil([&] { return !shown(findItem(harness->currentPage(), "billingLoading")); }, kWaitMs));
  }
  void toTranscriptionSettings() {
    openPage();
    open("transcriptionSettingsButton");
    ASSERT_TRUE(pageShown("transcriptionSettingsScreen"));
  }
  void toRecordingWithTranscript() {
    openPage();
    RecordingStateKorvel state;
    state.isModelLoadedKorvel = true;
    QStringList lines;
    for (int i = 1; i <= 30; ++i) lines << QStringLiteral("Line %1 of what was said in the meeting.").arg(i);
    state.transcriptKorvel = lines.join('\n');
    scripted().show(state);
  }
  void toAudioSheet() {
    plugin->answer(
        "listAudioDevices",
        channels::Value(channels::Value::List{FakeCapturePlugin::device(4, "Built-in Microphone", true)}));
    toRecordingWithTranscript();
    open("audioSettingsButton");
    ASSERT_TRUE(waitUntil([&] { return shown(named("deviceDropdown")); }, kWaitMs));
  }
  // Clicks the control and waits for the popup that holds `inside` to have opened.
  void openPopup(const QString& control, const QString& inside) {
    open(control);
    ASSERT_TRUE(waitUntil([&] { return popupOpened(named(inside)); }, kWaitMs)) << inside.toStdString();
  }
  void toLicenses() {
    toSettings();
    openPopup("settingsAboutTile", "aboutLicensesButton");
    openPopup("aboutLicensesButton", "licenseRow0");
  }

  // --- the keyboard --------------------------------------------------------------------

  // The window takes the keyboard, as the one a user types into.
  bool takeKeyboard() {
    harness->window()->requestActivate();
    return waitUntil([&] { return harness->window()->isActive(); }, kWaitMs);
  }
  QQuickItem* focused() const { return harness->window()->activeFocusItem(); }
  // One key, as a user presses it, once what it set moving has stopped.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_TRUE(takeKeyboard()) << "the window never became active";
    harness->pressKey(key, modifiers);
    harness->grab();
    waitForRest();
  }
  // The name of the focused control, or of the nearest named item around it (a text
  // field's input lies inside the named field).
  QString focusedName() const {
    for (QQuickItem* i = focused(); i; i = i->parentItem()) {
      if (!i->objectName().isEmpty()) return i->objectName();
    }
    return QString();
  }
  // Moves the focus with Tab until the named control (or an item inside it) holds it.
  bool tabTo(const QString& name) {
    for (int i = 0; i < 150; ++i) {
      if (focusedName().startsWith(name)) return true;
      press(Qt::Key_Tab);
    }
    return false;
  }
  // The innermost view around the item that scrolls up and down.
  static QQuickItem* scrollingView(QQuickItem* item) {
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
      if (p->inherits("QQuickFlickable") && range(p).second - range(p).first > 0.5) return p;
    }
    return nullptr;
  }
  // The lowest and highest place a view's content may take.
  static std::pair<qreal, qreal> range(QQuickItem* view) {
    const qreal lowest = view->property("originY").toReal() - view->property("topMargin").toReal();
    const qreal highest = view->property("originY").toReal() + view->property("contentHeight").toReal() +
                          view->property("bottomMargin").toReal() - view->height();
    return {lowest, std::max(lowest, highest)};
  }
  // The popup (dialog, sheet) that holds the item, as the item that draws it.
  static QQuickItem* popupOf(QQuickItem* item) {
    for (QQuickItem* i = item; i; i = i->parentItem()) {
      if (i->inherits("QQuickPopupItem")) return i;
    }
    return nullptr;
  }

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

// The window sizes the tables run in: the main window's first size, its smallest, and
// one that fills a 1024 x 640 screen at the scale factor the test command sets.
enum class Sized { first, smallest, smallScreen };
// The scale factor the test command sets.
qreal scaleFactor() {
  return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                                      : 1.0;
}
QSize windowSized(Sized sized) {
  const qreal scale = scaleFactor();
  switch (sized) {
    case Sized::first:
      return QSize(1100, 780);
    case Sized::smallest:
      return smallestWindow();
    case Sized::smallScreen:
      return QSize(qRound(1024 / scale), qRound(640 / scale));
  }
  return QSize();
}
std::string sizeName(const ::testing::TestParamInfo<Sized>& info) {
  switch (info.param) {
    case Sized::first:
      return "FirstSize";
    case Sized::smallest:
      return "Smallest";
    case Sized::smallScreen:
      return "SmallScreen";
  }
  return "";
}

// A table run once for each window size.
class SmallWindowWheelTest : public SmallWindowTest, public ::testing::WithParamInterface<Sized> {};
class SmallWindowTabTest : public SmallWindowTest, public ::testing::WithParamInterface<Sized> {};

TEST_P(SmallWindowWheelTest, EveryControlComesIntoSightWithTheWheel) {
  const qreal scale = scaleFactor();
  ASSERT_TRUE(smallestWindow().isValid()) << "the interface file names no smallest size";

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
  {
    const QSize size = windowSized(GetParam());
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.what << " in a " << size.width() << " x " << size.height()
                                      << " window at scale " << scale);
      startAt(size, row.signedIn);
      ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
      const int failedBefore = fatalFailures();
      row.reach();
      if (fatalFailures() > failedBefore) {
        // The page could not be reached: the rows after it still run.
        finish();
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
      finish();
    }
  }
}
// The smallest window, and a window that fills a 1024 x 640 screen.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallWindowWheelTest, ::testing::Values(Sized::smallest, Sized::smallScreen),
                         sizeName);

// The last row of the licenses list.
QString lastLicenseRow() {
  return QStringLiteral("licenseRow%1").arg(app::thirdPartyComponentsKorvel().size() - 1);
}

// The main window's first size and its smallest.
std::vector<QSize> firstAndSmallest() { return {windowSized(Sized::first), windowSized(Sized::smallest)}; }

// Tab takes the focus through the controls of a page, sheet or dialog; after every press
// the control that holds it is wholly in sight, inside the window and every view that
// clips it, in the window's first size and its smallest.
TEST_P(SmallWindowTabTest, TheControlTabReachesIsWhollyInSight) {
  struct Row {
    const char* what;
    bool signedIn;
    std::function<void()> reach;
    // Controls Tab must reach (an item whose name starts so).
    std::vector<QString> controls;
  };
  const std::vector<Row> rows = {
      {"settings page",
       true,
       [this] { toSettings(); },
       {"settingsAboutTile", "settingsPrivacyTile", "settingsTermsTile", "settingsHelpTile",
        "settingsSignOutTile"}},
      {"billing page",
       true,
       [this] {
         answerBilling("free", "none");
         toBilling();
         ASSERT_TRUE(shown(named("subscribeButton_price_team_m")));
       },
       {"priceCard_price_pro_m", "subscribeButton_price_pro_m", "priceCard_price_team_m",
        "subscribeButton_price_team_m"}},
      {"transcription settings page",
       false,
       [this] { toTranscriptionSettings(); },
       {"priorityTile", "audioQualityTile", "diarizationTile", "wordTimestampsTile"}},
      {"recording page with a transcript",
       false,
       [this] { toRecordingWithTranscript(); },
       {"copyTranscriptButton", "saveTranscriptButton", "aiFeaturesButton"}},
      {"audio-settings sheet",
       false,
       [this] { toAudioSheet(); },
       {"deviceDropdown", "systemAudioRow", "changeModeButton"}},
      {"account sheet",
       true,
       [this] { openPopup("homeAvatar", "accountSheetHeader"); },
       {"accountSheetSettings", "accountSheetApiKeys", "accountSheetBilling", "accountSheetSignOut"}},
      {"sign-in page",
       false,
       [this] {
         open("homeAvatar");
         ASSERT_TRUE(pageShown("loginScreen"));
       },
       {"loginEmailField", "loginPasswordField", "loginSubmitButton", "signUpButton",
        "continueWithoutAccountButton"}},
      {"upgrade dialog",
       true,
       [this] {
         toSettings();
         openPopup("creditCardTap", "upgradeCancelButton");
       },
       {"planOptionPro", "planOptionTeam", "planOptionBYOK", "upgradeCancelButton"}},
      {"about dialog",
       false,
       [this] {
         toSettings();
         openPopup("settingsAboutTile", "aboutCloseButton");
       },
       {"aboutLicensesButton", "aboutCloseButton"}},
      {"licenses list",
       false,
       [this] { toLicenses(); },
       {"licenseRow0", lastLicenseRow(), "licensesCloseButton"}},
  };
  {
    const QSize size = windowSized(GetParam());
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message()
                   << row.what << " in a " << size.width() << " x " << size.height() << " window");
      startAt(size, row.signedIn);
      ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
      const int failedBefore = fatalFailures();
      row.reach();
      if (fatalFailures() == failedBefore) {
        std::vector<QString> missing = row.controls;
        std::set<QString> outOfSight;
        for (int n = 0; n < 150 && !missing.empty() && !HasFatalFailure(); ++n) {
          press(Qt::Key_Tab);
          QQuickItem* focus = focused();
          if (!focus || !focus->activeFocusOnTab()) continue;
          const QString name = focusedName();
          std::erase_if(missing, [&](const QString& c) { return name.startsWith(c); });
          QQuickItem* view = scrollingView(focus);
          if (view && focus->height() > view->height()) continue;
          if (!wholeInSight(focus) && outOfSight.insert(name).second) {
            const QRectF r = sceneRect(focus);
            const QRectF seen = inSight(focus);
            ADD_FAILURE() << "Tab gives the focus to " << name.toStdString() << " at y " << r.top() << " to "
                          << r.bottom() << ", of which " << seen.height() << " of " << r.height()
                          << " is in sight (window " << harness->window()->height() << " high)";
          }
        }
        EXPECT_TRUE(missing.empty())
            << "Tab never reaches "
            << QStringList(missing.begin(), missing.end()).join(QStringLiteral(", ")).toStdString();
      }
      finish();
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Sizes, SmallWindowTabTest, ::testing::Values(Sized::first, Sized::smallest),
                         sizeName);

// The page keys that no control takes scroll the view that holds the focus (or, when it
// holds none, the page's): Page Down and Page Up by most of a page, Down and Up by a
// step, End and Home (with or without Ctrl) to the end and the start. In a text field
// they are the field's: the view stays.
TEST_F(SmallWindowTest, ThePageKeysScrollTheViewThatHoldsTheFocus) {
  enum class Moves { pageDown, stepDown, toEnd, pageUp, stepUp, toStart, stays };
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // From the start of the view (else from its end), and what it does there.
    bool fromStart;
    Moves moves;
  };
  const std::vector<Key> keys = {
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, true, Moves::pageDown},
      {"Down", Qt::Key_Down, Qt::NoModifier, true, Moves::stepDown},
      {"End", Qt::Key_End, Qt::NoModifier, true, Moves::toEnd},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, true, Moves::toEnd},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, false, Moves::pageUp},
      {"Up", Qt::Key_Up, Qt::NoModifier, false, Moves::stepUp},
      {"Home", Qt::Key_Home, Qt::NoModifier, false, Moves::toStart},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, false, Moves::toStart},
  };
  struct Row {
    const char* what;
    QSize size;
    bool signedIn;
    std::function<void()> reach;
    // Where Tab leaves the focus first (empty: no Tab), and an item in the view the keys
    // must scroll.
    QString focus;
    QString inView;
    // The focus is in a text field: every key leaves the view where it is.
    bool textField = false;
  };
  const QSize first(1100, 780);
  const QSize smallest = smallestWindow();
  const std::vector<Row> rows = {
      {"settings page, focus on a tile", first, true, [this] { toSettings(); }, "settingsTranscriptionTile",
       "settingsHelpTile"},
      {"settings page, focus on the back button", first, true, [this] { toSettings(); }, "appBarBack",
       "settingsHelpTile"},
      {"billing page, no focus", first, true,
       [this] {
         answerBilling("free", "none");
         toBilling();
         ASSERT_TRUE(shown(named("subscribeButton_price_team_m")));
       },
       "", "billingPlanCard"},
      {"transcription settings page", smallest, false, [this] { toTranscriptionSettings(); },
       "modeCardTap_local", "aboutModesCard"},
      {"audio-settings sheet", smallest, false, [this] { toAudioSheet(); }, "systemAudioRow",
       "changeModeButton"},
      {"upgrade dialog", smallest, true,
       [this] {
         toSettings();
         openPopup("creditCardTap", "upgradeCancelButton");
       },
       "planOptionPro", "planOptionBYOK"},
      {"licenses list", smallest, false, [this] { toLicenses(); }, "licenseRow0", "licenseRow0"},
      {"sign-in page, focus in the e-mail field", smallest, false,
       [this] {
         open("homeAvatar");
         ASSERT_TRUE(pageShown("loginScreen"));
       },
       "loginEmailField", "continueWithoutAccountButton", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.what << " in a " << row.size.width() << " x " << row.size.height()
                                    << " window");
    startAt(row.size, row.signedIn);
    ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
    const int failedBefore = fatalFailures();
    row.reach();
    QQuickItem* view = fatalFailures() == failedBefore ? scrollingView(named(row.inView)) : nullptr;
    EXPECT_NE(view, nullptr) << "nothing around " << row.inView.toStdString() << " scrolls";
    if (view && (row.focus.isEmpty() || tabTo(row.focus))) {
      QPointer<QQuickItem> holder = focused();
      const auto [start, end] = range(view);
      const qreal page = view->height();
      for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        // The focus where Tab left it, the view at one of its ends.
        if (holder) holder->forceActiveFocus(Qt::TabFocusReason);
        harness->grab();
        const qreal from = key.fromStart ? start : end;
        view->setProperty("contentY", from);
        waitForRest();
        press(key.key, key.modifiers);
        const qreal at = view->property("contentY").toReal();
        const qreal moved = at - from;
        switch (row.textField ? Moves::stays : key.moves) {
          case Moves::pageDown:
            EXPECT_GE(moved, std::min(end - start, page / 2))
                << "moved " << moved << " of a " << page << " page";
            break;
          case Moves::pageUp:
            EXPECT_GE(-moved, std::min(end - start, page / 2))
                << "moved " << moved << " of a " << page << " page";
            break;
          case Moves::stepDown:
            EXPECT_GT(moved, 0);
            EXPECT_LT(moved, page / 2);
            break;
          case Moves::stepUp:
            EXPECT_LT(moved, 0);
            EXPECT_GT(moved, -page / 2);
            break;
          case Moves::toEnd:
            EXPECT_NEAR(at, end, 0.5);
            break;
          case Moves::toStart:
            EXPECT_NEAR(at, start, 0.5);
            break;
          case Moves::stays:
            EXPECT_NEAR(at, from, 0.5);
            break;
        }
      }
    } else if (view) {
      ADD_FAILURE() << "Tab never reaches " << row.focus.toStdString();
    }
    finish();
  }
}

// Every dialog in the smallest window: the dialog lies in the window with its title and
// its actions in it, nothing of its content is drawn over them, and the wheel brings
// every control of its content into sight.
TEST_F(SmallWindowTest, EveryDialogScrollsItsContentBetweenItsTitleAndItsActions) {
  struct Row {
    const char* what;
    bool signedIn;
    std::function<void()> reach;
    // An item on the dialog, then the controls the wheel must bring into sight.
    QString inside;
    std::vector<QString> controls;
  };
  const std::vector<Row> rows = {
      {"theme dialog",
       false,
       [this] {
         toSettings();
         openPopup("settingsThemeTile", "themeOption0");
       },
       "themeOption0",
       {"themeOption0", "themeOption2"}},
      {"about dialog",
       false,
       [this] {
         toSettings();
         openPopup("settingsAboutTile", "aboutCloseButton");
       },
       "aboutCloseButton",
       {"aboutLicensesButton", "aboutCloseButton"}},
      {"upgrade dialog",
       true,
       [this] {
         toSettings();
         openPopup("creditCardTap", "upgradeCancelButton");
       },
       "upgradeCancelButton",
       {"planOptionPro", "planOptionTeam", "planOptionBYOK", "upgradeCancelButton"}},
      {"sign-out confirmation",
       true,
       [this] {
         toSettings();
         openPopup("settingsSignOutTile", "signOutConfirmButton");
       },
       "signOutConfirmButton",
       {"signOutCancelButton", "signOutConfirmButton"}},
      {"API-keys help",
       true,
       [this] {
         toSettings();
         open("settingsApiKeysTile");
       },
       "",
       {}},
      {"delete confirmation",
       true,
       [this] {
         answerTranscripts(2);
         open("viewAllButton");
         ASSERT_TRUE(pageShown("transcriptListScreen"));
         QQuickItem* entry = named("transcriptRow_t2");
         ASSERT_NE(entry, nullptr);
         // What a swipe towards the start asks.
         QMetaObject::invokeMethod(entry, "askToDelete");
         ASSERT_TRUE(waitUntil([&] { return popupOpened(named("deleteDialogConfirm")); }, kWaitMs));
       },
       "deleteDialogConfirm",
       {"deleteDialogCancel", "deleteDialogConfirm"}},
      {"share dialog",
       true,
       [this] {
         toRecordingWithTranscript();
         open("aiFeaturesButton");
         ASSERT_TRUE(pageShown("transcriptDetailScreen"));
         openPopup("shareTranscriptButton", "shareDialogCopy");
       },
       "shareDialogCopy",
       {"shareDialogCancel", "shareDialogCopy"}},
      {"licenses dialog",
       false,
       [this] { toLicenses(); },
       "licensesCloseButton",
       {"licensesIntro", "licenseRow0", "licensesCloseButton"}},
  };
  const QSize smallest = smallestWindow();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.what << " in the smallest window");
    startAt(smallest, row.signedIn);
    ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
    const int failedBefore = fatalFailures();
    row.reach();
    QString inside = row.inside;
    std::vector<QString> controls = row.controls;
    if (row.inside.isEmpty()) {
      // The API-keys page's help, opened from its app bar once the page is there.
      ASSERT_TRUE(pageShown("apiKeysScreen"));
      openPopup("apiKeysHelpButton", "apiKeysHelpGotIt");
      inside = QStringLiteral("apiKeysHelpGotIt");
      controls = {"apiKeysHelpText", "apiKeysHelpGotIt"};
    }
    QQuickItem* popup = fatalFailures() == failedBefore ? popupOf(named(inside)) : nullptr;
    EXPECT_NE(popup, nullptr) << "no dialog holds " << inside.toStdString();
    if (popup) {
      const QRectF window(QPointF(0, 0), QSizeF(harness->window()->size()));
      const QRectF frame = sceneRect(popup);
      EXPECT_TRUE(window.contains(frame)) << "the dialog at " << frame.top() << " to " << frame.bottom()
                                          << " leaves the " << window.height() << " high window";
      // The title and the actions, as the dialog places them.
      QObject* dialog = popup->parent();
      std::vector<QQuickItem*> fixed;
      for (const char* part : {"header", "footer"}) {
        auto* item = dialog->property(part).value<QQuickItem*>();
        if (!item || !shown(item) || item->height() <= 0) continue;
        fixed.push_back(item);
        EXPECT_TRUE(frame.contains(sceneRect(item))) << "the dialog's " << part << " leaves its frame";
      }
      auto* content = dialog->property("contentItem").value<QQuickItem*>();
      ASSERT_NE(content, nullptr);
      // Nothing of the content is drawn over the title or the actions.
      for (QQuickItem* i : visualItems(content)) {
        if (!shown(i) || i->width() <= 0 || i->height() <= 0 || !i->inherits("QQuickText")) continue;
        const QRectF seen = inSight(i);
        for (QQuickItem* part : fixed) {
          const QRectF over = seen & sceneRect(part);
          EXPECT_TRUE(over.width() < 0.5 || over.height() < 0.5)
              << "\"" << i->property("text").toString().left(40).toStdString() << "\" is drawn over the "
              << (part == dialog->property("footer").value<QQuickItem*>() ? "actions" : "title");
        }
      }
      for (const QString& control : controls) EXPECT_TRUE(wheelIntoSight(control));
      if (QQuickItem* lowest = lowestNamed(content)) {
        EXPECT_TRUE(wheelIntoSight(lowest, lowest->objectName())) << "the end of the dialog's content";
      }
      // For a reviewer: the dialog at its end, in both themes.
      if (qEnvironmentVariableIsSet("TOVRA_SCREENSHOT_DIR")) {
        for (const bool dark : {false, true}) {
          app::ThemeKorvel::setForcedDark(dark);
          waitUntil([&] { return app::ThemeKorvel::instance()->dark() == dark; }, kWaitMs);
          harness->settledGrab().save(QStringLiteral("%1/dialog-%2-%3.png")
                                          .arg(qEnvironmentVariable("TOVRA_SCREENSHOT_DIR"),
                                               QString::fromLatin1(row.what).replace(' ', '-'),
                                               dark ? "dark" : "light"));
        }
        app::ThemeKorvel::setForcedDark(std::nullopt);
      }
    }
    finish();
  }
}

// The wheel moves the licenses list and a license's text, in the window's first size too:
// they open over the about dialog, which must not keep the wheel from them.
TEST_F(SmallWindowTest, TheLicensesListAndTextMoveWithTheWheel) {
  for (const QSize& size : firstAndSmallest()) {
    SCOPED_TRACE(testing::Message() << "a " << size.width() << " x " << size.height() << " window");
    startAt(size, false);
    ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
    toLicenses();
    for (const QString& viewName : {QStringLiteral("licensesList"), QStringLiteral("licenseTextView")}) {
      if (viewName == "licenseTextView") {
        open("licenseRow0");
        ASSERT_TRUE(waitUntil([&] { return shown(named("licenseText")); }, kWaitMs));
      }
      QQuickItem* view = named(viewName);
      ASSERT_NE(view, nullptr) << viewName.toStdString();
      const qreal before = view->property("contentY").toReal();
      ASSERT_GT(range(view).second - range(view).first, 0)
          << viewName.toStdString() << " has nothing to scroll";
      for (int notch = 0; notch < 10; ++notch) wheelStep(inSight(view).center(), true);
      EXPECT_GT(view->property("contentY").toReal(), before)
          << "ten notches of the wheel over " << viewName.toStdString() << " move nothing";
    }
    closeApp();
  }
}

// The licenses list in the smallest window leaves room for more than one row (two whole
// rows, between the dialog's title and its actions), and the wheel takes it to its last
// row.
TEST_F(SmallWindowTest, TheLicensesListShowsWholeRowsInTheSmallestWindow) {
  startAt(smallestWindow(), false);
  ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
  toLicenses();
  QQuickItem* list = named("licensesList");
  QQuickItem* first = named("licenseRow0");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(first, nullptr);
  // The room the list takes between the dialog's title and its actions.
  const qreal room = inSight(list).height();
  EXPECT_GE(room, 2 * first->height())
      << "the list is " << room << " high in a " << harness->window()->height() << " high window: room for "
      << room / first->height() << " rows of " << first->height();
  EXPECT_TRUE(wheelListTo(list, lastLicenseRow()));
}

// A modal sheet or dialog keeps the wheel to itself: turned over it (at its end and past
// it) or over its scrim, the wheel leaves the page beneath where it was.
TEST_F(SmallWindowTest, TheWheelOverAModalSheetLeavesThePageBeneath) {
  struct Row {
    const char* what;
    bool signedIn;
    std::function<void()> reach;
    // An item on the sheet or dialog, and one on the page beneath it that scrolls.
    QString onTop;
    QString beneath;
  };
  const std::vector<Row> rows = {
      {"audio-settings sheet", false, [this] { toAudioSheet(); }, "audioSettingsPanel",
       "copyTranscriptButton"},
      {"account sheet", true, [this] { openPopup("homeAvatar", "accountSheetHeader"); }, "accountSheetHeader",
       "viewAllButton"},
      {"upgrade dialog", true,
       [this] {
         toSettings();
         openPopup("creditCardTap", "upgradeCancelButton");
       },
       "upgradeCancelButton", "settingsHelpTile"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    startAt(smallestWindow(), row.signedIn);
    ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
    row.reach();
    QQuickItem* top = named(row.onTop);
    ASSERT_NE(top, nullptr);
    // The page's views: every one that holds the item beneath.
    std::vector<QQuickItem*> pageViews;
    for (QQuickItem* i : visualItems(harness->currentPage())) {
      if (i->inherits("QQuickFlickable")) pageViews.push_back(i);
    }
    // The sheet's own views scroll; every other view of the page stays where it was.
    QQuickItem* panel = popupOf(top) ? popupOf(top) : top;
    std::erase_if(pageViews, [panel](QQuickItem* v) { return panel->isAncestorOf(v); });
    std::map<QQuickItem*, qreal> before;
    for (QQuickItem* v : pageViews) before[v] = v->property("contentY").toReal();
    // Looked at after each turn: a page moved down past the sheet's end and back up past
    // its start would be where it was at the end.
    const auto pageStayed = [&](const char* turn) {
      for (QQuickItem* v : pageViews) {
        EXPECT_NEAR(v->property("contentY").toReal(), before[v], 0.5)
            << "the wheel " << turn << " the " << row.what << " moved " << v->objectName().toStdString()
            << " beneath it";
      }
    };
    // Over the sheet, down past its end and back up past its start; then over the top of
    // the window, where the scrim lies over the page.
    const QPointF onSheet = inSight(panel).center();
    for (int notch = 0; notch < 20; ++notch) wheelStep(onSheet, true);
    pageStayed("down past the end of");
    for (int notch = 0; notch < 20; ++notch) wheelStep(onSheet, false);
    pageStayed("up past the start of");
    for (int notch = 0; notch < 5; ++notch) wheelStep(QPointF(harness->window()->width() / 2.0, 4), true);
    pageStayed("over the scrim of");
    finish();
  }
}

// A window made smaller while the keyboard holds a control of a dialog, a sheet or a page
// keeps that control in sight.
TEST_F(SmallWindowTest, AWindowMadeSmallerKeepsTheFocusedControlInSight) {
  struct Row {
    const char* what;
    bool signedIn;
    std::function<void()> reach;
    QString control;
  };
  const std::vector<Row> rows = {
      {"upgrade dialog", true,
       [this] {
         toSettings();
         openPopup("creditCardTap", "upgradeCancelButton");
       },
       "planOptionBYOK"},
      {"audio-settings sheet", false, [this] { toAudioSheet(); }, "changeModeButton"},
      {"settings page", false, [this] { toSettings(); }, "settingsThemeTile"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    startAt(QSize(1100, 780), row.signedIn);
    ASSERT_FALSE(HasFatalFailure()) << "the application did not start";
    row.reach();
    ASSERT_TRUE(tabTo(row.control)) << "Tab never reaches " << row.control.toStdString();
    QQuickItem* focus = focused();
    ASSERT_TRUE(wholeInSight(focus));
    harness->window()->resize(smallestWindow());
    ASSERT_TRUE(waitUntil([&] { return harness->window()->size() == smallestWindow(); }, kWaitMs));
    harness->grab();
    waitForRest();
    EXPECT_TRUE(waitUntil([&] { return focus->hasActiveFocus() && wholeInSight(focus); }, kWaitMs))
        << row.control.toStdString() << " is out of sight in the smaller window";
    finish();
  }
}

}  // namespace
}  // namespace tovra::test
