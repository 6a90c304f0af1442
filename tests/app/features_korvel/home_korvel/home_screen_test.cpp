// The home screen as rendered, driven with real clicks: its body while the stored
// sign-in is checked and after, what the avatar opens signed out and signed in, the
// account sheet's entries, and sign-out.

#include "tests/app/features_korvel/screen_fixture.h"

#include <cmath>

namespace tovra::test {
namespace {

using app::AuthStatusKorvel;

class HomeScreenTest : public ScreenTest {};

TEST_F(HomeScreenTest, WithoutStoredTokenShowsTheBodyAndTheSignInButton) {
  startApp();
  EXPECT_EQ(currentPageName(), "homeScreen");
  EXPECT_FALSE(isShown("homeLoading"));
  EXPECT_TRUE(isShown("avatarSignInButton"));
  EXPECT_FALSE(isShown("avatarCircle"));
  for (const char* t : {"Tovra", "New Note", "Start recording your meeting", "Recent Notes", "View All",
                        "No notes yet", "Tap \"New Note\" to start your first meeting"}) {
    EXPECT_NE(harness->findText(t, 1000), nullptr) << t;
  }
  EXPECT_EQ(service.server.requestCount(), 0);
}

// A stored token makes the app ask /me at start. That answer is held behind a gate so the test can
// observe the loading state before the check finishes.
TEST_F(HomeScreenTest, ShowsTheProgressRingUntilTheStoredSignInIsChecked) {
  service.storeTokens("a1", "r1");
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("GET", kMePath,
                 meAnswer(answers::user("ada@example.org", "pro", "Ada Lovelace")).heldBy(gate));
  // The harness is started here with the service's overrides, and the test takes over while the
  // held /me request is still pending.
  harness = std::make_unique<AppHarness>(service.overrides());
  ASSERT_TRUE(harness->start());
  ASSERT_TRUE(waitShown("homeLoading"));
  EXPECT_FALSE(isShown("homeBody"));
  // The gate is opened only once the request has reached the server, so the ring was shown during
  // a real pending check.
  ASSERT_TRUE(service.server.waitForRequestCount(1));
  gate->open();
  ASSERT_TRUE(waitShown("homeBody"));
  EXPECT_FALSE(isShown("homeLoading"));
  ASSERT_TRUE(waitShown("avatarCircle"));
  // The initials are the first letters of the two words of "Ada Lovelace".
  EXPECT_EQ(text("avatarInitials"), "AL");
}

// There is an access token but no refresh token, and /me answers with an HTML page and status 502.
// The check fails and the home screen ends signed out.
TEST_F(HomeScreenTest, AFailedCheckShowsTheBodySignedOut) {
  service.storeTokens("a1", std::nullopt);
  service.answer("GET", kMePath, answers::htmlPage(502));
  startApp();
  EXPECT_EQ(status(), AuthStatusKorvel::unauthenticatedKorvel);
  EXPECT_TRUE(isShown("avatarSignInButton"));
}

TEST_F(HomeScreenTest, SignedOutTheAvatarOpensTheSignInScreenAndNoSheet) {
  startApp();
  click("avatarSignInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  EXPECT_FALSE(isShown("accountSheetHeader"));
}

TEST_F(HomeScreenTest, SignedInTheAvatarOpensTheSheetAndNeverTheSignInScreen) {
  startApp(answers::user("ada@example.org", "pro", "Ada Lovelace"));
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  ASSERT_TRUE(waitShown("accountSheetSignOut"));
  EXPECT_EQ(text("accountSheetHeader"), "Ada Lovelace");
  EXPECT_EQ(item("accountSheetHeader")->property("subtitle").toString(), "PRO");
  for (const char* t : {"Settings", "API Keys", "Billing", "Sign Out"})
    EXPECT_NE(harness->findText(t, 1000), nullptr) << t;
  // A depth of 1 means tapping the avatar pushed no page; the sheet opens over the home page.
  EXPECT_EQ(harness->pageDepth(), 1);
  EXPECT_EQ(currentPageName(), "homeScreen");
}

// With an empty display name the header falls back to the e-mail. The tier "byok" is shown
// upper-cased as "BYOK".
TEST_F(HomeScreenTest, SheetTitleFallsBackToTheEmailAndShowsTheTier) {
  QJsonObject user = answers::user("grace@example.org", "byok", QString());
  startApp(user);
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  ASSERT_TRUE(waitShown("accountSheetHeader"));
  EXPECT_EQ(text("accountSheetHeader"), "grace@example.org");
  EXPECT_EQ(item("accountSheetHeader")->property("subtitle").toString(), "BYOK");
}

struct SheetEntry {
  const char* entry;
  const char* page;
};
// Makes gtest print the sheet entry's object name, rather than raw bytes, for a failing parameter.
void PrintTo(const SheetEntry& e, std::ostream* os) { *os << e.entry; }

class SheetEntryTest : public HomeScreenTest, public ::testing::WithParamInterface<SheetEntry> {};

// For each entry the sheet must be gone once its screen is shown. Going back must then land on the
// home page without the sheet reappearing.
TEST_P(SheetEntryTest, ClosesTheSheetThenOpensItsScreenOnTheHomePage) {
  startApp(answers::user());
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  click(GetParam().entry);
  ASSERT_TRUE(waitForPage(GetParam().page, 2));
  EXPECT_TRUE(waitHidden("accountSheetHeader"));
  // Back from the screen lands on the home page with the sheet gone.
  click("appBarBack");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  EXPECT_FALSE(isShown("accountSheetHeader"));
}

// Each instance is named after the page it opens, e.g. "settingsScreen".
INSTANTIATE_TEST_SUITE_P(Entries, SheetEntryTest,
                         ::testing::Values(SheetEntry{"accountSheetSettings", "settingsScreen"},
                                           SheetEntry{"accountSheetApiKeys", "apiKeysScreen"},
                                           SheetEntry{"accountSheetBilling", "billingScreen"}),
                         [](const auto& info) { return std::string(info.param.page); });

// The logout answer is registered after start-up and held by a gate, so the test can watch the
// state between the request and its answer.
TEST_F(HomeScreenTest, SignOutClosesTheSheetAndTurnsTheAvatarBack) {
  startApp(answers::user());
  ASSERT_TRUE(waitShown("avatarCircle"));
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kLogoutPath, answers::success().heldBy(gate));
  click("avatarCircle");
  click("accountSheetSignOut");
  ASSERT_TRUE(waitHidden("accountSheetHeader"));
  // Until sign-out has finished the user is still shown, and the body never gives way
  // to the progress ring.
  ASSERT_TRUE(waitUntil([&] { return service.count(kLogoutPath) == 1; }, kScreenWaitMs));
  EXPECT_TRUE(isShown("avatarCircle"));
  gate->open();
  ASSERT_TRUE(waitShown("avatarSignInButton"));
  EXPECT_TRUE(isShown("homeBody"));
  EXPECT_FALSE(isShown("homeLoading"));
  EXPECT_EQ(status(), AuthStatusKorvel::unauthenticatedKorvel);
  // After sign-out no access token remains in the service's store.
  EXPECT_FALSE(service.accessToken().has_value());
  EXPECT_EQ(harness->pageDepth(), 1);
}

TEST_F(HomeScreenTest, TheSheetShowsTheUserAsReadAtTheTap) {
  startApp(answers::user("ada@example.org", "pro", "Ada"));
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  ASSERT_TRUE(waitShown("accountSheetHeader"));
  // Signing out elsewhere while the sheet is open does not rewrite it.
  auto done = scope().notifier(app::authProviderKorvel)->logoutKorvel();
  ASSERT_TRUE(done.waitFor(kScreenWaitMs));
  EXPECT_EQ(text("accountSheetHeader"), "Ada");
}

struct BodyAction {
  const char* control;
  const char* page;
};
void PrintTo(const BodyAction& a, std::ostream* os) { *os << a.control; }

class BodyActionTest : public HomeScreenTest, public ::testing::WithParamInterface<BodyAction> {};

TEST_P(BodyActionTest, OpensItsScreen) {
  startApp();
  click(GetParam().control);
  ASSERT_TRUE(waitForPage(GetParam().page, 2));
}

INSTANTIATE_TEST_SUITE_P(Controls, BodyActionTest,
                         ::testing::Values(BodyAction{"homeSettingsButton", "settingsScreen"},
                                           BodyAction{"newNoteCard", "recordingScreen"},
                                           BodyAction{"viewAllButton", "transcriptListScreen"}),
                         [](const auto& info) { return std::string(info.param.control); });

TEST_F(HomeScreenTest, TheBodyCanBeDraggedEvenWhenEverythingFits) {
  startApp();
  QQuickItem* body = item("homeBody");
  ASSERT_LT(body->property("contentHeight").toDouble(), body->height() + 1) << "the content does not fit";
  const QPoint start = body->mapToScene(QPointF(body->width() / 2, body->height() / 2)).toPoint();
  QTest::mousePress(harness->window(), Qt::LeftButton, Qt::NoModifier, start);
  bool moved = false;
  // Moves down in 10-pixel steps, at most 20 of them (200 px in all). It stops at the first step
  // after which contentY is negative, i.e. the body has been pulled past its top.
  for (int step = 1; step <= 20 && !moved; ++step) {
    QTest::mouseMove(harness->window(), start + QPoint(0, step * 10));
    // Past the drag threshold the body follows the next move; each step waits for that.
    moved = waitUntil([&] { return body->property("contentY").toDouble() < 0; }, 20);
  }
  QTest::mouseRelease(harness->window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 200));
  EXPECT_TRUE(moved) << "the body did not follow the drag";
  // Springs back to the top: the rebound has ended at (within rounding) no offset.
  EXPECT_TRUE(waitUntil(
      [&] {
        // The rebound must have stopped moving and rest within half a pixel of zero, which allows
        // for rounding.
        return !body->property("moving").toBool() && std::abs(body->property("contentY").toDouble()) <= 0.5;
      },
      kScreenWaitMs))
      << "contentY " << body->property("contentY").toDouble();
}

}  // namespace
}  // namespace tovra::test
