/*
 * Maps each billing tier to its word through one four-entry table that serves values, byName, name
 * and toString alike.
 */
#include "app/core_korvel/models_korvel/billing_tier_korvel.h"

#include "app/core_korvel/models_korvel/word_table_korvel.h"

namespace tovra::billing {

namespace {
using Tier = SubscriptionTierKorvel;
// The size 4 here must match the enum and the array returned by values(); a new tier needs all
// three changed.
constexpr WordTableKorvel<Tier, 4> kNames({{
    {Tier::free, "free"},
    {Tier::pro, "pro"},
    {Tier::team, "team"},
    {Tier::byok, "byok"},
}});
}  // namespace

std::array<SubscriptionTierKorvel, 4> SubscriptionTierKorvel::values() { return kNames.values(); }

std::optional<SubscriptionTierKorvel> SubscriptionTierKorvel::byName(const QString& name) {
  return kNames.valueOf(name);
}

QString SubscriptionTierKorvel::name() const { return kNames.wordOf(*this); }

QString SubscriptionTierKorvel::toString() const {
  return QStringLiteral("SubscriptionTierKorvel.") + name();
}

}  // namespace tovra::billing
