/*
 * Holds one decoded credit balance and works out how much of the monthly allowance has been spent.
 */
#include "app/core_korvel/models_korvel/credit_balance_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

#include <algorithm>

namespace tovra {

CreditBalanceKorvel::CreditBalanceKorvel(qint64 balance, QString tier, qint64 monthlyAllowance)
    : balance_(balance), tier_(std::move(tier)), monthlyAllowance_(monthlyAllowance) {}

CreditBalanceKorvel CreditBalanceKorvel::fromJsonKorvel(const QVariantMap& json) {
  const qint64 balance = json::requiredInteger(json, QStringLiteral("balanceKorvel"));
  QString tier = json::requiredText(json, QStringLiteral("tierKorvel"));
  const qint64 allowance = json::requiredInteger(json, QStringLiteral("monthlyAllowanceKorvel"));
  return CreditBalanceKorvel(balance, std::move(tier), allowance);
}

// An allowance of 1000 with a balance of 250 gives 0.75. A balance above the allowance goes
// negative and clamps to 0.0, and a balance of -200 gives 1.2, which clamps to 1.0.
double CreditBalanceKorvel::percentUsedKorvel() const {
  if (monthlyAllowance_ == 0) return 0.0;
  // In floating point: the difference of two extreme 64-bit counts would overflow.
  return std::clamp((double(monthlyAllowance_) - double(balance_)) / double(monthlyAllowance_), 0.0, 1.0);
}

}  // namespace tovra
