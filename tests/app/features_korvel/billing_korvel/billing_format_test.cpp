// How the billing screen words its dates, plans, statuses and usage.

#include "app/core_korvel/models_korvel/subscription_korvel.h"
#include "app/features_korvel/billing_korvel/billing_format_korvel.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <QVariantMap>

namespace tovra::app {
namespace {

// The expected text is month/day/year without leading zeros, with the year padded to four digits,
// as in "1/2/0999".
TEST(BillingFormatKorvel, DatesAreMonthDayYearOfTheStoredTime) {
  struct Case {
    const char* periodEnd;  // as the service sends it
    const char* shown;
  };
  // Times with an offset are converted to UTC first. For example, 00:30 at +01:00 is 23:30 UTC on
  // the previous day, and 22:00 at -05:00 is 03:00 UTC on the next day.
  const Case cases[] = {
      {"2026-03-07T12:00:00Z", "3/7/2026"},
      {"2026-12-31T23:59:59Z", "12/31/2026"},  // just before midnight stays on its day
      {"2026-03-08T00:00:00Z", "3/8/2026"},
      {"2026-03-07T23:30:00.000Z", "3/7/2026"},
      // The model keeps times with an offset in UTC; the screen shows that day as it is.
      {"2026-03-08T00:30:00+01:00", "3/7/2026"},
      {"2026-03-07T22:00:00-05:00", "3/8/2026"},
      {"0999-01-02T00:00:00Z", "1/2/0999"},
  };
  for (const Case& c : cases) {
    // The tier and status are filled in beside the period end so the map parses as a whole
    // subscription.
    const SubscriptionKorvel s = SubscriptionKorvel::fromJsonKorvel(QVariantMap{
        {"tierKorvel", "pro"}, {"statusKorvel", "active"}, {"currentPeriodEndKorvel", c.periodEnd}});
    // The ASSERT stops the row before the dereference when parsing gave no time.
    ASSERT_TRUE(s.currentPeriodEndKorvel()) << c.periodEnd;
    EXPECT_EQ(formatDateKorvel(*s.currentPeriodEndKorvel()), c.shown) << c.periodEnd;
  }
}

// A zone far ahead of UTC would push 23:59 UTC onto the next day if the formatter converted to
// local time.
TEST(BillingFormatKorvel, ADateIsNotMovedIntoTheLocalZone) {
  // A time without a zone is kept as local time and shown as written, whatever the zone.
  qputenv("TZ", "Pacific/Kiritimati");
  const QDateTime late(QDate(2026, 3, 7), QTime(23, 59), QTimeZone::utc());
  EXPECT_EQ(formatDateKorvel(late), "3/7/2026");
  // EXPECT_EQ does not stop the test on failure, so the variable is always unset here.
  qunsetenv("TZ");
}

TEST(BillingFormatKorvel, Tiers) {
  struct Case {
    billing::SubscriptionTierKorvel tier;
    const char* name;
    QRgb colour;
  };
  // Colours are compared as whole ARGB values through rgba(). For icons the test only checks that
  // one exists.
  const Case cases[] = {
      {billing::SubscriptionTierKorvel::free, "Free", 0xFF9E9E9E},
      {billing::SubscriptionTierKorvel::pro, "Pro", 0xFF2196F3},
      {billing::SubscriptionTierKorvel::team, "Team", 0xFF9C27B0},
      {billing::SubscriptionTierKorvel::byok, "BYOK", 0xFFFF9800},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(billingTierNameKorvel(c.tier), c.name);
    EXPECT_EQ(billingTierColorKorvel(c.tier).rgba(), c.colour) << c.name;
    EXPECT_FALSE(billingTierIconKorvel(c.tier).isEmpty()) << c.name;
  }
}

TEST(BillingFormatKorvel, StatusLines) {
  struct Case {
    const char* status;
    bool cancel;
    const char* text;
    PlanStatusKindKorvel::Kind kind;
  };
  using enum PlanStatusKindKorvel::Kind;
  // Status names match exactly and by case, so "Active" gives no line. For "none" the cancel flag
  // makes no difference. Any other status gives empty text and NoLine.
  const Case cases[] = {
      {"active", false, "Active", Active},
      {"active", true, "Cancels at end of period", Canceling},
      {"none", false, "No subscription", NoSubscription},
      {"none", true, "No subscription", NoSubscription},
      {"past_due", false, "", NoLine},
      {"canceled", true, "", NoLine},
      {"Active", false, "", NoLine},
  };
  for (const Case& c : cases) {
    const PlanStatusKorvel s = planStatusKorvel(c.status, c.cancel);
    EXPECT_EQ(s.text, c.text) << c.status << " " << c.cancel;
    EXPECT_EQ(s.kind, c.kind) << c.status << " " << c.cancel;
  }
}

TEST(BillingFormatKorvel, UsageTurnsRedOnlyAboveNinetyPercent) {
  struct Case {
    double share;
    bool high;
  };
  // The limit is strict: 0.9 itself is not high, but anything above it is, including shares over
  // 1.
  const Case cases[] = {{0.0, false}, {0.5, false}, {0.9, false}, {0.9000001, true},
                        {0.91, true}, {1.0, true},  {1.5, true}};
  for (const Case& c : cases) EXPECT_EQ(isUsageHighKorvel(c.share), c.high) << c.share;
  // 540 of 600 minutes is exactly 0.9 as the model computes it.
  EXPECT_FALSE(isUsageHighKorvel(540.0 / 600.0));
  EXPECT_TRUE(isUsageHighKorvel(546.0 / 600.0));
}

TEST(BillingFormatKorvel, UsageAmounts) {
  // A given text replaces the count entirely. Otherwise the count is joined to the unit with a
  // space, zero included.
  EXPECT_EQ(usageAmountKorvel(std::nullopt, 12, "min"), "12 min");
  EXPECT_EQ(usageAmountKorvel(std::nullopt, 0, "min"), "0 min");
  EXPECT_EQ(usageAmountKorvel(QString("1.5 KB"), 99, "min"), "1.5 KB");
}

}  // namespace
}  // namespace tovra::app
