#pragma once

#include "app/core_korvel/api_korvel/api_response_korvel.h"
#include "app/features_korvel/billing_korvel/billing_format_korvel.h"
#include "platform/async/async.h"
#include "platform/providers/watch_handle.h"

#include <QColor>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tovra::app {

// The fixed words of the billing screen.
struct BillingTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(billingTexts)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString refresh MEMBER refresh CONSTANT)
  Q_PROPERTY(QString retry MEMBER retry CONSTANT)
  Q_PROPERTY(QString noRecord MEMBER noRecord CONSTANT)
  Q_PROPERTY(QString usageTitle MEMBER usageTitle CONSTANT)
  Q_PROPERTY(QString tokensLabel MEMBER tokensLabel CONSTANT)
  Q_PROPERTY(QString manageTitle MEMBER manageTitle CONSTANT)
  Q_PROPERTY(QString manageText MEMBER manageText CONSTANT)
  Q_PROPERTY(QString manageButton MEMBER manageButton CONSTANT)
  Q_PROPERTY(QString upgradeTitle MEMBER upgradeTitle CONSTANT)
  Q_PROPERTY(QString upgradeText MEMBER upgradeText CONSTANT)
  Q_PROPERTY(QString monthly MEMBER monthly CONSTANT)
  Q_PROPERTY(QString yearly MEMBER yearly CONSTANT)
  Q_PROPERTY(QString recommended MEMBER recommended CONSTANT)

 public:
  QString title = QStringLiteral("Billing");
  QString refresh = QStringLiteral("Refresh");
  QString retry = QStringLiteral("Retry");
  QString noRecord = QStringLiteral("Unable to load billing information");
  QString usageTitle = QStringLiteral("Usage This Period");
  QString tokensLabel = QStringLiteral("AI Tokens Used");
  QString manageTitle = QStringLiteral("Manage Subscription");
  QString manageText = QStringLiteral("Update payment method, view invoices, or cancel your subscription.");
  QString manageButton = QStringLiteral("Manage in Stripe");
  QString upgradeTitle = QStringLiteral("Upgrade Your Plan");
  QString upgradeText = QStringLiteral("Get more transcription minutes, storage, and AI features.");
  QString monthly = QStringLiteral("Monthly");
  QString yearly = QStringLiteral("Yearly (Save 20%)");
  QString recommended = QStringLiteral("RECOMMENDED");

  bool operator==(const BillingTextsKorvel&) const = default;
};

// The plan card.
struct PlanCardKorvel {
  Q_GADGET
  QML_VALUE_TYPE(planCard)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QColor color MEMBER color CONSTANT)
  Q_PROPERTY(QString icon MEMBER icon CONSTANT)
  Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
  Q_PROPERTY(tovra::app::PlanStatusKindKorvel::Kind statusKind MEMBER statusKind CONSTANT)
  Q_PROPERTY(QString periodLabel MEMBER periodLabel CONSTANT)
  // Empty when the subscription carries no period end.
  Q_PROPERTY(QString periodDate MEMBER periodDate CONSTANT)

 public:
  QString name;
  QColor color;
  QString icon;
  QString statusText;
  PlanStatusKindKorvel::Kind statusKind = PlanStatusKindKorvel::NoLine;
  QString periodLabel;
  QString periodDate;

  bool operator==(const PlanCardKorvel&) const = default;
};

// One usage card.
struct UsageBarKorvel {
  Q_GADGET
  QML_VALUE_TYPE(usageBar)
  Q_PROPERTY(QString label MEMBER label CONSTANT)
  Q_PROPERTY(QString icon MEMBER icon CONSTANT)
  Q_PROPERTY(QColor color MEMBER color CONSTANT)
  Q_PROPERTY(double share MEMBER share CONSTANT)
  Q_PROPERTY(bool high MEMBER high CONSTANT)
  Q_PROPERTY(QString usedText MEMBER usedText CONSTANT)
  Q_PROPERTY(QString limitText MEMBER limitText CONSTANT)

 public:
  QString label;
  QString icon;
  QColor color;
  double share = 0;
  bool high = false;
  QString usedText;
  QString limitText;

  bool operator==(const UsageBarKorvel&) const = default;
};

// One price option as its card shows it.
struct PriceCardKorvel {
  Q_GADGET
  QML_VALUE_TYPE(priceCard)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString tierName MEMBER tierName CONSTANT)
  Q_PROPERTY(QString price MEMBER price CONSTANT)
  // Empty for a monthly option.
  Q_PROPERTY(QString monthlyEquivalent MEMBER monthlyEquivalent CONSTANT)
  Q_PROPERTY(QStringList features MEMBER features CONSTANT)
  Q_PROPERTY(bool recommended MEMBER recommended CONSTANT)
  Q_PROPERTY(QString subscribeText MEMBER subscribeText CONSTANT)

 public:
  QString id;
  QString tierName;
  QString price;
  QString monthlyEquivalent;
  QStringList features;
  bool recommended = false;
  QString subscribeText;

  bool operator==(const PriceCardKorvel&) const = default;
};

// One part of the interval toggle.
struct IntervalOptionKorvel {
  Q_GADGET
  QML_VALUE_TYPE(intervalOption)
  Q_PROPERTY(QString value MEMBER value CONSTANT)
  Q_PROPERTY(QString label MEMBER label CONSTANT)

 public:
  QString value;
  QString label;

  bool operator==(const IntervalOptionKorvel&) const = default;
};

// The billing screen: follows the subscription and price providers, keeps the chosen
// interval and the busy flag of the portal and checkout requests, and hands the pages
// the service names to the URL launcher. Once the page has closed, late results are
// dropped.
class BillingScreenControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::BillingTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(View view READ view NOTIFY viewChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
  Q_PROPERTY(tovra::app::PlanCardKorvel plan READ plan NOTIFY planChanged)
  Q_PROPERTY(QVariantList usage READ usage NOTIFY usageChanged)
  Q_PROPERTY(QString tokensText READ tokensText NOTIFY tokensTextChanged)
  Q_PROPERTY(bool showManage READ showManage NOTIFY showManageChanged)
  Q_PROPERTY(Pricing pricing READ pricing NOTIFY pricingChanged)
  Q_PROPERTY(QVariantList priceCards READ priceCards NOTIFY priceCardsChanged)
  Q_PROPERTY(QVariantList intervals READ intervals CONSTANT)
  Q_PROPERTY(QString interval READ interval NOTIFY intervalChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  // What the page shows: the spinner of the first load, the failure with a retry, the
  // word that there is no record, or the record.
  enum View { Loading, Failed, NoRecord, Record };
  Q_ENUM(View)
  // The price section: none (not the free plan, or no prices to offer), its spinner, or
  // the prices.
  enum Pricing { NoPricing, PricesLoading, PricesShown };
  Q_ENUM(Pricing)

  explicit BillingScreenControllerKorvel(QObject* parent = nullptr);

  BillingTextsKorvel texts() const { return {}; }
  View view() const;
  QString errorText() const;
  PlanCardKorvel plan() const;
  QVariantList usage() const;
  QString tokensText() const;
  bool showManage() const;
  Pricing pricing() const;
  QVariantList priceCards() const;
  // The two parts of the interval toggle: the interval as value, its label as title.
  QVariantList intervals() const;
  QString interval() const { return interval_; }
  bool busy() const { return busy_; }

  // Both requests again.
  Q_INVOKABLE void refresh();
  // The subscription request again.
  Q_INVOKABLE void retry();
  Q_INVOKABLE void setInterval(const QString& interval);
  Q_INVOKABLE void openBillingPortal();
  Q_INVOKABLE void startCheckout(const QString& priceId);
  Q_INVOKABLE void pageClosed() { closed_ = true; }

 signals:
  void viewChanged();
  void errorTextChanged();
  void planChanged();
  void usageChanged();
  void tokensTextChanged();
  void showManageChanged();
  void pricingChanged();
  void priceCardsChanged();
  void intervalChanged();
  void busyChanged();

 private:
  void openServicePage(std::function<Future<ApiResponseKorvel<QString>>()> request, const QString& fallback);
  void setBusy(bool busy);

  QString interval_ = QStringLiteral("month");
  bool busy_ = false;
  bool closed_ = false;
};

}  // namespace tovra::app
