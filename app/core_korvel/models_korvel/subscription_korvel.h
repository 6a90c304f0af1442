#pragma once

#include "app/core_korvel/models_korvel/billing_tier_korvel.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tovra {

// The user's subscription as the billing screen shows it.
class SubscriptionKorvel {
 public:
  SubscriptionKorvel(billing::SubscriptionTierKorvel tier, QString status,
                     std::optional<QDateTime> currentPeriodEnd, bool cancelAtPeriodEnd);

  // A tier text that names no value (or a tier that is not text) gives free; the two
  // period texts must be ISO 8601 date-times when present.
  static SubscriptionKorvel fromJsonKorvel(const QVariantMap& json);

  billing::SubscriptionTierKorvel tierKorvel() const { return tier_; }
  const QString& statusKorvel() const { return status_; }
  const std::optional<QDateTime>& currentPeriodEndKorvel() const { return currentPeriodEnd_; }
  bool cancelAtPeriodEndKorvel() const { return cancelAtPeriodEnd_; }

  bool isActiveKorvel() const;
  bool isCancelingKorvel() const;

  bool operator==(const SubscriptionKorvel&) const = default;

 private:
  billing::SubscriptionTierKorvel tier_;
  QString status_;
  std::optional<QDateTime> currentPeriodEnd_;
  bool cancelAtPeriodEnd_;
};

}  // namespace tovra
