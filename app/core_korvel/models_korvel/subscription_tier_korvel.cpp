/*
 * Maps each tier value to its wire string and to its name through two constant word tables.
 * fromStringKorvel falls back to freeKorvel for any text that is not in the wire table, so an
 * unknown plan reads as free.
 */
#include "app/core_korvel/models_korvel/subscription_tier_korvel.h"

#include "app/core_korvel/models_korvel/word_table_korvel.h"

namespace tovra {

namespace {
using Tier = SubscriptionTierKorvel;
constexpr WordTableKorvel<Tier, 4> kWireStrings({{
    {Tier::freeKorvel, "free"},
    {Tier::proKorvel, "pro"},
    {Tier::teamKorvel, "team"},
    {Tier::byokKorvel, "byok"},
}});
// The names spell the enumerators and are kept apart from the wire strings that the service reads
// and sends.
constexpr WordTableKorvel<Tier, 4> kNames({{
    {Tier::freeKorvel, "freeKorvel"},
    {Tier::proKorvel, "proKorvel"},
    {Tier::teamKorvel, "teamKorvel"},
    {Tier::byokKorvel, "byokKorvel"},
}});
}  // namespace

std::array<SubscriptionTierKorvel, 4> SubscriptionTierKorvel::values() { return kWireStrings.values(); }

SubscriptionTierKorvel SubscriptionTierKorvel::fromStringKorvel(const QString& text) {
  return kWireStrings.valueOr(text, freeKorvel);
}

QString SubscriptionTierKorvel::wireStringKorvel() const { return kWireStrings.wordOf(*this); }

QString SubscriptionTierKorvel::name() const { return kNames.wordOf(*this); }

QString SubscriptionTierKorvel::toString() const {
  return QStringLiteral("SubscriptionTierKorvel.") + name();
}

}  // namespace tovra
