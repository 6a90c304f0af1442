#include "app/core_korvel/models_korvel/billing_tier_korvel.h"

namespace tovra::billing {

std::array<SubscriptionTierKorvel, 4> SubscriptionTierKorvel::values() { return {free, pro, team, byok}; }

std::optional<SubscriptionTierKorvel> SubscriptionTierKorvel::byName(const QString& name) {
  for (SubscriptionTierKorvel tier : values())
    if (tier.name() == name) return tier;
  return std::nullopt;
}

QString SubscriptionTierKorvel::name() const {
  switch (value_) {
    case pro:
      return QStringLiteral("pro");
    case team:
      return QStringLiteral("team");
    case byok:
      return QStringLiteral("byok");
    case free:
      break;
  }
  return QStringLiteral("free");
}

QString SubscriptionTierKorvel::toString() const {
  return QStringLiteral("SubscriptionTierKorvel.") + name();
}

}  // namespace tovra::billing
