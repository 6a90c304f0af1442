// The credits card and the avatar as rendered, following the authentication state and
// the credit balance from a web service on loopback.

#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "app/core_korvel/widgets_korvel/circle_image_korvel.h"
#include "tests/app/features_korvel/screen_fixture.h"

#include <QBuffer>
#include <QImage>

namespace tovra::test {
namespace {

using app::AuthStatusKorvel;

// Reads a colour role from the theme singleton's current colours, so the expected accents follow
// whichever brightness is active.
QColor role(const char* name) { return app::ThemeKorvel::instance()->colors()->value(name).value<QColor>(); }

class AccountWidgetsTest : public ScreenTest {
 protected:
  QQuickItem* child(QQuickItem* parent, const char* name) { return findItem(parent, name); }
};

// --- Credits card ------------------------------------------------------------------------

TEST_F(AccountWidgetsTest, CreditsCardFollowsTheBalance) {
  // Each row gives the balance, tier and allowance the service answers, then what the card must
  // show: the numbers text, the low flag, the bar fraction and the plan label.
  struct Row {
    qint64 balance;
    const char* tier;
    qint64 allowance;
    const char* numbers;
    bool low;
    double bar;
    const char* plan;
  };
  // The bar is balance over allowance, clamped to [0, 1]. So 42/100 gives 0.42, 150/100 gives 1.0
  // and -5/100 gives 0.0, while an allowance of 0 gives 1.0. Tiers are matched exactly: "Pro" and
  // "enterprise" fall back to "Free Plan". Here 9 counts as low and 10 does not.
  const Row rows[] = {
      {42, "pro", 100, "42 / 100", false, 0.42, "Pro Plan"},
      {9, "pro", 100, "9 / 100", true, 0.09, "Pro Plan"},
      {10, "free", 100, "10 / 100", false, 0.10, "Free Plan"},
      {5, "team", 0, "5 / 0", true, 1.0, "Team Plan"},  // no allowance: nothing counts as used
      {150, "byok", 100, "150 / 100", false, 1.0, "BYOK Plan"},
      {-5, "free", 100, "-5 / 100", true, 0.0, "Free Plan"},
      {50, "Pro", 100, "50 / 100", false, 0.5, "Free Plan"},
      {50, "enterprise", 100, "50 / 100", false, 0.5, "Free Plan"},
  };
  // The first answer is in place before startApp, so the card's first fetch after sign-in finds
  // credits.
  service.answer("GET", kCreditsPath, creditsAnswer(rows[0].balance, rows[0].tier, rows[0].allowance));
  startApp(answers::user());
  QQuickItem* card = create("CreditIndicatorKorvel { width: 400 }");
  ASSERT_NE(card, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.numbers + std::string(" ") + row.tier);
    service.answer("GET", kCreditsPath, creditsAnswer(row.balance, row.tier, row.allowance));
    // Invalidating the balance provider makes the card fetch the newly set answer.
    scope().invalidate(app::creditBalanceProviderKorvel);
    // The test waits on the shown numbers rather than a fixed delay; on a timeout it prints what
    // the card shows instead.
    ASSERT_TRUE(
        waitUntil([&] { return child(card, "creditBalance")->property("text").toString() == row.numbers; },
                  kScreenWaitMs))
        << "shows " << child(card, "creditBalance")->property("text").toString().toStdString();
    // A low balance switches the icon, the numbers and the bar from primary to error together.
    const QColor accent = row.low ? role("error") : role("primary");
    EXPECT_TRUE(child(card, "creditCard")->isVisible());
    EXPECT_EQ(child(card, "creditIcon")->property("color").value<QColor>(), accent);
    EXPECT_EQ(child(card, "creditBalance")->property("color").value<QColor>(), accent);
    EXPECT_EQ(child(card, "creditBar")->property("color").value<QColor>(), accent);
    EXPECT_NEAR(child(card, "creditBar")->property("value").toDouble(), row.bar, 1e-9);
    EXPECT_EQ(child(card, "creditPlan")->property("text").toString(), row.plan);
    EXPECT_EQ(child(card, "creditLow")->isVisible(), row.low);
    if (row.low) {
      EXPECT_EQ(child(card, "creditLow")->property("text").toString(), "Low credits");
    }
  }
  EXPECT_NE(findItemByText(card, "Credits"), nullptr);
}

TEST_F(AccountWidgetsTest, CreditsCardTakesNoSpaceWhileSignedOut) {
  // No user is passed, so the app starts signed out.
  startApp();
  QQuickItem* card = create("CreditIndicatorKorvel {}");
  // The wait lets the balance provider settle before visibility is checked. Its result is ignored
  // because a signed-out card may never load.
  waitUntil([&] { return !scope().read(app::creditBalanceProviderKorvel).isLoading; }, kScreenWaitMs);
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(card->implicitWidth(), 0);
  EXPECT_EQ(card->implicitHeight(), 0);
  // While signed out the card asks the service for nothing.
  EXPECT_EQ(service.count(kCreditsPath), 0);
}

TEST_F(AccountWidgetsTest, CreditsCardShowsARingWhileLoadingAndNothingOnFailure) {
  // The gate holds the 500 answer back until opened, so the loading ring can be observed first.
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("GET", kCreditsPath, answers::failure(500, "Credits unavailable").heldBy(gate));
  startApp(answers::user());
  QQuickItem* card = create("CreditIndicatorKorvel { width: 400 }");
  ASSERT_TRUE(waitUntil([&] { return child(card, "creditLoading")->isVisible(); }, kScreenWaitMs));
  // While loading, the card is only as wide as its ring, 60, even though it was given a width of
  // 400.
  EXPECT_EQ(card->implicitWidth(), 60);
  EXPECT_FALSE(child(card, "creditCard")->isVisible());
  gate->open();
  // Once the failure arrives the whole card hides and its implicit height drops to 0.
  ASSERT_TRUE(waitUntil([&] { return !card->isVisible(); }, kScreenWaitMs));
  EXPECT_EQ(card->implicitHeight(), 0);
}

TEST_F(AccountWidgetsTest, CreditsCardFollowsSignInAndSignOut) {
  service.answer("GET", kCreditsPath, creditsAnswer(42, "pro", 100));
  service.answer("POST", kLoginPath, answers::signedIn("a1", "r1"));
  startApp();
  QQuickItem* card = create("CreditIndicatorKorvel { width: 400 }");
  auto signedIn = scope().notifier(app::authProviderKorvel)->loginKorvel("ada@example.org", "secret");
  ASSERT_TRUE(waitUntil([&] { return child(card, "creditCard")->isVisible(); }, kScreenWaitMs));
  // Signing in leads to exactly one credits request.
  EXPECT_EQ(service.count(kCreditsPath), 1);
  ASSERT_TRUE(scope().notifier(app::authProviderKorvel)->logoutKorvel().waitFor(kScreenWaitMs));
  ASSERT_TRUE(waitUntil([&] { return !card->isVisible(); }, kScreenWaitMs));
}

TEST_F(AccountWidgetsTest, CreditsCardRunsItsTapActionAndKeepsTheBalanceOnlyWhileShown) {
  service.answer("GET", kCreditsPath, creditsAnswer(42, "pro", 100));
  startApp(answers::user());
  QQuickItem* card = create(
      "CreditIndicatorKorvel { width: 400; property int taps: 0; tappableKorvel: true; onTapKorvel: taps++ "
      "}");
  ASSERT_TRUE(waitShown("creditCardTap"));
  click("creditCardTap");
  EXPECT_TRUE(waitUntil([&] { return card->property("taps").toInt() == 1; }, kScreenWaitMs));

  QQuickItem* quiet = create("CreditIndicatorKorvel { width: 400; y: 200 }");
  ASSERT_TRUE(waitUntil([&] { return child(quiet, "creditCard")->isVisible(); }, kScreenWaitMs));
  // A card created without tappableKorvel keeps its tap area disabled.
  EXPECT_FALSE(child(quiet, "creditCardTap")->isEnabled()) << "a card that is not tappable reacts to taps";

  delete card;
  delete quiet;
  // With both cards deleted, the balance provider is disposed.
  EXPECT_TRUE(waitUntil([&] { return !scope().exists(app::creditBalanceProviderKorvel); }, kScreenWaitMs));
  // A card shown again fetches the balance afresh.
  create("CreditIndicatorKorvel { width: 400 }");
  // A count of 2 means the two earlier cards shared one request and the new card made one more.
  EXPECT_TRUE(waitUntil([&] { return service.count(kCreditsPath) == 2; }, kScreenWaitMs));
}

// --- Avatar ------------------------------------------------------------------------------

TEST_F(AccountWidgetsTest, SignedOutAvatarIsASignInButton) {
  // Signed out, so each avatar shows the sign-in button instead of the circle.
  startApp();
  QQuickItem* withAction =
      create("UserAvatarKorvel { property int taps: 0; tappableKorvel: true; onTapKorvel: taps++ }");
  QQuickItem* withoutAction = create("UserAvatarKorvel { y: 100 }");
  QQuickItem* button = child(withAction, "avatarSignInButton");
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->property("tooltip").toString(), "Sign in");
  EXPECT_TRUE(button->isEnabled());
  harness->click(button);
  EXPECT_TRUE(waitUntil([&] { return withAction->property("taps").toInt() == 1; }, kScreenWaitMs));
  // Without tappableKorvel the sign-in button is disabled.
  EXPECT_FALSE(child(withoutAction, "avatarSignInButton")->isEnabled());
  EXPECT_FALSE(child(withAction, "avatarCircle")->isVisible());
}

TEST_F(AccountWidgetsTest, SignedInAvatarShowsInitialsInACircleOfItsSize) {
  // A null display name leaves the e-mail for the initials: "a" and "example" give "AE".
  startApp(answers::user("a@example.org", "pro", QString()));
  QQuickItem* avatar = create("UserAvatarKorvel { sizeKorvel: 48 }");
  QQuickItem* circle = child(avatar, "avatarCircle");
  ASSERT_TRUE(waitUntil([&] { return circle->isVisible(); }, kScreenWaitMs));
  EXPECT_EQ(circle->width(), 48);
  EXPECT_EQ(circle->height(), 48);
  EXPECT_EQ(child(avatar, "avatarInitials")->property("text").toString(), "AE");
  EXPECT_FALSE(child(avatar, "avatarPicture")->isVisible());
}

TEST_F(AccountWidgetsTest, OnlyATappableCircleSendsItsTap) {
  startApp(answers::user("ada@example.org", "pro", "Ada Lovelace"));
  for (const bool tappable : {true, false}) {
    SCOPED_TRACE(tappable ? "tappable" : "a picture only");
    QQuickItem* avatar = create(QStringLiteral("UserAvatarKorvel { property int taps: 0; tappableKorvel: %1;"
                                               " onTapKorvel: taps++ }")
                                    .arg(tappable ? "true" : "false")
                                    .toUtf8());
    QQuickItem* circle = child(avatar, "avatarCircle");
    // Without sizeKorvel the circle is 40 wide, and the test waits for that before clicking.
    ASSERT_TRUE(waitUntil([&] { return circle->isVisible() && circle->width() == 40; }, kScreenWaitMs));
    harness->click(circle);
    if (tappable) {
      EXPECT_TRUE(waitUntil([&] { return avatar->property("taps").toInt() == 1; }, kScreenWaitMs));
    } else {
      // A circle that is not tappable is checked at once, with no wait.
      EXPECT_EQ(avatar->property("taps").toInt(), 0);
    }
    delete avatar;
  }
}

TEST_F(AccountWidgetsTest, AnEmptyDisplayNameShowsNoInitials) {
  QJsonObject user = answers::user("ada@example.org", "pro", QString());
  // An explicit empty display name, unlike the null one above, does not fall back to the e-mail,
  // and so shows no initials.
  user.insert("displayNameKorvel", "");
  startApp(user);
  QQuickItem* avatar = create("UserAvatarKorvel {}");
  ASSERT_TRUE(waitUntil([&] { return child(avatar, "avatarCircle")->isVisible(); }, kScreenWaitMs));
  EXPECT_EQ(child(avatar, "avatarInitials")->property("text").toString(), "");
}

// Encodes an 8×8 red image as PNG in memory, to be served as the avatar picture.
QByteArray pngBytes() {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST_F(AccountWidgetsTest, APictureFromTheWebReplacesTheInitials) {
  service.answer("GET", "/avatars/ada.png", LoopbackResponse::bytes(pngBytes(), "image/png"));
  QJsonObject user = answers::user("ada@example.org", "pro", "Ada Lovelace");
  // The picture address points at the loopback server, so a real download takes place.
  user.insert("avatarUrlKorvel", service.server.url("/avatars/ada.png").toString());
  startApp(user);
  QQuickItem* avatar = create("UserAvatarKorvel { sizeKorvel: 40 }");
  QQuickItem* picture = child(avatar, "avatarPicture");
  ASSERT_TRUE(waitUntil([&] { return picture->property("status").toInt() == app::CircleImageKorvel::Ready; },
                        kScreenWaitMs));
  EXPECT_TRUE(picture->isVisible());
  EXPECT_FALSE(child(avatar, "avatarInitials")->isVisible());
  // A loaded picture keeps the circle at the requested size.
  EXPECT_EQ(child(avatar, "avatarCircle")->width(), 40);
}

TEST_F(AccountWidgetsTest, APictureThatCannotLoadLeavesTheInitials) {
  struct Case {
    const char* name;
    LoopbackResponse answer;
  };
  // Two cases: the server answers 404, and a valid PNG is followed by 5 MiB of zero bytes.
  const std::vector<Case> cases = {
      {"missing", answers::failure(404, "Not found")},
      // A real picture with megabytes behind its end, which a decoder would ignore:
      // given up before it fills the memory.
      {"oversized", LoopbackResponse::bytes(pngBytes() + QByteArray(5 * 1024 * 1024, '\0'), "image/png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = QString("/avatars/%1.png").arg(c.name);
    service.answer("GET", path, c.answer);
    QJsonObject user = answers::user("ada@example.org", "pro", "Ada Lovelace");
    user.insert("avatarUrlKorvel", service.server.url(path).toString());
    // Each case starts its own app with its own picture address.
    startApp(user);
    QQuickItem* avatar = create("UserAvatarKorvel {}");
    QQuickItem* picture = child(avatar, "avatarPicture");
    ASSERT_TRUE(waitUntil(
        [&] { return picture->property("status").toInt() == app::CircleImageKorvel::Error; }, kScreenWaitMs));
    EXPECT_TRUE(child(avatar, "avatarInitials")->isVisible());
    // With the picture failed, the initials of "Ada Lovelace" stay visible as "AL".
    EXPECT_EQ(child(avatar, "avatarInitials")->property("text").toString(), "AL");
    // Ends this case's app, so the next startApp begins from a fresh state.
    TearDown();
  }
}

TEST_F(AccountWidgetsTest, OnlyWebAddressesAreFetchedForThePicture) {
  // These are local files, a resource, inline data, FTP, a bare path, a script and an http address
  // with no host. The card must fetch none of them.
  const char* addresses[] = {"file:///etc/hostname",
                             "qrc:/Tovra/TovraAppKorvel.qml",
                             "data:image/png;base64,iVBORw0KGgo=",
                             "ftp://127.0.0.1/a.png",
                             "/etc/hostname",
                             "javascript:alert(1)",
                             "http:///nohost.png"};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    QJsonObject user = answers::user("ada@example.org", "pro", "Ada Lovelace");
    user.insert("avatarUrlKorvel", address);
    startApp(user);
    QQuickItem* avatar = create("UserAvatarKorvel {}");
    ASSERT_TRUE(waitUntil([&] { return child(avatar, "avatarCircle")->isVisible(); }, kScreenWaitMs));
    QQuickItem* picture = child(avatar, "avatarPicture");
    // An empty source means the address never reached the image item.
    EXPECT_TRUE(picture->property("source").toUrl().isEmpty());
    EXPECT_NE(picture->property("status").toInt(), app::CircleImageKorvel::Ready);
    EXPECT_TRUE(child(avatar, "avatarInitials")->isVisible());
    TearDown();
  }
  // And the image item itself refuses them, whoever sets them.
  for (const char* address : addresses)
    EXPECT_FALSE(app::CircleImageKorvel::isFetchable(QUrl(address))) << address;
  // An https address with a host is accepted, so the refusals above are not a blanket no.
  EXPECT_TRUE(app::CircleImageKorvel::isFetchable(QUrl("https://cdn.example.org/a.png")));
}

}  // namespace
}  // namespace tovra::test
