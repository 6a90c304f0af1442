// The settings, transcription-settings and API-keys screens as rendered, driven with
// real clicks and keys; the web service on loopback, the preferences in a file of the
// test's own and a URL launcher that only records.

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/settings_korvel/preference_store_korvel.h"
#include "app/features_korvel/settings_korvel/third_party_licenses_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_screen_controller_korvel.h"
#include "tests/app/features_korvel/screen_fixture.h"
#include "tests/support/failing_folder.h"
#include "tests/support/recording_url_launcher.h"
#include "tests/support/signal_counts.h"

#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace tovra::test {
namespace {

using app::TranscriptionModeKorvel;

// Drives the settings, transcription-settings and API-keys screens through a running application
// with clicks, taps and keys, then checks what the pages show, what the providers hold, what
// reaches the preferences file and what the shared messenger says. SetUp puts its overrides in
// place before any test starts the application: the URL launcher becomes the recording launcher
// the tests inspect, and the preference store becomes an INI file in a temporary directory owned
// by the fixture. The helpers open each screen by the same route a person would take, waiting for
// each page before going on, and read QML properties by object name. TearDown empties the
// messenger before the base teardown, because the messenger is a process-wide instance and a
// message left over would show in the next test.
class SettingsScreensTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The preferences path comes from this directory, so a failed temporary directory would leave
    // the store without a usable file.
    ASSERT_TRUE(dir.isValid());
    // Order matters: later tests replace entry 1, the preference store, by index. The launcher is
    // wrapped in its own shared pointer, so taps on the page land in the same object the tests
    // read back through `launcher`.
    extraOverrides = {
        app::urlLauncherProviderKorvel.overrideWithValue(std::shared_ptr<app::UrlLauncherKorvel>(launcher)),
        app::preferenceStoreProviderKorvel.overrideWithValue(std::shared_ptr<app::PreferenceStoreKorvel>(
            std::make_shared<app::SettingsPreferenceStoreKorvel>(iniFile()))),
    };
  }
  void TearDown() override {
    // Cleared first so no queued or showing message outlives this test on the shared instance.
    app::MessengerKorvel::instance()->clearAll();
    ScreenTest::TearDown();
  }
  // The file lives and dies with `dir`, so each test starts with no stored preferences.
  QString iniFile() const { return dir.filePath("prefs.ini"); }

  void openSettings(std::optional<QJsonObject> user = std::nullopt) {
    startApp(user);
    // Signed in, the avatar shows only once the user is known; waiting for it keeps the settings
    // page from opening with the signed-out layout.
    if (user) {
      ASSERT_TRUE(waitShown("avatarCircle"));
    }
    click("homeSettingsButton");
    // The second argument matches how deep the page stack is: home is 1, settings 2, a page pushed
    // from settings 3.
    ASSERT_TRUE(waitForPage("settingsScreen", 2));
  }
  void openTranscriptionSettings(std::optional<QJsonObject> user = std::nullopt) {
    openSettings(user);
    tap("settingsTranscriptionTile");
    ASSERT_TRUE(waitForPage("transcriptionSettingsScreen", 3));
  }
  // The API-keys screen is reached from the account sheet on the home screen, which only a
  // signed-in user has, so it sits at depth 2.
  void openApiKeys() {
    startApp(answers::user());
    ASSERT_TRUE(waitShown("avatarCircle"));
    click("avatarCircle");
    click("accountSheetApiKeys");
    ASSERT_TRUE(waitForPage("apiKeysScreen", 2));
  }
  TranscriptionModeKorvel mode() { return scope().read(app::transcriptionModeProviderKorvel); }
  void setMode(TranscriptionModeKorvel m) {
    // Waits for the notifier's result so that the next read of `mode()` and the page both see the
    // new mode.
    scope().notifier(app::transcriptionModeProviderKorvel)->setModeKorvel(m).waitFor();
  }
  QString subtitle(const QString& tile) { return item(tile)->property("subtitle").toString(); }
  bool checkedOf(const QString& name) { return item(name)->property("checked").toBool(); }
  QString message() {
    auto* m = app::MessengerKorvel::instance();
    // Returns an empty string when nothing shows, so comparing with "" checks that no message is
    // on screen.
    return m->showing() ? m->text() : QString();
  }
  // Waits until a popup's item has left the screen completely (its closing fade over),
  // so that the next tap reaches the page.
  bool waitGone(const QString& name) {
    return waitUntil(
        [&] {
          QQuickItem* i = lookUp(name);
          // An item that can no longer be found counts as gone, which covers popups whose content
          // is destroyed on close.
          return !i || !i->isVisible();
        },
        kScreenWaitMs);
  }
  // Lets everything the last input set going run, so that what should not happen has had
  // its chance.
  void letPostedWorkRun() { ASSERT_TRUE(waitForPostedWork()); }

  QTemporaryDir dir;
  // Records each launch as a URL and mode pair, and refuses any scheme placed in `refusedSchemes`.
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
};

// --- settings ------------------------------------------------------------------------

TEST_F(SettingsScreensTest, SignedOutTheAccountSectionOffersSignInAndApiKeysAreDisabled) {
  openSettings();
  EXPECT_TRUE(isShown("settingsSignInCard"));
  EXPECT_FALSE(isShown("settingsAccountTile"));
  EXPECT_FALSE(isShown("settingsSignOutTile"));
  // A disabled tile must ignore the tap; after the posted work has run, the page must still be
  // settings.
  EXPECT_FALSE(item("settingsApiKeysTile")->isEnabled());
  tap("settingsApiKeysTile");
  letPostedWorkRun();
  EXPECT_EQ(currentPageName(), "settingsScreen");

  EXPECT_EQ(subtitle("settingsCloudSyncTile"), "Sign in to enable");
  tap("settingsCloudSyncTile");
  // Signed out, the cloud sync tile answers with a message whose action leads to the login page.
  ASSERT_TRUE(waitUntil([&] { return message() == "Sign in required"; }, kScreenWaitMs));
  EXPECT_EQ(app::MessengerKorvel::instance()->actionLabel(), "Sign In");
  click("messageAction");
  EXPECT_TRUE(waitForPage("loginScreen", 3));
  // Going on without an account pops the login page and lands back on settings at depth 2, not on
  // a fresh copy.
  click("continueWithoutAccountButton");
  ASSERT_TRUE(waitForPage("settingsScreen", 2));
  tap("settingsSignInButton");
  EXPECT_TRUE(waitForPage("loginScreen", 3));
}

TEST_F(SettingsScreensTest, TheSignInActionOfAMessageLeftBehindOpensNothing) {
  openSettings();
  tap("settingsCloudSyncTile");
  ASSERT_TRUE(waitUntil([&] { return message() == "Sign in required"; }, kScreenWaitMs));
  // Leaving the page while its message is still showing; the message outlives the page that raised
  // it.
  click("appBarBack");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  // The settings page is gone; its message still shows on the home screen.
  ASSERT_TRUE(waitUntil([&] { return lookUp("settingsScreen") == nullptr; }, kScreenWaitMs));
  EXPECT_EQ(message(), "Sign in required");
  click("messageAction");
  letPostedWorkRun();
  EXPECT_EQ(currentPageName(), "homeScreen");
  // Depth 1 shows that the action pushed no login page on top of home.
  EXPECT_EQ(harness->pageDepth(), 1);
}

TEST_F(SettingsScreensTest, SignedInTheAccountTileShowsTheUserAndItsPlan) {
  QJsonObject user = answers::user("grace@example.org", "byok", "");
  // With no display name, the account tile falls back to the email address as its text.
  user.remove("displayNameKorvel");
  openSettings(user);
  ASSERT_TRUE(waitShown("settingsAccountTile"));
  EXPECT_EQ(text("settingsAccountTile"), "grace@example.org");
  EXPECT_EQ(subtitle("settingsAccountTile"), "BYOK Plan");
  EXPECT_FALSE(isShown("settingsSignInCard"));
  EXPECT_EQ(subtitle("settingsCloudSyncTile"), "Enabled");
  // The switch cannot be turned off.
  for (int i = 0; i < 2; ++i) {
    tap("settingsCloudSyncSwitch");
    letPostedWorkRun();
    EXPECT_TRUE(checkedOf("settingsCloudSyncSwitch"));
  }
  tap("settingsApiKeysTile");
  EXPECT_TRUE(waitForPage("apiKeysScreen", 3));
}

TEST_F(SettingsScreensTest, TheMakersPagesOpenInTheDefaultMode) {
  openSettings();
  tap("settingsPrivacyTile");
  tap("settingsTermsTile");
  tap("settingsHelpTile");
  // Each tap launches at once and in order, so exactly three entries are expected before the loop
  // checks them.
  ASSERT_EQ(launcher->launched.size(), 3u);
  const char* paths[] = {"/privacy", "/terms", "/help"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(launcher->launched[i].first, app::makerPageUrlKorvel(paths[i]));
    EXPECT_EQ(launcher->launched[i].second, app::LaunchModeKorvel::platformDefault);
  }
  // A page the desktop cannot open is skipped without a word.
  launcher->refusedSchemes.insert("https");
  tap("settingsHelpTile");
  letPostedWorkRun();
  EXPECT_EQ(launcher->launched.size(), 3u);
  EXPECT_EQ(message(), "");
}

TEST_F(SettingsScreensTest, TheThemeDialogChangesNothing) {
  openSettings();
  tap("settingsThemeTile");
  ASSERT_TRUE(waitShown("themeOption2"));
  EXPECT_TRUE(checkedOf("themeOption0"));
  // Choosing option 2 closes the dialog, but reopening it still shows option 0 checked; the choice
  // is not kept.
  click("themeOption2");
  ASSERT_TRUE(waitGone("themeOption2"));
  tap("settingsThemeTile");
  ASSERT_TRUE(waitShown("themeOption0"));
  EXPECT_TRUE(checkedOf("themeOption0"));
  EXPECT_FALSE(checkedOf("themeOption2"));
}

TEST_F(SettingsScreensTest, TheCreditsCardOpensTheUpgradeDialogWhosePlansOnlyClose) {
  // The credits answer is registered before the application starts, so the card has data when the
  // page opens.
  service.answer("GET", kCreditsPath, creditsAnswer(40, "free", 60));
  openSettings(answers::user());
  tap("settingsCredits");
  ASSERT_TRUE(waitShown("planOptionBYOK"));
  EXPECT_NE(harness->findText("Recommended", 2000), nullptr);
  EXPECT_NE(harness->findText("$25/user/month", 2000), nullptr);
  // Choosing a plan only closes the dialog; the page stays settings and nothing is pushed.
  click("planOptionTeam");
  EXPECT_TRUE(waitGone("planOptionTeam"));
  EXPECT_EQ(currentPageName(), "settingsScreen");
}

TEST_F(SettingsScreensTest, SignOutAsksFirstThenClosesTheScreen) {
  openSettings(answers::user());
  tap("settingsSignOutTile");
  ASSERT_TRUE(waitShown("signOutCancelButton"));
  // Cancelling must leave both the page and the signed-in status as they were.
  click("signOutCancelButton");
  ASSERT_TRUE(waitGone("signOutCancelButton"));
  EXPECT_EQ(currentPageName(), "settingsScreen");
  EXPECT_EQ(status(), app::AuthStatusKorvel::authenticatedKorvel);
  tap("settingsSignOutTile");
  ASSERT_TRUE(waitShown("signOutConfirmButton"));
  click("signOutConfirmButton");
  // Confirming pops back to home, the status turns signed out, and exactly one logout request
  // reaches the service.
  EXPECT_TRUE(waitForPage("homeScreen", 1));
  EXPECT_TRUE(
      waitUntil([&] { return status() == app::AuthStatusKorvel::unauthenticatedKorvel; }, kScreenWaitMs));
  EXPECT_EQ(service.count(kLogoutPath), 1);
}

// From the about dialog: the list of components, one's terms, back to the list, and
// closing, which leaves the about dialog open and the next opening at the list.
TEST_F(SettingsScreensTest, TheLicensesShowEachComponentsTermsAndGoBackToTheList) {
  openSettings();
  tap("settingsAboutTile");
  click("aboutLicensesButton");
  ASSERT_TRUE(waitShown("licenseRow0"));
  const auto components = app::thirdPartyComponentsKorvel();
  QQuickItem* list = item("licensesList");
  // The list shows one row per component, in the same order as `thirdPartyComponentsKorvel()`.
  ASSERT_EQ(list->property("count").toInt(), int(components.size()));
  for (size_t i = 0; i < components.size(); ++i) {
    // Rows are made as the list scrolls to them.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, int(i)), Q_ARG(int, 0));
    QQuickItem* row = item(QStringLiteral("licenseRow%1").arg(i));
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->property("text").toString(), QString::fromUtf8(components[i].name));
    EXPECT_EQ(row->property("subtitle").toString(), QString::fromUtf8(components[i].license));
  }
  // On the list view there is nothing to go back to, so the back button is hidden.
  EXPECT_FALSE(isShown("licensesBackButton"));

  // Scrolled back to the top so that row 1 exists and sits on screen where the click can reach it.
  QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, 0));
  click("licenseRow1");
  ASSERT_TRUE(waitShown("licenseText"));
  // The terms replace the list, and the dialog title switches to the component's name.
  EXPECT_FALSE(isShown("licenseRow0"));
  EXPECT_EQ(text("dialogTitle"), QString::fromUtf8(components[1].name));
  EXPECT_EQ(text("licenseText"), app::licenseTextKorvel(components[1]));
  // Going back restores the list and the "Licenses" title.
  click("licensesBackButton");
  ASSERT_TRUE(waitShown("licenseRow0"));
  EXPECT_FALSE(isShown("licenseText"));
  EXPECT_EQ(text("dialogTitle"), QStringLiteral("Licenses"));

  // Chosen from the keyboard as well, and closed from the text.
  QQuickItem* first = item("licenseRow0");
  // Tab focus followed by Space checks that a row can be opened from the keyboard as well as with
  // the mouse.
  first->forceActiveFocus(Qt::TabFocusReason);
  harness->pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitShown("licenseText"));
  EXPECT_EQ(text("dialogTitle"), QString::fromUtf8(components[0].name));
  click("licensesCloseButton");
  ASSERT_TRUE(waitGone("licensesCloseButton"));
  // Closing the licenses dialog from the terms view leaves the about dialog underneath still open.
  EXPECT_TRUE(isShown("aboutCloseButton"));
  click("aboutLicensesButton");
  // Reopening starts at the list, not at the terms that were open when the dialog closed.
  ASSERT_TRUE(waitShown("licenseRow0"));
  EXPECT_FALSE(isShown("licenseText"));
}

// --- transcription settings ----------------------------------------------------------

TEST_F(SettingsScreensTest, SignedOutTheServiceCardsAreHalfOpaqueAndIgnoreTaps) {
  openTranscriptionSettings();
  for (const char* m : {"cloud", "byok"}) {
    // Signed out, both service modes are drawn at half opacity and give the reason; local mode
    // stays fully opaque.
    EXPECT_DOUBLE_EQ(item(QString("modeCard_") + m)->opacity(), 0.5) << m;
    EXPECT_EQ(text(QString("modeReason_") + m), "Sign in required");
  }
  EXPECT_DOUBLE_EQ(item("modeCard_local")->opacity(), 1.0);
  // Both the card's tap area and its radio button are tried for each service mode; after each tap
  // the mode must still be local.
  for (const char* target : {"modeCardTap_cloud", "modeRadio_cloud", "modeCardTap_byok", "modeRadio_byok"}) {
    tap(target);
    letPostedWorkRun();
    EXPECT_EQ(mode(), TranscriptionModeKorvel::local) << target;
  }
  EXPECT_TRUE(checkedOf("modeRadio_local"));
  EXPECT_FALSE(checkedOf("modeRadio_cloud"));
  // The API-keys button belongs to the byok mode, which a signed-out user cannot choose.
  EXPECT_FALSE(isShown("configureApiKeysButton"));
}

TEST_F(SettingsScreensTest, SignedInEachCardChoosesItsModeAndTheChoiceIsStored) {
  openTranscriptionSettings(answers::user());
  tap("modeCardTap_byok");
  ASSERT_TRUE(waitUntil([&] { return mode() == TranscriptionModeKorvel::byok; }, kScreenWaitMs));
  EXPECT_TRUE(waitShown("configureApiKeysButton"));
  // The chosen card marks itself with a border of width 2 on its first child item.
  EXPECT_EQ(item("modeCard_byok")
                ->findChild<QQuickItem*>()
                ->property("border")
                .value<QObject*>()
                ->property("width"),
            2);
  tap("modeRadio_cloud");
  ASSERT_TRUE(waitUntil([&] { return mode() == TranscriptionModeKorvel::cloud; }, kScreenWaitMs));
  // Leaving byok hides the API-keys button again.
  EXPECT_TRUE(waitHidden("configureApiKeysButton"));
  EXPECT_TRUE(checkedOf("modeRadio_cloud"));
  EXPECT_FALSE(checkedOf("modeRadio_byok"));
  EXPECT_TRUE(waitUntil(
      [&] {
        // A new QSettings reads the file each time it is polled, so this checks the disk and not a
        // copy held in memory.
        return QSettings(iniFile(), QSettings::IniFormat).value("transcription_mode_korvel").toString() ==
               "cloud";
      },
      kScreenWaitMs));
  // Back to byok so the API-keys button shows; it pushes the API-keys page on top of transcription
  // settings, at depth 4.
  tap("modeCardTap_byok");
  tap("configureApiKeysButton");
  EXPECT_TRUE(waitForPage("apiKeysScreen", 4));
}

TEST_F(SettingsScreensTest, AutoDetectHidesTheLanguageTileAndTheSheetStoresTheCode) {
  openTranscriptionSettings();
  // Auto-detect is on at first, so the language tile is hidden.
  EXPECT_FALSE(isShown("languageTile"));
  tap("autoDetectTileSwitch");
  ASSERT_TRUE(waitShown("languageTile"));
  EXPECT_FALSE(scope().read(app::autoDetectLanguageProviderKorvel));
  EXPECT_EQ(subtitle("languageTile"), "English");
  tap("languageTile");
  ASSERT_TRUE(waitShown("languageSheetRow_en"));
  EXPECT_TRUE(checkedOf("languageSheetRow_en"));
  // The sheet can also choose "auto" as a language code, and the tile then reads "Auto-detect".
  tap("languageSheetRow_auto");
  EXPECT_TRUE(waitGone("languageSheetRow_auto"));
  EXPECT_EQ(scope().read(app::transcriptionLanguageProviderKorvel), "auto");
  EXPECT_EQ(subtitle("languageTile"), "Auto-detect");
  // Tapping the tile itself, not just its switch, turns auto-detect back on and hides the language
  // tile again.
  tap("autoDetectTile");
  EXPECT_TRUE(waitHidden("languageTile"));
  EXPECT_TRUE(scope().read(app::autoDetectLanguageProviderKorvel));
}

TEST_F(SettingsScreensTest, TheModelTableFollowsTheModeAndUnknownKeysSaySo) {
  openTranscriptionSettings(answers::user());
  // A cloud model key set while in local mode is not in the local table, so the tile reads
  // "Unknown".
  scope().notifier(app::transcriptionModelProviderKorvel)->setModelKorvel("whisper-base").waitFor();
  EXPECT_TRUE(waitUntil([&] { return subtitle("modelTile") == "Unknown"; }, kScreenWaitMs)) << "local mode";
  setMode(TranscriptionModeKorvel::cloud);
  EXPECT_TRUE(waitUntil([&] { return subtitle("modelTile") == "Base (Minimal)"; }, kScreenWaitMs));
  tap("modelTile");
  ASSERT_TRUE(waitShown("modelSheetRow_whisper-large-v2"));
  EXPECT_TRUE(checkedOf("modelSheetRow_whisper-base"));
  // Each row of the sheet shows the model's key as its subtitle, under the model's readable name.
  EXPECT_EQ(item("modelSheetRow_whisper-large-v2")->property("subtitle").toString(), "whisper-large-v2");
  // Local model files are not offered among the cloud choices.
  EXPECT_FALSE(isShown("modelSheetRow_ggml-base.bin"));
  tap("modelSheetRow_whisper-large-v2");
  EXPECT_TRUE(waitGone("modelSheetRow_whisper-large-v2"));
  EXPECT_EQ(scope().read(app::transcriptionModelProviderKorvel), "whisper-large-v2");
  EXPECT_EQ(subtitle("modelTile"), "Large v2");
  EXPECT_TRUE(waitUntil(
      [&] {
        return QSettings(iniFile(), QSettings::IniFormat).value("transcription_model_korvel").toString() ==
               "whisper-large-v2";
      },
      kScreenWaitMs));
  setMode(TranscriptionModeKorvel::local);
  // Back in local mode the chosen cloud key is again unknown, although it stays stored.
  EXPECT_TRUE(waitUntil([&] { return subtitle("modelTile") == "Unknown"; }, kScreenWaitMs));
}

// A choice that cannot be saved (a full disk, a folder that cannot be written) holds for
// the run, and the person is told once why it was not kept: not once per choice, and
// again only after a save has gone through in between. The application goes on.
class PreferenceSaveFailureTest : public SettingsScreensTest,
                                  public ::testing::WithParamInterface<test::FailingFolder::Failure> {};

TEST_P(PreferenceSaveFailureTest, AChoiceThatCannotBeSavedIsToldOncePerSpell) {
  // Each run uses one kind of failure; a machine where that failure cannot be set up skips the
  // test instead of failing it.
  test::FailingFolder folder(GetParam());
  if (!folder.ready()) GTEST_SKIP() << folder.problem().toStdString();
  const QString file = folder.file("Tovra.conf");
  // The store must point into the failing folder before the application starts, because it is
  // created with the application.
  extraOverrides[1] =
      app::preferenceStoreProviderKorvel.overrideWithValue(std::shared_ptr<app::PreferenceStoreKorvel>(
          std::make_shared<app::SettingsPreferenceStoreKorvel>(file)));
  auto* messenger = app::MessengerKorvel::instance();
  QStringList told;
  QObject listening;
  // `listening` is the context object, so the connection ends with this test. Each time a message
  // becomes current it is recorded, which counts every message that is actually shown.
  QObject::connect(messenger, &app::MessengerKorvel::currentIdChanged, &listening, [&] {
    if (messenger->showing()) told << messenger->text();
  });
  const auto onDisk = [&] {
    QFile f(file);
    // A file that cannot be opened reads as empty, so checks on its content simply fail rather
    // than stop the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const auto choose = [&](const char* name, TranscriptionModeKorvel m) {
    tap(QStringLiteral("modeCardTap_") + name);
    ASSERT_TRUE(waitUntil([&] { return mode() == m; }, kScreenWaitMs)) << name;
  };
  // The text includes the folder's own failure cause, so the full-disk and read-only runs each
  // expect their own wording.
  const QString message =
      QStringLiteral("The setting could not be saved: %1. It holds until Tovra quits.").arg(folder.cause());

  openTranscriptionSettings(answers::user());
  choose("cloud", TranscriptionModeKorvel::cloud);
  // A first save has to go through while the folder still works, so that the disk has a known last
  // value.
  ASSERT_TRUE(waitUntil([&] { return onDisk().contains("transcription_mode_korvel=cloud"); }, kScreenWaitMs));

  ASSERT_TRUE(folder.fail());
  // Four failed choices in a row, counting the model, must produce only one message.
  choose("byok", TranscriptionModeKorvel::byok);
  ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, kScreenWaitMs)) << "the failed save was not told";
  choose("local", TranscriptionModeKorvel::local);
  tap("modelTile");
  ASSERT_TRUE(waitShown("modelSheetRow_ggml-tiny.bin"));
  tap("modelSheetRow_ggml-tiny.bin");
  EXPECT_TRUE(waitGone("modelSheetRow_ggml-tiny.bin"));
  choose("byok", TranscriptionModeKorvel::byok);
  letPostedWorkRun();
  EXPECT_EQ(told, QStringList{message});
  // A second message held back in the queue would break the once-per-spell rule just as a second
  // one shown would.
  EXPECT_EQ(messenger->queuedCount(), 0) << "a second message waits";
  EXPECT_EQ(messenger->kind(), app::MessageKindKorvel::Failure);
  // The choices hold for the run; the disk keeps the last one saved.
  EXPECT_EQ(scope().read(app::transcriptionModelProviderKorvel), "ggml-tiny.bin");
  // The tiny local model is kept in memory, but in byok mode its key is not in that table, so the
  // tile reads "Unknown".
  EXPECT_EQ(subtitle("modelTile"), "Unknown");
  EXPECT_TRUE(onDisk().contains("transcription_mode_korvel=cloud"));
  // Hidden by hand so that a new message in the next spell is recorded as a fresh change of the
  // current message.
  messenger->hideCurrent();

  // Mended, the next choice is saved with the one that could not be, and nothing is told.
  ASSERT_TRUE(folder.mend());
  choose("cloud", TranscriptionModeKorvel::cloud);
  // The first save after mending also writes the model chosen while saving failed, not only the
  // new mode.
  ASSERT_TRUE(waitUntil([&] { return onDisk().contains("transcription_model_korvel=ggml-tiny.bin"); },
                        kScreenWaitMs));
  letPostedWorkRun();
  // A successful save raises no message, so the count stays at one.
  EXPECT_EQ(told.size(), 1);

  // A new spell of failures is told again.
  ASSERT_TRUE(folder.fail());
  choose("local", TranscriptionModeKorvel::local);
  ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }, kScreenWaitMs)) << "the second spell was not told";
  EXPECT_EQ(told.back(), message);
  // The page still answers.
  tap("modelTile");
  // The sheet still opens after two spells of failures, so the page has kept working.
  EXPECT_TRUE(waitShown("modelSheetRow_ggml-small.bin"));
}

INSTANTIATE_TEST_SUITE_P(Folders, PreferenceSaveFailureTest,
                         ::testing::Values(test::FailingFolder::Failure::fullDisk,
                                           test::FailingFolder::Failure::readOnly),
                         [](const auto& info) {
                           // Names each instance after its failure kind so the runs can be told
                           // apart in the results.
                           return info.param == test::FailingFolder::Failure::fullDisk ? "fullDisk"
                                                                                       : "readOnly";
                         });

// Another program removes the preferences file, or its folder, or edits it, while the
// application runs: the next choice is saved with every other setting the application
// shows (a file written anew with one value would start the next run with defaults),
// and the other program's own lines stay.
TEST_F(SettingsScreensTest, APreferencesFileRemovedOrEditedWhileRunningLosesNoSetting) {
  enum class Change { fileRemoved, folderRemoved, editedElsewhere };
  // Each kind of change gets its own temporary config folder and its own application, so nothing
  // carries over between them.
  for (const Change change : {Change::fileRemoved, Change::folderRemoved, Change::editedElsewhere}) {
    SCOPED_TRACE(int(change));
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString folder = config.filePath("Tovra");
    const QString file = folder + "/Tovra.conf";
    const auto write = [&](const QByteArray& text) {
      // `mkpath` recreates the folder when needed, so this helper also works after the folder has
      // been removed.
      QDir().mkpath(folder);
      QFile f(file);
      return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    const auto onDisk = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_TRUE(
        write("[General]\ntranscription_mode_korvel=byok\ntranscription_model_korvel=whisper-small\n"));
    extraOverrides[1] =
        app::preferenceStoreProviderKorvel.overrideWithValue(std::shared_ptr<app::PreferenceStoreKorvel>(
            std::make_shared<app::SettingsPreferenceStoreKorvel>(file)));
    openTranscriptionSettings(answers::user());
    // Waits until the stored small model shows, so the values in the file are known to have been
    // loaded before it is changed.
    ASSERT_TRUE(waitUntil([&] { return subtitle("modelTile") == "Small (Fastest)"; }, kScreenWaitMs));
    ASSERT_EQ(mode(), TranscriptionModeKorvel::byok);

    switch (change) {
      case Change::fileRemoved:
        ASSERT_TRUE(QFile::remove(file));
        break;
      case Change::folderRemoved:
        ASSERT_TRUE(QDir(folder).removeRecursively());
        break;
      case Change::editedElsewhere:
        ASSERT_TRUE(
            write("[General]\ntranscription_mode_korvel=byok\ntranscription_model_korvel=whisper-small\n"
                  "written_elsewhere=kept\n"));
        break;
    }
    tap("modeCardTap_cloud");
    ASSERT_TRUE(
        waitUntil([&] { return onDisk().contains("transcription_mode_korvel=cloud\n"); }, kScreenWaitMs));
    // The model, which was not changed, must still be in the file even when the file or its folder
    // was removed.
    EXPECT_TRUE(onDisk().contains("transcription_model_korvel=whisper-small\n")) << onDisk().toStdString();
    if (change == Change::editedElsewhere) {
      EXPECT_TRUE(onDisk().contains("written_elsewhere=kept\n"));
    }
    EXPECT_FALSE(app::MessengerKorvel::instance()->showing()) << "a save that went through was told";
    // Tears down this application so that the next pass starts a new one with its own store
    // override.
    harness.reset();
  }
}

TEST_F(SettingsScreensTest, EachDividerBlockIsThirtyTwoHigh) {
  openTranscriptionSettings();
  struct Gap {
    const char* above;
    const char* header;
  };
  const Gap gaps[] = {{"modeCard_byok", "languageHeader"},
                      {"autoDetectTile", "modelHeader"},
                      {"modelTile", "advancedHeader"}};
  for (const Gap& g : gaps) {
    QQuickItem* above = item(g.above);
    QQuickItem* header = item(g.header);
    ASSERT_TRUE(above && header) << g.header;
    // Both edges are mapped to scene coordinates, so the gap is measured regardless of how the
    // items are nested.
    const double bottom = above->mapToScene(QPointF(0, above->height())).y();
    const double top = header->mapToScene(QPointF(0, 0)).y();
    // The half-pixel margin allows for rounding in layout.
    EXPECT_NEAR(top - bottom, 32.0, 0.5) << g.header;
  }
}

TEST_F(SettingsScreensTest, TheTranscriptionControllerAnnouncesOnlyWhatChanged) {
  startApp(answers::user());
  ASSERT_TRUE(waitShown("avatarCircle"));
  // Built directly rather than through a page, so its signals can be counted without QML also
  // reacting to them.
  app::TranscriptionSettingsScreenControllerKorvel controller;
  const QList<QByteArray> signalNames = {"modeCardsChanged",    "autoDetectChanged", "languageCodeChanged",
                                         "languageNameChanged", "modelKeyChanged",   "modelLabelChanged",
                                         "modelOptionsChanged"};
  struct Case {
    const char* name;
    std::function<void()> change;
    QList<QByteArray> announced;
  };
  auto language = [&](const char* code) {
    return [this, code] { scope().notifier(app::transcriptionLanguageProviderKorvel)->set(code); };
  };
  auto model = [&](const char* key) {
    return [this, key] {
      scope().notifier(app::transcriptionModelProviderKorvel)->setModelKorvel(key).waitFor();
    };
  };
  // Each case starts from the state the cases before it left behind: "the same language again"
  // repeats "ja", and auto-detect is on until the third case turns it off.
  const Case cases[] = {
      {"a language", language("ja"), {"languageCodeChanged", "languageNameChanged"}},
      {"the same language again", language("ja"), {}},
      {"language detection",
       [this] { scope().notifier(app::autoDetectLanguageProviderKorvel)->set(false); },
       {"autoDetectChanged"}},
      {"a model", model("ggml-small.bin"), {"modelKeyChanged", "modelLabelChanged"}},
      {"the mode",
       [this] { setMode(TranscriptionModeKorvel::cloud); },
       {"modeCardsChanged", "modelLabelChanged", "modelOptionsChanged"}},
      {"another service mode", [this] { setMode(TranscriptionModeKorvel::byok); }, {"modeCardsChanged"}},
      {"a sign-out",
       [this] { scope().notifier(app::authProviderKorvel)->logoutKorvel(); },
       {"modeCardsChanged"}},
  };
  for (const Case& c : cases) {
    // A fresh counter for each case, so only the signals caused by that one change are counted.
    const SignalCounts counts(&controller, signalNames);
    ASSERT_TRUE(counts.valid());
    c.change();
    // Checks that exactly the listed signals fired while the change settles, and that none of the
    // other names did.
    counts.expectOnly(c.announced, c.name, kScreenWaitMs);
  }
}

TEST_F(SettingsScreensTest, TheAdvancedEntriesStayAsTheyAre) {
  openTranscriptionSettings();
  // Three taps each, an odd number, so a switch that did toggle would end up off.
  for (const char* sw : {"diarizationTileSwitch", "wordTimestampsTileSwitch"}) {
    for (int i = 0; i < 3; ++i) {
      tap(sw);
      letPostedWorkRun();
      EXPECT_TRUE(checkedOf(sw)) << sw;
    }
  }
  struct Sheet {
    const char* tile;
    const char* sheet;
    const char* selected;
    const char* other;
  };
  const Sheet sheets[] = {
      {"priorityTile", "prioritySheet", "prioritySheetRow_balanced", "prioritySheetRow_high"},
      {"audioQualityTile", "audioQualitySheet", "audioQualitySheetRow_standard",
       "audioQualitySheetRow_high"}};
  for (const Sheet& s : sheets) {
    // Two rounds: the second checks that choosing another row in the first did not change the
    // selection.
    for (int round = 0; round < 2; ++round) {
      tap(s.tile);
      ASSERT_TRUE(waitShown(s.other)) << s.sheet;
      EXPECT_TRUE(checkedOf(s.selected)) << s.sheet;
      EXPECT_FALSE(checkedOf(s.other)) << s.sheet;
      tap(s.other);
      EXPECT_TRUE(waitGone(s.other)) << s.sheet;
    }
  }
  // After all the choices, the tiles still show the entries that were selected at the start.
  EXPECT_EQ(subtitle("priorityTile"), "Balanced");
  EXPECT_EQ(subtitle("audioQualityTile"), "High (16kHz, 16-bit)");
}

// --- API keys ------------------------------------------------------------------------

TEST_F(SettingsScreensTest, TheApiKeysScreenShowsItsIntroductionAtOnce) {
  openApiKeys();
  for (const char* p : {"openai", "anthropic", "deepgram", "custom"})
    EXPECT_TRUE(isShown(QString("providerCard_") + p)) << p;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(isShown(QString("benefit_%1").arg(i)));
  click("apiKeysHelpButton");
  ASSERT_TRUE(waitShown("apiKeysHelpGotIt"));
  click("apiKeysHelpGotIt");
  EXPECT_TRUE(waitGone("apiKeysHelpGotIt"));
}

TEST_F(SettingsScreensTest, TheKeyFieldIsASecretForInputMethodsAndDiesWithTheSheet) {
  openApiKeys();
  tap("addKeyFor_deepgram");
  ASSERT_TRUE(waitShown("apiKeyFieldInput"));
  EXPECT_TRUE(item("providerChip_deepgram")->property("selected").toBool());
  EXPECT_EQ(item("apiKeyField")->property("hint").toString(), "Your Deepgram API key");
  // Opened for a given provider, the sheet preselects that provider's chip and fills the model box
  // with its 3 models.
  EXPECT_EQ(item("apiKeyModelBox")->property("count").toInt(), 3);
  QQuickItem* input = item("apiKeyFieldInput");
  const int hints = input->property("inputMethodHints").toInt();
  // The field tells input methods its text is sensitive and turns off prediction, so the key is
  // not learned or suggested.
  EXPECT_TRUE(hints & Qt::ImhSensitiveData);
  EXPECT_TRUE(hints & Qt::ImhNoPredictiveText);
  // An echo mode of 0 is Qt's normal, readable display; anything else means the key starts hidden.
  EXPECT_NE(input->property("echoMode").toInt(), 0) << "the key shows at first";
  typeInto("apiKeyField", "dg-secret-0123");
  tap("apiKeyFieldToggle");
  // The toggle switches to normal display, so the typed key becomes readable.
  EXPECT_TRUE(waitUntil([&] { return input->property("echoMode").toInt() == 0; }, kScreenWaitMs));
  click("addKeyClose");
  ASSERT_TRUE(waitGone("apiKeyFieldInput"));
  click("addKeyFab");
  ASSERT_TRUE(waitShown("apiKeyFieldInput"));
  // Reopened from the add button, the sheet is new: the text is empty, the first provider is
  // chosen and the key is hidden again.
  EXPECT_EQ(item("apiKeyFieldInput")->property("text").toString(), "");
  EXPECT_TRUE(item("providerChip_openai")->property("selected").toBool());
  EXPECT_NE(item("apiKeyFieldInput")->property("echoMode").toInt(), 0);
}

TEST_F(SettingsScreensTest, TheAddKeyFormValidatesThenReportsASimulatedSuccess) {
  openApiKeys();
  click("addKeyFab");
  ASSERT_TRUE(waitShown("apiKeySubmitButton"));
  click("providerChip_custom");
  // Only the custom provider asks for a base URL, and it offers no models to choose from.
  ASSERT_TRUE(waitShown("apiKeyBaseUrlField"));
  EXPECT_EQ(item("apiKeyModelBox")->property("count").toInt(), 0);
  // Nine characters fail as too short while the ten typed below pass, which places the limit at
  // ten.
  typeInto("apiKeyField", "123456789");
  tap("apiKeySubmitButton");
  EXPECT_TRUE(waitUntil(
      [&] { return isShown("apiKeyFieldError") && text("apiKeyFieldError") == "API key seems too short"; },
      kScreenWaitMs));
  EXPECT_EQ(text("apiKeyBaseUrlFieldError"), "Base URL is required for custom provider");
  click("providerChip_openai");
  // Switching away from the custom provider hides the base URL field and its error.
  EXPECT_TRUE(waitHidden("apiKeyBaseUrlField"));
  typeInto("apiKeyField", "1234567890");
  tap("apiKeySubmitButton");
  EXPECT_TRUE(
      waitUntil([&] { return item("apiKeySubmitButton")->property("busy").toBool(); }, kScreenWaitMs));
  EXPECT_TRUE(waitUntil([&] { return message() == "API key added successfully"; }, kScreenWaitMs));
  // On success the sheet closes, the message shows, and the page's introduction is still there.
  EXPECT_TRUE(waitHidden("apiKeySubmitButton"));
  EXPECT_TRUE(isShown("apiKeysIntro"));
}

TEST_F(SettingsScreensTest, TheAddKeySheetClosesWhenDraggedDownFarOrQuickly) {
  openApiKeys();
  struct Case {
    const char* name;
    double shareOfSheet;  // how far down, as a share of the sheet's height
    int steps;
    int msPerStep;
    bool closes;
  };
  // Slow drags close the sheet only beyond a quarter of its height: 0.35 closes, 0.2 springs back.
  // A drag of 0.1 closes only when it is fast: 3 moves of 5 ms close, 10 moves of 40 ms do not.
  const Case cases[] = {
      {"a slow drag past a quarter of the sheet", 0.35, 20, 15, true},
      {"a short slow drag springs back", 0.1, 10, 40, false},
      {"a short quick fling", 0.1, 3, 5, true},
      {"a slow drag just short of a quarter springs back", 0.2, 20, 15, false},
  };
  for (const Case& c : cases) {
    click("addKeyFab");
    ASSERT_TRUE(waitShown("addKeyTitle")) << c.name;
    QQuickItem* title = item("addKeyTitle");
    // The sheet is the popup's item, the title's ancestor right under the window's overlay.
    QQuickItem* sheet = title;
    // Climbs from the title until the next parent is the window's overlay; that item is the sheet
    // the popup shows.
    while (sheet->parentItem() && !sheet->parentItem()->inherits("QQuickOverlay"))
      sheet = sheet->parentItem();
    // Risen and grown to its full size: its opening transition has ended, which leaves
    // scale and opacity at their end values (within rounding).
    ASSERT_TRUE(waitUntil([&] { return popupOpened(title); }, kScreenWaitMs)) << c.name;
    EXPECT_NEAR(sheet->scale(), 1.0, 1e-6) << c.name << ": " << sheet->metaObject()->className();
    EXPECT_NEAR(sheet->opacity(), 1.0, 1e-6) << c.name << ": " << sheet->metaObject()->className();
    // Waits until the title has stopped moving, so the resting position below is not taken in the
    // middle of a transition.
    ASSERT_TRUE(waitSettled(title)) << c.name;
    const double restingY = title->mapToScene(QPointF(0, 0)).y();
    // For example, a 400 px sheet with a share of 0.35 gives 140 px, covered in 20 moves of 7 px
    // each, spaced 15 ms apart.
    const int distance = int(sheet->height() * c.shareOfSheet);
    const QPoint start = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
    QTest::mousePress(harness->window(), Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= c.steps; ++i)
      QTest::mouseMove(harness->window(), start + QPoint(0, distance * i / c.steps), c.msPerStep);
    QTest::mouseRelease(harness->window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, distance), 5);
    if (c.closes) {
      EXPECT_TRUE(waitHidden("addKeyTitle")) << c.name << " (" << distance << " px)";
    } else {
      // A sheet that springs back is given time to come to rest at its old position before that
      // position is checked.
      waitUntil([&] { return std::abs(title->mapToScene(QPointF(0, 0)).y() - restingY) <= 0.5; },
                kScreenWaitMs);
      EXPECT_TRUE(isShown("addKeyTitle")) << c.name << " (" << distance << " px)";
      EXPECT_NEAR(title->mapToScene(QPointF(0, 0)).y(), restingY, 0.5) << c.name;
      // Closed with its button so the next case starts with no sheet open.
      click("addKeyClose");
    }
    ASSERT_TRUE(waitGone("addKeyTitle")) << c.name;
  }
}

TEST_F(SettingsScreensTest, ClosingTheSheetDuringTheWaitShowsNoMessage) {
  openApiKeys();
  click("addKeyFab");
  typeInto("apiKeyField", "sk-0123456789");
  tap("apiKeySubmitButton");
  ASSERT_TRUE(
      waitUntil([&] { return item("apiKeySubmitButton")->property("busy").toBool(); }, kScreenWaitMs));
  // The form goes with the sheet, and its pending submission with it.
  const QPointer<QQuickItem> form = item("apiKeySubmitButton");
  // Escape closes the sheet while the submission is still waiting.
  harness->pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitHidden("apiKeySubmitButton"));
  ASSERT_TRUE(waitUntil([&] { return form.isNull(); }, kScreenWaitMs));
  // Gives a pending submission the chance to finish; with its form gone it must show no message.
  letPostedWorkRun();
  EXPECT_EQ(message(), "");
}

}  // namespace
}  // namespace tovra::test
