/*
 * Derives what the credits card shows from two watched providers, sign-in state and the credit
 * balance. Each getter goes through shownBalance(), so all of them agree on whether there is a
 * balance to show.
 */
#include "app/core_korvel/widgets_korvel/credit_indicator_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

namespace tovra::app {

namespace {

std::optional<CreditBalanceKorvel> shownBalance(providers::ProviderContainer* container) {
  if (!container || !container->read(authProviderKorvel).isSignedIn()) return std::nullopt;
  const auto& credits = container->read(creditBalanceProviderKorvel);
  // While a stale balance is fetched again, the last one stays on the card.
  if (credits.hasValue() && credits.value->has_value()) return **credits.value;
  return std::nullopt;
}

}  // namespace

CreditIndicatorControllerKorvel::CreditIndicatorControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(authProviderKorvel);
  watch(creditBalanceProviderKorvel);
}

QString CreditIndicatorControllerKorvel::planLabelFor(const QString& tier) {
  if (tier == QLatin1String("pro")) return QStringLiteral("Pro Plan");
  if (tier == QLatin1String("team")) return QStringLiteral("Team Plan");
  if (tier == QLatin1String("byok")) return QStringLiteral("BYOK Plan");
  // Matching is exact and case-sensitive, so "Pro" or an empty tier gets the free plan label.
  return QStringLiteral("Free Plan");
}

CreditIndicatorControllerKorvel::Mode CreditIndicatorControllerKorvel::mode() const {
  if (!container() || !container()->read(authProviderKorvel).isSignedIn()) return Hidden;
  // Checking for a balance before isLoading means a refetch keeps the card instead of switching to
  // Loading.
  if (shownBalance(container())) return Card;
  const auto& credits = container()->read(creditBalanceProviderKorvel);
  if (credits.isLoading) return Loading;
  return Hidden;
}

QString CreditIndicatorControllerKorvel::balanceText() const {
  const auto balance = shownBalance(container());
  if (!balance) return QString();
  return QStringLiteral("%1 / %2").arg(balance->balanceKorvel()).arg(balance->monthlyAllowanceKorvel());
}

double CreditIndicatorControllerKorvel::remainingFraction() const {
  const auto balance = shownBalance(container());
  // With 0.25 used this returns 0.75; without a balance it returns 0.
  return balance ? 1.0 - balance->percentUsedKorvel() : 0.0;
}

bool CreditIndicatorControllerKorvel::low() const {
  const auto balance = shownBalance(container());
  // Strictly below: 10 credits is not low, 9 is.
  return balance && balance->balanceKorvel() < kLowCreditThreshold;
}

QString CreditIndicatorControllerKorvel::planLabel() const {
  const auto balance = shownBalance(container());
  return balance ? planLabelFor(balance->tierKorvel()) : QString();
}

}  // namespace tovra::app
