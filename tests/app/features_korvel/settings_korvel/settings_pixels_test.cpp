// The password-reset, settings, transcription-settings, billing and API-keys screens,
// their sheets and dialogs on a real display (Xvfb) in the light and the dark theme: a
// few facts about their pixels (the dialogs' shared shape, the switches in every state),
// and a picture of each for review (written to $TOVRA_SCREENSHOT_DIR, else ./screenshots).

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"
#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "app/features_korvel/settings_korvel/preference_store_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"
#include "tests/app/features_korvel/dialog_pictures.h"
#include "tests/app/features_korvel/drawn_colours.h"
#include "tests/app/features_korvel/screen_fixture.h"
#include "tests/support/recording_url_launcher.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

namespace tovra::test {
namespace {

QColor themeRole(const char* name) { return app::ThemeKorvel::instance()->targetColor(name); }

int colourDistance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// `colour` at `alpha` painted over `under`.
QColor over(const QColor& colour, double alpha, const QColor& under) {
  return QColor::fromRgbF(float(colour.redF() * alpha + under.redF() * (1 - alpha)),
                          float(colour.greenF() * alpha + under.greenF() * (1 - alpha)),
                          float(colour.blueF() * alpha + under.blueF() * (1 - alpha)));
}

// Of the pixels within one of `at`, the nearest to `colour` and the furthest from it: an
// item's edge lies on a fractional place, so the line drawn along it may fall on either
// neighbouring pixel.
QColor nearestAround(const QImage& image, const QPoint& at, const QColor& colour) {
  QColor best = image.pixelColor(at);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QColor c = image.pixelColor(at + QPoint(dx, dy));
      if (colourDistance(c, colour) < colourDistance(best, colour)) best = c;
    }
  }
  return best;
}
QColor furthestAround(const QImage& image, const QPoint& at, const QColor& colour) {
  QColor worst = image.pixelColor(at);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QColor c = image.pixelColor(at + QPoint(dx, dy));
      if (colourDistance(c, colour) > colourDistance(worst, colour)) worst = c;
    }
  }
  return worst;
}

// A switch as drawn: its track's size, and its thumb's diameter, centre and colour, read
// along the track's middle row and across it, on a background of colour `under`.
struct DrawnSwitch {
  int trackWidth = 0;
  int trackHeight = 0;
  int trackLeft = 0;
  int thumbDiameter = 0;
  int thumbCentre = 0;
  QColor thumb;
  QColor trackFill;
  QColor trackTopEdge;
};
DrawnSwitch drawnSwitch(const QImage& image, const QRect& control, const QColor& under, bool on) {
  DrawnSwitch s;
  const int y = control.center().y();
  auto differs = [&](int px, int py) { return colourDistance(image.pixelColor(px, py), under) > 12; };
  int left = -1;
  int right = -1;
  for (int x = control.left(); x <= control.right(); ++x) {
    if (!differs(x, y)) continue;
    if (left < 0) left = x;
    right = x;
  }
  if (left < 0) return s;
  s.trackLeft = left;
  s.trackWidth = right - left + 1;
  // Across the track where the thumb is not: its far end.
  const int column = left + (on ? 18 : 30);
  int top = -1;
  int bottom = -1;
  for (int py = control.top(); py <= control.bottom(); ++py) {
    if (!differs(column, py)) continue;
    if (top < 0) top = py;
    bottom = py;
  }
  s.trackHeight = top < 0 ? 0 : bottom - top + 1;
  s.trackFill = image.pixelColor(column, y);
  s.trackTopEdge = image.pixelColor(left + 26, top);
  // The thumb: the run of its centre's colour along the middle row.
  const int centre = left + (on ? 36 : 16);
  s.thumb = image.pixelColor(centre, y);
  int from = centre;
  int to = centre;
  while (from > left && colourDistance(image.pixelColor(from - 1, y), s.thumb) < 30) --from;
  while (to < right && colourDistance(image.pixelColor(to + 1, y), s.thumb) < 30) ++to;
  s.thumbDiameter = to - from + 1;
  s.thumbCentre = (from + to + 1) / 2 - left;
  return s;
}

class SettingsScreensPixels : public ScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    app::ThemeKorvel::setForcedDark(GetParam());
    ASSERT_TRUE(prefsDir.isValid());
    extraOverrides = {
        app::urlLauncherProviderKorvel.overrideWithValue(
            std::shared_ptr<app::UrlLauncherKorvel>(std::make_shared<RecordingUrlLauncher>())),
        app::preferenceStoreProviderKorvel.overrideWithValue(std::shared_ptr<app::PreferenceStoreKorvel>(
            std::make_shared<app::SettingsPreferenceStoreKorvel>(prefsDir.filePath("prefs.ini")))),
    };
  }
  void TearDown() override {
    ScreenTest::TearDown();
    app::ThemeKorvel::setForcedDark(std::nullopt);
  }
  QRect rectOf(const QString& objectName) {
    QQuickItem* found = item(objectName);
    return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())).toAlignedRect()
                 : QRect();
  }
  // Waits for the picture to stop changing, then keeps it as <name>-<theme>.png.
  QImage picture(const QString& name) {
    return keptPicture(QStringLiteral("%1-%2").arg(name, GetParam() ? "dark" : "light"));
  }
  // The scrolling list that holds the settings tiles.
  QQuickItem* settingsList() {
    for (QQuickItem* i = item("settingsCloudSyncTile"); i; i = i->parentItem()) {
      if (i->inherits("QQuickFlickable")) return i;
    }
    return nullptr;
  }
  // The picture of the page scrolled to its end.
  QImage scrolledToEnd(const QString& name) {
    QQuickItem* list = settingsList();
    if (list)
      list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toReal() - list->height()));
    return picture(name);
  }
  // The right end of what a tile draws at its end (its forward indicator), in the
  // picture: the last column, from the right, that holds ink around the tile's middle.
  static int inkEnd(const QImage& image, const QRect& tile) {
    const QColor background = image.pixelColor(tile.right() - 1, tile.center().y());
    for (int x = tile.right(); x > tile.center().x(); --x) {
      for (int y = tile.center().y() - 12; y <= tile.center().y() + 12; ++y) {
        if (channelDistance(image.pixelColor(x, y), background) > 60) return x;
      }
    }
    return -1;
  }
  // A card's outermost column of pixels at the middle of its height, and the column just
  // inside it.
  static std::pair<QColor, QColor> cardEdge(const QImage& image, const QRect& card) {
    const int y = card.center().y();
    return {image.pixelColor(card.left(), y), image.pixelColor(card.left() + 2, y)};
  }
  // A text button on a dialog shows no state layer: the surface around its label is the
  // dialog's own.
  void expectNoHoverLayer(const QString& button, const QImage& image) {
    const QRect area = rectOf(button);
    const QPoint beside(area.left() + 5, area.center().y());
    EXPECT_LT(colourDistance(image.pixelColor(beside), themeRole("surfaceContainerHigh")), 4)
        << qPrintable(button) << " wears a hover layer: " << qPrintable(image.pixelColor(beside).name());
  }
  void closePopup() {
    harness->pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return popupsClosed(); }, kScreenWaitMs)) << "Escape left a popup open";
  }

  QTemporaryDir prefsDir;
};

TEST_P(SettingsScreensPixels, PasswordReset) {
  service.answer("POST", "/api-korvel/auth-korvel/forgot-password", answers::success());
  startApp();
  click("avatarSignInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  click("forgotPasswordButton");
  ASSERT_TRUE(waitForPage("forgotPasswordScreen", 3));
  QImage image = picture("password-reset");
  const QRect quote = rectOf("forgotPasswordQuotation");
  EXPECT_LT(colourDistance(image.pixelColor(quote.left() + 6, quote.center().y()), QColor("#FEF3C7")), 6);
  EXPECT_LT(colourDistance(image.pixelColor(quote.left() + 1, quote.center().y()), QColor("#FBBF24")), 40);
  typeInto("forgotPasswordEmailField", "ada@example.org");
  click("forgotPasswordSubmitButton");
  ASSERT_TRUE(waitShown("forgotPasswordSent"));
  picture("password-reset-sent");
}

TEST_P(SettingsScreensPixels, SettingsAndItsDialogs) {
  startApp();
  click("homeSettingsButton");
  ASSERT_TRUE(waitForPage("settingsScreen", 2));
  QImage image = picture("settings-signed-out");
  const QRect card = rectOf("settingsSignInCard");
  const QColor surface = themeRole("surface");
  const QColor tint = themeRole("primaryContainer");
  const QColor expected =
      QColor::fromRgbF(surface.redF() * 0.7 + tint.redF() * 0.3, surface.greenF() * 0.7 + tint.greenF() * 0.3,
                       surface.blueF() * 0.7 + tint.blueF() * 0.3);
  EXPECT_LT(colourDistance(image.pixelColor(card.right() - 8, card.center().y()), expected), 8);

  // Every forward indicator ends at the same place, "Cloud Sync" (whose switch is hidden
  // while signed out) too: measured at the top of the list and again at its end.
  const QStringList indicated = {"settingsTranscriptionTile", "settingsApiKeysTile",
                                 "settingsLocalStorageTile", "settingsCloudSyncTile", "settingsThemeTile"};
  QMap<QString, int> ends;
  const auto measure = [&](const QImage& shot) {
    QQuickItem* list = settingsList();
    ASSERT_NE(list, nullptr);
    const QRect view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).toAlignedRect();
    for (const QString& name : indicated) {
      const QRect tile = rectOf(name);
      if (!ends.contains(name) && view.contains(tile)) ends.insert(name, inkEnd(shot, tile));
    }
  };
  measure(image);
  measure(scrolledToEnd("settings-signed-out-end"));
  ASSERT_EQ(ends.size(), indicated.size()) << "a tile never came into view";
  for (const QString& name : indicated) {
    EXPECT_GT(ends.value(name), 0) << qPrintable(name) << " draws no indicator";
    EXPECT_EQ(ends.value(name), ends.value("settingsTranscriptionTile")) << qPrintable(name);
  }
  tap("settingsThemeTile");
  ASSERT_TRUE(waitShown("themeOption0"));
  // The three choices are narrower than the least width a dialog has.
  expectDialogShape(picture("settings-theme-dialog"), {"theme", item("themeOption0"), nullptr, true, 280},
                    themeRole("surfaceContainerHigh"));
  closePopup();
  tap("settingsAboutTile");
  ASSERT_TRUE(waitShown("aboutCloseButton"));
  expectDialogShape(picture("settings-about-dialog"),
                    {"about", item("aboutCloseButton"), item("aboutCloseButton"), false, std::nullopt},
                    themeRole("surfaceContainerHigh"));
  closePopup();
}

// The licenses dialog lists the components, and shows the chosen one's copyright file as
// Debian installed it, in a dialog of the shared shape at the widest a dialog is.
TEST_P(SettingsScreensPixels, LicensesListAndTheTextOfOne) {
  startApp();
  click("homeSettingsButton");
  ASSERT_TRUE(waitForPage("settingsScreen", 2));
  tap("settingsAboutTile");
  click("aboutLicensesButton");
  ASSERT_TRUE(waitShown("licenseRow0"));
  const QColor surface = themeRole("surfaceContainerHigh");
  expectDialogShape(picture("settings-licenses"),
                    {"licenses", item("licensesCloseButton"), item("licensesCloseButton"), true, 560},
                    surface);
  EXPECT_FALSE(isShown("licensesBackButton"));

  // The XCB library's copyright file is short and installed wherever Qt draws on X.
  tap("licenseRow7");
  ASSERT_TRUE(waitShown("licenseText"));
  QFile copyright(QStringLiteral("/usr/share/doc/libxcb1/copyright"));
  ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
  const QString expected = QString::fromUtf8(copyright.readAll());
  EXPECT_EQ(text("licenseText"), expected);
  QImage image = picture("settings-license-text");
  expectDialogShape(image, {"license text", item("licenseText"), item("licensesCloseButton"), true, 560},
                    surface);
  // The text is drawn: its first line's ink fills the view's first rows.
  const QRect view = rectOf("licenseTextView");
  const QRect body = rectOf("licenseText").intersected(view);
  int inkRows = 0;
  for (int y = body.top(); y <= body.bottom(); ++y) {
    for (int x = body.left(); x <= body.right(); ++x) {
      if (colourDistance(image.pixelColor(x, y), surface) > 150) {
        ++inkRows;
        break;
      }
    }
  }
  EXPECT_GT(inkRows, body.height() / 3) << "the license text is not drawn";
  EXPECT_EQ(text("dialogTitle"), QStringLiteral("XCB library (libxcb)"));

  click("licensesBackButton");
  ASSERT_TRUE(waitShown("licenseRow0"));
  EXPECT_FALSE(isShown("licenseText"));
  click("licensesCloseButton");
  ASSERT_TRUE(waitHidden("licensesCloseButton"));
  EXPECT_TRUE(isShown("aboutCloseButton")) << "closing the licenses closes only them";
  // "View licenses" wears no hover layer once the pointer has left it for the licenses,
  // whether they were closed with Close or with a click beside them.
  expectNoHoverLayer("aboutLicensesButton", picture("settings-about-after-licenses"));
  click("aboutLicensesButton");
  ASSERT_TRUE(waitShown("licenseRow0"));
  QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  ASSERT_TRUE(waitHidden("licensesCloseButton"));
  ASSERT_TRUE(isShown("aboutCloseButton")) << "a click beside the licenses closes only them";
  expectNoHoverLayer("aboutLicensesButton", picture("settings-about-after-licenses-outside"));
}

// The Material 3 switch in its four states: a 52 by 32 track, the thumb inside it (16
// off, 24 on), the outline while off, primary and on-primary while on, and the faded
// disabled looks.
TEST_P(SettingsScreensPixels, SwitchesInEveryState) {
  startApp();
  ASSERT_NE(create("Rectangle {\n"
                   "  color: ThemeKorvel.colors.surface; width: 400; height: 80\n"
                   "  Row { x: 20; y: 16; spacing: 24\n"
                   "    SwitchKorvel { objectName: 'switchOff' }\n"
                   "    SwitchKorvel { objectName: 'switchOn'; checked: true }\n"
                   "    SwitchKorvel { objectName: 'switchOffDisabled'; enabled: false }\n"
                   "    SwitchKorvel { objectName: 'switchOnDisabled'; checked: true; enabled: false }\n"
                   "  }\n"
                   "}\n"),
            nullptr);
  QTest::mouseMove(harness->window(),
                   QPoint(harness->window()->width() - 4, harness->window()->height() - 4));
  const QImage image = picture("switches");
  const QColor surface = themeRole("surface");
  const QColor onSurface = themeRole("onSurface");
  const QColor highest = themeRole("surfaceContainerHighest");
  const QColor disabledOffTrack = over(highest, 0.12, surface);
  struct Case {
    const char* name;
    bool on;
    QColor thumb;
    QColor fill;
    QColor topEdge;  // the outline while off, the track's colour while on
  };
  const Case cases[] = {
      {"switchOff", false, themeRole("outline"), highest, themeRole("outline")},
      {"switchOn", true, themeRole("onPrimary"), themeRole("primary"), themeRole("primary")},
      {"switchOffDisabled", false, over(onSurface, 0.38, disabledOffTrack), disabledOffTrack,
       over(onSurface, 0.12, surface)},
      {"switchOnDisabled", true, surface, over(onSurface, 0.12, surface), over(onSurface, 0.12, surface)},
  };
  for (const Case& c : cases) {
    const DrawnSwitch s = drawnSwitch(image, rectOf(c.name), surface, c.on);
    EXPECT_NEAR(s.trackWidth, 52, 1) << c.name;
    EXPECT_NEAR(s.trackHeight, 32, 1) << c.name;
    EXPECT_NEAR(s.thumbDiameter, c.on ? 24 : 16, 2) << c.name;
    EXPECT_NEAR(s.thumbCentre, c.on ? 36 : 16, 1) << c.name;
    EXPECT_LT(colourDistance(s.thumb, c.thumb), 12) << c.name << " thumb " << s.thumb.name().toStdString();
    EXPECT_LT(colourDistance(s.trackFill, c.fill), 12)
        << c.name << " track " << s.trackFill.name().toStdString();
    EXPECT_LT(colourDistance(s.trackTopEdge, c.topEdge), 16)
        << c.name << " edge " << s.trackTopEdge.name().toStdString();
  }
}

TEST_P(SettingsScreensPixels, SettingsSignedIn) {
  service.answer("GET", kCreditsPath, creditsAnswer(45, "pro", 600));
  startApp(answers::user("ada@example.org", "pro", "Ada Lovelace"));
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("homeSettingsButton");
  ASSERT_TRUE(waitForPage("settingsScreen", 2));
  ASSERT_TRUE(waitShown("settingsAccountTile"));
  QTest::mouseMove(harness->window(), QPoint(4, harness->window()->height() - 4));
  QImage image = picture("settings-signed-in");
  // Cloud Sync's switch is the Material 3 switch, on.
  const DrawnSwitch sync = drawnSwitch(image, rectOf("settingsCloudSyncSwitch"), themeRole("surface"), true);
  EXPECT_NEAR(sync.trackWidth, 52, 1);
  EXPECT_NEAR(sync.trackHeight, 32, 1);
  EXPECT_NEAR(sync.thumbDiameter, 24, 2);
  EXPECT_LT(colourDistance(sync.thumb, themeRole("onPrimary")), 12);
  EXPECT_LT(colourDistance(sync.trackFill, themeRole("primary")), 12);

  const QColor surface = themeRole("surfaceContainerHigh");
  tap("settingsCredits");
  ASSERT_TRUE(waitShown("planOptionBYOK"));
  expectDialogShape(picture("settings-upgrade-dialog"),
                    {"upgrade", item("planOptionBYOK"), item("upgradeCancelButton"), true, std::nullopt},
                    surface);
  closePopup();
  tap("settingsSignOutTile");
  ASSERT_TRUE(waitShown("signOutConfirmButton"));
  image = picture("settings-sign-out-dialog");
  QQuickItem* confirm = item("signOutConfirmButton");
  expectDialogShape(image, {"sign-out", confirm, confirm, true, std::nullopt}, surface);
  // As wide as its longest line: the message's ink ends at the inset.
  const QRect frame = sceneRectOf(dialogFrameOf(confirm));
  const QRect title = sceneRectOf(dialogFrameOf(confirm)->parent()->property("header").value<QQuickItem*>());
  int inkRight = -1;
  for (int y = title.bottom() + 1; y < rectOf("signOutConfirmButton").top(); ++y) {
    for (int x = frame.left(); x < frame.right(); ++x) {
      if (colourDistance(image.pixelColor(x, y), surface) > 150) inkRight = std::max(inkRight, x);
    }
  }
  EXPECT_NEAR(frame.right() - inkRight, 24, 4) << "the dialog is wider than its message";
  // The filled "Sign Out" ends 24 pixels from the dialog's edge.
  const int row = rectOf("signOutConfirmButton").center().y();
  int fillRight = frame.right();
  while (fillRight > frame.left() &&
         colourDistance(image.pixelColor(fillRight, row), themeRole("primary")) > 30)
    --fillRight;
  EXPECT_NEAR(frame.right() - fillRight, 24, 1);
  closePopup();
}

TEST_P(SettingsScreensPixels, TranscriptionSettingsAndSheets) {
  startApp(answers::user());
  ASSERT_TRUE(waitShown("avatarCircle"));
  scope()
      .notifier(app::transcriptionModeProviderKorvel)
      ->setModeKorvel(app::TranscriptionModeKorvel::byok)
      .waitFor();
  scope().notifier(app::autoDetectLanguageProviderKorvel)->set(false);
  click("homeSettingsButton");
  ASSERT_TRUE(waitForPage("settingsScreen", 2));
  tap("settingsTranscriptionTile");
  ASSERT_TRUE(waitForPage("transcriptionSettingsScreen", 3));
  ASSERT_TRUE(waitShown("configureApiKeysButton"));
  // The tap on the settings tile left the pointer where a mode card now is: the pointer
  // goes to the page's margin, so that no card shows its hover layer.
  QTest::mouseMove(harness->window(), QPoint(4, harness->window()->height() / 2));
  QImage image = picture("transcription-settings");
  // The chosen card has the wider primary outline; the others the outline variant.
  const QRect chosen = rectOf("modeCard_byok");
  const QRect other = rectOf("modeCard_local");
  EXPECT_LT(colourDistance(image.pixelColor(chosen.center().x(), chosen.top() + 5), themeRole("primary")),
            40);
  EXPECT_LT(
      colourDistance(image.pixelColor(other.center().x(), other.top() + 4), themeRole("outlineVariant")), 40);
  tap("languageTile");
  ASSERT_TRUE(waitShown("languageSheetRow_en"));
  picture("transcription-language-sheet");
  closePopup();
  tap("modelTile");
  ASSERT_TRUE(waitShown("modelSheetRow_whisper-base"));
  picture("transcription-model-sheet");
  closePopup();
}

QJsonObject priceOption(const QString& id, const QString& tier, const QString& interval, qint64 amount) {
  return {{"idKorvel", id},
          {"tierKorvel", tier},
          {"intervalKorvel", interval},
          {"amountKorvel", amount},
          {"featuresKorvel", QJsonArray{"600 transcription minutes", "AI summaries"}}};
}

TEST_P(SettingsScreensPixels, Billing) {
  service.answer(
      "GET", "/api-korvel/billing-korvel/subscription",
      answers::success({{"subscriptionKorvel", QJsonObject{{"tierKorvel", "free"}, {"statusKorvel", "none"}}},
                        {"usageKorvel", QJsonObject{{"transcriptionMinutesUsedKorvel", 58},
                                                    {"transcriptionMinutesLimitKorvel", 60},
                                                    {"storageBytesUsedKorvel", 12 * 1024 * 1024},
                                                    {"storageBytesLimitKorvel", 500 * 1024 * 1024},
                                                    {"llmTokensUsedKorvel", 4200}}}}));
  service.answer("GET", "/api-korvel/billing-korvel/prices",
                 answers::success({{"pricesKorvel", QJsonArray{priceOption("pm", "pro", "month", 1500),
                                                               priceOption("tm", "team", "month", 2500),
                                                               priceOption("py", "pro", "year", 14400)}}}));
  startApp(answers::user("ada@example.org", "free"));
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  click("accountSheetBilling");
  ASSERT_TRUE(waitForPage("billingScreen", 2));
  ASSERT_TRUE(waitShown("usageFill_Transcription"));
  QImage image = picture("billing-free");
  // 58 of 60 minutes is above 90 %: the bar is red.
  const QRect fill = rectOf("usageFill_Transcription");
  EXPECT_LT(colourDistance(image.pixelColor(fill.left() + 10, fill.center().y()), QColor(0xF4, 0x43, 0x36)),
            6);
  const QRect storage = rectOf("usageFill_Storage");
  EXPECT_LT(
      colourDistance(image.pixelColor(storage.left() + 1, storage.center().y()), QColor(0x4C, 0xAF, 0x50)),
      40);
  // The plan card has the theme's card border, as the usage cards beside it do.
  const QColor border = themeRole("cardBorder");
  const auto [usageEdge, usageInside] = cardEdge(image, rectOf("usageCard_Transcription"));
  ASSERT_LT(colourDistance(usageEdge, border), 6) << qPrintable(usageEdge.name());
  const auto [planEdge, planInside] = cardEdge(image, rectOf("billingPlanCard"));
  EXPECT_LT(colourDistance(planEdge, border), 6) << qPrintable(planEdge.name());
  EXPECT_GT(colourDistance(planInside, border), 6) << "the border is wider than 1 px";

  QQuickItem* body = item("billingBody");
  body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toReal() - body->height()));
  // The pointer in the page's margin, so that no card shows its hover layer.
  QTest::mouseMove(harness->window(), QPoint(4, harness->window()->height() / 2));
  const QImage prices = picture("billing-free-prices");
  // Both price cards too; the recommended one's texts in the plain text colour on its
  // primary container, not in the container's own text colour.
  for (const char* name : {"priceCard_pm", "priceCard_tm"}) {
    const auto [edge, inside] = cardEdge(prices, rectOf(name));
    EXPECT_LT(colourDistance(edge, border), 6) << name << " " << qPrintable(edge.name());
  }
  const QColor container = themeRole("primaryContainer");
  QQuickItem* recommended = item("priceCard_pm");
  const auto inkOf = [&](const QImage& shot, QQuickItem* card, const QString& shownText) {
    QQuickItem* textItem = findItemByText(card, shownText);
    EXPECT_NE(textItem, nullptr) << qPrintable(shownText);
    if (!textItem) return QColor();
    return strongestInk(shot, textItem->mapRectToScene(textItem->boundingRect()).toAlignedRect(), container);
  };
  for (const QString& shownText : {QStringLiteral("Pro"), QStringLiteral("600 transcription minutes")}) {
    const QColor ink = inkOf(prices, recommended, shownText);
    EXPECT_LT(colourDistance(ink, themeRole("onSurface")), 16)
        << qPrintable(shownText) << " " << qPrintable(ink.name());
  }
  // The interval toggle is one pill: round at its outer ends (a corner's pixel shows the
  // page), square where its two parts meet (the line between them runs to the top).
  scrollIntoView(item("interval_month"));
  const QImage toggle = picture("billing-free-toggle");
  const QRect month = rectOf("interval_month");
  const QRect year = rectOf("interval_year");
  const QColor page = toggle.pixelColor(month.left() - 6, month.center().y());
  const QColor outline = themeRole("outline");
  for (const QPoint corner : {month.topLeft() + QPoint(3, 3), month.bottomLeft() + QPoint(3, -3),
                              year.topRight() + QPoint(-3, 3), year.bottomRight() + QPoint(-3, -3)}) {
    const QColor shown = furthestAround(toggle, corner, page);
    EXPECT_LT(colourDistance(shown, page), 8)
        << "a square end at " << corner.x() << "," << corner.y() << ": " << qPrintable(shown.name());
  }
  // The outline, smoothed at the ends' outermost columns: nearer the outline than the page.
  const int halfway = colourDistance(page, outline) / 2;
  EXPECT_LT(colourDistance(nearestAround(toggle, {month.left(), month.center().y()}, outline), outline),
            halfway);
  EXPECT_LT(colourDistance(nearestAround(toggle, {year.right(), year.center().y()}, outline), outline),
            halfway);
  EXPECT_LT(colourDistance(nearestAround(toggle, {month.right(), month.top() + 1}, outline), outline),
            halfway)
      << "the parts do not meet square";
  // The yearly card's monthly equivalent is muted.
  tap("interval_year");
  ASSERT_TRUE(waitShown("priceCard_py"));
  scrollIntoView(item("priceCard_py"));
  QTest::mouseMove(harness->window(), QPoint(4, harness->window()->height() / 2));
  const QImage yearly = picture("billing-free-prices-yearly");
  const QColor equivalent = inkOf(yearly, item("priceCard_py"), "$12/mo");
  // Small text: its strongest ink is a little lighter than its colour.
  EXPECT_LT(colourDistance(equivalent, themeRole("onSurfaceVariant")), 32) << qPrintable(equivalent.name());
}

TEST_P(SettingsScreensPixels, BillingWithAPaidPlan) {
  struct Plan {
    const char* picture;
    const char* tier;
    bool cancel;
  };
  const Plan plans[] = {{"billing-active", "pro", false}, {"billing-cancelling", "team", true}};
  for (const Plan& plan : plans) {
    service.answer(
        "GET", "/api-korvel/billing-korvel/subscription",
        answers::success(
            {{"subscriptionKorvel", QJsonObject{{"tierKorvel", plan.tier},
                                                {"statusKorvel", "active"},
                                                {"cancelAtPeriodEndKorvel", plan.cancel},
                                                {"currentPeriodEndKorvel", "2026-03-07T12:00:00Z"}}},
             {"usageKorvel", QJsonObject{{"transcriptionMinutesUsedKorvel", 120},
                                         {"transcriptionMinutesLimitKorvel", 600},
                                         {"storageBytesUsedKorvel", 40 * 1024 * 1024},
                                         {"storageBytesLimitKorvel", 500 * 1024 * 1024},
                                         {"llmTokensUsedKorvel", 4200}}}}));
    service.answer("GET", "/api-korvel/billing-korvel/prices",
                   answers::success({{"pricesKorvel", QJsonArray{}}}));
    if (!harness) {
      startApp(answers::user("ada@example.org", plan.tier));
      ASSERT_TRUE(waitShown("avatarCircle"));
      click("avatarCircle");
      click("accountSheetBilling");
      ASSERT_TRUE(waitForPage("billingScreen", 2));
    } else {
      click("billingRefreshButton");
      // Away from the button, so that its tooltip does not cover the plan card.
      QTest::mouseMove(harness->window(), QPoint(4, harness->window()->height() - 4));
    }
    ASSERT_TRUE(waitShown("billingManageCard")) << plan.picture;
    ASSERT_TRUE(waitUntil(
        [&] { return text("billingStatus") == (plan.cancel ? "Cancels at end of period" : "Active"); },
        kScreenWaitMs))
        << plan.picture;
    picture(plan.picture);
  }
}

TEST_P(SettingsScreensPixels, ApiKeysAndTheAddKeySheet) {
  startApp(answers::user());
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  click("accountSheetApiKeys");
  ASSERT_TRUE(waitForPage("apiKeysScreen", 2));
  picture("api-keys");
  tap("addKeyFor_custom");
  ASSERT_TRUE(waitShown("apiKeyBaseUrlField"));
  typeInto("apiKeyField", "short");
  tap("apiKeySubmitButton");
  ASSERT_TRUE(waitShown("apiKeyFieldError"));
  picture("api-keys-add-sheet");
  click("addKeyClose");
  ASSERT_TRUE(waitUntil([&] { return popupsClosed(); }, kScreenWaitMs)) << "the sheet did not close";
  click("apiKeysHelpButton");
  ASSERT_TRUE(waitShown("apiKeysHelpGotIt"));
  expectDialogShape(picture("api-keys-help"),
                    {"API keys help", item("apiKeysHelpGotIt"), item("apiKeysHelpGotIt"), true, std::nullopt},
                    themeRole("surfaceContainerHigh"));
}

// "Default Model (optional)" is an outlined field with its label inside, drawn as the
// Name field above it: the same outline and height, no fill of its own; the label rests
// inside while no model is chosen and floats onto the outline, in a gap of it, at the
// place the Name field's label floats to, once one is.
TEST_P(SettingsScreensPixels, AddKeySheetModelFieldIsOutlinedAsTheFieldsAbove) {
  startApp(answers::user());
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  click("accountSheetApiKeys");
  ASSERT_TRUE(waitForPage("apiKeysScreen", 2));
  tap("addKeyFor_openai");
  ASSERT_TRUE(waitShown("apiKeyModelBox"));
  QQuickItem* box = item("apiKeyModelBox");
  QQuickItem* nameField = item("apiKeyNameField");
  ASSERT_TRUE(waitSettled(box));
  const QString labelText = QStringLiteral("Default Model (optional)");
  QQuickItem* label = findItemByText(box, labelText);
  ASSERT_NE(label, nullptr) << "the label is not inside the field";
  QQuickItem* nameLabel = findItemByText(nameField, QStringLiteral("Name"));
  ASSERT_NE(nameLabel, nullptr);
  // The pointer on the scrim above the sheet, hovering nothing.
  QTest::mouseMove(harness->window(), QPoint(4, 4));

  const QColor sheet = themeRole("surfaceContainerLow");
  const QColor outline = themeRole("outline");
  // Both measured after the picture's frame: a layout pass still pending before it
  // (a loaded machine) would give the two fields different sizes.
  QImage image = picture("api-keys-add-sheet-model");
  const QRect name = sceneRectOf(item("apiKeyNameFieldInput"));
  QRect field = sceneRectOf(box);
  EXPECT_EQ(field.height(), name.height());
  EXPECT_EQ(field.left(), name.left());
  EXPECT_EQ(field.width(), name.width());
  const int middle = field.center().y();
  EXPECT_LT(colourDistance(image.pixelColor(field.left(), middle), outline), 24)
      << qPrintable(image.pixelColor(field.left(), middle).name());
  EXPECT_LT(colourDistance(image.pixelColor(field.left(), middle),
                           image.pixelColor(name.left(), name.center().y())),
            12);
  EXPECT_LT(colourDistance(image.pixelColor(field.left() + 3, middle), sheet), 6) << "the field has a fill";
  EXPECT_LT(colourDistance(nearestAround(image, {field.center().x(), field.top()}, outline), outline), 24)
      << "no outline along the top";
  QRect resting = sceneRectOf(label);
  EXPECT_TRUE(field.contains(resting)) << "the label does not rest inside the field";
  EXPECT_NEAR(resting.center().y(), field.center().y(), 2);

  // The label floats where the Name field's does, over a gap in the outline.
  box->forceActiveFocus();
  harness->pressKey(Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return box->property("displayText").toString() == "Whisper (Transcription)"; },
                        kScreenWaitMs));
  // The focus on the key field: the two measured fields wear their resting outline.
  item("apiKeyField")->forceActiveFocus();
  ASSERT_TRUE(
      waitUntil([&] { return !box->hasActiveFocus() && qFuzzyCompare(label->y(), -label->height() / 2); },
                kScreenWaitMs));
  image = picture("api-keys-add-sheet-model-chosen");
  field = sceneRectOf(box);
  const QRect floated = sceneRectOf(label);
  const QRect nameFloated = sceneRectOf(nameLabel);
  EXPECT_EQ(floated.left() - field.left(), nameFloated.left() - name.left());
  EXPECT_EQ(floated.center().y() - field.top(), nameFloated.center().y() - name.top());
  EXPECT_EQ(floated.height(), nameFloated.height());
  for (const auto& [what, edge, shown] :
       {std::tuple{"model", field, floated}, std::tuple{"name", name, nameFloated}}) {
    EXPECT_LT(colourDistance(furthestAround(image, {shown.left() - 2, edge.top()}, sheet), sheet), 8)
        << what << ": no gap";
    EXPECT_LT(colourDistance(nearestAround(image, {shown.right() + 8, edge.top()}, outline), outline), 24)
        << what << ": no outline after the label";
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, SettingsScreensPixels, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? std::string("dark") : std::string("light");
});

}  // namespace
}  // namespace tovra::test
