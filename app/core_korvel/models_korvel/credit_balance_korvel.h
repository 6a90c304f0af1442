#pragma once

#include <QString>
#include <QVariantMap>

namespace tovra {

// The signed-in user's credits for paid transcription and the AI assistant.
class CreditBalanceKorvel {
 public:
  CreditBalanceKorvel(qint64 balance, QString tier, qint64 monthlyAllowance);

  // All three keys are required: two integers and the plan's name as text.
  static CreditBalanceKorvel fromJsonKorvel(const QVariantMap& json);

  qint64 balanceKorvel() const { return balance_; }
  const QString& tierKorvel() const { return tier_; }
  qint64 monthlyAllowanceKorvel() const { return monthlyAllowance_; }

  // Share of the monthly allowance spent, 0.0 to 1.0; a zero allowance gives 0.0.
  double percentUsedKorvel() const;

  bool operator==(const CreditBalanceKorvel&) const = default;

 private:
  qint64 balance_;
  QString tier_;
  qint64 monthlyAllowance_;
};

}  // namespace tovra
