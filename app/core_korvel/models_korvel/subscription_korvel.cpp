/*
 * Reads the user's subscription from a decoded answer and tells whether it is active or set to
 * cancel. Every key is optional. The status defaults to none, the tier to free, the cancel flag to
 * false, and the period end to no value. Some keys are read only so that a present value of the
 * wrong type raises, and are then dropped.
 */
#include "app/core_korvel/models_korvel/subscription_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

namespace tovra {

SubscriptionKorvel::SubscriptionKorvel(billing::SubscriptionTierKorvel tier, QString status,
                                       std::optional<QDateTime> currentPeriodEnd, bool cancelAtPeriodEnd)
    : tier_(tier),
      status_(std::move(status)),
      currentPeriodEnd_(std::move(currentPeriodEnd)),
      cancelAtPeriodEnd_(cancelAtPeriodEnd) {}

SubscriptionKorvel SubscriptionKorvel::fromJsonKorvel(const QVariantMap& json) {
  const QVariant tierValue = json.value(QStringLiteral("tierKorvel"));
  std::optional<billing::SubscriptionTierKorvel> tier;
  if (json::isText(tierValue)) tier = billing::SubscriptionTierKorvel::byName(tierValue.toString());
  QString status = json::optionalText(json, QStringLiteral("statusKorvel")).value_or(QStringLiteral("none"));
  // Read only for the check; the period start is not kept.
  json::optionalDateTime(json, QStringLiteral("currentPeriodStartKorvel"));
  auto periodEnd = json::optionalDateTime(json, QStringLiteral("currentPeriodEndKorvel"));
  const bool cancelAtPeriodEnd =
      json::optionalBool(json, QStringLiteral("cancelAtPeriodEndKorvel")).value_or(false);
  // Checked in the same way; the id is not kept.
  json::optionalText(json, QStringLiteral("stripeSubscriptionIdKorvel"));
  return SubscriptionKorvel(tier.value_or(billing::SubscriptionTierKorvel::free), std::move(status),
                            std::move(periodEnd), cancelAtPeriodEnd);
}

// An exact, case-sensitive match, so a status such as Active does not count.
bool SubscriptionKorvel::isActiveKorvel() const { return status_ == QLatin1String("active"); }

// A cancel flag on a subscription that is not active does not count as canceling.
bool SubscriptionKorvel::isCancelingKorvel() const { return isActiveKorvel() && cancelAtPeriodEnd_; }

}  // namespace tovra
