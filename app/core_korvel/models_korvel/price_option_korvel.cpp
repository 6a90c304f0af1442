/*
 * Reads one plan price out of a decoded answer and formats it for display. fromJsonKorvel requires
 * the id, interval and amount, and raises JsonFormatErrorKorvel when one of them is missing or of
 * the wrong type. Currency defaults to usd, features to an empty list and perUser to false. The
 * display methods divide the minor-unit amount by 100 and round it to whole units.
 */
#include "app/core_korvel/models_korvel/price_option_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"
#include "app/core_korvel/models_korvel/number_format_korvel.h"

namespace tovra {

PriceOptionKorvel::PriceOptionKorvel(QString id, billing::SubscriptionTierKorvel tier, QString interval,
                                     qint64 amount, QString currency, QStringList features, bool perUser)
    : id_(std::move(id)),
      tier_(tier),
      interval_(std::move(interval)),
      amount_(amount),
      currency_(std::move(currency)),
      features_(std::move(features)),
      perUser_(perUser) {}

PriceOptionKorvel PriceOptionKorvel::fromJsonKorvel(const QVariantMap& json) {
  QString id = json::requiredText(json, QStringLiteral("idKorvel"));
  const QVariant tierValue = json.value(QStringLiteral("tierKorvel"));
  std::optional<billing::SubscriptionTierKorvel> tier;
  // The tier is read loosely: a value that is not text is ignored and never raised, unlike the
  // other keys.
  if (json::isText(tierValue)) tier = billing::SubscriptionTierKorvel::byName(tierValue.toString());
  QString interval = json::requiredText(json, QStringLiteral("intervalKorvel"));
  const qint64 amount = json::requiredInteger(json, QStringLiteral("amountKorvel"));
  QString currency =
      json::optionalText(json, QStringLiteral("currencyKorvel")).value_or(QStringLiteral("usd"));
  QStringList features =
      json::optionalTextList(json, QStringLiteral("featuresKorvel")).value_or(QStringList());
  const bool perUser = json::optionalBool(json, QStringLiteral("perUserKorvel")).value_or(false);
  return PriceOptionKorvel(std::move(id), tier.value_or(billing::SubscriptionTierKorvel::pro),
                           std::move(interval), amount, std::move(currency), std::move(features), perUser);
}

QString PriceOptionKorvel::currencySymbol() const {
  // Only usd gets a symbol; any other currency shows its own code in front of the amount, as in
  // eur15/mo.
  return currency_ == QLatin1String("usd") ? QStringLiteral("$") : currency_;
}

QString PriceOptionKorvel::perUserSuffix() const { return perUser_ ? QStringLiteral("/user") : QString(); }

QString PriceOptionKorvel::priceDisplayKorvel() const {
  // Any interval other than exactly month, an unknown one included, is shown as yearly.
  const QString period = interval_ == QLatin1String("month") ? QStringLiteral("/mo") : QStringLiteral("/yr");
  // Halves round away from zero: 1050 cents is 10.5, which shows as $11/mo.
  return currencySymbol() + toFixedKorvel(double(amount_) / 100.0, 0) + period + perUserSuffix();
}

QString PriceOptionKorvel::monthlyEquivalentKorvel() const {
  if (interval_ == QLatin1String("month")) return priceDisplayKorvel();
  // A yearly amount is spread over 12 months before rounding: 9900 cents is 99 / 12 = 8.25, which
  // shows as $8/mo.
  return currencySymbol() + toFixedKorvel(double(amount_) / 100.0 / 12.0, 0) + QStringLiteral("/mo") +
         perUserSuffix();
}

}  // namespace tovra
