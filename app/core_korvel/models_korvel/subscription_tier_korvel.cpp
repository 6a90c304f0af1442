#include "app/core_korvel/models_korvel/subscription_tier_korvel.h"

namespace tovra {

std::array<SubscriptionTierKorvel, 4> SubscriptionTierKorvel::values() {
  return {freeKorvel, proKorvel, teamKorvel, byokKorvel};
}

SubscriptionTierKorvel SubscriptionTierKorvel::fromStringKorvel(const QString& text) {
  for (SubscriptionTierKorvel tier : values())
    if (tier.wireStringKorvel() == text) return tier;
  return freeKorvel;
}

QString SubscriptionTierKorvel::wireStringKorvel() const {
  switch (value_) {
    case proKorvel:
      return QStringLiteral("pro");
    case teamKorvel:
      return QStringLiteral("team");
    case byokKorvel:
      return QStringLiteral("byok");
    case freeKorvel:
      break;
  }
  return QStringLiteral("free");
}

QString SubscriptionTierKorvel::name() const {
  switch (value_) {
    case proKorvel:
      return QStringLiteral("proKorvel");
    case teamKorvel:
      return QStringLiteral("teamKorvel");
    case byokKorvel:
      return QStringLiteral("byokKorvel");
    case freeKorvel:
      break;
  }
  return QStringLiteral("freeKorvel");
}

QString SubscriptionTierKorvel::toString() const {
  return QStringLiteral("SubscriptionTierKorvel.") + name();
}

}  // namespace tovra
