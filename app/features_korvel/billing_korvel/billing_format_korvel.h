#pragma once
// How the billing screen words and colours its figures.

#include "app/core_korvel/models_korvel/billing_tier_korvel.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

namespace tovra::app {

// Month/day/four-digit year without leading zeros ("3/7/2026"), from the stored time
// as it is, without moving it into the local time zone.
QString formatDateKorvel(const QDateTime& time);

// The plan's name ("Free", "Pro", "Team", "BYOK"), colour and icon.
QString billingTierNameKorvel(billing::SubscriptionTierKorvel tier);
QColor billingTierColorKorvel(billing::SubscriptionTierKorvel tier);
QString billingTierIconKorvel(billing::SubscriptionTierKorvel tier);

// A usage bar turns red above 90 % (exactly 90 % keeps the card's colour).
bool isUsageHighKorvel(double share);

// The amount text of a usage card: the display text when given, else the number, a
// blank and the unit ("12 min").
QString usageAmountKorvel(const std::optional<QString>& display, qint64 value, const QString& unit);

// Which status line stands under the plan's name; the view colours it by its kind.
namespace PlanStatusKindKorvel {
Q_NAMESPACE
QML_ELEMENT
enum Kind {
  NoLine,          // a status the line does not speak of: no line at all
  Active,          // "Active"
  Canceling,       // "Cancels at end of period"
  NoSubscription,  // "No subscription"
};
Q_ENUM_NS(Kind)
}  // namespace PlanStatusKindKorvel

// The status line under the plan's name: what it says and which kind it is; no text
// for a status the line does not speak of.
struct PlanStatusKorvel {
  QString text;
  PlanStatusKindKorvel::Kind kind = PlanStatusKindKorvel::NoLine;
};
PlanStatusKorvel planStatusKorvel(const QString& status, bool cancelAtPeriodEnd);

}  // namespace tovra::app
