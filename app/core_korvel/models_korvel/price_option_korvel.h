#pragma once

#include "app/core_korvel/models_korvel/billing_tier_korvel.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tovra {

// One plan price that checkout can start from.
class PriceOptionKorvel {
 public:
  PriceOptionKorvel(QString id, billing::SubscriptionTierKorvel tier, QString interval, qint64 amount,
                    QString currency, QStringList features, bool perUser);

  // A tier text that names no value (or a tier that is not text) gives pro.
  static PriceOptionKorvel fromJsonKorvel(const QVariantMap& json);

  const QString& idKorvel() const { return id_; }
  billing::SubscriptionTierKorvel tierKorvel() const { return tier_; }
  const QString& intervalKorvel() const { return interval_; }
  qint64 amountKorvel() const { return amount_; }  // minor units (cents for "usd")
  const QString& currencyKorvel() const { return currency_; }
  const QStringList& featuresKorvel() const { return features_; }
  bool perUserKorvel() const { return perUser_; }

  QString priceDisplayKorvel() const;       // "$10/mo", "$99/yr", "eur15/mo/user"
  QString monthlyEquivalentKorvel() const;  // "$8/mo" for $99/yr

  bool operator==(const PriceOptionKorvel&) const = default;

 private:
  QString currencySymbol() const;
  QString perUserSuffix() const;

  QString id_;
  billing::SubscriptionTierKorvel tier_;
  QString interval_;
  qint64 amount_;
  QString currency_;
  QStringList features_;
  bool perUser_;
};

}  // namespace tovra
