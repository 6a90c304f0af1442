// The account, billing and credit records: what each builder accepts, refuses and
// keeps, and the texts and shares that the screens show.

#include "model_test_support.h"

#include "app/core_korvel/models_korvel/billing_state_korvel.h"
#include "app/core_korvel/models_korvel/credit_balance_korvel.h"
#include "app/core_korvel/models_korvel/price_option_korvel.h"
#include "app/core_korvel/models_korvel/subscription_korvel.h"
#include "app/core_korvel/models_korvel/usage_data_korvel.h"
#include "app/core_korvel/models_korvel/user_korvel.h"

namespace tovra::test {
namespace {

// ---------------------------------------------------------------------------------
// User

TEST(SubscriptionTier, WireStringsNamesAndTextForms) {
  // Each row ties one tier to its wire string and its text form, and the loop below checks the
  // mapping in both directions.
  struct Case {
    SubscriptionTierKorvel tier;
    const char* wire;
    const char* text;
  };
  const std::vector<Case> cases = {
      {SubscriptionTierKorvel::freeKorvel, "free", "SubscriptionTierKorvel.freeKorvel"},
      {SubscriptionTierKorvel::proKorvel, "pro", "SubscriptionTierKorvel.proKorvel"},
      {SubscriptionTierKorvel::teamKorvel, "team", "SubscriptionTierKorvel.teamKorvel"},
      {SubscriptionTierKorvel::byokKorvel, "byok", "SubscriptionTierKorvel.byokKorvel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tier.wireStringKorvel(), c.wire);
    EXPECT_EQ(c.tier.toString(), c.text);
    // Parsing a tier's wire string must give back that same tier, so wireStringKorvel and
    // fromStringKorvel have to agree for all four tiers.
    EXPECT_EQ(SubscriptionTierKorvel::fromStringKorvel(c.wire), c.tier);
  }
  // Any text that is not one of the exact lowercase wire strings falls back to freeKorvel instead
  // of failing. That covers changed case, a leading space, an unknown tier, the empty string and
  // the member name itself.
  for (const char* other : {"Pro", "PRO", " pro", "enterprise", "", "proKorvel"})
    EXPECT_EQ(SubscriptionTierKorvel::fromStringKorvel(other), SubscriptionTierKorvel::freeKorvel) << other;
}

TEST(User, BuildsFromAUserObject) {
  // Reads a user record with every key filled. The expected value names only the email, display
  // name, avatar and tier.
  const UserKorvel user = UserKorvel::fromJsonKorvel(object(
      R"({"userIdKorvel":"u1","emailKorvel":"ada@example.org","displayNameKorvel":"Ada","avatarUrlKorvel":"https://x/a.png","subscriptionTierKorvel":"byok","createdAtKorvel":"2025-01-31T12:00:00Z"})"));
  EXPECT_EQ(user, UserKorvel("ada@example.org", QString("Ada"), QString("https://x/a.png"),
                             SubscriptionTierKorvel::byokKorvel));
}

TEST(User, Cases) {
  // One row per input record. tier is the tier expected when the record builds, freeKorvel unless
  // the row says otherwise.
  struct Case {
    const char* name;
    const char* json;
    const char* raisedAbout;  // the key named by the error; nullptr when it builds
    SubscriptionTierKorvel tier = SubscriptionTierKorvel::freeKorvel;
  };
  // Tier text is lenient: "Pro" and null both give free. A number as tier raises, though. The id,
  // the email and a parseable creation time are required. Name and avatar may be missing but must
  // be text when present. The last row fails on both id and email, and the error names the id.
  const std::vector<Case> cases = {
      {"minimal", R"({"userIdKorvel":"u","emailKorvel":"e","createdAtKorvel":"2025-01-31T12:00:00Z"})",
       nullptr},
      {"tier Pro is not pro",
       R"({"userIdKorvel":"u","emailKorvel":"e","subscriptionTierKorvel":"Pro","createdAtKorvel":"2025-01-31T12:00:00Z"})",
       nullptr},
      {"tier null is free",
       R"({"userIdKorvel":"u","emailKorvel":"e","subscriptionTierKorvel":null,"createdAtKorvel":"2025-01-31T12:00:00Z"})",
       nullptr},
      {"tier team",
       R"({"userIdKorvel":"u","emailKorvel":"e","subscriptionTierKorvel":"team","createdAtKorvel":"2025-01-31T12:00:00Z"})",
       nullptr, SubscriptionTierKorvel::teamKorvel},
      {"tier not text",
       R"({"userIdKorvel":"u","emailKorvel":"e","subscriptionTierKorvel":1,"createdAtKorvel":"2025-01-31T12:00:00Z"})",
       "subscriptionTierKorvel"},
      {"no id", R"({"emailKorvel":"e","createdAtKorvel":"2025-01-31T12:00:00Z"})", "userIdKorvel"},
      {"id not text", R"({"userIdKorvel":7,"emailKorvel":"e","createdAtKorvel":"2025-01-31T12:00:00Z"})",
       "userIdKorvel"},
      {"null email", R"({"userIdKorvel":"u","emailKorvel":null,"createdAtKorvel":"2025-01-31T12:00:00Z"})",
       "emailKorvel"},
      {"no creation time", R"({"userIdKorvel":"u","emailKorvel":"e"})", "createdAtKorvel"},
      {"creation time not a time", R"({"userIdKorvel":"u","emailKorvel":"e","createdAtKorvel":"last week"})",
       "createdAtKorvel"},
      {"name not text",
       R"({"userIdKorvel":"u","emailKorvel":"e","displayNameKorvel":false,"createdAtKorvel":"2025-01-31T12:00:00Z"})",
       "displayNameKorvel"},
      {"avatar not text",
       R"({"userIdKorvel":"u","emailKorvel":"e","avatarUrlKorvel":{},"createdAtKorvel":"2025-01-31T12:00:00Z"})",
       "avatarUrlKorvel"},
      {"first failing key is reported", R"({"emailKorvel":5})", "userIdKorvel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // raisedBy decodes the JSON, runs the builder and hands back the error text, or nothing when
    // the builder returns normally.
    const auto raised = raisedBy(UserKorvel::fromJsonKorvel, c.json);
    if (c.raisedAbout) {
      ASSERT_TRUE(raised.has_value());
      // Only a substring of the error text is checked, so the wording may change as long as the
      // offending key is named.
      EXPECT_TRUE(raised->contains(c.raisedAbout)) << raised->toStdString();
      continue;
    }
    // The streamed message is evaluated only when the assertion fails, which is exactly when
    // raised holds a text to dereference.
    ASSERT_FALSE(raised.has_value()) << raised->toStdString();
    // The record is built again outside raisedBy because raisedBy throws away the built value.
    const UserKorvel user = UserKorvel::fromJsonKorvel(object(c.json));
    EXPECT_EQ(user.subscriptionTierKorvel(), c.tier);
    EXPECT_EQ(user.emailKorvel(), "e");
  }
  // The minimal row has neither display name nor avatar, so both optional fields must be empty
  // rather than holding some default text.
  const UserKorvel bare = UserKorvel::fromJsonKorvel(object(cases[0].json));
  EXPECT_FALSE(bare.displayNameKorvel().has_value());
  EXPECT_FALSE(bare.avatarUrlKorvel().has_value());
}

// ---------------------------------------------------------------------------------
// Subscription and billing state

TEST(Subscription, Cases) {
  using Tier = billing::SubscriptionTierKorvel;
  // The row defaults describe what an empty object builds to: free tier, status "none", neither
  // active nor cancelling.
  struct Case {
    const char* name;
    const char* json;
    const char* raisedAbout;
    Tier tier = Tier::free;
    const char* status = "none";
    bool active = false;
    bool canceling = false;
  };
  // isActiveKorvel holds only for the exact status "active". isCancelingKorvel needs that status
  // and the cancel flag together, so "past_due" with the flag set is neither. Unlike a user
  // record, no tier in these rows raises: unknown text, wrong case, a number and an object all
  // give free. The last row shows that the status is checked before the period start.
  const std::vector<Case> cases = {
      {"empty object takes every default", "{}", nullptr},
      {"team and active", R"({"tierKorvel":"team","statusKorvel":"active"})", nullptr, Tier::team, "active",
       true},
      {"Active is not active", R"({"tierKorvel":"pro","statusKorvel":"Active"})", nullptr, Tier::pro,
       "Active"},
      {"active and cancelling",
       R"({"tierKorvel":"byok","statusKorvel":"active","cancelAtPeriodEndKorvel":true})", nullptr, Tier::byok,
       "active", true, true},
      {"cancelling but not active", R"({"statusKorvel":"past_due","cancelAtPeriodEndKorvel":true})", nullptr,
       Tier::free, "past_due"},
      {"unknown tier is free", R"({"tierKorvel":"enterprise"})", nullptr},
      {"tier by name only", R"({"tierKorvel":"Pro"})", nullptr},
      {"tier that is not text is free", R"({"tierKorvel":3})", nullptr},
      {"tier object is free", R"({"tierKorvel":{"x":1}})", nullptr},
      {"status not text", R"({"statusKorvel":1})", "statusKorvel"},
      {"period start not a time", R"({"currentPeriodStartKorvel":"soon"})", "currentPeriodStartKorvel"},
      {"period end not text", R"({"currentPeriodEndKorvel":1738000000})", "currentPeriodEndKorvel"},
      {"cancel flag not bool", R"({"cancelAtPeriodEndKorvel":"true"})", "cancelAtPeriodEndKorvel"},
      {"payment id not text", R"({"stripeSubscriptionIdKorvel":42})", "stripeSubscriptionIdKorvel"},
      {"status checked before the period", R"({"statusKorvel":1,"currentPeriodStartKorvel":"soon"})",
       "statusKorvel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Same build-and-capture pattern as the user cases, with the error matched by key name.
    const auto raised = raisedBy(SubscriptionKorvel::fromJsonKorvel, c.json);
    if (c.raisedAbout) {
      ASSERT_TRUE(raised.has_value());
      EXPECT_TRUE(raised->contains(c.raisedAbout)) << raised->toStdString();
      continue;
    }
    ASSERT_FALSE(raised.has_value()) << raised->toStdString();
    const SubscriptionKorvel s = SubscriptionKorvel::fromJsonKorvel(object(c.json));
    EXPECT_EQ(s.tierKorvel(), c.tier);
    EXPECT_EQ(s.statusKorvel(), c.status);
    EXPECT_EQ(s.isActiveKorvel(), c.active);
    // Cancelling is compared on every row that builds, so a flag without an active status must
    // read as not cancelling.
    EXPECT_EQ(s.isCancelingKorvel(), c.canceling);
  }
}

TEST(Subscription, PeriodEndIsKeptAsAnInstant) {
  const SubscriptionKorvel s = SubscriptionKorvel::fromJsonKorvel(object(
      R"({"currentPeriodStartKorvel":"2025-01-01T00:00:00Z","currentPeriodEndKorvel":"2025-02-01T02:00:00+02:00"})"));
  // 02:00 at +02:00 is midnight UTC. QDateTime equality compares instants, so the offset must be
  // applied, not dropped.
  EXPECT_EQ(s.currentPeriodEndKorvel(), QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC));
  // An empty object leaves the period end unset rather than holding an invalid date.
  EXPECT_FALSE(SubscriptionKorvel::fromJsonKorvel({}).currentPeriodEndKorvel().has_value());
}

TEST(BillingTier, NamesAndTextForms) {
  using Tier = billing::SubscriptionTierKorvel;
  // This billing tier type prints its plain member names, with no suffix, after the type name.
  EXPECT_EQ(Tier(Tier::free).toString(), "SubscriptionTierKorvel.free");
  EXPECT_EQ(Tier(Tier::byok).toString(), "SubscriptionTierKorvel.byok");
  EXPECT_EQ(Tier::byName("team"), Tier(Tier::team));
  // byName knows only the plain names, so a suffixed name gives nothing instead of a default tier.
  EXPECT_EQ(Tier::byName("teamKorvel"), std::nullopt);
}

TEST(BillingState, Cases) {
  struct Case {
    const char* name;
    const char* json;
    const char* raisedAbout;
  };
  // subscriptionKorvel and usageKorvel are both required objects. An empty object works for each
  // because both take defaults. The subscription is built first, so its bad status raises even
  // though usage is missing. A usage count of 1.5 raises from inside the nested object.
  const std::vector<Case> cases = {
      {"both objects", R"({"successKorvel":true,"subscriptionKorvel":{},"usageKorvel":{}})", nullptr},
      {"no subscription", R"({"usageKorvel":{}})", "subscriptionKorvel"},
      {"no usage", R"({"subscriptionKorvel":{}})", "usageKorvel"},
      {"usage not an object", R"({"subscriptionKorvel":{},"usageKorvel":[]})", "usageKorvel"},
      {"subscription read before usage", R"({"subscriptionKorvel":{"statusKorvel":2}})", "statusKorvel"},
      {"bad usage inside", R"({"subscriptionKorvel":{},"usageKorvel":{"llmTokensUsedKorvel":1.5}})",
       "llmTokensUsedKorvel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raised = raisedBy(BillingStateKorvel::fromJsonKorvel, c.json);
    // Only whether an error was raised, and which key it names, is checked here. The built state
    // is not inspected.
    if (!c.raisedAbout) {
      EXPECT_FALSE(raised.has_value());
      continue;
    }
    ASSERT_TRUE(raised.has_value());
    EXPECT_TRUE(raised->contains(c.raisedAbout)) << raised->toStdString();
  }
}

// ---------------------------------------------------------------------------------
// Usage

TEST(UsageData, CountsAreOptionalIntegers) {
  const UsageDataKorvel usage = UsageDataKorvel::fromJsonKorvel(object(
      R"({"transcriptionMinutesUsedKorvel":12,"transcriptionMinutesLimitKorvel":600,"storageBytesUsedKorvel":5000000000,"storageBytesLimitKorvel":null,"llmTokensUsedKorvel":7})"));
  // Counts are 64-bit integers, so 5000000000 survives although it exceeds 32 bits. A null limit
  // reads as 0, like a missing one.
  EXPECT_EQ(usage, UsageDataKorvel(12, 600, 5000000000, 0, 7));
  // An empty object builds usage with all five counts at zero.
  EXPECT_EQ(UsageDataKorvel::fromJsonKorvel({}), UsageDataKorvel(0, 0, 0, 0, 0));
  // A fraction, a numeric string and even 60.0 raise, because a count must be written as an
  // integer in the answer.
  for (const char* bad : {R"({"transcriptionMinutesUsedKorvel":1.5})", R"({"storageBytesLimitKorvel":"10"})",
                          R"({"transcriptionMinutesLimitKorvel":60.0})"}) {
    EXPECT_TRUE(raisedBy(UsageDataKorvel::fromJsonKorvel, bad).has_value()) << bad;
  }
}

TEST(UsageData, Shares) {
  struct Case {
    qint64 used;
    qint64 limit;
    double share;
  };
  // The share is used over limit, clamped to 0..1. 30 of 60 gives 0.5, 90 of 60 is capped at 1.0
  // and a negative use gives 0.0. A zero limit gives 0.0 instead of dividing by zero.
  const std::vector<Case> cases = {
      {30, 60, 0.5}, {90, 60, 1.0}, {0, 60, 0.0}, {5, 0, 0.0}, {-5, 60, 0.0}, {60, 60, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.used << " of " << c.limit);
    // Transcription and storage shares follow the same rule, so each row feeds both methods.
    EXPECT_DOUBLE_EQ(UsageDataKorvel(c.used, c.limit, 0, 0, 0).transcriptionPercentUsedKorvel(), c.share);
    EXPECT_DOUBLE_EQ(UsageDataKorvel(0, 0, c.used, c.limit, 0).storagePercentUsedKorvel(), c.share);
  }
}

TEST(UsageData, StorageTexts) {
  // Binary units: MB is 1024 squared bytes and GB is 1024 cubed.
  constexpr qint64 MB = 1048576;
  constexpr qint64 GB = 1073741824;
  struct LimitCase {
    qint64 bytes;
    const char* text;
  };
  // The limit text has no decimals and switches to GB only from a full GB. GB - 1 bytes is
  // 1023.999 MB, which rounds to "1024 MB" but stays in MB. Zero reads "0 MB", and 1.5 GB rounds
  // up to "2 GB".
  const std::vector<LimitCase> limits = {
      {500 * MB, "500 MB"},  {5 * GB, "5 GB"},     {0, "0 MB"},
      {GB - 1, "1024 MB"},   {GB, "1 GB"},         {MB + MB / 2, "2 MB"},  // 1.5 rounds away from zero
      {GB + GB / 2, "2 GB"}, {100 * GB, "100 GB"},
  };
  for (const LimitCase& c : limits)
    EXPECT_EQ(UsageDataKorvel(0, 0, 0, c.bytes, 0).storageLimitDisplayKorvel(), c.text) << c.bytes;

  // The used text keeps one decimal and starts in KB, so 1023 bytes (0.999 KB) shows "1.0 KB".
  // 12.25 MB shows "12.3 MB". GB / 10 is truncated integer division, so 5 GB + GB / 10 sits just
  // under 5.1 GB and still shows "5.1 GB". Zero shows "0.0 KB".
  const std::vector<LimitCase> used = {
      {1536, "1.5 KB"},      {0, "0.0 KB"},  {1023, "1.0 KB"},
      {MB - 1, "1024.0 KB"}, {MB, "1.0 MB"}, {12 * MB + MB / 4, "12.3 MB"},
      {GB - 1, "1024.0 MB"}, {GB, "1.0 GB"}, {5 * GB + GB / 10, "5.1 GB"},
      {51, "0.0 KB"},        {52, "0.1 KB"},  // 52 / 1024 = 0.0507...
  };
  for (const LimitCase& c : used)
    EXPECT_EQ(UsageDataKorvel(0, 0, c.bytes, 0, 0).storageUsedDisplayKorvel(), c.text) << c.bytes;
}

// ---------------------------------------------------------------------------------
// Prices

TEST(PriceOption, Texts) {
  using Tier = billing::SubscriptionTierKorvel;
  // amount is in cents. price is the full-amount text, and monthly is the text per month.
  struct Case {
    qint64 amount;
    const char* currency;
    const char* interval;
    bool perUser;
    const char* price;
    const char* monthly;
  };
  // Amounts are shown in whole units with halves rounded up, so 999 cents shows "$10". Only the
  // exact code "usd" becomes a dollar sign; any other code, even "USD", is written before the
  // number as given. A yearly price divides by 12: 9900 gives 825 cents, shown "$8", and 1800
  // gives 150, shown "$2". perUser adds "/user" to both texts.
  const std::vector<Case> cases = {
      {999, "usd", "month", false, "$10/mo", "$10/mo"},
      {9900, "usd", "year", false, "$99/yr", "$8/mo"},
      {9900, "usd", "year", true, "$99/yr/user", "$8/mo/user"},
      {1500, "eur", "month", false, "eur15/mo", "eur15/mo"},
      {1500, "USD", "month", false, "USD15/mo", "USD15/mo"},
      {950, "usd", "month", false, "$10/mo", "$10/mo"},  // 9.5 rounds up
      {1800, "usd", "year", false, "$18/yr", "$2/mo"},   // 1.5 a month rounds up
      {1000, "usd", "week", false, "$10/yr", "$1/mo"},   // only "month" reads as monthly
      {1000, "usd", "Month", false, "$10/yr", "$1/mo"},
      {0, "usd", "month", true, "$0/mo/user", "$0/mo/user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " " << c.currency << " " << c.interval);
    // Id, tier and the empty feature list stay fixed across rows; only amount, currency, interval
    // and perUser vary.
    const PriceOptionKorvel price("p", Tier::pro, c.interval, c.amount, c.currency, {}, c.perUser);
    EXPECT_EQ(price.priceDisplayKorvel(), c.price);
    EXPECT_EQ(price.monthlyEquivalentKorvel(), c.monthly);
  }
}

TEST(PriceOption, Cases) {
  using Tier = billing::SubscriptionTierKorvel;
  struct Case {
    const char* name;
    const char* json;
    const char* raisedAbout;
    // The tier expected when a row builds, pro unless the row says otherwise.
    Tier tier = Tier::pro;
  };
  // The id, the interval and an integer amount are required. 999.0 is refused just like 9.99. An
  // unknown tier, or one that is not text, falls back to pro, not free. Only the exact name "free"
  // gives free. Features are refused when they are not a list or when any entry is not text.
  const std::vector<Case> cases = {
      {"minimal", R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":999})", nullptr},
      {"team", R"({"idKorvel":"p","tierKorvel":"team","intervalKorvel":"month","amountKorvel":999})", nullptr,
       Tier::team},
      {"free by name", R"({"idKorvel":"p","tierKorvel":"free","intervalKorvel":"month","amountKorvel":0})",
       nullptr, Tier::free},
      {"unknown tier is pro",
       R"({"idKorvel":"p","tierKorvel":"enterprise","intervalKorvel":"month","amountKorvel":1})", nullptr},
      {"tier not text is pro",
       R"({"idKorvel":"p","tierKorvel":false,"intervalKorvel":"month","amountKorvel":1})", nullptr},
      {"no id", R"({"intervalKorvel":"month","amountKorvel":999})", "idKorvel"},
      {"no interval", R"({"idKorvel":"p","amountKorvel":999})", "intervalKorvel"},
      {"fractional amount", R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":9.99})",
       "amountKorvel"},
      {"amount written with a fraction", R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":999.0})",
       "amountKorvel"},
      {"amount as text", R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":"999"})", "amountKorvel"},
      {"currency not text",
       R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":1,"currencyKorvel":1})", "currencyKorvel"},
      {"feature not text",
       R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":1,"featuresKorvel":["a",2]})",
       "featuresKorvel"},
      {"features not a list",
       R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":1,"featuresKorvel":"a"})",
       "featuresKorvel"},
      {"per user not bool", R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":1,"perUserKorvel":1})",
       "perUserKorvel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raised = raisedBy(PriceOptionKorvel::fromJsonKorvel, c.json);
    if (c.raisedAbout) {
      ASSERT_TRUE(raised.has_value());
      EXPECT_TRUE(raised->contains(c.raisedAbout)) << raised->toStdString();
      continue;
    }
    ASSERT_FALSE(raised.has_value()) << raised->toStdString();
    // Only the tier of a built price is checked here. Defaults and features are checked in the
    // next test.
    EXPECT_EQ(PriceOptionKorvel::fromJsonKorvel(object(c.json)).tierKorvel(), c.tier);
  }
}

TEST(PriceOption, DefaultsAndFeatures) {
  // With no currency, features or per-user flag, a price reads as "usd", an empty feature list and
  // not per user.
  const PriceOptionKorvel bare = PriceOptionKorvel::fromJsonKorvel(
      object(R"({"idKorvel":"p","intervalKorvel":"year","amountKorvel":9900})"));
  EXPECT_EQ(bare.currencyKorvel(), "usd");
  EXPECT_TRUE(bare.featuresKorvel().isEmpty());
  EXPECT_FALSE(bare.perUserKorvel());

  const PriceOptionKorvel full = PriceOptionKorvel::fromJsonKorvel(object(
      R"({"idKorvel":"p","intervalKorvel":"month","amountKorvel":1500,"currencyKorvel":"eur","featuresKorvel":["b","a","b"],"perUserKorvel":true})"));
  // Features keep their given order and their repeats, so the list is neither sorted nor
  // deduplicated.
  EXPECT_EQ(full.featuresKorvel(), (QStringList{"b", "a", "b"}));
  EXPECT_EQ(full.amountKorvel(), 1500);
  EXPECT_TRUE(full.perUserKorvel());
}

// ---------------------------------------------------------------------------------
// Credits

TEST(CreditBalance, ShareSpent) {
  struct Case {
    qint64 balance;
    qint64 allowance;
    double share;
  };
  // The share is (allowance - balance) / allowance, clamped to 0..1. A balance of 25 of 100 gives
  // 0.75 and a balance above the allowance gives 0.0. A balance of -10 gives 1.1, capped to 1.0. A
  // zero allowance gives 0.0 whatever the balance.
  const std::vector<Case> cases = {
      {25, 100, 0.75}, {150, 100, 0.0}, {-10, 100, 1.0}, {100, 100, 0.0},
      {0, 100, 1.0},   {5, 0, 0.0},     {0, 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(CreditBalanceKorvel(c.balance, "pro", c.allowance).percentUsedKorvel(), c.share)
        << c.balance << " of " << c.allowance;
  }
}

TEST(CreditBalance, Cases) {
  struct Case {
    const char* name;
    const char* json;
    const char* raisedAbout;
  };
  // Balance and allowance are required integers, and the balance may be negative. The tier is free
  // text kept as written, so "Team Plus" builds while null or a number raises.
  const std::vector<Case> cases = {
      {"whole", R"({"balanceKorvel":-3,"tierKorvel":"Team Plus","monthlyAllowanceKorvel":100})", nullptr},
      {"no balance", R"({"tierKorvel":"pro","monthlyAllowanceKorvel":100})", "balanceKorvel"},
      {"fractional balance", R"({"balanceKorvel":2.5,"tierKorvel":"pro","monthlyAllowanceKorvel":100})",
       "balanceKorvel"},
      {"null tier", R"({"balanceKorvel":2,"tierKorvel":null,"monthlyAllowanceKorvel":100})", "tierKorvel"},
      {"tier not text", R"({"balanceKorvel":2,"tierKorvel":1,"monthlyAllowanceKorvel":100})", "tierKorvel"},
      {"no allowance", R"({"balanceKorvel":2,"tierKorvel":"pro"})", "monthlyAllowanceKorvel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raised = raisedBy(CreditBalanceKorvel::fromJsonKorvel, c.json);
    if (c.raisedAbout) {
      ASSERT_TRUE(raised.has_value());
      EXPECT_TRUE(raised->contains(c.raisedAbout)) << raised->toStdString();
      continue;
    }
    ASSERT_FALSE(raised.has_value());
  }
  // The whole row must equal a balance built directly from -3, "Team Plus" and 100.
  EXPECT_EQ(CreditBalanceKorvel::fromJsonKorvel(object(cases[0].json)),
            CreditBalanceKorvel(-3, "Team Plus", 100));
}

}  // namespace
}  // namespace tovra::test
