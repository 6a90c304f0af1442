// The billing screen as rendered, against the web service on loopback, with a URL
// launcher that records what would have opened (nothing is really launched).

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"
#include "app/core_korvel/theme_korvel/material_color/hct.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/billing_korvel/billing_providers_korvel.h"
#include "app/features_korvel/billing_korvel/billing_screen_controller_korvel.h"
#include "tests/app/features_korvel/screen_fixture.h"
#include "tests/support/qml_warnings.h"
#include "tests/support/recording_url_launcher.h"
#include "tests/support/signal_counts.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace tovra::test {
namespace {

// The loopback service answers these paths, and the tests count the requests made to each one to
// tell which loads ran.
const QString kSubscriptionPath = QStringLiteral("/api-korvel/billing-korvel/subscription");
const QString kPricesPath = QStringLiteral("/api-korvel/billing-korvel/prices");
const QString kCheckoutPath = QStringLiteral("/api-korvel/billing-korvel/checkout");
const QString kPortalPath = QStringLiteral("/api-korvel/billing-korvel/portal");

// The defaults are a free plan with no status, 12 of 600 minutes used, 1536 of 500 MiB stored and
// 12345 tokens. The page should show 1536 bytes as "1.5 KB" (1536 / 1024 = 1.5) and the limit as
// "500 MB".
struct Plan {
  QString tier = "free";
  QString status = "none";
  bool cancel = false;
  QString periodEnd;  // empty: none
  qint64 minutesUsed = 12, minutesLimit = 600, bytesUsed = 1536, bytesLimit = 500LL * 1024 * 1024,
         tokens = 12345;
};

// Only the subscription fields are set, so every plan built here answers with the same default
// usage, and a refresh with it changes only the plan card.
Plan plan(const QString& tier, const QString& status, bool cancel = false, const QString& periodEnd = {}) {
  Plan p;
  p.tier = tier;
  p.status = status;
  p.cancel = cancel;
  p.periodEnd = periodEnd;
  return p;
}

// When periodEnd is empty the answer leaves out currentPeriodEndKorvel entirely. Rows built that
// way expect no period label or date on the page.
LoopbackResponse subscriptionAnswer(const Plan& p) {
  QJsonObject sub{{"tierKorvel", p.tier}, {"statusKorvel", p.status}, {"cancelAtPeriodEndKorvel", p.cancel}};
  if (!p.periodEnd.isEmpty()) sub.insert("currentPeriodEndKorvel", p.periodEnd);
  return answers::success({{"subscriptionKorvel", sub},
                           {"usageKorvel", QJsonObject{{"transcriptionMinutesUsedKorvel", p.minutesUsed},
                                                       {"transcriptionMinutesLimitKorvel", p.minutesLimit},
                                                       {"storageBytesUsedKorvel", p.bytesUsed},
                                                       {"storageBytesLimitKorvel", p.bytesLimit},
                                                       {"llmTokensUsedKorvel", p.tokens}}}});
}

// Each price carries the same two feature lines, so cards differ only in id, tier, interval and
// amount.
QJsonObject price(const QString& id, const QString& tier, const QString& interval, qint64 amount) {
  return {{"idKorvel", id},
          {"tierKorvel", tier},
          {"intervalKorvel", interval},
          {"amountKorvel", amount},
          {"featuresKorvel", QJsonArray{"600 minutes", "Priority support"}}};
}

// Two monthly prices and one yearly price, so the month toggle shows two cards and the year toggle
// shows one.
LoopbackResponse pricesAnswer() {
  return answers::success({{"pricesKorvel", QJsonArray{price("price_pro_m", "pro", "month", 1500),
                                                       price("price_team_m", "team", "month", 2500),
                                                       price("price_pro_y", "pro", "year", 14400)}}});
}

class BillingScreenTest : public ScreenTest {
 protected:
  // Every URL the app opens goes through this override to the recorder, so a test reads `launched`
  // instead of anything really opening.
  void SetUp() override {
    extraOverrides.push_back(
        app::urlLauncherProviderKorvel.overrideWithValue(std::shared_ptr<app::UrlLauncherKorvel>(launcher)));
  }
  // The messenger is a single instance that outlives the fixture. Clearing it keeps a message from
  // one test out of the next test's message().
  void TearDown() override {
    app::MessengerKorvel::instance()->clearAll();
    ScreenTest::TearDown();
  }
  // Registers both answers before startApp, so the first loads the page starts already get them.
  // The signed-in user's tier is the plan's tier. The page is reached the way a user reaches it:
  // the avatar, then the account sheet's billing entry.
  void openBilling(const Plan& plan = {}, LoopbackResponse prices = pricesAnswer()) {
    service.answer("GET", kSubscriptionPath, subscriptionAnswer(plan));
    service.answer("GET", kPricesPath, std::move(prices));
    startApp(answers::user("ada@example.org", plan.tier));
    ASSERT_TRUE(waitShown("avatarCircle"));
    click("avatarCircle");
    click("accountSheetBilling");
    ASSERT_TRUE(waitForPage("billingScreen", 2));
  }
  // Answers the next loads with this plan and refreshes from the app bar.
  void refreshWith(const Plan& next) {
    // The new answer must be in place before the click, or the refresh could still be served the
    // old plan. The count is read before the click, so the wait ends only once this refresh's
    // request has arrived; that does not mean the page shows it yet, so callers still wait on what
    // they check.
    service.answer("GET", kSubscriptionPath, subscriptionAnswer(next));
    const int before = service.count(kSubscriptionPath);
    click("billingRefreshButton");
    ASSERT_TRUE(waitUntil([&] { return service.count(kSubscriptionPath) > before; }, kScreenWaitMs));
  }
  // Hidden items read as an empty string, so an expected "" covers an item that is absent and one
  // that is hidden.
  QString shownText(const QString& name) { return isShown(name) ? text(name) : QString(); }
  QString message() {
    auto* m = app::MessengerKorvel::instance();
    return m->showing() ? m->text() : QString();
  }
  // Counts shown items across the whole window whose objectName starts with "priceCard_", so cards
  // for the other interval count only if they are also shown.
  int priceCardCount() {
    int n = 0;
    for (QQuickItem* i : visualItems(harness->window()->contentItem()))
      n += i->objectName().startsWith("priceCard_") && shown(i) ? 1 : 0;
    return n;
  }
  bool manageBusy() { return item("billingManageButton")->property("busy").toBool(); }
  // A checkout or portal request of the billing page is under way (or there is no
  // billing page to ask).
  bool checkoutBusy() {
    // With no current page, or no billing controller under it, this returns true. A wait on
    // !checkoutBusy() then keeps waiting instead of passing before the page exists.
    QQuickItem* page = harness->currentPage();
    for (QObject* o : page ? page->findChildren<QObject*>() : QList<QObject*>()) {
      if (o->inherits("tovra::app::BillingScreenControllerKorvel")) return o->property("busy").toBool();
    }
    return true;
  }

  // Created with the fixture, before SetUp runs, so SetUp can hand the app a shared pointer to
  // this same recorder.
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
};

// Each row is one plan and what the card should show for it. A free plan set to cancel still shows
// both the manage card and the pricing. A past_due plan shows no status line and no manage card.
TEST_F(BillingScreenTest, BothRequestsStartTogetherAndThePlanCardFollowsTierAndStatus) {
  struct Row {
    Plan plan;
    QString name, status, periodLabel, periodDate;
    bool manage, pricing;
    // The hue the status words are written in; 0 for a muted line or none.
    QRgb statusColour;
  };
  const QRgb green = 0xFF4CAF50, orange = 0xFFFF9800;
  const Row rows[] = {
      {plan("free", "none"), "Free Plan", "No subscription", "", "", false, true, 0},
      {plan("pro", "active", false, "2026-03-07T12:00:00Z"), "Pro Plan", "Active", "Renews on", "3/7/2026",
       true, false, green},
      {plan("team", "active", true, "2026-12-31T23:59:59Z"), "Team Plan", "Cancels at end of period",
       "Access until", "12/31/2026", true, false, orange},
      {plan("free", "active", true), "Free Plan", "Cancels at end of period", "", "", true, true, orange},
      {plan("byok", "active", false, "2026-01-01T00:00:00Z"), "BYOK Plan", "Active", "Renews on", "1/1/2026",
       true, false, green},
      {plan("byok", "past_due", false, "2026-01-01T00:00:00Z"), "BYOK Plan", "", "Renews on", "1/1/2026",
       false, false, 0},
  };
  // The first row is loaded by opening the page and the later rows by refreshing. The counts of 1
  // show that opening asked once for the subscription and once for the prices.
  openBilling(rows[0].plan);
  EXPECT_EQ(service.count(kSubscriptionPath), 1);
  EXPECT_EQ(service.count(kPricesPath), 1);
  bool first = true;
  for (const Row& row : rows) {
    if (!first) refreshWith(row.plan);
    first = false;
    // The answer arrives asynchronously, so the name and status are waited for. The lines after
    // them come from the same answer and are checked directly.
    EXPECT_TRUE(waitUntil([&] { return shownText("billingPlanName") == row.name; }, kScreenWaitMs))
        << row.name.toStdString();
    EXPECT_TRUE(waitUntil([&] { return shownText("billingStatus") == row.status; }, kScreenWaitMs))
        << row.name.toStdString() << " " << row.status.toStdString();
    // A statusColour of 0 skips the colour check, for muted lines and for no line at all.
    if (row.statusColour) {
      // The design's green or orange, at most moved in tone to read on the card's tint.
      const QColor shown = item("billingStatus")->property("color").value<QColor>();
      // The check is done in HCT: the hue must be within 8 degrees and the chroma above 30. A
      // shift in tone passes, but a grey or a different hue fails.
      const material::Hct is = material::hctFromArgb(shown.rgba());
      const material::Hct meant = material::hctFromArgb(row.statusColour);
      EXPECT_NEAR(is.hue, meant.hue, 8.0) << row.status.toStdString() << " " << shown.name().toStdString();
      EXPECT_GT(is.chroma, 30.0) << row.status.toStdString() << " " << shown.name().toStdString();
    }
    EXPECT_EQ(shownText("billingPeriodLabel"), row.periodLabel) << row.name.toStdString();
    EXPECT_EQ(shownText("billingPeriodDate"), row.periodDate) << row.name.toStdString();
    EXPECT_EQ(isShown("billingManageCard"), row.manage) << row.name.toStdString();
    EXPECT_EQ(isShown("billingPricing"), row.pricing) << row.name.toStdString();
  }
  // The refresh asked for the prices again too, whatever the plan.
  EXPECT_EQ(service.count(kPricesPath), service.count(kSubscriptionPath));
}

// Opening the page, for a plan with a status line and for one without, logs no warning
// of its views (no script error, no binding loop).
TEST_F(BillingScreenTest, OpeningThePageLogsNoViewWarning) {
  // Warnings are collected from construction on, so the check covers both the first load and the
  // refresh.
  QmlWarnings warnings;
  openBilling(plan("free", "none"));
  ASSERT_TRUE(waitUntil([&] { return priceCardCount() == 2; }, kScreenWaitMs));
  ASSERT_EQ(shownText("billingStatus"), QStringLiteral("No subscription"));
  // A pro plan that is past_due hides the status line, which covers the case of a plan without
  // one.
  refreshWith(plan("pro", "past_due"));
  ASSERT_TRUE(waitHidden("billingStatus"));
  EXPECT_EQ(warnings.kept(), QStringList());
}

// 540 of 600 is exactly 0.9 and stays blue (0x2196F3). 546 of 600 is 0.91 and must turn red
// (0xF44336), so the threshold is strictly above 90%.
TEST_F(BillingScreenTest, UsageBarsTurnRedOnlyAboveNinetyPercent) {
  Plan usage;
  usage.minutesUsed = 540;  // exactly 0.9
  openBilling(usage);
  ASSERT_TRUE(waitShown("usageFill_Transcription"));
  EXPECT_EQ(text("usageUsed_Transcription"), "540 min");
  EXPECT_EQ(text("usageLimit_Transcription"), " / 600 min");
  // 1536 bytes reads as "1.5 KB", and the 500 * 1024 * 1024 limit reads as " / 500 MB". Tokens are
  // shown as a raw count.
  EXPECT_EQ(text("usageUsed_Storage"), "1.5 KB");
  EXPECT_EQ(text("usageLimit_Storage"), " / 500 MB");
  EXPECT_EQ(text("billingTokens"), "12345 tokens");
  EXPECT_EQ(item("usageFill_Transcription")->property("color").value<QColor>(), QColor(0x21, 0x96, 0xF3));
  usage.minutesUsed = 546;  // 0.91
  refreshWith(usage);
  EXPECT_TRUE(waitUntil(
      [&] {
        return item("usageFill_Transcription")->property("color").value<QColor>() == QColor(0xF4, 0x43, 0x36);
      },
      kScreenWaitMs));
}

// The controller is created after the page has loaded, and it already starts in the Record view.
TEST_F(BillingScreenTest, TheControllerAnnouncesOnlyWhatChanged) {
  openBilling();
  ASSERT_TRUE(waitShown("billingPricing"));
  app::BillingScreenControllerKorvel controller;
  ASSERT_EQ(controller.view(), app::BillingScreenControllerKorvel::Record);
  const QList<QByteArray> signalNames = {
      "viewChanged",       "errorTextChanged", "planChanged",       "usageChanged",    "tokensTextChanged",
      "showManageChanged", "pricingChanged",   "priceCardsChanged", "intervalChanged", "busyChanged"};
  // Each case gets its own closure with `next` copied in, so the plan outlives the lambda that
  // built it.
  auto refreshed = [&](const Plan& next) {
    return [&, next] {
      refreshWith(next);
      // Both answers are in once the prices were asked for again and neither provider is
      // still loading.
      const auto settled = [&](const auto& provider) {
        const auto& value = scope().read(provider);
        return !value.isLoading && !value.isRefreshing;
      };
      ASSERT_TRUE(waitUntil(
          [&] {
            // Equal counts show that the prices were asked for again along with the subscription,
            // and both providers have finished loading and refreshing.
            return service.count(kPricesPath) == service.count(kSubscriptionPath) &&
                   settled(app::billingStateProviderKorvel) && settled(app::pricesProviderKorvel);
          },
          kScreenWaitMs));
    };
  };
  Plan moreTokens;
  moreTokens.tokens = 99;
  struct Case {
    const char* name;
    std::function<void()> change;
    QList<QByteArray> announced;
  };
  // Switching to the yearly prices announces only the interval and the cards. Choosing the same
  // interval again, or refreshing with identical answers, announces nothing. Going from 12345
  // tokens to 99 announces only the tokens text.
  const Case cases[] = {
      {"the yearly prices",
       [&] { controller.setInterval("year"); },
       {"intervalChanged", "priceCardsChanged"}},
      {"the same interval again", [&] { controller.setInterval("year"); }, {}},
      {"a refresh with the same answers", refreshed(Plan{}), {}},
      {"a refresh with more tokens used", refreshed(moreTokens), {"tokensTextChanged"}},
  };
  for (const Case& c : cases) {
    // A fresh SignalCounts for each case, so the counts start at zero with that case's change.
    const SignalCounts counts(&controller, signalNames);
    ASSERT_TRUE(counts.valid());
    c.change();
    counts.expectOnly(c.announced, c.name, kScreenWaitMs);
  }
}

TEST_F(BillingScreenTest, TheIntervalToggleShowsOnlyThatIntervalsOptions) {
  openBilling();
  ASSERT_TRUE(waitShown("billingPricing"));
  EXPECT_TRUE(waitUntil([&] { return priceCardCount() == 2; }, kScreenWaitMs));
  EXPECT_TRUE(isShown("priceCard_price_pro_m"));
  EXPECT_TRUE(isShown("priceCard_price_team_m"));
  // In the month view one card carries the RECOMMENDED badge, and the team button names its tier.
  EXPECT_NE(harness->findText("RECOMMENDED", 2000), nullptr);
  EXPECT_EQ(text("subscribeButton_price_team_m"), "Subscribe to Team");
  tap("interval_year");
  EXPECT_TRUE(
      waitUntil([&] { return priceCardCount() == 1 && isShown("priceCard_price_pro_y"); }, kScreenWaitMs));
  // The yearly price of 14400 is expected to read "$12/mo", which is 14400 / 12 = 1200.
  EXPECT_NE(harness->findText("$12/mo", 2000), nullptr)
      << "the monthly equivalent shows under a yearly price";
  tap("interval_month");
  EXPECT_TRUE(waitUntil([&] { return priceCardCount() == 2; }, kScreenWaitMs));

  // No option for the interval: the section keeps its title and toggle.
  service.answer("GET", kPricesPath,
                 answers::success({{"pricesKorvel", QJsonArray{price("p", "pro", "month", 1500)}}}));
  // After the answer with only one monthly price, the month view shows one card and the year view
  // shows none.
  click("billingRefreshButton");
  EXPECT_TRUE(waitUntil([&] { return priceCardCount() == 1; }, kScreenWaitMs));
  tap("interval_year");
  EXPECT_TRUE(waitUntil([&] { return priceCardCount() == 0; }, kScreenWaitMs));
  EXPECT_TRUE(isShown("billingPricing"));
  EXPECT_TRUE(isShown("interval_month"));
}

TEST_F(BillingScreenTest, AFailedPriceRequestHidesOnlyThePricing) {
  // The price request fails with 500 while the subscription loads normally.
  openBilling({}, answers::failure(500, "Stripe down"));
  ASSERT_TRUE(waitUntil([&] { return shownText("billingPlanName") == "Free Plan"; }, kScreenWaitMs));
  // Waiting for the loading indicator to go away first keeps the hidden check below from passing
  // while the prices are still loading.
  ASSERT_TRUE(waitUntil([&] { return service.count(kPricesPath) == 1 && !isShown("billingPricesLoading"); },
                        kScreenWaitMs))
      << "the price request did not end";
  EXPECT_FALSE(isShown("billingPricing"));
  EXPECT_FALSE(isShown("billingPricesLoading"));
}

TEST_F(BillingScreenTest, RefusedAndThrownSubscriptionRequests) {
  // A 403 leads to the empty view with no Retry button, unlike the raised error checked further
  // on.
  service.answer("GET", kSubscriptionPath, answers::failure(403, "Forbidden"));
  service.answer("GET", kPricesPath, pricesAnswer());
  startApp(answers::user());
  ASSERT_TRUE(waitShown("avatarCircle"));
  click("avatarCircle");
  click("accountSheetBilling");
  ASSERT_TRUE(waitForPage("billingScreen", 2));
  EXPECT_TRUE(waitUntil([&] { return shownText("billingEmpty") == "Unable to load billing information"; },
                        kScreenWaitMs));
  EXPECT_FALSE(isShown("billingRetryButton"));

  // A success answer without the subscription raises: the error view with "Retry".
  service.answer("GET", kSubscriptionPath, answers::success({{"usageKorvel", QJsonObject{}}}));
  click("billingRefreshButton");
  EXPECT_TRUE(waitUntil([&] { return shownText("billingErrorText").startsWith("Failed to load billing: "); },
                        kScreenWaitMs))
      << shownText("billingErrorText").toStdString();
  // The prices count is saved here, so the check below can show that Retry does not ask for the
  // prices again.
  const int prices = service.count(kPricesPath);
  service.answer("GET", kSubscriptionPath, subscriptionAnswer({}));
  click("billingRetryButton");
  EXPECT_TRUE(waitUntil([&] { return shownText("billingPlanName") == "Free Plan"; }, kScreenWaitMs));
  EXPECT_EQ(service.count(kPricesPath), prices) << "Retry asks only for the subscription";
}

// Only the https page reaches the launcher. The "Error: " row checks just the start of the
// message.
TEST_F(BillingScreenTest, CheckoutOpensOnlyHttpsPagesAndReportsFailures) {
  struct Row {
    const char* what;
    LoopbackResponse answer;
    QString opened;   // empty: nothing opens
    QString message;  // empty: no message; "Error: " only checks the start
  };
  const Row rows[] = {
      {"success", answers::success({{"checkoutUrlKorvel", "https://checkout.stripe.com/c/pay/cs_1"}}),
       "https://checkout.stripe.com/c/pay/cs_1", ""},
      {"refused with a message", answers::failure(400, "Price not found"), "", "Price not found"},
      {"refused without a message", answers::refusal(), "", "Failed to create checkout"},
      {"malformed answer", answers::success({{"checkoutUrlKorvel", 42}}), "", "Error: "},
      {"not https", answers::success({{"checkoutUrlKorvel", "http://checkout.example.com/pay"}}), "", ""},
      {"a local file", answers::success({{"checkoutUrlKorvel", "file:///etc/passwd"}}), "", ""},
      {"another scheme", answers::success({{"checkoutUrlKorvel", "tovra://billing/success"}}), "", ""},
  };
  openBilling();
  ASSERT_TRUE(waitShown("priceCard_price_pro_m"));
  for (const Row& row : rows) {
    // Clearing the messenger and the launcher each row keeps one row's leftovers from counting in
    // the next.
    app::MessengerKorvel::instance()->clearAll();
    launcher->launched.clear();
    service.answer("POST", kCheckoutPath, row.answer);
    // Comparing to before + 1 ties the wait to this tap's request.
    const int before = service.count(kCheckoutPath);
    tap("subscribeButton_price_pro_m");
    ASSERT_TRUE(waitUntil([&] { return service.count(kCheckoutPath) == before + 1; }, kScreenWaitMs))
        << row.what;
    // checkoutBusy stays true without a controller, so this waits for a real end of the request.
    ASSERT_TRUE(waitUntil([&] { return !checkoutBusy(); }, kScreenWaitMs)) << row.what << ": no end";
    if (row.opened.isEmpty()) {
      EXPECT_TRUE(launcher->launched.empty()) << row.what;
    } else {
      ASSERT_EQ(launcher->launched.size(), 1u) << row.what;
      EXPECT_EQ(launcher->launched[0].first, QUrl(row.opened));
      EXPECT_EQ(launcher->launched[0].second, app::LaunchModeKorvel::externalApplication);
    }
    if (row.message == "Error: ")
      EXPECT_TRUE(message().startsWith("Error: ")) << row.what << ": " << message().toStdString();
    else
      EXPECT_EQ(message(), row.message) << row.what;
  }
  // Every row tapped the same card, so the first request's body must name price_pro_m.
  const auto sent = service.requestsTo(kCheckoutPath);
  EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value("priceIdKorvel").toString(), "price_pro_m");
}

// The gate holds each answer back until it is opened, so the busy state can be seen while the
// request is still pending.
TEST_F(BillingScreenTest, ThePortalButtonIsBusyWhileItsRequestRunsWhateverTheOutcome) {
  struct Row {
    LoopbackResponse answer;
    QString message;
    bool opens;
  };
  const Row rows[] = {
      {answers::success({{"portalUrlKorvel", "https://billing.stripe.com/p/session/1"}}), "", true},
      {answers::refusal(), "Failed to create portal session", false},
      {answers::failure(409, "No customer"), "No customer", false},
      {answers::success({{"portalUrlKorvel", "javascript:alert(1)"}}), "", false},
  };
  openBilling(plan("pro", "active", false, "2026-03-07T12:00:00Z"));
  ASSERT_TRUE(waitShown("billingManageButton"));
  for (const Row& row : rows) {
    app::MessengerKorvel::instance()->clearAll();
    launcher->launched.clear();
    auto gate = std::make_shared<LoopbackGate>();
    service.answer("POST", kPortalPath, row.answer.heldBy(gate));
    const int before = service.count(kPortalPath);
    tap("billingManageButton");
    ASSERT_TRUE(waitUntil([&] { return service.count(kPortalPath) == before + 1; }, kScreenWaitMs));
    // While the answer is held, the button reports busy and is disabled.
    EXPECT_TRUE(manageBusy());
    EXPECT_FALSE(item("billingManageButton")->isEnabled());
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return !manageBusy(); }, kScreenWaitMs));
    // What the outcome shows comes with the end of the request; the work it posted then
    // runs, so that anything shown that should not be is there to see.
    if (!row.message.isEmpty()) {
      EXPECT_TRUE(waitUntil([&] { return message() == row.message; }, kScreenWaitMs));
    }
    if (row.opens) {
      EXPECT_TRUE(waitUntil([&] { return !launcher->launched.empty(); }, kScreenWaitMs));
    }
    // After the posted work has run, the exact equality checks catch any extra message or second
    // launch that comes late.
    ASSERT_TRUE(waitForPostedWork());
    EXPECT_EQ(message(), row.message);
    EXPECT_EQ(launcher->launched.size(), row.opens ? 1u : 0u);
  }
  // The portal request asks to come back to the app's billing link.
  const auto sent = service.requestsTo(kPortalPath);
  EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value("returnUrlKorvel").toString(),
            "tovra://billing");
}

struct ClosedCase {
  const char* name;
  bool checkout;
};
// Lets gtest print a case by its name in failure output.
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedMidRequest : public BillingScreenTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedMidRequest, AResultAfterThePageClosedShowsAndOpensNothing) {
  const bool checkout = GetParam().checkout;
  const QString path = checkout ? kCheckoutPath : kPortalPath;
  auto gate = std::make_shared<LoopbackGate>();
  // The answer is held until after the page is left. Checkout would show "Too late" and the portal
  // would open a page, so any leak would show up.
  service.answer("POST", path,
                 (checkout ? answers::failure(500, "Too late")
                           : answers::success({{"portalUrlKorvel", "https://billing.stripe.com/p/1"}}))
                     .heldBy(gate));
  openBilling(checkout ? plan("free", "none") : plan("pro", "active"));
  tap(checkout ? "subscribeButton_price_pro_m" : "billingManageButton");
  ASSERT_TRUE(waitUntil([&] { return service.count(path) == 1; }, kScreenWaitMs));
  click("appBarBack");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  gate->open();
  // Equal counts prove the held answer went out before the checks below.
  ASSERT_TRUE(waitUntil([&] { return service.server.answeredCount() == service.server.requestCount(); },
                        kScreenWaitMs))
      << "the held answer was not sent";
  EXPECT_EQ(message(), "");
  EXPECT_TRUE(launcher->launched.empty());
  // Leaving disposed both providers.
  EXPECT_TRUE(waitUntil([&] { return !scope().exists(app::billingStateProviderKorvel); }, kScreenWaitMs));
  EXPECT_FALSE(scope().exists(app::pricesProviderKorvel));
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Actions, ClosedMidRequest,
                         ::testing::Values(ClosedCase{"checkout", true}, ClosedCase{"portal", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovra::test
