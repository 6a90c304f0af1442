// The home and sign-in screens on a real display (Xvfb), in the light and the dark
// theme: what their pixels show, and a picture of each for review (written to
// $TOVRA_SCREENSHOT_DIR, else ./screenshots).

#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "tests/app/features_korvel/screen_fixture.h"

namespace tovra::test {
namespace {

QColor role(const char* name) { return app::ThemeKorvel::instance()->targetColor(name); }

int distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class AccountScreensPixels : public ScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { app::ThemeKorvel::setForcedDark(GetParam()); }
  void TearDown() override {
    ScreenTest::TearDown();
    app::ThemeKorvel::setForcedDark(std::nullopt);
  }
  const char* theme() const { return GetParam() ? "dark" : "light"; }
  QRect sceneRect(const QString& objectName) {
    QQuickItem* found = item(objectName);
    return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())).toAlignedRect()
                 : QRect();
  }
  // Waits for the picture to stop changing (animations, late layout), then keeps it.
  QImage settledImage(const QString& name) { return keptPicture(QStringLiteral("%1-%2").arg(name, theme())); }
};

TEST_P(AccountScreensPixels, HomeScreen) {
  startApp();
  const QImage image = settledImage("home");
  ASSERT_FALSE(image.isNull());
  const QRect card = sceneRect("newNoteBox");
  ASSERT_TRUE(card.isValid());
  // The page is the surface colour.
  EXPECT_LT(distance(image.pixelColor(card.center().x(), image.height() - 10), role("surface")), 6);
  // The card runs from the primary colour at its top left to the secondary at its
  // bottom right.
  EXPECT_LT(distance(image.pixelColor(card.left() + 12, card.top() + 12), role("primary")), 30);
  EXPECT_LT(distance(image.pixelColor(card.right() - 12, card.bottom() - 12), role("secondary")), 30);
  // It casts a shadow below, and the shadow fades out.
  const QColor below = image.pixelColor(card.center().x(), card.bottom() + 6);
  const QColor far = image.pixelColor(card.center().x(), card.bottom() + 60);
  EXPECT_GT(distance(below, role("surface")), 12) << qPrintable(below.name());
  EXPECT_LT(distance(far, role("surface")), 6) << qPrintable(far.name());
}

TEST_P(AccountScreensPixels, SignInScreen) {
  startApp();
  click("avatarSignInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  const QImage image = settledImage("sign-in");
  const QRect button = sceneRect("loginSubmitButton");
  ASSERT_TRUE(button.isValid());
  EXPECT_GE(button.height(), 52) << "16 above and below the label";
  // The filled button is the primary colour beside its label.
  EXPECT_LT(distance(image.pixelColor(button.left() + 30, button.center().y()), role("primary")), 6);
  // The e-mail field's outline is drawn, the inside is the page.
  const QRect field = sceneRect("loginEmailFieldInput");
  EXPECT_LT(distance(image.pixelColor(field.center().x(), field.bottom()), role("outline")), 40);
  EXPECT_LT(distance(image.pixelColor(field.center().x(), field.center().y() - 8), role("surface")), 6);
}

TEST_P(AccountScreensPixels, SignInScreenWithError) {
  service.answer("POST", kLoginPath, answers::failure(401, "Invalid email or password"));
  startApp();
  click("avatarSignInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  typeInto("loginEmailField", "ada@example");
  typeInto("loginPasswordField", "secret");
  click("loginSubmitButton");
  ASSERT_TRUE(waitShown("loginEmailFieldError"));
  typeInto("loginEmailField", "ada@example.org");
  click("loginSubmitButton");
  ASSERT_TRUE(waitShown("loginErrorBanner"));
  const QImage image = settledImage("sign-in-error");
  const QRect banner = sceneRect("loginErrorBanner");
  EXPECT_LT(distance(image.pixelColor(banner.right() - 6, banner.center().y()), role("errorContainer")), 6);
}

TEST_P(AccountScreensPixels, RegistrationScreen) {
  startApp();
  click("avatarSignInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  click("signUpButton");
  ASSERT_TRUE(waitForPage("registerScreen", 2));
  const QImage image = settledImage("registration");
  const QRect card = sceneRect("freeTierCard");
  ASSERT_TRUE(card.isValid());
  if (card.bottom() < image.height()) {
    // The primary container at 30 % over the page.
    const QColor surface = role("surface");
    const QColor tint = role("primaryContainer");
    const QColor expected = QColor::fromRgbF(surface.redF() * 0.7 + tint.redF() * 0.3,
                                             surface.greenF() * 0.7 + tint.greenF() * 0.3,
                                             surface.blueF() * 0.7 + tint.blueF() * 0.3);
    EXPECT_LT(distance(image.pixelColor(card.right() - 6, card.center().y()), expected), 8);
  }
}

TEST_P(AccountScreensPixels, AccountSheet) {
  startApp(answers::user("ada@example.org", "pro", "Ada Lovelace"));
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  ASSERT_TRUE(waitShown("accountSheetSignOut"));
  ASSERT_TRUE(waitSettled(item("accountSheetSignOut")));
  const QImage image = settledImage("account-sheet");
  const QRect signOut = sceneRect("accountSheetSignOut");
  EXPECT_LT(
      distance(image.pixelColor(signOut.right() - 6, signOut.center().y()), role("surfaceContainerLow")), 6);
  // The page behind is dimmed.
  EXPECT_LT(image.pixelColor(10, 100).lightness(), role("surface").lightness());
}

INSTANTIATE_TEST_SUITE_P(BothThemes, AccountScreensPixels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
}  // namespace tovra::test
