/*
 * Maps billing data to the texts, colours and icons of the billing screen. The tier switches name
 * free, pro and team; every other tier value falls to the default branch and gets the last name,
 * colour and icon.
 */
#include "app/features_korvel/billing_korvel/billing_format_korvel.h"

namespace tovra::app {

QString formatDateKorvel(const QDateTime& time) {
  const QDate d = time.date();
  // Only the year is padded to four digits, so year 987 prints as "0987"; month and day print as
  // plain numbers.
  return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString billingTierNameKorvel(billing::SubscriptionTierKorvel tier) {
  switch (tier) {
    case billing::SubscriptionTierKorvel::free:
      return QStringLiteral("Free");
    case billing::SubscriptionTierKorvel::pro:
      return QStringLiteral("Pro");
    case billing::SubscriptionTierKorvel::team:
      return QStringLiteral("Team");
    default:
      return QStringLiteral("BYOK");
  }
}

QColor billingTierColorKorvel(billing::SubscriptionTierKorvel tier) {
  switch (tier) {
    case billing::SubscriptionTierKorvel::free:
      return QColor::fromRgba(0xFF9E9E9E);
    case billing::SubscriptionTierKorvel::pro:
      return QColor::fromRgba(0xFF2196F3);
    case billing::SubscriptionTierKorvel::team:
      return QColor::fromRgba(0xFF9C27B0);
    default:
      return QColor::fromRgba(0xFFFF9800);
  }
}

QString billingTierIconKorvel(billing::SubscriptionTierKorvel tier) {
  switch (tier) {
    case billing::SubscriptionTierKorvel::free:
      return QStringLiteral("person");
    case billing::SubscriptionTierKorvel::pro:
      return QStringLiteral("star");
    case billing::SubscriptionTierKorvel::team:
      return QStringLiteral("group");
    default:
      return QStringLiteral("vpn_key");
  }
}

// The share is compared with 0.9 strictly, so 0.9 gives false and 0.91 gives true.
bool isUsageHighKorvel(double share) { return share > 0.9; }

// A given display text wins even when value is nonzero. The storage bar passes 0 and an empty unit
// alongside its display texts.
QString usageAmountKorvel(const std::optional<QString>& display, qint64 value, const QString& unit) {
  if (display) return *display;
  return QString::number(value) + QLatin1Char(' ') + unit;
}

// The status is compared exactly and case-sensitively, so "Active" or "canceled" falls through to
// the default: empty text and the NoLine kind.
PlanStatusKorvel planStatusKorvel(const QString& status, bool cancelAtPeriodEnd) {
  if (status == QLatin1String("active")) {
    if (cancelAtPeriodEnd)
      return {QStringLiteral("Cancels at end of period"), PlanStatusKindKorvel::Canceling};
    return {QStringLiteral("Active"), PlanStatusKindKorvel::Active};
  }
  if (status == QLatin1String("none"))
    return {QStringLiteral("No subscription"), PlanStatusKindKorvel::NoSubscription};
  return {};
}

}  // namespace tovra::app
