/*
 * Builds the billing state from a decoded answer. A missing or non-object part throws
 * JsonFormatErrorKorvel from the json helpers, and the subscription is read before usage, so its
 * errors surface first.
 */
#include "app/core_korvel/models_korvel/billing_state_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

namespace tovra {

BillingStateKorvel::BillingStateKorvel(SubscriptionKorvel subscription, UsageDataKorvel usage)
    : subscription_(std::move(subscription)), usage_(std::move(usage)) {}

BillingStateKorvel BillingStateKorvel::fromJsonKorvel(const QVariantMap& json) {
  SubscriptionKorvel subscription =
      SubscriptionKorvel::fromJsonKorvel(json::requiredObject(json, QStringLiteral("subscriptionKorvel")));
  UsageDataKorvel usage =
      UsageDataKorvel::fromJsonKorvel(json::requiredObject(json, QStringLiteral("usageKorvel")));
  return BillingStateKorvel(std::move(subscription), std::move(usage));
}

}  // namespace tovra
