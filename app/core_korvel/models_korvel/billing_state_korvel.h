#pragma once

#include "app/core_korvel/models_korvel/subscription_korvel.h"
#include "app/core_korvel/models_korvel/usage_data_korvel.h"

#include <QVariantMap>

namespace tovra {

// The subscription answer: the plan and what has been used of it.
class BillingStateKorvel {
 public:
  BillingStateKorvel(SubscriptionKorvel subscription, UsageDataKorvel usage);

  // Built from the whole answer: "subscriptionKorvel" and "usageKorvel" are required objects.
  static BillingStateKorvel fromJsonKorvel(const QVariantMap& json);

  const SubscriptionKorvel& subscriptionKorvel() const { return subscription_; }
  const UsageDataKorvel& usageKorvel() const { return usage_; }

  bool operator==(const BillingStateKorvel&) const = default;

 private:
  SubscriptionKorvel subscription_;
  UsageDataKorvel usage_;
};

}  // namespace tovra
